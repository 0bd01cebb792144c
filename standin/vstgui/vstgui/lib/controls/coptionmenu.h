#pragma once

#include "../cstring.h"
#include "cparamdisplay.h"
#include <vector>

namespace VSTGUI {

// A list of entries showing the current one. There is no pop-up menu: presses are not handled.
class COptionMenu : public CParamDisplay
{
public:
	COptionMenu ();
	COptionMenu (const CRect& size, IControlListener* listener, int32_t tag,
	             CBitmap* background = nullptr, CBitmap* bkgWhenClick = nullptr,
	             const int32_t style = 0);

	// Returns the entry's index.
	virtual int32_t addEntry (const UTF8String& title, int32_t index = -1);
	virtual bool removeEntry (int32_t index);
	virtual bool removeAllEntry ();
	int32_t getNbEntries () const { return static_cast<int32_t> (entries.size ()); }
	const UTF8String* getEntry (int32_t index) const;
	// Selects entry index (and the value index).
	virtual bool setCurrent (int32_t index, bool countSeparator = true);
	int32_t getCurrentIndex (bool countSeparator = false) const;

	void setValue (float val) override;
	void draw (CDrawContext* pContext) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;

	CLASS_METHODS (COptionMenu, CParamDisplay)

protected:
	std::vector<UTF8String> entries;
	CBitmap* bgWhenClick;
};

} // namespace VSTGUI
