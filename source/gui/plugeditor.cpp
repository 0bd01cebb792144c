#include "plugeditor.h"

#include "checkbox.h"
#include "grouplabel.h"
#include "knob.h"
#include "parameter.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "scales.h"
#include "slider.h"
#include "splash.h"
#include "textbutton.h"
#include "version.h"

#include <cmath>

namespace Steinberg::Vst {

using namespace VSTGUI;
using Synth::ParameterId::ID;

namespace {

constexpr const char* fontFamily = "Arial";
// Negative, so isParameterTag() rejects it: the editor is the title's listener, but a click on the
// title must not become a parameter edit.
constexpr int32_t splashTag = -666;

// Tags of the controls that stand for a host parameter; the title and the headings have others.
bool isParameterTag(int32_t tag) { return tag >= 1 && tag <= 2147483646; }

// A layout position in the view's pixels at the zoom. The frame divided the window's whole
// pixels by the zoom; multiplying back may land a hair below them, which must not truncate.
CPoint toViewPixels(const CPoint& where, double zoom)
{
  if (zoom == 1.0) return where;
  const double hair = 1e-6;
  return CPoint(std::floor(where.x * zoom + hair), std::floor(where.y * zoom + hair));
}

} // namespace

PlugEditor::PlugEditor(EditController* controller) : VSTGUIEditor(controller)
{
  // The size is set here because a host may ask for it before it opens the view.
  ViewRect viewRect(0, 0, viewWidth, viewHeight);
  setRect(viewRect);
}

PlugEditor::~PlugEditor() { close(); }

bool PLUGIN_API PlugEditor::open(void* parent, const PlatformType& /*platformType*/)
{
  if (frame) return false;

  setIdleRate(16); // dirty views are redrawn about 60 times a second
  frame = new CFrame(CRect(0, 0, viewWidth, viewHeight), this);
  frame->setBackgroundColor(colorWhite);
  frame->registerMouseObserver(this);
  frame->setZoom(getContentScaleFactor()); // the window opens at its scaled size, built once
  frame->open(parent, PlatformType::kDefaultNative);

  // Only the defaults are read from it: they become the reset values.
  Synth::ParameterTable table;
  auto defaultOf = [&](ID id) { return float(table.values[id]->getDefaultNormalized()); };

  // Three rows of groups; headings and buttons head each row, the knobs follow a margin below.
  const float top0 = 20.0f;
  const float top1 = knobY + 20.0f + labelHeight + margin;
  const float top2 = top1 + knobY + labelHeight + margin;
  const float knobTop0 = top0 + labelHeight + margin;
  const float knobTop1 = top1 + labelHeight + margin;
  const float knobTop2 = top2 + labelHeight + margin;

  // Left column.
  addSlider(20.0f, top0, colorBlue, "Gain", ID::gain, defaultOf(ID::gain));

  // Top row: stick, random, delay network.
  const float stickLeft = 2 * margin + sliderX + 20.0f;
  addButton(stickLeft, top0, 2 * knobX, "Stick", ID::stick);
  addKnob(stickLeft, knobTop0, knobWidth, colorBlue, "Decay", ID::stickDecay,
          defaultOf(ID::stickDecay));
  addKnob(stickLeft + knobX, knobTop0, knobWidth, colorBlue, "ToneMix", ID::stickToneMix,
          defaultOf(ID::stickToneMix));

  const float randomLeft = stickLeft + 2 * knobX + 2 * margin;
  addGroupLabel(randomLeft, top0, 2 * knobX, "Random");
  addNumberKnob(randomLeft, knobTop0, knobWidth, colorBlue, "Seed", ID::seed, defaultOf(ID::seed),
                Synth::Scales::seedScale, 0);
  const float retriggerLeft = randomLeft + knobX;
  const float retriggerTop = top0 + labelHeight;
  addLabel(retriggerLeft, retriggerTop, knobX, "Retrigger");
  addCheckbox(retriggerLeft + 2 * margin, retriggerTop + labelHeight, checkboxWidth, "Time",
              ID::retriggerTime);
  addCheckbox(retriggerLeft + 2 * margin, retriggerTop + 2 * labelHeight, checkboxWidth, "Stick",
              ID::retriggerStick);
  addCheckbox(retriggerLeft + 2 * margin, retriggerTop + 3 * labelHeight, checkboxWidth,
              "Tremolo", ID::retriggerTremolo);

  const float fdnLeft = randomLeft + 2 * knobX + 2 * margin;
  addButton(fdnLeft, top0, 3 * knobX, "FDN", ID::fdn);
  addKnob(fdnLeft, knobTop0, knobWidth, colorBlue, "Time", ID::fdnTime, defaultOf(ID::fdnTime));
  addKnob(fdnLeft + knobX, knobTop0, knobWidth, colorRed, "Feedback", ID::fdnFeedback,
          defaultOf(ID::fdnFeedback));
  addKnob(fdnLeft + 2 * knobX, knobTop0, knobWidth, colorBlue, "CascadeMix", ID::fdnCascadeMix,
          defaultOf(ID::fdnCascadeMix));

  // Middle row: the allpass mix and the two allpass stages.
  const float allpassLeft = stickLeft;
  addGroupLabel(allpassLeft, top1, knobX, "Allpass");
  addKnob(allpassLeft, knobTop1, knobWidth, colorBlue, "Mix", ID::allpassMix,
          defaultOf(ID::allpassMix));

  const float stage1Left = allpassLeft + knobX + 2 * margin;
  addGroupLabel(stage1Left, top1, 3 * knobX, "Stage 1");
  addCheckbox(stage1Left + knobX + 3.5f * margin, knobTop1 + knobHeight + labelHeight + 0.5f * margin,
              checkboxWidth, "Tanh", ID::allpass1Saturation);
  addKnob(stage1Left, knobTop1, knobWidth, colorBlue, "Time", ID::allpass1Time,
          defaultOf(ID::allpass1Time));
  addKnob(stage1Left + knobX, knobTop1, knobWidth, colorBlue, "Feedback", ID::allpass1Feedback,
          defaultOf(ID::allpass1Feedback));
  addKnob(stage1Left + 2 * knobX, knobTop1, knobWidth, colorRed, "HP Cutoff",
          ID::allpass1HighpassCutoff, defaultOf(ID::allpass1HighpassCutoff));

  const float stage2Left = stage1Left + 3 * knobX + 2 * margin;
  addGroupLabel(stage2Left, top1, 3 * knobX, "Stage 2");
  addKnob(stage2Left, knobTop1, knobWidth, colorBlue, "Time", ID::allpass2Time,
          defaultOf(ID::allpass2Time));
  addKnob(stage2Left + knobX, knobTop1, knobWidth, colorBlue, "Feedback", ID::allpass2Feedback,
          defaultOf(ID::allpass2Feedback));
  addKnob(stage2Left + 2 * knobX, knobTop1, knobWidth, colorRed, "HP Cutoff",
          ID::allpass2HighpassCutoff, defaultOf(ID::allpass2HighpassCutoff));

  // Bottom row: smoothing under the slider, the tremolo and its randomization.
  addKnob(20.0f - margin, knobTop2, sliderX, colorBlue, "Smooth", ID::smoothness,
          defaultOf(ID::smoothness));

  const float tremoloLeft = stickLeft;
  addGroupLabel(tremoloLeft, top2, 4 * knobX, "Tremolo");
  addKnob(tremoloLeft, knobTop2, knobWidth, colorBlue, "Mix", ID::tremoloMix,
          defaultOf(ID::tremoloMix));
  addKnob(tremoloLeft + knobX, knobTop2, knobWidth, colorBlue, "Depth", ID::tremoloDepth,
          defaultOf(ID::tremoloDepth));
  addKnob(tremoloLeft + 2 * knobX, knobTop2, knobWidth, colorBlue, "Frequency",
          ID::tremoloFrequency, defaultOf(ID::tremoloFrequency));
  addKnob(tremoloLeft + 3 * knobX, knobTop2, knobWidth, colorBlue, "DelayTime",
          ID::tremoloDelayTime, defaultOf(ID::tremoloDelayTime));

  const float randomTremoloLeft = tremoloLeft + 4 * knobX + 2 * margin;
  const float smallKnobWidth = 50.0f;
  const float smallKnobTop = knobTop2 - 1.5f * margin;
  addGroupLabel(randomTremoloLeft, top2, 2 * margin + 3 * knobX, "Random");
  addKnob(randomTremoloLeft, smallKnobTop, smallKnobWidth, colorBlue, "Depth",
          ID::randomTremoloDepth, defaultOf(ID::randomTremoloDepth), LabelPlacement::right);
  addKnob(randomTremoloLeft + margin + knobX, smallKnobTop, smallKnobWidth, colorBlue, "Freq",
          ID::randomTremoloFrequency, defaultOf(ID::randomTremoloFrequency),
          LabelPlacement::right);
  addKnob(randomTremoloLeft + 2 * knobX + 2 * margin, smallKnobTop, smallKnobWidth, colorBlue,
          "Time", ID::randomTremoloDelayTime, defaultOf(ID::randomTremoloDelayTime),
          LabelPlacement::right);

  // The title in the lower right corner; the overlay enters the frame only while shown.
  const float titleLeft = viewWidth - 20.0f - 3 * knobX;
  const float titleTop = viewHeight - 60.0f;
  auto credits = new CreditView(CRect(20, 20, viewWidth - 20, viewHeight - 20), nullptr);
  auto title = new SplashLabel(CRect(titleLeft, titleTop, titleLeft + 3 * knobX, titleTop + 40),
                               this, splashTag, credits, Synth::Product::name);
  title->setHighlightFrameColor(colorOrange);
  credits->setListener(title);
  frame->addView(title);

  return true;
}

void PLUGIN_API PlugEditor::close()
{
  // Makes a repeated call harmless, which the destructor relies on when the host has already
  // closed the view. Clearing the pointer afterwards also lets open() build a new frame.
  if (!frame) return;
  frame->forget();
  frame = nullptr;
}

void PlugEditor::valueChanged(CControl* pControl)
{
  const int32_t tag = pControl->getTag();
  const double value = pControl->getValueNormalized();
  if (!isParameterTag(tag)) return;
  // The controller's own copy is updated first, then the host is told, so both hold the same
  // normalized value.
  controller->setParamNormalized(ParamID(tag), value);
  controller->performEdit(ParamID(tag), value);
}

void PlugEditor::onMouseEntered(CView* /*view*/, CFrame* /*frame*/) {}

void PlugEditor::onMouseExited(CView* /*view*/, CFrame* /*frame*/) {}

CMouseEventResult PlugEditor::onMouseMoved(CFrame* /*frame*/, const CPoint& /*where*/,
                                           const CButtonState& /*buttons*/)
{
  return kMouseEventNotHandled;
}

CMouseEventResult PlugEditor::onMouseDown(CFrame* frame, const CPoint& where,
                                          const CButtonState& buttons)
{
  if (buttons.getButtonState() != kRButton) return kMouseEventNotHandled;

  FUnknownPtr<IComponentHandler3> handler(controller->getComponentHandler());
  if (!handler) return kMouseEventNotHandled;

  auto control = dynamic_cast<CControl*>(frame->getViewAt(where));
  if (!control || !isParameterTag(control->getTag())) return kMouseEventNotHandled;

  const ParamID id = ParamID(control->getTag());
  IPtr<IContextMenu> menu = owned(handler->createContextMenu(this, &id));
  if (!menu) return kMouseEventNotHandled;
  // The host places the menu in the view's own pixels, where the pointer is on screen.
  const CPoint onScreen = toViewPixels(where, frame->getZoom());
  menu->popup(UCoord(onScreen.x), UCoord(onScreen.y));
  return kMouseEventHandled;
}

void PlugEditor::setStartingValue(CControl* control, ParamID id)
{
  // Setting the value does not notify the listener, so building the window sends no edits to the
  // host.
  control->setValueNormalized(float(controller->getParamNormalized(id)));
}

SharedPointer<CFontDesc> PlugEditor::textFont() const
{
  // Each call makes a new font. The caller's temporary gives up its reference at the end of the
  // statement, so this suits only setters that keep a reference of their own.
  return makeOwned<CFontDesc>(fontFamily, fontSize, kNormalFace);
}

void PlugEditor::addSlider(float left, float top, const CColor& valueColor, const char* caption,
                           ParamID id, float defaultValue)
{
  const CRect size(left, top, left + sliderWidth, top + sliderHeight);
  // The travel limits are whole pixels: a bottom of 287.5 is passed as 287. There is no handle or
  // background bitmap, so the draw style set below supplies all that is visible.
  auto slider = new Slider(size, this, int32_t(id), int32_t(size.top), int32_t(size.bottom),
                           nullptr, nullptr, CPoint(0, 0), CSlider::kLeft | CSlider::kHorizontal);
  slider->setSliderMode(CSlider::kFreeClickMode); // a press moves the value to the pointer
  // Replaces the horizontal style given to the constructor: the minimum is at the bottom and the
  // value grows upwards.
  slider->setStyle(CSlider::kBottom | CSlider::kVertical);
  slider->setDrawStyle(CSlider::kDrawFrame | CSlider::kDrawBack | CSlider::kDrawValue);
  slider->setBackColor(colorWhite);
  slider->setValueColor(valueColor);
  slider->setHighlightFrameColor(valueColor);
  slider->setDefaultFrameColor(colorBlack);
  slider->setHighlightFrameWidth(3.0f);
  setStartingValue(slider, id);
  slider->setDefaultValue(defaultValue);
  frame->addView(slider);

  const CCoord captionTop = size.bottom + margin;
  auto label = new CTextLabel(CRect(left, captionTop, left + sliderWidth, captionTop + labelHeight),
                              caption);
  label->setFont(textFont());
  label->setStyle(CParamDisplay::kNoFrame);
  label->setTextTruncateMode(CTextLabel::kTruncateNone);
  label->setFontColor(colorBlack);
  label->setBackColor(colorWhite);
  frame->addView(label);
}

void PlugEditor::addButton(float left, float top, float width, const char* caption, ParamID id)
{
  auto button = new TextButton(CRect(left, top, left + width, top + labelHeight), this,
                               int32_t(id), caption, CTextButton::kOnOffStyle);
  button->setFont(textFont());
  button->setTextColor(colorBlack);
  button->setTextColorHighlighted(colorBlack);
  // Equal end colours make the gradient a flat fill, white for off and orange for on. The
  // namespace is spelled out because Steinberg has an owned() too, which returns a different
  // pointer type.
  button->setGradient(VSTGUI::owned(CGradient::create(0.0, 1.0, colorWhite, colorWhite)));
  button->setGradientHighlighted(VSTGUI::owned(CGradient::create(0.0, 1.0, colorOrange, colorOrange)));
  button->setHighlightFrameColor(colorOrange);
  button->setFrameColorHighlighted(colorBlack);
  button->setFrameWidth(1.0);
  button->setRoundRadius(0.0);
  setStartingValue(button, id);
  frame->addView(button);
}

void PlugEditor::addCheckbox(float left, float top, float width, const char* caption, ParamID id)
{
  auto checkbox = new CheckBox(CRect(left, top, left + width, top + 20.0f), this, int32_t(id),
                               caption, nullptr, CCheckBox::kAutoSizeToFit);
  checkbox->setFont(textFont());
  checkbox->setFontColor(colorBlack);
  checkbox->setBoxFrameColor(colorBlack);
  checkbox->setBoxFillColor(colorWhite);
  checkbox->setCheckMarkColor(colorBlue);
  // Measures the caption, so it has to follow setFont(); the width passed in is only a starting
  // size.
  checkbox->sizeToFit();
  setStartingValue(checkbox, id);
  frame->addView(checkbox);
}

void PlugEditor::addGroupLabel(float left, float top, float width, const char* text)
{
  auto label = new GroupLabel(CRect(left, top, left + width, top + labelHeight), this, text);
  label->fontID = new CFontDesc(fontFamily, 14.0, kBoldFace);
  frame->addView(label);
}

void PlugEditor::addKnob(float left, float top, float width, const CColor& highlight,
                         const char* caption, ParamID id, float defaultValue,
                         LabelPlacement placement)
{
  // The control is a square of width - 10, centred in its cell: 80 gives 70 x 70 pixels, 50 gives
  // 40 x 40. The caption gets the full cell, not the inset one.
  auto knob = new Knob(CRect(left + 5, top, left + width - 5, top + width - 10), this, int32_t(id));
  knob->setArcWidth(8.0);
  knob->setHighlightColor(highlight);
  setStartingValue(knob, id);
  knob->setDefaultValue(defaultValue);
  frame->addView(knob);
  addKnobLabel(left, top, left + width, top + width - 10, caption, placement);
}

void PlugEditor::addNumberKnob(float left, float top, float width, const CColor& highlight,
                               const char* caption, ParamID id, float defaultValue,
                               const SomeDSP::IntScale<double>& scale, int32_t offset,
                               LabelPlacement placement)
{
  // The knob keeps a reference to the scale, not a copy, so the scale must outlive the window.
  auto knob = new NumberKnob<SomeDSP::IntScale<double>>(
    CRect(left + 5, top, left + width - 5, top + width - 10), this, int32_t(id), scale, offset);
  // fontID is a plain pointer whose reference the knob releases in its destructor. A font from
  // textFont() would be gone after this statement.
  knob->fontID = new CFontDesc(fontFamily, fontSize, kNormalFace);
  knob->setArcWidth(8.0);
  knob->setHighlightColor(highlight);
  setStartingValue(knob, id);
  knob->setDefaultValue(defaultValue);
  frame->addView(knob);
  addKnobLabel(left, top, left + width, top + width - 10, caption, placement);
}

void PlugEditor::addKnobLabel(float left, float top, float right, float bottom,
                              const char* caption, LabelPlacement placement)
{
  // Below, the caption reaches 20 pixels past the cell on both sides, so long words fit. On the
  // right it starts at right - 5, exactly the knob's edge after the inset.
  const CRect size = placement == LabelPlacement::below
    ? CRect(left - 20, bottom, right + 20, bottom + 30)
    : CRect(right + margin - 10, top, right + margin + 110, bottom);
  auto label = new CTextLabel(size, caption);
  label->setFont(textFont());
  label->setStyle(CParamDisplay::kNoFrame);
  label->setTextTruncateMode(CTextLabel::kTruncateNone);
  label->setFontColor(colorBlack);
  // Captions of adjacent 80-pixel cells are 120 wide and overlap by 40, so an opaque background
  // would paint over the neighbour's text.
  label->setBackColor(CColor(0, 0, 0, 0));
  // Unfitted, the caption is 120 pixels wide: for the knob at 440 it would run from 485 to 605,
  // under the next knob, which starts at 530.
  if (placement == LabelPlacement::right) label->sizeToFit();
  frame->addView(label);
}

void PlugEditor::addLabel(float left, float top, float width, const char* text)
{
  auto label = new CTextLabel(CRect(left, top, left + width, top + 20.0f), text);
  label->setFont(textFont());
  label->setHoriAlign(kCenterText);
  label->setStyle(CParamDisplay::kNoFrame);
  label->setFrameColor(colorBlack);
  label->setTextTruncateMode(CTextLabel::kTruncateNone);
  label->setFontColor(colorBlack);
  label->setBackColor(colorWhite);
  frame->addView(label);
}

} // namespace Steinberg::Vst
