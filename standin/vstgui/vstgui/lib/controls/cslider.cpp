/*
 * Turns left-button movement along one axis into a normalized value and draws it as a bar. A press
 * opens an edit and goes straight to the move handler, so clicks and drags share one mapping from
 * pointer to value. Release closes the edit; cancel first puts the starting value back. The handle
 * size and travel affect just the pointer mapping, while the bar is drawn across the whole view.
 */
#include "cslider.h"
#include "../cbitmap.h"
#include "../cdrawcontext.h"

namespace VSTGUI {

CSlider::CSlider (const CRect& size, IControlListener* listener, int32_t tag, int32_t iMinPos,
                  int32_t iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                  const int32_t style)
: CControl (size, listener, tag, background), offset (offset), style (style)
{
	// The bitmap is measured, not kept; without one both sizes stay at 1.
	if (handle)
	{
		widthOfSlider = handle->getWidth ();
		heightOfSlider = handle->getHeight ();
	}
	// The handle positions are window coordinates along the axis the style had at construction.
	rangeHandle = static_cast<CCoord> (iMaxPos) - iMinPos;
	// Stored relative to the view's edge so the mapping follows the view when it moves: iMinPos
	// 110 with left 100 gives 10.
	minPos = iMinPos - (isHorizontal () ? size.left : size.top);
}

CSlider::CSlider (const CSlider& s)
: CControl (s)
, offset (s.offset)
, widthOfSlider (s.widthOfSlider)
, heightOfSlider (s.heightOfSlider)
, rangeHandle (s.rangeHandle)
, minPos (s.minPos)
, style (s.style)
, drawStyle (s.drawStyle)
, sliderMode (s.sliderMode)
, frameWidth (s.frameWidth)
, frameColor (s.frameColor)
, backColor (s.backColor)
, valueColor (s.valueColor)
, zoomFactor (s.zoomFactor)
{
}

void CSlider::setStyle (int32_t newStyle)
{
	if (style == newStyle)
		return;
	style = newStyle;
	setDirty ();
}

void CSlider::setDrawStyle (int32_t newStyle)
{
	if (drawStyle == newStyle)
		return;
	drawStyle = newStyle;
	setDirty ();
}

void CSlider::setFrameWidth (CCoord width)
{
	if (frameWidth == width)
		return;
	frameWidth = width;
	setDirty ();
}

void CSlider::setFrameColor (CColor color)
{
	if (frameColor == color)
		return;
	frameColor = color;
	setDirty ();
}

void CSlider::setBackColor (CColor color)
{
	if (backColor == color)
		return;
	backColor = color;
	setDirty ();
}

void CSlider::setValueColor (CColor color)
{
	if (valueColor == color)
		return;
	valueColor = color;
	setDirty ();
}

void CSlider::draw (CDrawContext* pContext)
{
	// Nothing is painted, but the dirty state is still cleared so no redraw stays pending.
	if (drawStyle == 0)
	{
		setDirty (false);
		return;
	}
	float normValue = getValueNormalized ();
	// Inverts just the drawing: a value of 0.25 is shown as 0.75 and the control's value is
	// untouched.
	if (drawStyle & kDrawInverted)
		normValue = 1.f - normValue;
	const CCoord lineWidth = frameWidth < 0. ? pContext->getHairlineSize () : frameWidth;
	pContext->setDrawMode (kAntiAliasing);
	pContext->setLineWidth (lineWidth);
	pContext->setLineStyle (kLineSolid);

	CRect r (getViewSize ());
	r.inset (lineWidth / 2., lineWidth / 2.);
	if (drawStyle & kDrawBack)
	{
		pContext->setFillColor (backColor);
		pContext->drawRect (r, kDrawFilled);
	}
	if (drawStyle & kDrawValue)
	{
		CRect v (r);
		if (isHorizontal ())
		{
			const CCoord w = r.getWidth ();
			if (drawStyle & kDrawValueFromCenter)
			{
				// The bar runs from the middle: with w = 100 and a value of 0.25, right ends up 25
				// left of the centre.
				v.left = r.left + w / 2.;
				v.right = v.left + w * (normValue - 0.5);
			}
			else if (style & kRight)
				v.left = r.right - w * normValue;
			else
				v.right = r.left + w * normValue;
		}
		else
		{
			// Coordinates grow downwards, so the default bar rises from the bottom: h = 200 at
			// 0.25 puts the top 50 above it.
			const CCoord h = r.getHeight ();
			if (drawStyle & kDrawValueFromCenter)
			{
				v.top = r.top + h / 2.;
				v.bottom = v.top - h * (normValue - 0.5);
			}
			else if (style & kTop)
				v.bottom = r.top + h * normValue;
			else
				v.top = r.bottom - h * normValue;
		}
		// Values on the low side of the centre can leave the edges swapped; they must be in order
		// before the size test.
		v.normalize ();
		// Bars thinner than half a unit are skipped, so a value at the minimum leaves no sliver.
		if (v.getWidth () >= 0.5 && v.getHeight () >= 0.5)
		{
			pContext->setFillColor (valueColor);
			pContext->drawRect (v, kDrawFilled);
		}
	}
	if ((drawStyle & kDrawFrame) && lineWidth > 0.)
	{
		pContext->setFrameColor (frameColor);
		pContext->drawRect (r, kDrawStroked);
	}
	setDirty (false);
}

CCoord CSlider::positionOrigin () const
{
	const CCoord handleSize = isHorizontal () ? widthOfSlider : heightOfSlider;
	const CCoord start = isHorizontal () ? getViewSize ().left + offset.x : getViewSize ().top + offset.y;
	// For left 100, no offset, minPos 10 and a handle 20 wide this is 100 + 10 + 10 - 1 = 119.
	return start + minPos + handleSize / 2. - 1.;
}

CMouseEventResult CSlider::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!(buttons & kLButton))
		return kMouseEventNotHandled;
	// The reset is a complete edit of its own, so it is handled before this press opens one.
	if (checkDefaultValue (buttons))
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	startValue = getValue ();
	zooming = false;
	// Must come before the call below, which ignores the pointer while no edit is open.
	beginEdit ();
	return onMouseMoved (where, buttons);
}

CMouseEventResult CSlider::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (!isEditing ())
		return kMouseEventNotHandled;
	// The edit stays open without the left button, but the value holds still until release or
	// cancel.
	if (!(buttons & kLButton))
		return kMouseEventHandled;

	// Guards the division below against a zero travel and the direction against a negative one.
	const CCoord range = rangeHandle > 0. ? rangeHandle : 1.;
	const CCoord along = isHorizontal () ? where.x : where.y;
	// With origin 119 and range 80, a pointer at 159 gives 0.5. Positions past the ends are
	// clamped later by setValueNormalized.
	float normValue = static_cast<float> ((along - positionOrigin ()) / range);
	if (style & (kRight | kBottom))
		normValue = 1.f - normValue;
	if (buttons & kZoomModifier)
	{
		// Fine: from where Shift was first held, the value moves zoomFactor times less than the pointer.
		if (!zooming)
		{
			zooming = true;
			zoomAnchorValue = getValueNormalized ();
			zoomAnchorPosition = normValue;
		}
		// With both anchors at 0.5 and a factor of 10, a pointer at 0.7 gives 0.52. Anchoring at
		// the current value avoids a jump when Shift goes down.
		normValue = zoomAnchorValue + (normValue - zoomAnchorPosition) / zoomFactor;
	}
	else
		zooming = false;
	setValueNormalized (normValue);
	// Compares with the value last drawn, so a move that leaves the shown value as it is reports
	// nothing.
	if (isDirty ())
	{
		valueChanged ();
		invalid ();
	}
	return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp (CPoint& /*where*/, const CButtonState& /*buttons*/)
{
	if (isEditing ())
		endEdit ();
	return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseCancel ()
{
	if (isEditing ())
	{
		// The restored value is reported before endEdit, so the listener receives it within the
		// same edit.
		value = startValue;
		if (isDirty ())
		{
			valueChanged ();
			invalid ();
		}
		zooming = false;
		endEdit ();
	}
	return kMouseEventHandled;
}

} // namespace VSTGUI
