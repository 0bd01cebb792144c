/*
 * Keeps a control's value in its range and reports edits to the listener and the frame. An edit
 * runs beginEdit, setValue, valueChanged, endEdit; setValue only stores, so the caller has to
 * announce the change. Comparing oldValue with value tells whether a redraw is due.
 */
#include "ccontrol.h"
#include "../cframe.h"

namespace VSTGUI {

CControl::CControl (const CRect& size, IControlListener* listener, int32_t tag, CBitmap* pBackground)
: CView (size), listener (listener), tag (tag)
{
	setBackground (pBackground);
	// The field defaults differ (oldValue 1, value 0), so a new control would otherwise count as
	// dirty.
	setDirty (false);
}

CControl::CControl (const CControl& c)
: CView (c)
, listener (c.listener)
, tag (c.tag)
, oldValue (c.oldValue)
, defaultValue (c.defaultValue)
, value (c.value)
, vmin (c.vmin)
, vmax (c.vmax)
, wheelInc (c.wheelInc)
{
}

void CControl::setValue (float val)
{
	if (val < getMin ())
		val = getMin ();
	else if (val > getMax ())
		val = getMax ();
	value = val;
}

void CControl::setValueNormalized (float val)
{
	if (val > 1.f)
		val = 1.f;
	else if (val < 0.f)
		val = 0.f;
	// With a range of -12 to 12, 0.75 gives 24 * 0.75 - 12 = 6.
	setValue (getRange () * val + getMin ());
}

float CControl::getValueNormalized () const
{
	// An empty range would divide by zero, so it reports 0.
	const float range = getRange ();
	if (range == 0.f)
		return 0.f;
	return (value - getMin ()) / range;
}

void CControl::bounceValue ()
{
	if (value > getMax ())
		value = getMax ();
	else if (value < getMin ())
		value = getMin ();
}

bool CControl::checkDefaultValue (CButtonState button)
{
	if (!button.isLeftButton () || button.getModifierState () != kDefaultValueModifier)
		return false;
	const float defValue = getDefaultValue ();
	if (defValue != getValue ())
	{
		beginEdit ();
		setValue (defValue);
		valueChanged ();
		endEdit ();
		setDirty ();
	}
	return true;
}

void CControl::valueChanged ()
{
	if (listener)
		listener->valueChanged (this);
}

// Edits nest (a reset inside a press, say); the listener and the frame see only the outermost,
// so that the host gets one begin and one end per gesture.
void CControl::beginEdit ()
{
	if (++editing != 1)
		return;
	if (listener)
		listener->controlBeginEdit (this);
	if (auto frame = getFrame ())
		frame->beginEdit (tag);
}

void CControl::endEdit ()
{
	if (editing == 0)
		return;
	if (--editing != 0)
		return;
	// Mirrors beginEdit: the listener hears first of the begin and last of the end.
	if (auto frame = getFrame ())
		frame->endEdit (tag);
	if (listener)
		listener->controlEndEdit (this);
}

void CControl::setTag (int32_t val)
{
	if (listener)
		listener->controlTagWillChange (this);
	tag = val;
	if (listener)
		listener->controlTagDidChange (this);
}

bool CControl::isDirty () const { return oldValue != value || CView::isDirty (); }

void CControl::setDirty (bool val)
{
	CView::setDirty (val);
	// Picks a value sure to differ from the current one: -1 normally, 0 when the value is itself
	// -1.
	if (val)
		oldValue = value != -1.f ? -1.f : 0.f;
	else
		oldValue = value;
}

} // namespace VSTGUI
