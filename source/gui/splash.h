// The product title, whose left click opens the credits overlay, and the overlay itself.
#pragma once

#include "vstgui/vstgui.h"

namespace Steinberg::Vst {

// The title in a thin box; the border lights up under the pointer.
class SplashLabel : public VSTGUI::CSplashScreen {
public:
  // Takes over `splashView`; `text` must outlive the label.
  SplashLabel(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
              VSTGUI::CView* splashView, const char* text);
  SplashLabel(const SplashLabel& label);
  ~SplashLabel() override;
  CLASS_METHODS(SplashLabel, CSplashScreen)

  void draw(VSTGUI::CDrawContext* pContext) override;
  VSTGUI::CMouseEventResult onMouseCancel() override;
  VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;

  void setDefaultFrameColor(VSTGUI::CColor color) { defaultFrameColor = color; }
  void setHighlightFrameColor(VSTGUI::CColor color) { highlightFrameColor = color; }
  void setDefaultFrameWidth(float width) { defaultFrameWidth = width; }
  void setHighlightFrameWidth(float width) { highlightFrameWidth = width; }

protected:
  const char* text;
  VSTGUI::CFontRef fontID = nullptr;
  double fontSize = 24.0;
  VSTGUI::CColor fontColor{0, 0, 0, 255};
  VSTGUI::CColor defaultFrameColor{0, 0, 0, 255};
  VSTGUI::CColor highlightFrameColor{0, 0, 0, 255};
  float defaultFrameWidth = 1.0f;
  float highlightFrameWidth = 2.0f;
  bool isMouseEntered = false;
};

// The credits: product and version, the author's notice and the usage hints on a white panel.
// A plain left click reports a value change to the listener, which closes the overlay.
class CreditView : public VSTGUI::CControl {
public:
  CreditView(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener);
  CreditView(const CreditView& view);
  ~CreditView() override;
  CLASS_METHODS(CreditView, CControl)

  void draw(VSTGUI::CDrawContext* pContext) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                        const VSTGUI::CButtonState& buttons) override;

protected:
  double fontSize = 12.0;
  double titleFontSize = 18.0;
  VSTGUI::CFontRef titleFontID = nullptr;
  VSTGUI::CFontRef fontID = nullptr;
};

} // namespace Steinberg::Vst
