/*
 * Draws the box, its mark and the title with vector calls and turns a click into a switch between
 * minimum and maximum. A left press opens an edit and stores the value; moves just switch the
 * highlight; a release or a cancel sets the value, calls the listener if the control is dirty and
 * closes the edit. Drawing and width fitting both start from the same box, whose size follows the
 * font.
 */
#include "../cdrawcontext.h"
#include "../cgraphicspath.h"
#include "../platform/iplatformfont.h"
#include "cbuttons.h"
#include <cmath>

namespace VSTGUI {

namespace {
// Space between the box and the title.
constexpr CCoord titleMargin = 5.;
// Distance of the check mark from the box's edges.
constexpr CCoord checkMarkInset = 2.;
}

CCheckBox::CCheckBox (const CRect& size, IControlListener* listener, int32_t tag,
                      UTF8StringPtr title, CBitmap* bitmap, int32_t style)
: CControl (size, listener, tag, bitmap), title (title), style (style), font (kSystemFont)
{
	// Balanced by forget in the destructor; the shared system font is counted like any other.
	font->remember ();
	// Runs after the font is held, as the fit measures with it. A virtual call in a constructor
	// reaches this class's sizeToFit, not an override.
	if (style & kAutoSizeToFit)
		sizeToFit ();
}

CCheckBox::CCheckBox (const CCheckBox& other)
: CControl (other)
, title (other.title)
, style (other.style)
, fontColor (other.fontColor)
, boxFrameColor (other.boxFrameColor)
, boxFillColor (other.boxFillColor)
, checkMarkColor (other.checkMarkColor)
, frameWidth (other.frameWidth)
, font (other.font)
{
	font->remember ();
}

CCheckBox::~CCheckBox () noexcept { font->forget (); }

void CCheckBox::setTitle (const UTF8String& newTitle)
{
	title = newTitle;
	if (style & kAutoSizeToFit)
		sizeToFit ();
	setDirty ();
}

void CCheckBox::setFont (CFontRef newFont)
{
	if (!newFont || newFont == font)
		return;
	newFont->remember ();
	font->forget ();
	font = newFont;
	if (style & kAutoSizeToFit)
		sizeToFit ();
	setDirty ();
}

void CCheckBox::setFontColor (const CColor& newColor)
{
	fontColor = newColor;
	setDirty ();
}

void CCheckBox::setBoxFrameColor (const CColor& newColor)
{
	boxFrameColor = newColor;
	setDirty ();
}

void CCheckBox::setBoxFillColor (const CColor& newColor)
{
	boxFillColor = newColor;
	setDirty ();
}

void CCheckBox::setCheckMarkColor (const CColor& newColor)
{
	checkMarkColor = newColor;
	setDirty ();
}

void CCheckBox::setFrameWidth (CCoord width)
{
	if (frameWidth == width)
		return;
	frameWidth = width;
	setDirty ();
}

void CCheckBox::setStyle (int32_t newStyle)
{
	style = newStyle;
	if (style & kAutoSizeToFit)
		sizeToFit ();
	setDirty ();
}

// A square as high as the font plus a little, vertically centred, one pixel in from the left.
CRect CCheckBox::getBoxRect () const
{
	const CRect& size = getViewSize ();
	// With font size 12 the side is floor (14.5) = 14; in a view 20 high the box then starts ceil
	// (3) = 3 below the top.
	const CCoord side = std::floor (font->getSize () + 2.5);
	CRect box (size.left, size.top, size.left + side, size.top + side);
	box.offset (1., std::ceil ((size.getHeight () - side) / 2.));
	return box;
}

bool CCheckBox::sizeToFit ()
{
	if (title.empty ())
		return false;
	auto platformFont = font->getPlatformFont ();
	if (!platformFont)
		return false;
	CRect fitSize (getViewSize ());
	// A box 14 wide ends 15 from the left, so a title 40 wide gives 15 + 5 + 40 = 60.
	fitSize.setWidth (getBoxRect ().right - fitSize.left + titleMargin + platformFont->getStringWidth (title));
	setViewSize (fitSize);
	setMouseableArea (fitSize);
	return true;
}

void CCheckBox::draw (CDrawContext* context)
{
	const CRect box = getBoxRect ();
	const float norm = getValueNormalized ();

	context->setDrawMode (kAliasing);
	context->setLineStyle (kLineSolid);
	context->setLineWidth (frameWidth);
	context->setFrameColor (boxFrameColor);
	context->setFillColor (boxFillColor);
	context->drawRect (box, kDrawFilled);
	if (frameWidth > 0.)
	{
		CRect frameRect (box);
		// A stroke is centred on its path; moving it inward by half its width keeps it inside the
		// box.
		frameRect.inset (frameWidth / 2., frameWidth / 2.);
		context->drawRect (frameRect, kDrawStroked);
	}
	if (hilight)
	{
		CColor hilightColor = boxFrameColor;
		hilightColor.alpha /= 2;
		context->setFrameColor (hilightColor);
		context->setLineWidth (1.);
		CRect inner (box);
		// The extra half pixel puts this line, 1 wide, just inside the frame.
		inner.inset (frameWidth + 0.5, frameWidth + 0.5);
		context->drawRect (inner, kDrawStroked);
	}

	context->setDrawMode (kAntiAliasing | kNonIntegralMode);
	context->setFrameColor (checkMarkColor);
	context->setLineWidth (2.);
	// Exactly the middle of the range shows a dash, anything above it a check mark, anything below
	// it an empty box.
	if (norm == 0.5f)
	{
		const CCoord y = box.top + box.getHeight () / 2.;
		context->drawLine (CPoint (box.left + checkMarkInset, y), CPoint (box.right - checkMarkInset, y));
	}
	else if (norm > 0.5f)
	{
		auto path = owned (context->createGraphicsPath ());
		path->beginSubpath (CPoint (box.left + checkMarkInset, box.top + box.getHeight () / 2.));
		path->addLine (CPoint (box.left + box.getWidth () / 2., box.bottom - checkMarkInset));
		path->addLine (CPoint (box.right - checkMarkInset, box.top + checkMarkInset));
		context->setLineStyle (CLineStyle (CLineStyle::kLineCapRound, CLineStyle::kLineJoinRound));
		context->drawGraphicsPath (path, CDrawContext::kPathStroked);
	}

	if (!title.empty ())
	{
		CPoint baseline (box.getBottomRight ());
		baseline.offset (titleMargin, -1.);
		context->setFont (font);
		context->setFontColor (fontColor);
		context->setDrawMode (kAntiAliasing);
		context->drawString (title, baseline, true);
	}
	// Also stores the drawn value as oldValue, so that isDirty turns true again on the next
	// change.
	setDirty (false);
}

CMouseEventResult CCheckBox::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	beginEdit ();
	previousValue = value;
	// The press is treated as a first move, so the highlight shows at once; this works because
	// beginEdit has already made isEditing true.
	return onMouseMoved (where, buttons);
}

CMouseEventResult CCheckBox::onMouseMoved (CPoint& where, const CButtonState& /*buttons*/)
{
	if (!isEditing ())
		return kMouseEventNotHandled;
	const bool wasHilighted = hilight;
	hilight = getViewSize ().pointInside (where);
	if (wasHilighted != hilight)
		invalid ();
	return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseUp (CPoint& where, const CButtonState& /*buttons*/)
{
	if (isEditing ())
	{
		hilight = false;
		// Toggles from the value at the press: the minimum becomes the maximum, and any other
		// value, even one in between, becomes the minimum.
		if (getViewSize ().pointInside (where))
			value = (previousValue == getMin ()) ? getMax () : getMin ();
		else
			value = previousValue;
		// value was written directly, so the comparison with oldValue in isDirty is what detects a
		// change. After a release outside, a control that was not dirty before stays quiet.
		if (isDirty ())
		{
			valueChanged ();
			invalid ();
		}
		// Comes last so that the listener gets the new value while the edit is still open.
		endEdit ();
	}
	return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseCancel ()
{
	if (isEditing ())
	{
		hilight = false;
		// Moves never touch value, so this has an effect only if something else set it during the
		// press.
		value = previousValue;
		if (isDirty ())
		{
			valueChanged ();
			invalid ();
		}
		endEdit ();
	}
	return kMouseEventHandled;
}

} // namespace VSTGUI
