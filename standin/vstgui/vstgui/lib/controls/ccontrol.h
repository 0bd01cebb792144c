#pragma once

#include "../cview.h"
#include "icontrollistener.h"

namespace VSTGUI {

// A view with a value in [min, max] that reports the user's edits to its listener and, through
// the frame, to the editor (beginEdit/endEdit with the tag).
class CControl : public CView
{
public:
	CControl (const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0,
	          CBitmap* pBackground = nullptr);
	CControl (const CControl& c);

	// --- value
	virtual void setValue (float val); // clamped to min..max
	float getValue () const { return value; }
	virtual void setValueNormalized (float val); // clamped to 0..1
	float getValueNormalized () const;
	virtual void setMin (float val) { vmin = val; }
	float getMin () const { return vmin; }
	virtual void setMax (float val) { vmax = val; }
	float getMax () const { return vmax; }
	float getRange () const { return getMax () - getMin (); }
	virtual void setOldValue (float val) { oldValue = val; }
	float getOldValue () const { return oldValue; }
	virtual void setDefaultValue (float val) { defaultValue = val; }
	float getDefaultValue () const { return defaultValue; }
	// Clamps the value to min..max.
	virtual void bounceValue ();
	// A left press with Control as the only modifier resets the value to the default (as one
	// edit, reported only if the value changes); returns whether the press was that gesture.
	virtual bool checkDefaultValue (CButtonState button);

	// --- edits
	virtual void valueChanged ();
	// Nested edits count: only the outermost begin and end reach the listener and the frame; an
	// end without a begin does nothing.
	virtual void beginEdit ();
	virtual void endEdit ();
	bool isEditing () const { return editing > 0; }

	virtual void setTag (int32_t val);
	int32_t getTag () const { return tag; }
	virtual void setListener (IControlListener* l) { listener = l; }
	IControlListener* getListener () const { return listener; }

	// Dirty while the value differs from the one last drawn; setDirty (false) records it.
	bool isDirty () const override;
	void setDirty (bool val = true) override;

	CLASS_METHODS_VIRTUAL (CControl, CView)

protected:
	~CControl () noexcept override = default;

	IControlListener* listener;
	int32_t tag;
	float oldValue {1.f};
	float defaultValue {0.5f};
	float value {0.f};
	float vmin {0.f};
	float vmax {1.f};
	float wheelInc {0.1f};
	int32_t editing {0};
};

} // namespace VSTGUI
