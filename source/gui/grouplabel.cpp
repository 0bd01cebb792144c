/*
 * Draws a title centred over a filled background with a rule on either side, working out the
 * layout from the view's size and the measured text at each draw.
 */
#include "grouplabel.h"

namespace VSTGUI {

GroupLabel::GroupLabel(const CRect& size, IControlListener* listener, UTF8StringPtr text)
  : CControl(size, listener, 0, nullptr), text(text)
{
}

GroupLabel::GroupLabel(const GroupLabel& label)
  : CControl(label)
  , foregroundColor(label.foregroundColor)
  , backgroundColor(label.backgroundColor)
  , titleFontSize(label.titleFontSize)
  , text(label.text)
  , fontID(label.fontID)
  , lineWidth(label.lineWidth)
  , titleGap(label.titleGap)
{
  // Both labels now point at one font and each destructor forgets it, so the copy needs a
  // reference of its own.
  if (fontID) fontID->remember();
}

GroupLabel::~GroupLabel()
{
  if (fontID) fontID->forget();
}

void GroupLabel::draw(CDrawContext* pContext)
{
  pContext->setDrawMode(kAntiAliasing);
  CDrawContext::Transform topLeft(*pContext,
                                  CGraphicsTransform().translate(getViewSize().getTopLeft()));
  const CCoord width = getViewSize().getWidth();
  const CCoord height = getViewSize().getHeight();

  pContext->setFillColor(backgroundColor);
  pContext->drawRect(CRect(0, 0, width, height), kDrawFilled);

  // Set before measuring, since getStringWidth uses the context's current font.
  pContext->setFont(fontID);
  pContext->setFontColor(foregroundColor);
  const CCoord titleWidth = pContext->getStringWidth(text);
  const CCoord titleLeft = (width - titleWidth) / 2;
  const CCoord titleRight = (width + titleWidth) / 2;
  pContext->drawString(text, CRect(titleLeft, 0, titleRight, height), kCenterText, true);

  pContext->setFrameColor(foregroundColor);
  pContext->setLineWidth(lineWidth);
  const CCoord middle = height / 2;
  // With width 200, a title 60 wide and a gap of 10, the rules span 0 to 60 and 140 to 200.
  pContext->drawLine(CPoint(0, middle), CPoint(titleLeft - titleGap, middle));
  pContext->drawLine(CPoint(titleRight + titleGap, middle), CPoint(width, middle));

  setDirty(false);
}

} // namespace VSTGUI
