/*
 * Paints a control's value, or a text made from it by a callback, over a filled and optionally
 * stroked rectangle. The draw method picks the text, then paints the background and the text in
 * that order, since the fill would otherwise cover the text. Derived controls reuse the two
 * painting steps with their own string. The setters here compare first and mark the control dirty
 * on a real change.
 */
#include "cparamdisplay.h"
#include "../cdrawcontext.h"
#include <cstdio>

namespace VSTGUI {

CParamDisplay::CParamDisplay (const CRect& size, CBitmap* background, const int32_t style)
: CControl (size, nullptr, -1, background), fontID (kNormalFont), style (style)
{
	fontID->remember ();
}

CParamDisplay::CParamDisplay (const CParamDisplay& other)
: CControl (other)
, fontID (other.fontID)
, fontColor (other.fontColor)
, backColor (other.backColor)
, frameColor (other.frameColor)
, shadowColor (other.shadowColor)
, frameWidth (other.frameWidth)
, textInset (other.textInset)
, horiTxtAlign (other.horiTxtAlign)
, style (other.style)
, valuePrecision (other.valuePrecision)
, antialias (other.antialias)
, valueToString (other.valueToString)
{
	// The copy shares the font object, so it needs its own reference to match the forget in the
	// destructor.
	fontID->remember ();
}

CParamDisplay::~CParamDisplay () noexcept
{
	if (fontID)
		fontID->forget ();
}

void CParamDisplay::setFont (CFontRef newFont)
{
	// Null is refused, so drawing and the next swap still have a font to work with.
	if (!newFont || newFont == fontID)
		return;
	newFont->remember ();
	fontID->forget ();
	fontID = newFont;
	setDirty ();
}

void CParamDisplay::setFontColor (CColor color)
{
	if (fontColor != color)
	{
		fontColor = color;
		setDirty ();
	}
}

void CParamDisplay::setBackColor (CColor color)
{
	if (backColor != color)
	{
		backColor = color;
		setDirty ();
	}
}

void CParamDisplay::setFrameColor (CColor color)
{
	if (frameColor != color)
	{
		frameColor = color;
		setDirty ();
	}
}

void CParamDisplay::setShadowColor (CColor color)
{
	if (shadowColor != color)
	{
		shadowColor = color;
		setDirty ();
	}
}

void CParamDisplay::setFrameWidth (const CCoord& width)
{
	if (frameWidth != width)
	{
		frameWidth = width;
		setDirty ();
	}
}

void CParamDisplay::setHoriAlign (CHoriTxtAlign hAlign)
{
	if (horiTxtAlign != hAlign)
	{
		horiTxtAlign = hAlign;
		setDirty ();
	}
}

void CParamDisplay::setTextInset (const CPoint& p)
{
	if (textInset != p)
	{
		textInset = p;
		setDirty ();
	}
}

void CParamDisplay::setStyle (int32_t val)
{
	if (style != val)
	{
		style = val;
		setDirty ();
	}
}

void CParamDisplay::setPrecision (uint8_t precision)
{
	if (valuePrecision != precision)
	{
		valuePrecision = precision;
		setDirty ();
	}
}

void CParamDisplay::draw (CDrawContext* pContext)
{
	if (style & kNoDrawStyle)
		return;
	std::string text;
	// The callback goes first; without one, or when it returns false, the number is printed: 0.5
	// with precision 2 gives "0.50".
	if (!valueToString || !valueToString (value, text, this))
	{
		// The largest float has 39 digits before the point, so precision 2 fits; snprintf cuts
		// longer output instead of overrunning the buffer.
		char buffer[64];
		std::snprintf (buffer, sizeof (buffer), "%.*f", static_cast<int> (valuePrecision), static_cast<double> (value));
		text = buffer;
	}
	drawBack (pContext);
	drawPlatformText (pContext, text.data ());
	setDirty (false);
}

void CParamDisplay::drawBack (CDrawContext* pContext)
{
	pContext->setDrawMode (kAntiAliasing);
	pContext->setFillColor (backColor);
	pContext->drawRect (getViewSize (), kDrawFilled);
	if (style & kNoFrame)
		return;
	// A negative width asks for the thinnest line the context can draw; zero means no frame.
	const CCoord lineWidth = frameWidth < 0. ? pContext->getHairlineSize () : frameWidth;
	if (lineWidth <= 0.)
		return;
	CRect r (getViewSize ());
	// A stroke is centred on its path, so half the width is taken off: width 2 insets by 1 and
	// stays inside the view.
	r.inset (lineWidth / 2., lineWidth / 2.);
	pContext->setLineStyle (kLineSolid);
	pContext->setLineWidth (lineWidth);
	pContext->setFrameColor (frameColor);
	pContext->drawRect (r, kDrawStroked);
}

void CParamDisplay::drawPlatformText (CDrawContext* pContext, UTF8StringPtr string)
{
	drawPlatformText (pContext, string, getViewSize ());
}

void CParamDisplay::drawPlatformText (CDrawContext* pContext, UTF8StringPtr string, const CRect& size)
{
	if (style & kNoTextStyle)
		return;
	// The clip and font change below, so the state is saved after the early return and each save
	// meets its restore.
	pContext->saveGlobalState ();
	CRect textRect (size);
	textRect.inset (textInset.x, textInset.y);
	CRect clip;
	pContext->getClipRect (clip);
	// Intersecting with the current clip keeps the text out of areas the caller had already
	// excluded.
	clip.bound (textRect);
	pContext->setClipRect (clip);
	if (antialias)
		pContext->setDrawMode (kAntiAliasing);
	pContext->setFont (fontID);
	if (style & kShadowText)
	{
		// The shadow is drawn first, one unit right and down, so the real text lands on top of it.
		CRect shadowRect (textRect);
		shadowRect.offset (1., 1.);
		pContext->setFontColor (shadowColor);
		pContext->drawString (string, shadowRect, horiTxtAlign, antialias);
	}
	pContext->setFontColor (fontColor);
	pContext->drawString (string, textRect, horiTxtAlign, antialias);
	pContext->restoreGlobalState ();
}

} // namespace VSTGUI
