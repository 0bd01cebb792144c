// The editor window: 710 x 425 pixels of knobs, a slider, buttons and check boxes, one control per
// parameter, grouped under headings, with the product title that opens the credits.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "public.sdk/source/vst/vstguieditor.h"
#include "scale.h"
#include "vstgui/vstgui.h"

namespace Steinberg::Vst {

class PlugEditor : public VSTGUIEditor,
                   public VSTGUI::IControlListener,
                   public VSTGUI::IMouseObserver {
public:
  explicit PlugEditor(EditController* controller);
  // A host that lets go of the view without removing it first leaves the frame to the editor.
  ~PlugEditor() override;

  bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& platformType
                                     = VSTGUI::PlatformType::kDefaultNative) override;
  void PLUGIN_API close() override;

  // Every user edit of a parameter control becomes a parameter change for the host.
  void valueChanged(VSTGUI::CControl* pControl) override;

  void onMouseEntered(VSTGUI::CView* view, VSTGUI::CFrame* frame) override;
  void onMouseExited(VSTGUI::CView* view, VSTGUI::CFrame* frame) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                         const VSTGUI::CButtonState& buttons) override;
  // A right click on a parameter control opens the host's context menu for that parameter.
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                        const VSTGUI::CButtonState& buttons) override;

  static constexpr int32 viewWidth = 710;
  static constexpr int32 viewHeight = 425;

private:
  enum class LabelPlacement { below, right };

  void addSlider(float left, float top, const VSTGUI::CColor& valueColor, const char* caption,
                 ParamID id, float defaultValue);
  void addButton(float left, float top, float width, const char* caption, ParamID id);
  void addCheckbox(float left, float top, float width, const char* caption, ParamID id);
  void addGroupLabel(float left, float top, float width, const char* text);
  void addKnob(float left, float top, float width, const VSTGUI::CColor& highlight,
               const char* caption, ParamID id, float defaultValue,
               LabelPlacement placement = LabelPlacement::below);
  void addNumberKnob(float left, float top, float width, const VSTGUI::CColor& highlight,
                     const char* caption, ParamID id, float defaultValue,
                     const SomeDSP::IntScale<double>& scale, int32_t offset,
                     LabelPlacement placement = LabelPlacement::below);
  void addKnobLabel(float left, float top, float right, float bottom, const char* caption,
                    LabelPlacement placement);
  void addLabel(float left, float top, float width, const char* text);

  // The control's starting value is the controller's current one.
  void setStartingValue(VSTGUI::CControl* control, ParamID id);
  VSTGUI::SharedPointer<VSTGUI::CFontDesc> textFont() const;

  const float margin = 5.0f;
  const float labelHeight = 20.0f;
  const float knobWidth = 80.0f;
  const float knobHeight = 70.0f;
  const float knobX = 80.0f;
  const float knobY = 110.0f;
  const float sliderWidth = 70.0f;
  const float sliderHeight = 267.5f;
  const float sliderX = 80.0f;
  const float checkboxWidth = 80.0f;
  const double fontSize = 12.0;

  const VSTGUI::CColor colorBlack{0, 0, 0, 255};
  const VSTGUI::CColor colorWhite{255, 255, 255, 255};
  const VSTGUI::CColor colorBlue{11, 164, 241, 255};
  const VSTGUI::CColor colorOrange{252, 192, 79, 255};
  const VSTGUI::CColor colorRed{252, 128, 128, 255};
};

} // namespace Steinberg::Vst
