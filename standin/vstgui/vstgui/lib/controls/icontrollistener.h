#pragma once

#include "../cbuttonstate.h"

namespace VSTGUI {

// Told by a control about the user's edits.
class IControlListener
{
public:
	virtual ~IControlListener () noexcept = default;
	virtual void valueChanged (CControl* pControl) = 0;
	// A press with a modifier or the right button; non-zero keeps it from the control.
	virtual int32_t controlModifierClicked (CControl* /*pControl*/, CButtonState /*button*/) { return 0; }
	virtual void controlBeginEdit (CControl* /*pControl*/) {}
	virtual void controlEndEdit (CControl* /*pControl*/) {}
	virtual void controlTagWillChange (CControl* /*pControl*/) {}
	virtual void controlTagDidChange (CControl* /*pControl*/) {}
};

} // namespace VSTGUI
