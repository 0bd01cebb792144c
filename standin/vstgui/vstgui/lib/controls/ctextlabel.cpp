/*
 * Shows a stored string through the inherited background and text steps, and can resize itself to
 * the width of that string.
 */
#include "ctextlabel.h"
#include "../platform/iplatformfont.h"

namespace VSTGUI {

CTextLabel::CTextLabel (const CRect& size, UTF8StringPtr txt, CBitmap* background, const int32_t style)
: CParamDisplay (size, background, style), text (txt)
{
}

void CTextLabel::setText (const UTF8String& txt)
{
	if (text == txt)
		return;
	text = txt;
	setDirty ();
}

void CTextLabel::setTextTruncateMode (TextTruncateMode mode)
{
	if (textTruncateMode == mode)
		return;
	textTruncateMode = mode;
	setDirty ();
}

bool CTextLabel::sizeToFit ()
{
	auto font = fontID ? fontID->getPlatformFont () : nullptr;
	if (!font)
		return false;
	CCoord width = font->getStringWidth (text);
	// An empty text has no width, so the label keeps its size and the caller gets false.
	if (width <= 0.)
		return false;
	// A text 80 wide with an inset of 5 gives 90.
	width += textInset.x * 2.;
	CRect newSize (getViewSize ());
	newSize.setWidth (width);
	setViewSize (newSize);
	// The mouse area is set apart from the view size, so it is updated too and clicks match the
	// new width.
	setMouseableArea (newSize);
	return true;
}

void CTextLabel::draw (CDrawContext* pContext)
{
	drawBack (pContext);
	drawPlatformText (pContext, text);
	setDirty (false);
}

} // namespace VSTGUI
