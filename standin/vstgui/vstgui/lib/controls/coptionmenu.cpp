/*
 * Keeps a list of strings and uses the control's value as the index of the one shown. Adding or
 * removing entries moves the maximum to the last index, so the clamp in the base setValue also
 * keeps the selection inside the list. Drawing rounds the value back to an index and paints that
 * entry with the inherited background and text steps.
 */
#include "coptionmenu.h"
#include <cmath>

namespace VSTGUI {

COptionMenu::COptionMenu () : COptionMenu (CRect (), nullptr, -1) {}

COptionMenu::COptionMenu (const CRect& size, IControlListener* listener, int32_t tag,
                          CBitmap* background, CBitmap* bkgWhenClick, const int32_t style)
: CParamDisplay (size, background, style), bgWhenClick (bkgWhenClick)
{
	this->listener = listener;
	this->tag = tag;
	setMin (0.f);
	setMax (0.f);
}

int32_t COptionMenu::addEntry (const UTF8String& title, int32_t index)
{
	// An index outside the list appends: with 3 entries, index 7 becomes 3, and 3 is returned.
	if (index < 0 || index > getNbEntries ())
		index = getNbEntries ();
	entries.insert (entries.begin () + index, title);
	setMax (static_cast<float> (getNbEntries () - 1));
	setDirty ();
	return index;
}

bool COptionMenu::removeEntry (int32_t index)
{
	if (index < 0 || index >= getNbEntries ())
		return false;
	entries.erase (entries.begin () + index);
	setMax (static_cast<float> (std::max (getNbEntries () - 1, 0)));
	// Must follow setMax so the clamp uses the new range: with 3 entries and value 2, removing one
	// lowers both to 1.
	setValue (value);
	setDirty ();
	return true;
}

bool COptionMenu::removeAllEntry ()
{
	entries.clear ();
	setMax (0.f);
	setValue (0.f);
	setDirty ();
	return true;
}

const UTF8String* COptionMenu::getEntry (int32_t index) const
{
	if (index < 0 || index >= getNbEntries ())
		return nullptr;
	return &entries[static_cast<size_t> (index)];
}

bool COptionMenu::setCurrent (int32_t index, bool /*countSeparator*/)
{
	if (index < 0 || index >= getNbEntries ())
		return false;
	setValue (static_cast<float> (index));
	return true;
}

int32_t COptionMenu::getCurrentIndex (bool /*countSeparator*/) const
{
	return static_cast<int32_t> (std::lround (value));
}

void COptionMenu::setValue (float val)
{
	CParamDisplay::setValue (std::round (val));
}

void COptionMenu::draw (CDrawContext* pContext)
{
	drawBack (pContext);
	// An empty list yields null here, which leaves just the background.
	if (auto entry = getEntry (getCurrentIndex ()))
		drawPlatformText (pContext, *entry);
	setDirty (false);
}

CMouseEventResult COptionMenu::onMouseDown (CPoint& /*where*/, const CButtonState& /*buttons*/)
{
	return kMouseEventNotHandled;
}

} // namespace VSTGUI
