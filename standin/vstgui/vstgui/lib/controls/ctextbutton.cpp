/*
 * Draws a titled, gradient-filled button with round corners and tracks a press on it. The press
 * stores the entry value and opens an edit, and pointer moves then preview the value depending on
 * whether the pointer is inside. The listener hears of a change on release, while cancel restores
 * the entry value. The later handlers do nothing to the value unless an edit is open.
 */
#include "../cdrawcontext.h"
#include "../cgraphicspath.h"
#include "cbuttons.h"

namespace VSTGUI {

CTextButton::CTextButton (const CRect& size, IControlListener* listener, int32_t tag,
                          UTF8StringPtr title, Style style)
: CControl (size, listener, tag)
, title (title)
, font (kSystemFont)
, gradient (owned (CGradient::create (0., 1., CColor (220, 220, 220, 255), CColor (180, 180, 180, 255))))
, gradientHighlighted (owned (CGradient::create (0., 1., CColor (180, 180, 180, 255), CColor (100, 100, 100, 255))))
, style (style)
{
	// The font is counted by hand: this pairs with the forget in the destructor.
	font->remember ();
}

CTextButton::CTextButton (const CTextButton& other)
: CControl (other)
, title (other.title)
, font (other.font)
, gradient (other.gradient)
, gradientHighlighted (other.gradientHighlighted)
, textColor (other.textColor)
, textColorHighlighted (other.textColorHighlighted)
, frameColor (other.frameColor)
, frameColorHighlighted (other.frameColorHighlighted)
, frameWidth (other.frameWidth)
, roundRadius (other.roundRadius)
, style (other.style)
, horiTxtAlign (other.horiTxtAlign)
{
	font->remember ();
}

CTextButton::~CTextButton () noexcept { font->forget (); }

void CTextButton::setTitle (const UTF8String& newTitle)
{
	// This and the setters below, apart from setFont, mark the button dirty even when the new
	// setting equals the old one.
	title = newTitle;
	setDirty ();
}

void CTextButton::setFont (CFontRef newFont)
{
	// Refusing null keeps font valid for draw and for the unconditional forget in the destructor.
	if (!newFont || newFont == font)
		return;
	newFont->remember ();
	font->forget ();
	font = newFont;
	setDirty ();
}

void CTextButton::setTextColor (const CColor& color)
{
	textColor = color;
	setDirty ();
}

void CTextButton::setTextColorHighlighted (const CColor& color)
{
	textColorHighlighted = color;
	setDirty ();
}

void CTextButton::setGradient (CGradient* newGradient)
{
	gradient = newGradient;
	setDirty ();
}

void CTextButton::setGradientHighlighted (CGradient* newGradient)
{
	gradientHighlighted = newGradient;
	setDirty ();
}

void CTextButton::setFrameColor (const CColor& color)
{
	frameColor = color;
	setDirty ();
}

void CTextButton::setFrameColorHighlighted (const CColor& color)
{
	frameColorHighlighted = color;
	setDirty ();
}

void CTextButton::setFrameWidth (CCoord width)
{
	frameWidth = width;
	setDirty ();
}

void CTextButton::setRoundRadius (CCoord radius)
{
	roundRadius = radius;
	setDirty ();
}

void CTextButton::setStyle (Style newStyle)
{
	style = newStyle;
	setDirty ();
}

void CTextButton::setTextAlignment (CHoriTxtAlign hAlign)
{
	horiTxtAlign = hAlign;
	setDirty ();
}

void CTextButton::draw (CDrawContext* context)
{
	// The threshold is fixed and does not follow min and max; in the default range 0 looks normal
	// and 1 highlighted.
	const bool highlight = value > 0.5f;
	context->setDrawMode (kAntiAliasing);
	context->setLineWidth (frameWidth);
	context->setLineStyle (CLineStyle (CLineStyle::kLineCapRound, CLineStyle::kLineJoinRound));
	context->setFrameColor (highlight ? frameColorHighlighted : frameColor);

	CRect r (getViewSize ());
	// Half the stroke lies outside its path, so a frame width of 2 needs an inset of 1 to stay
	// within the view.
	r.inset (frameWidth / 2., frameWidth / 2.);
	auto path = owned (context->createRoundRectGraphicsPath (r, roundRadius));
	// A null gradient leaves the face unfilled. The two left corners as end points make the
	// colours run straight down.
	if (CGradient* face = highlight ? gradientHighlighted : gradient)
		context->fillLinearGradient (path, *face, r.getTopLeft (), r.getBottomLeft (), false);
	if (frameWidth > 0.)
		context->drawGraphicsPath (path, CDrawContext::kPathStroked);

	if (!title.empty ())
	{
		CRect titleRect (getViewSize ());
		titleRect.inset (frameWidth / 2., frameWidth / 2.);
		context->setFont (font);
		context->setFontColor (highlight ? textColorHighlighted : textColor);
		context->drawString (title, titleRect, horiTxtAlign, true);
	}
	setDirty (false);
}

CMouseEventResult CTextButton::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	// Release and cancel compare with or return to this value, so it is stored before the move
	// handler changes it.
	entryValue = value;
	beginEdit ();
	// Running the move logic at once shows the pressed look without waiting for the pointer to
	// move; it needs the edit opened above.
	return onMouseMoved (where, buttons);
}

CMouseEventResult CTextButton::onMouseMoved (CPoint& where, const CButtonState& /*buttons*/)
{
	if (!isEditing ())
		return kMouseEventNotHandled;
	const CRect& r = getViewSize ();
	const bool inside = where.x >= r.left && where.y >= r.top && where.x <= r.right && where.y <= r.bottom;
	// Working from entryValue keeps repeated moves from toggling again: starting at 0, inside
	// gives 1 and outside 0; starting at 1, inside gives 0 and outside 1.
	if (style == kOnOffStyle)
		value = inside ? (entryValue == getMin () ? getMax () : getMin ()) : entryValue;
	else
		value = inside ? getMax () : getMin ();
	// Moves just redraw; the listener is not told until release.
	if (isDirty ())
		invalid ();
	return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseUp (CPoint& /*where*/, const CButtonState& /*buttons*/)
{
	if (isEditing ())
	{
		// Releasing an on/off button outside has already put the entry value back, so nothing is
		// reported.
		if (value != entryValue)
		{
			valueChanged ();
			if (style == kKickStyle)
			{
				// A kick button springs back: starting at 0 and released inside, it reports 1 and
				// then 0, both before endEdit.
				value = getMin ();
				valueChanged ();
			}
			invalid ();
		}
		endEdit ();
	}
	return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseCancel ()
{
	if (isEditing ())
	{
		// No report is needed, because the moves sent none.
		value = entryValue;
		if (isDirty ())
			invalid ();
		endEdit ();
	}
	return kMouseEventHandled;
}

} // namespace VSTGUI
