/*
 * Draws the product title and the credits panel that a click on it brings up. SplashLabel leaves
 * showing and hiding the overlay to CSplashScreen and adds its own text and a border that follows
 * isMouseEntered. CreditView paints a fixed text and reports a left click to its listener, which
 * must be the title for the overlay to close. Both classes hold their fonts by plain counted
 * pointers, so constructors, copies and destructors have to keep the counts balanced.
 */
#include "splash.h"

#include <string>

#include "version.h"

namespace Steinberg::Vst {

using namespace VSTGUI;

namespace {
constexpr const char* fontName = "Arial";
const CColor black(0, 0, 0, 255);
const CColor white(255, 255, 255, 255);
} // namespace

SplashLabel::SplashLabel(const CRect& size, IControlListener* listener, int32_t tag,
                         CView* splashView, const char* text)
  : CSplashScreen(size, listener, tag, splashView), text(text)
{
  // Created in the body because fontSize is declared after fontID and has its value only once all
  // members are initialized.
  fontID = new CFontDesc(fontName, fontSize, kBoldFace);
}

SplashLabel::SplashLabel(const SplashLabel& label)
  : CSplashScreen(label)
  , text(label.text)
  , fontID(label.fontID)
  , fontSize(label.fontSize)
  , fontColor(label.fontColor)
  , defaultFrameColor(label.defaultFrameColor)
  , highlightFrameColor(label.highlightFrameColor)
  , defaultFrameWidth(label.defaultFrameWidth)
  , highlightFrameWidth(label.highlightFrameWidth)
  , isMouseEntered(label.isMouseEntered)
{
  // The copy shares the font, and both destructors call forget(); without this extra reference the
  // second would release a font already freed.
  fontID->remember();
}

SplashLabel::~SplashLabel() { fontID->forget(); }

void SplashLabel::draw(CDrawContext* pContext)
{
  pContext->setDrawMode(kAntiAliasing);
  // Moves the origin to the label's corner until the end of the scope, so the rectangles below
  // start at 0, 0.
  CDrawContext::Transform topLeft(*pContext,
                                  CGraphicsTransform().translate(getViewSize().getTopLeft()));
  const CCoord width = getViewSize().getWidth();
  const CCoord height = getViewSize().getHeight();

  pContext->setFont(fontID);
  pContext->setFontColor(fontColor);
  pContext->drawString(text, CRect(0, 0, width, height), kCenterText, true);

  const float frameWidth = isMouseEntered ? highlightFrameWidth : defaultFrameWidth;
  pContext->setFrameColor(isMouseEntered ? highlightFrameColor : defaultFrameColor);
  pContext->setLineWidth(frameWidth);
  // Whole-pixel inset, so that a 2-pixel border stays inside the label.
  const CCoord inset = int(frameWidth * 0.5f);
  // A stroke is centred on its path: the 2-pixel highlight gets inset 1 and fills pixels 0 to 2,
  // while the 1-pixel default gets int(0.5) = 0.
  pContext->drawRect(CRect(inset, inset, width - inset, height - inset), kDrawStroked);

  setDirty(false);
}

CMouseEventResult SplashLabel::onMouseCancel()
{
  isMouseEntered = false;
  return CSplashScreen::onMouseCancel();
}

CMouseEventResult SplashLabel::onMouseEntered(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
  isMouseEntered = true;
  // The flag is read only in draw(), so the change shows after a redraw.
  invalid();
  return kMouseEventHandled;
}

CMouseEventResult SplashLabel::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
  isMouseEntered = false;
  invalid();
  return kMouseEventHandled;
}

CreditView::CreditView(const CRect& size, IControlListener* listener)
  : CControl(size, listener, 0, nullptr)
{
  titleFontID = new CFontDesc(fontName, titleFontSize, kBoldFace);
  fontID = new CFontDesc(fontName, fontSize, kNormalFace);
}

CreditView::CreditView(const CreditView& view)
  : CControl(view)
  , fontSize(view.fontSize)
  , titleFontSize(view.titleFontSize)
  , titleFontID(view.titleFontID)
  , fontID(view.fontID)
{
  titleFontID->remember();
  fontID->remember();
}

CreditView::~CreditView()
{
  titleFontID->forget();
  fontID->forget();
}

void CreditView::draw(CDrawContext* pContext)
{
  using Synth::Product::email;
  using Synth::Product::name;
  using Synth::Product::shortVersion;
  using Synth::Product::vendor;

  pContext->setDrawMode(kAntiAliasing);
  CDrawContext::Transform topLeft(*pContext,
                                  CGraphicsTransform().translate(getViewSize().getTopLeft()));
  const CCoord width = getViewSize().getWidth();
  const CCoord height = getViewSize().getHeight();

  // Has no effect on the fill that follows; it is meant for the border stroked at the end.
  pContext->setLineWidth(8);
  pContext->setFillColor(white);
  pContext->drawRect(CRect(0, 0, width, height), kDrawFilled);

  // Each line starts at its baseline.
  const std::string title = std::string(name) + " " + shortVersion;
  pContext->setFont(titleFontID);
  pContext->setFontColor(black);
  pContext->drawString(title.c_str(), CPoint(20, 50), true);

  // drawString() takes UTF-8, so these escapes need a build whose narrow strings are UTF-8.
  const std::string author = std::string("\u00A9 2026 ") + vendor + " (" + email + ")";
  pContext->setFont(fontID);
  pContext->setFontColor(black);
  pContext->drawString(author.c_str(), CPoint(20, 90), true);
  pContext->drawString("Shift + Drag: Fine Adjustment", CPoint(20, 150), true);
  pContext->drawString("Ctrl + Click: Reset to Default", CPoint(20, 180), true);
  pContext->drawString("Have a nice day! \U0001F37B", CPoint(20, 240), true);

  // The 8-pixel border covers the panel's outer 8 pixels.
  pContext->setFrameColor(black);
  pContext->drawRect(CRect(4, 4, width - 4, height - 4), kDrawStroked);

  setDirty(false);
}

CMouseEventResult CreditView::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
  if (!buttons.isLeftButton()) return kMouseEventNotHandled;
  // No value changes here; the call only notifies the listener.
  valueChanged();
  // The listener may have taken the overlay off the frame by now, so it asks for no further events
  // of this click.
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace Steinberg::Vst
