/*
 * Draws a rotary control as an open arc with a pointer, and turns vertical drags into value
 * changes. Drawing works in coordinates centred on the view, and one mapping from normalized value
 * to arc point places the pointer, dot and default tick. A press opens an edit that release or
 * cancel closes, with isMouseDown marking the time between.
 */
#include "knob.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

namespace {
constexpr double pi = 3.14159265358979323846;
}

Knob::Knob(const CRect& size, IControlListener* listener, int32_t tag)
  : CControl(size, listener, tag, nullptr)
{
}

Knob::Knob(const Knob& knob) = default;

CPoint Knob::valueToArcPoint(double normalized, double radius) const
{
  // Equals (2 * normalized - 1) * (180 - halfGapAngle) degrees, clockwise from straight up. With a
  // halfGapAngle of 30, 0 gives -150, 0.5 gives 0 (the top) and 1 gives 150.
  const double theta = (normalized * pi / 90.0 - pi / 180.0) * (180.0 - halfGapAngle);
  return CPoint(radius * std::sin(theta), -radius * std::cos(theta));
}

double Knob::arcRadius() const
{
  const CRect& size = getViewSize();
  // The stroke is 2 * halfArcWidth wide and centred on the radius, so taking off half of it keeps
  // its outer edge inside the view.
  return std::min(size.getWidth(), size.getHeight()) / 2.0 - halfArcWidth;
}

void Knob::drawFace(CDrawContext* pContext, double radius)
{
  const CRect& size = getViewSize();
  const double halfWidth = size.getWidth() / 2.0;
  const double halfHeight = size.getHeight() / 2.0;

  pContext->setLineWidth(2.0);
  pContext->setFillColor(backgroundColor);
  pContext->drawRect(CRect(-halfWidth, -halfHeight, halfWidth, halfHeight), kDrawFilled);

  pContext->setFrameColor(isMouseEntered ? highlightColor : unhighlightColor);
  pContext->setLineStyle(lineStyle);
  pContext->setLineWidth(2.0 * halfArcWidth);
  // These angles count from the positive x axis, so the gap is centred at the bottom and the ends
  // meet valueToArcPoint at 0 and 1.
  pContext->drawArc(CRect(-radius, -radius, radius, radius), float(90.0 + halfGapAngle),
                    float(90.0 - halfGapAngle), kDrawStroked);

  // The tick keeps the arc's colour.
  pContext->setLineWidth(halfArcWidth / 2.0);
  const double defaultPosition = double(getDefaultValue()) / double(getMax() - getMin());
  pContext->drawLine(valueToArcPoint(defaultPosition, defaultTickRatio * radius),
                     valueToArcPoint(defaultPosition, radius));
}

void Knob::drawValueDot(CDrawContext* pContext, double radius)
{
  const CPoint centre = valueToArcPoint(getValueNormalized(), radius);
  pContext->setFillColor(foregroundColor);
  pContext->drawEllipse(CRect(centre.x - halfArcWidth, centre.y - halfArcWidth,
                              centre.x + halfArcWidth, centre.y + halfArcWidth),
                        kDrawFilled);
}

void Knob::draw(CDrawContext* pContext)
{
  pContext->setDrawMode(kAntiAliasing);
  CDrawContext::Transform centre(*pContext,
                                 CGraphicsTransform().translate(getViewSize().getCenter()));
  const double radius = arcRadius();
  // The face fills the whole background, so it has to come before the pointer and dot.
  drawFace(pContext, radius);

  pContext->setFrameColor(foregroundColor);
  pContext->drawLine(CPoint(0.0, 0.0), valueToArcPoint(getValueNormalized(), radius));
  drawValueDot(pContext, radius);
  setDirty(false);
}

CMouseEventResult Knob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
  if (!buttons.isLeftButton()) return kMouseEventNotHandled;
  beginEdit();
  // Control-click resets to the default inside an edit of its own; no drag follows.
  if (checkDefaultValue(buttons)) {
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  isMouseDown = true;
  anchorPoint = where;
  return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
  if (!isMouseDown) return kMouseEventNotHandled;
  // Shift is looked at on every move, so it can be pressed or released mid-drag.
  const double perPixel = (buttons & kShift) ? lowSensitivity : sensitivity;
  // y grows downwards, so dragging up raises the value: from y 110 to 100 adds 10 * perPixel.
  value += float((anchorPoint.y - where.y) * perPixel);
  bounceValue();
  if (value != getOldValue()) valueChanged();
  if (isDirty()) invalid();
  // The anchor follows the pointer, so a drag back from a clamped end acts at once.
  anchorPoint = where;
  return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
  // Only a press that began a drag still has an edit open here; the reset in onMouseDown closed
  // its own.
  if (isMouseDown) endEdit();
  isMouseDown = false;
  return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseCancel()
{
  if (isMouseDown) {
    // The value reached so far is kept, and reported before the edit closes.
    if (isDirty()) {
      valueChanged();
      invalid();
    }
    endEdit();
  }
  isMouseDown = false;
  isMouseEntered = false;
  return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseEntered(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
  isMouseEntered = true;
  invalid();
  return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
  isMouseEntered = false;
  invalid();
  return kMouseEventHandled;
}

} // namespace VSTGUI
