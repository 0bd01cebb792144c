// The editor as the host and the user see it: its views, its values, edits reaching the host,
// the host's context menu and the credits overlay, driven through the frame's mouse events.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "checkbox.h"
#include "editorhost.h"
#include "grouplabel.h"
#include "guitest.h"
#include "knob.h"
#include "parameter.h"
#include "plugeditor.h"
#include "slider.h"
#include "splash.h"
#include "textbutton.h"

namespace {

using namespace Steinberg;
using namespace VSTGUI;
using namespace EditorHost;
using Synth::ParameterId::ID;
using Steinberg::Vst::PlugEditor;
using Steinberg::Vst::SplashLabel;
using Steinberg::Vst::CreditView;
using Steinberg::Vst::ParamID;

// Runs an editor made by a real controller and compares what it does with one log that the
// controller and the host's handler both write to. A test usually stores values with setQuietly,
// which leaves no log entry, then calls open(), finds controls by tag and sends presses, moves and
// releases to the frame. Looking up views needs an open editor, because the lookups walk the
// frame. Comparing the whole log checks the order of events as well as their content. The drawing
// tests render the same frame offscreen and compare pixels.
class EditorTest : public ::testing::Test {
protected:
  // Declared before the handler and the controller because both are constructed with it. Members
  // are destroyed in reverse order, so it also outlives them.
  Log log;
  ComponentHandler handler{log};
  IPtr<Controller> controller = Steinberg::owned(new Controller(log));
  IPtr<IPlugView> view;
  // A non-owning pointer to the object that view holds. It is usable only as long as view keeps
  // its reference.
  PlugEditor* editor = nullptr;

  // The handler is set before the view is created, so the editor finds a connected host from the
  // start. A failed ASSERT leaves this method early and the test body is skipped, but TearDown
  // still runs.
  void SetUp() override
  {
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
    view = Steinberg::owned(controller->createView(Vst::ViewType::kEditor));
    editor = dynamic_cast<PlugEditor*>(view.get());
    ASSERT_NE(editor, nullptr);
  }

  void TearDown() override
  {
    // The pointer is still null if SetUp stopped early. Tests that never opened the editor or
    // closed it themselves also come through here, which relies on close() accepting an editor
    // that is already closed.
    if (editor) editor->close();
    // The view is released before the controller that created it is terminated.
    view = nullptr;
    controller->terminate();
  }

  // Opens without a window: the frame still builds and attaches every view.
  void open() { ASSERT_TRUE(editor->open(nullptr)); }
  // Null while the editor is closed, so the helpers below must be used between open() and close().
  CFrame* frame() const { return editor->getFrame(); }

  // The parameter controls by tag.
  std::map<int32_t, CControl*> controls() const
  {
    std::map<int32_t, CControl*> byTag;
    for (uint32_t i = 0; i < frame()->getNbViews(); ++i) {
      auto control = dynamic_cast<CControl*>(frame()->getView(i));
      // The range leaves out controls that stand for no parameter, such as the headings with tag 0
      // and the title with tag -666.
      if (control && control->getTag() >= 1 && control->getTag() < 30) {
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. With a duplicate tag the test fails but goes on with the later view.
        EXPECT_EQ(byTag.count(control->getTag()), 0u) << "tag " << control->getTag();
        byTag[control->getTag()] = control;
      }
    }
    return byTag;
  }
  // A parameter without a control makes at() throw, which fails the test instead of handing out a
  // null pointer.
  CControl* control(ID id) const { return controls().at(int32_t(id)); }
  // Searches in the frame's own order and gives null if no view has the type. With several
  // matches, as for the headings, the one added earliest wins.
  template <typename View> View* first() const
  {
    for (uint32_t i = 0; i < frame()->getNbViews(); ++i)
      if (auto view = dynamic_cast<View*>(frame()->getView(i))) return view;
    return nullptr;
  }

  // Positions go to the frame as window pixels. They equal layout positions only at scale 1, so
  // the tests at scale 2 multiply them first.
  CMouseEventResult press(CPoint where, int32_t buttons = kLButton)
  {
    return frame()->platformOnMouseDown(where, CButtonState(buttons));
  }
  // The left button counts as held by default, which makes this a drag step. Pass 0 for a pointer
  // that only hovers.
  CMouseEventResult moveTo(CPoint where, int32_t buttons = kLButton)
  {
    return frame()->platformOnMouseMoved(where, CButtonState(buttons));
  }
  CMouseEventResult release(CPoint where, int32_t buttons = kLButton)
  {
    return frame()->platformOnMouseUp(where, CButtonState(buttons));
  }
  CMouseEventResult click(CPoint where, int32_t buttons = kLButton)
  {
    // The pointer arrives with no button held before the press, as a real mouse would, so the
    // frame has already noticed which view is under it.
    moveTo(where, 0);
    CMouseEventResult result = press(where, buttons);
    release(where, buttons);
    // The answer to the press is what the tests check; the answer to the release is dropped.
    return result;
  }
  // In layout coordinates, whatever the content scale is.
  static CPoint centreOf(const CView* view) { return view->getViewSize().getCenter(); }
};

TEST_F(EditorTest, SizeIsKnownBeforeOpen)
{
  // A host asks for the size before it provides a window, so this test leaves out open().
  ViewRect rect;
  ASSERT_EQ(view->getSize(&rect), kResultOk);
  EXPECT_EQ(rect.getWidth(), 710);
  EXPECT_EQ(rect.getHeight(), 425);
  EXPECT_EQ(view->canResize(), kResultFalse);
}

TEST_F(EditorTest, OpenBuilds58ViewsWithTheTitleOnTop)
{
  open();
  // The total is 28 parameter controls (21 knobs, 1 slider, 2 buttons, 4 check boxes), 23 labels,
  // 6 headings and the title: 28 + 23 + 6 + 1 = 58.
  ASSERT_EQ(frame()->getNbViews(), 58u);
  EXPECT_EQ(frame()->getViewSize(), CRect(0, 0, 710, 425));
  EXPECT_EQ(frame()->getBackgroundColor(), GuiTest::white);
  // Index 57 is the last of the 58 views. Later views are drawn over earlier ones, so the last one
  // is on top.
  auto title = dynamic_cast<SplashLabel*>(frame()->getView(57));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getViewSize(), CRect(450, 365, 690, 405));
  EXPECT_EQ(title->getTag(), -666);

  int knobs = 0, labels = 0, headings = 0;
  for (uint32_t i = 0; i < 58; ++i) {
    CView* v = frame()->getView(i);
    // The comparison gives a bool, which adds 1 for a match and 0 otherwise.
    knobs += dynamic_cast<Knob*>(v) != nullptr;
    labels += dynamic_cast<CTextLabel*>(v) != nullptr;
    headings += dynamic_cast<GroupLabel*>(v) != nullptr;
    EXPECT_EQ(dynamic_cast<CreditView*>(v), nullptr) << "the overlay waits outside the frame";
  }
  EXPECT_EQ(knobs, 21);
  EXPECT_EQ(labels, 23); // the slider's and the knobs' captions and "Retrigger"
  EXPECT_EQ(headings, 6);
}

TEST_F(EditorTest, EveryParameterButTwoHasOneControlInPlace)
{
  open();
  struct Row {
    ID id;
    CRect rect;
  };
  // Rectangles before the check boxes are sized to their titles: only left and top stay.
  const Row rows[] = {
    {ID::gain, {20, 20, 90, 287.5}},
    {ID::stick, {110, 20, 270, 40}},
    {ID::stickDecay, {115, 45, 185, 115}},
    {ID::stickToneMix, {195, 45, 265, 115}},
    {ID::seed, {285, 45, 355, 115}},
    {ID::retriggerTime, {370, 60, 450, 80}},
    {ID::retriggerStick, {370, 80, 450, 100}},
    {ID::retriggerTremolo, {370, 100, 450, 120}},
    {ID::fdn, {450, 20, 690, 40}},
    {ID::fdnTime, {455, 45, 525, 115}},
    {ID::fdnFeedback, {535, 45, 605, 115}},
    {ID::fdnCascadeMix, {615, 45, 685, 115}},
    {ID::allpassMix, {115, 180, 185, 250}},
    {ID::allpass1Saturation, {297.5, 272.5, 377.5, 292.5}},
    {ID::allpass1Time, {205, 180, 275, 250}},
    {ID::allpass1Feedback, {285, 180, 355, 250}},
    {ID::allpass1HighpassCutoff, {365, 180, 435, 250}},
    {ID::allpass2Time, {455, 180, 525, 250}},
    {ID::allpass2Feedback, {535, 180, 605, 250}},
    {ID::allpass2HighpassCutoff, {615, 180, 685, 250}},
    {ID::smoothness, {20, 315, 90, 385}},
    {ID::tremoloMix, {115, 315, 185, 385}},
    {ID::tremoloDepth, {195, 315, 265, 385}},
    {ID::tremoloFrequency, {275, 315, 345, 385}},
    {ID::tremoloDelayTime, {355, 315, 425, 385}},
    {ID::randomTremoloDepth, {445, 307.5, 485, 347.5}},
    {ID::randomTremoloFrequency, {530, 307.5, 570, 347.5}},
    {ID::randomTremoloDelayTime, {615, 307.5, 655, 347.5}},
  };
  const auto byTag = controls();
  // Together with the rows, which each need their own tag, this count shows that no further
  // parameter control exists.
  EXPECT_EQ(byTag.size(), 28u);
  EXPECT_EQ(byTag.count(ID::bypass), 0u);
  EXPECT_EQ(byTag.count(ID::pitchBend), 0u);
  for (const Row& row : rows) {
    // Fatal, because at() on the next line would throw for a missing id.
    ASSERT_EQ(byTag.count(row.id), 1u) << "id " << row.id;
    const CRect& size = byTag.at(row.id)->getViewSize();
    // A check box's width follows its title and so depends on the font. Only its corner and its
    // fixed height of 20 are compared.
    if (dynamic_cast<CheckBox*>(byTag.at(row.id))) {
      EXPECT_EQ(size.getTopLeft(), row.rect.getTopLeft()) << "id " << row.id;
      EXPECT_EQ(size.getHeight(), 20) << "id " << row.id;
    } else {
      EXPECT_EQ(size, row.rect) << "id " << row.id;
    }
  }
  EXPECT_NE(dynamic_cast<Slider*>(byTag.at(ID::gain)), nullptr);
  EXPECT_NE(dynamic_cast<NumberKnob<SomeDSP::IntScale<double>>*>(byTag.at(ID::seed)), nullptr);
  for (ID id : {ID::stick, ID::fdn}) EXPECT_NE(dynamic_cast<TextButton*>(byTag.at(id)), nullptr);
  for (ID id : {ID::retriggerTime, ID::retriggerStick, ID::retriggerTremolo,
                ID::allpass1Saturation})
    EXPECT_NE(dynamic_cast<CheckBox*>(byTag.at(id)), nullptr);
}

TEST_F(EditorTest, ControlsStartAtTheControllersValuesAndResetToTheDefaults)
{
  // Distinct values that each control can hold: halves for the switches, steps otherwise.
  for (ParamID id = 1; id < 29; ++id)
    controller->setQuietly(id, controller->getParameterObject(id)->getInfo().stepCount == 1
                                 ? double(id % 2)
                                 : double(id) / 32.0);
  // Must come after the values are set: the controls take them over on opening, and later quiet
  // changes do not reach them.
  open();
  // A fresh table supplies the expected defaults independently of the values just stored in the
  // controller.
  Synth::ParameterTable table;
  for (auto [tag, control] : controls()) {
    // Controls hold floats and the controller holds doubles. Values such as 5 / 32 = 0.15625 are
    // exact in both, so the cast loses nothing and exact comparison is valid.
    EXPECT_EQ(control->getValueNormalized(), float(controller->getParamNormalized(ParamID(tag))))
      << "tag " << tag;
    if (dynamic_cast<Knob*>(control) || dynamic_cast<Slider*>(control)) {
      EXPECT_EQ(control->getDefaultValue(), float(table.values[tag]->getDefaultNormalized()))
        << "tag " << tag;
    }
  }
  // These two defaults are written out as numbers, so a changed table entry is noticed here even
  // though the loop above would follow it.
  EXPECT_EQ(control(ID::seed)->getDefaultValue(), float(6583421.0 / 16777215.0));
  EXPECT_EQ(control(ID::gain)->getDefaultValue(), 0.5f);
  EXPECT_TRUE(log.empty()) << "opening reports nothing";
}

TEST_F(EditorTest, ControlClickResetsAKnobAndTheSliderToTheParameterDefault)
{
  // Both start at 0, away from their defaults, so that a reset is visible.
  controller->setQuietly(ID::seed, 0.0);
  controller->setQuietly(ID::gain, 0.0);
  open();
  for (ID id : {ID::seed, ID::gain}) {
    const CPoint where = centreOf(control(id));
    moveTo(where, 0);
    press(where, kLButton | kControl);
    release(where, kLButton | kControl);
  }
  EXPECT_EQ(control(ID::seed)->getValueNormalized(), float(6583421.0 / 16777215.0));
  EXPECT_EQ(control(ID::gain)->getValueNormalized(), 0.5f);
  // 0.5 is exact as a float, so the controller's double can be compared without rounding.
  EXPECT_EQ(controller->getParamNormalized(ID::gain), 0.5);
}

TEST_F(EditorTest, ControlClickResetReachesTheHostAsOneBeginPerformEnd)
{
  controller->setQuietly(ID::fdnTime, 0.0);
  open();
  // The value passes through the control's float on its way to the host. Widening that float gives
  // exactly the double the log will contain.
  const double reset = double(control(ID::fdnTime)->getDefaultValue());
  click(centreOf(control(ID::fdnTime)), kLButton | kControl);
  EXPECT_EQ(log, (Log{{Event::beginEdit, ID::fdnTime},
                      {Event::setParamNormalized, ID::fdnTime, reset},
                      {Event::performEdit, ID::fdnTime, reset},
                      {Event::endEdit, ID::fdnTime}}));
}

TEST_F(EditorTest, ValueChangedSetsAndPerformsWithTheTagsId)
{
  open();
  CControl* knob = control(ID::fdnFeedback);
  // Setting the value on the control reports nothing by itself; the log below holds only what
  // valueChanged adds.
  knob->setValueNormalized(0.375f);
  editor->valueChanged(knob);
  // Called directly, without a mouse gesture, valueChanged adds no begin or end. 0.375 is exact as
  // a float and can be compared as it is.
  EXPECT_EQ(log, (Log{{Event::setParamNormalized, ID::fdnFeedback, 0.375},
                      {Event::performEdit, ID::fdnFeedback, 0.375}}));
  EXPECT_EQ(controller->getParamNormalized(ID::fdnFeedback), 0.375);
}

TEST_F(EditorTest, ValueChangedIgnoresTagsThatNameNoParameter)
{
  open();
  editor->valueChanged(first<SplashLabel>()); // tag -666
  editor->valueChanged(first<GroupLabel>());  // tag 0
  EXPECT_TRUE(log.empty());
}

TEST_F(EditorTest, KnobDragReportsBeginEachChangeAndEndInOrder)
{
  controller->setQuietly(ID::tremoloDepth, 0.5);
  open();
  const CPoint start = centreOf(control(ID::tremoloDepth));
  moveTo(start, 0);
  press(start);
  moveTo(start - CPoint(0, 10));
  // The height is the same as in the step before, so this move must add no entry to the log.
  moveTo(start - CPoint(3, 10)); // sideways: no change
  moveTo(start - CPoint(0, 30));
  release(start - CPoint(0, 30));
  // A knob moves 0.004 for each pixel upwards: 10 pixels give 0.04 and the next 20 give 0.08, so
  // the value goes from 0.5 to about 0.54 and then 0.62. The sums are done in float, step by step
  // as the knob does them, because the log is compared exactly.
  const double first = double(0.5f + 0.04f);
  const double second = double(float(first) + 0.08f);
  EXPECT_EQ(log, (Log{{Event::beginEdit, ID::tremoloDepth},
                      {Event::setParamNormalized, ID::tremoloDepth, first},
                      {Event::performEdit, ID::tremoloDepth, first},
                      {Event::setParamNormalized, ID::tremoloDepth, second},
                      {Event::performEdit, ID::tremoloDepth, second},
                      {Event::endEdit, ID::tremoloDepth}}));
}

TEST_F(EditorTest, ButtonAndCheckBoxClicksToggleTheirParameter)
{
  // One switch starts on and the other off, so both directions of the toggle are covered.
  controller->setQuietly(ID::stick, 1.0);
  controller->setQuietly(ID::retriggerStick, 0.0);
  open();
  click(centreOf(control(ID::stick)));
  // The point (375, 90) is near the left end, where it hits the box whatever width the title gives
  // the view.
  click(control(ID::retriggerStick)->getViewSize().getTopLeft() + CPoint(5, 10));
  EXPECT_EQ(controller->getParamNormalized(ID::stick), 0.0);
  EXPECT_EQ(controller->getParamNormalized(ID::retriggerStick), 1.0);
  // Exactly one performEdit with the new value: a click that toggled twice or reported twice would
  // fail.
  EXPECT_EQ(std::count(log.begin(), log.end(), Event{Event::performEdit, ID::stick, 0.0}), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), Event{Event::performEdit, ID::retriggerStick, 1.0}),
            1);
}

TEST_F(EditorTest, RightClickOnAControlOpensTheHostsMenuAtThePointer)
{
  open();
  // The baseline is taken after opening, since references held for other reasons are already
  // counted by then. Only a change caused by the menu matters.
  const int32 referencesBefore = handler.outstandingReferences;
  for (ID id : {ID::fdnTime, ID::seed, ID::gain, ID::fdn, ID::retriggerTremolo}) {
    log.clear();
    // Fractions are used on purpose. For fdnTime the point is (461.75, 49.5) and the popup is
    // expected at (461, 49), so the position is truncated and not rounded.
    const CPoint where = control(id)->getViewSize().getTopLeft() + CPoint(6.75, 4.5);
    EXPECT_EQ(press(where, kRButton), kMouseEventHandled) << "id " << id;
    EXPECT_EQ(log, (Log{{Event::contextMenu, id}, {Event::popup, 0, 0.0, int32(where.x),
                                                   int32(where.y)}}))
      << "id " << id;
    EXPECT_EQ(handler.outstandingReferences, referencesBefore) << "the handler is released";
  }
  // Modifier keys do not matter.
  log.clear();
  EXPECT_EQ(press(centreOf(control(ID::gain)), kRButton | kShift | kControl), kMouseEventHandled);
  // The two entries are the request for the menu and its popup.
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(EditorTest, RightClickElsewhereIsNotHandled)
{
  open();
  const CPoint places[] = {
    centreOf(first<GroupLabel>()),  // the "Random" heading
    CPoint(55, 302),                // the slider's caption
    CPoint(150, 130),               // a knob's caption
    centreOf(first<SplashLabel>()), // the title
    CPoint(700, 10),                // the background
  };
  for (CPoint where : places) {
    // Asked directly first, to see the editor's own answer before a view below it can influence
    // the result.
    EXPECT_EQ(editor->onMouseDown(frame(), where, CButtonState(kRButton)), kMouseEventNotHandled)
      << where.x << ", " << where.y;
    press(where, kRButton); // and the views below do nothing with it either
  }
  EXPECT_TRUE(log.empty());
  // One of the places is the title, so this also shows that a right press there opened no credits.
  EXPECT_EQ(frame()->getModalView(), nullptr);

  // Right and left together: no menu, and the knob does not start a drag either.
  EXPECT_EQ(press(centreOf(control(ID::fdnTime)), kRButton | kLButton), kMouseEventNotHandled);
  EXPECT_TRUE(log.empty());
}

TEST_F(EditorTest, NoMenuFromHostsWithoutOne)
{
  open();
  const CPoint where = centreOf(control(ID::fdnTime));
  const int32 referencesBefore = handler.outstandingReferences;

  // The host is asked but returns no menu: the request is logged and no popup follows.
  handler.givesMenu = false;
  EXPECT_EQ(press(where, kRButton), kMouseEventNotHandled);
  EXPECT_EQ(log, (Log{{Event::contextMenu, ID::fdnTime}}));
  EXPECT_EQ(handler.outstandingReferences, referencesBefore);

  log.clear();
  // Here the handler does not even offer the interface for context menus.
  handler.answersContextMenuQuery = false;
  EXPECT_EQ(press(where, kRButton), kMouseEventNotHandled);
  EXPECT_EQ(handler.outstandingReferences, referencesBefore);

  // With no handler at all the press must still be harmless. The log was last cleared before the
  // previous case, so the check below covers both.
  controller->setComponentHandler(nullptr);
  EXPECT_EQ(press(where, kRButton), kMouseEventNotHandled);
  EXPECT_TRUE(log.empty());
}

TEST_F(EditorTest, TitleClickShowsTheCreditsAsAModalOverlay)
{
  controller->setQuietly(ID::fdnTime, 0.5);
  open();
  const CPoint title = centreOf(first<SplashLabel>());
  EXPECT_EQ(press(title, kRButton), kMouseEventNotHandled);
  EXPECT_EQ(frame()->getModalView(), nullptr) << "a right click on the title does nothing";

  click(title);
  auto credits = dynamic_cast<CreditView*>(frame()->getModalView());
  ASSERT_NE(credits, nullptr);
  // The overlay leaves a margin of 20 on each side of the 710 by 425 layout: 710 - 20 = 690 and
  // 425 - 20 = 405.
  EXPECT_EQ(credits->getViewSize(), CRect(20, 20, 690, 405));

  // While shown, the overlay has no context menu and the controls under it do not react: the
  // press that would start a drag closes the overlay instead.
  const CPoint knob = centreOf(control(ID::fdnTime));
  // The right press is not handled and leaves the overlay open; the left press after it is what
  // closes it.
  EXPECT_EQ(press(knob, kRButton), kMouseEventNotHandled);
  press(knob);
  // Had the knob taken the press, these 50 pixels would have moved it by 50 * 0.004 = 0.2, from
  // 0.5 to 0.7.
  moveTo(knob - CPoint(0, 50));
  release(knob - CPoint(0, 50));
  EXPECT_EQ(frame()->getModalView(), nullptr);
  EXPECT_EQ(control(ID::fdnTime)->getValueNormalized(), 0.5f);
  EXPECT_TRUE(log.empty());
}

TEST_F(EditorTest, OnlyAPlainLeftClickClosesTheCredits)
{
  controller->setQuietly(ID::fdnTime, 0.5);
  open();
  click(centreOf(first<SplashLabel>()));
  ASSERT_NE(frame()->getModalView(), nullptr);
  const CPoint knob = centreOf(control(ID::fdnTime));
  // The single buttons are cast because all elements of a braced list in a range-for must have one
  // type, and the combined flags are already integers.
  for (int32_t buttons : {int32_t(kRButton), int32_t(kMButton), kLButton | kRButton, kLButton | kMButton}) {
    EXPECT_EQ(click(knob, buttons), kMouseEventNotHandled) << "buttons " << buttons;
    EXPECT_NE(frame()->getModalView(), nullptr) << "buttons " << buttons;
  }
  // Shift does not stop the click from closing, since only the mouse buttons count. The result
  // also tells the frame that the overlay wants no move or release for this press.
  EXPECT_EQ(click(knob, kLButton | kShift), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(frame()->getModalView(), nullptr);
  EXPECT_EQ(frame()->getNbViews(), 58u);
  EXPECT_EQ(control(ID::fdnTime)->getValueNormalized(), 0.5f) << "the knob never saw the clicks";
  EXPECT_TRUE(log.empty()) << "showing and hiding the credits reports nothing";

  // It opens again.
  click(centreOf(first<SplashLabel>()));
  EXPECT_NE(dynamic_cast<CreditView*>(frame()->getModalView()), nullptr);
}

TEST_F(EditorTest, OpenWhileOpenIsRefused)
{
  open();
  EXPECT_FALSE(editor->open(nullptr));
  // The refused call must not add a second set of views to the open frame.
  EXPECT_EQ(frame()->getNbViews(), 58u);
}

TEST_F(EditorTest, ReopeningShowsTheControllersCurrentValues)
{
  controller->setQuietly(ID::fdnCascadeMix, 0.25);
  open();
  controller->setQuietly(ID::fdnCascadeMix, 0.75); // host automation while open
  // The quiet change stays in the controller, and the open control keeps the value it was opened
  // with.
  EXPECT_EQ(control(ID::fdnCascadeMix)->getValueNormalized(), 0.25f);
  editor->close();
  EXPECT_EQ(frame(), nullptr);
  editor->close(); // closing a closed editor does nothing
  open();
  // Still 58, so the views of the first opening are gone and were not added to.
  EXPECT_EQ(frame()->getNbViews(), 58u);
  EXPECT_EQ(control(ID::fdnCascadeMix)->getValueNormalized(), 0.75f);
}

// --- at a content scale: window pixels are the layout's times the factor

TEST_F(EditorTest, ContentScaleSizesTheViewAndRefusesFactorsOutsideOneToFour)
{
  struct Case {
    float factor;
    tresult result;
    int32 width, height;
  };
  const float inf = std::numeric_limits<float>::infinity();
  open();
  // The order matters: each refused factor must leave the size of the last accepted one, here 1420
  // by 850 from factor 2. Fractions go to the nearest pixel: 425 * 1.5 = 637.5 becomes 638, and
  // 425 * 1.25 = 531.25 becomes 531. NaN has its own case because every ordered comparison with it
  // is false.
  for (const Case& c : {Case{1.5f, kResultTrue, 1065, 638}, Case{2.0f, kResultTrue, 1420, 850},
                        Case{0.75f, kResultFalse, 1420, 850}, Case{4.5f, kResultFalse, 1420, 850},
                        Case{inf, kResultFalse, 1420, 850},
                        Case{std::numeric_limits<float>::quiet_NaN(), kResultFalse, 1420, 850},
                        Case{3.0f, kResultTrue, 2130, 1275}, Case{1.25f, kResultTrue, 888, 531},
                        Case{4.0f, kResultTrue, 2840, 1700}, Case{1.0f, kResultTrue, 710, 425}}) {
    EXPECT_EQ(editor->setContentScaleFactor(c.factor), c.result) << c.factor;
    ViewRect rect;
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.getWidth(), c.width) << c.factor;
    EXPECT_EQ(rect.getHeight(), c.height) << c.factor;
    // The size reported to the host and the size really drawn are checked separately, as one could
    // change without the other.
    auto image = renderFrameOffscreen(frame());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), c.width) << c.factor;
    EXPECT_EQ(image->getHeight(), c.height) << c.factor;
  }
}

TEST_F(EditorTest, AtScaleTwoAKnobDragOf500WindowPixelsIsAFullTurn)
{
  struct Case {
    int32_t modifiers;
    double reached;
  };
  // 500 window pixels are 250 layout pixels at scale 2, and 250 * 0.004 = 1.0. With Shift the knob
  // moves a fifth as fast, which gives 0.2.
  for (const Case& c : {Case{0, 1.0}, Case{kShift, double(0.2f)}}) {
    controller->setQuietly(ID::fdnTime, 0.0);
    open();
    ASSERT_EQ(editor->setContentScaleFactor(2.0f), kResultTrue);
    // The log still holds the gesture of the previous round.
    log.clear();
    const CPoint centre = centreOf(control(ID::fdnTime));
    // The knob's centre (490, 80) becomes (980, 160) in the window. The drag ends at y = -340,
    // above the window, so the knob has to keep following the pointer outside its own area.
    const CPoint start(centre.x * 2, centre.y * 2);
    moveTo(start, 0);
    press(start);
    for (int step = 1; step <= 10; ++step)
      moveTo(start - CPoint(0, 50 * step), kLButton | c.modifiers);
    release(start - CPoint(0, 500));
    // Ten float additions of about 0.1 or 0.02 build up rounding errors, hence the tolerance.
    EXPECT_NEAR(controller->getParamNormalized(ID::fdnTime), c.reached, 1e-6) << c.modifiers;
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front(), (Event{Event::beginEdit, ID::fdnTime}));
    EXPECT_EQ(log.back(), (Event{Event::endEdit, ID::fdnTime}));
    EXPECT_EQ(std::count(log.begin(), log.end(), Event{Event::beginEdit, ID::fdnTime}), 1);
    // Needed for the next round, because open() refuses an editor that is already open.
    editor->close();
  }
}

TEST_F(EditorTest, AtScaleTwoControlClickResetsAndRightClickAsksForTheMenuAtThePointer)
{
  controller->setQuietly(ID::fdnTime, 0.0);
  open();
  ASSERT_EQ(editor->setContentScaleFactor(2.0f), kResultTrue);
  const double reset = double(control(ID::fdnTime)->getDefaultValue());
  const CPoint centre = centreOf(control(ID::fdnTime));
  click(CPoint(centre.x * 2, centre.y * 2), kLButton | kControl);
  EXPECT_EQ(log, (Log{{Event::beginEdit, ID::fdnTime},
                      {Event::setParamNormalized, ID::fdnTime, reset},
                      {Event::performEdit, ID::fdnTime, reset},
                      {Event::endEdit, ID::fdnTime}}));
  log.clear();
  // An odd window pixel: half-way between two layout positions.
  const CPoint corner = control(ID::gain)->getViewSize().getTopLeft();
  // The corner (20, 20) gives window position (53, 49), which is (26.5, 24.5) in the layout. The
  // popup must receive 53 and 49: halving and doubling again with whole numbers would give 52 and
  // 48.
  const CPoint where(corner.x * 2 + 13, corner.y * 2 + 9);
  EXPECT_EQ(press(where, kRButton), kMouseEventHandled);
  EXPECT_EQ(log, (Log{{Event::contextMenu, ID::gain},
                      {Event::popup, 0, 0.0, int32(where.x), int32(where.y)}}));
}

// The whole window drawn offscreen, as the host would show it.
class EditorDrawing : public EditorTest {
protected:
  // Draws the frame as it is now. An image does not follow later changes, so tests render again
  // after each pointer move.
  SharedPointer<COffscreenContext> render() { return renderFrameOffscreen(frame()); }
  // Coordinates are pixels of the image and fractions are cut off, so 327.5 reads row 327.
  CColor pixel(const SharedPointer<COffscreenContext>& image, double x, double y)
  {
    return GuiTest::pixelAt(*image, int32_t(x), int32_t(y));
  }
};

TEST_F(EditorDrawing, SliderFillsFromTheBottomUpToItsValue)
{
  controller->setQuietly(ID::gain, 0.5);
  open();
  auto image = render();
  // The slider spans 20..287.5; half of it is filled blue from the bottom.
  EXPECT_EQ(pixel(image, 55, 280), GuiTest::blue);
  // The slider is 267.5 high, so at 0.5 the fill ends at 287.5 - 133.75 = 153.75. Row 160 lies
  // just below that edge and row 150 just above it.
  EXPECT_EQ(pixel(image, 55, 160), GuiTest::blue);
  EXPECT_EQ(pixel(image, 55, 150), GuiTest::white);
  EXPECT_EQ(pixel(image, 55, 25), GuiTest::white);
  EXPECT_EQ(pixel(image, 20, 150), GuiTest::black) << "frame";
  EXPECT_EQ(pixel(image, 10, 150), GuiTest::white) << "window background";
  EXPECT_EQ(pixel(image, 700, 10), GuiTest::white) << "window background";

  // Under the pointer the frame is 3 wide and blue.
  moveTo(CPoint(55, 100), 0);
  image = render();
  EXPECT_EQ(pixel(image, 20, 100), GuiTest::blue);
  EXPECT_EQ(pixel(image, 21, 100), GuiTest::blue);
  // Still unfilled: hovering changes the frame but not the value.
  EXPECT_EQ(pixel(image, 55, 100), GuiTest::white);
}

TEST_F(EditorDrawing, KnobArcsLightUpInTheirGroupsColour)
{
  for (ParamID id = 1; id < 29; ++id) controller->setQuietly(id, 1.0); // dots out of the way
  open();
  for (auto [tag, c] : controls()) {
    auto knob = dynamic_cast<Knob*>(c);
    if (!knob) continue;
    const CRect& size = knob->getViewSize();
    // The arc runs 4 inside the edge of the view. A knob 70 wide has a radius of 31, so fdnTime
    // with its centre at (490, 80) is sampled at (459, 80).
    const double radius = size.getWidth() / 2 - 4;
    const CPoint left(size.getCenter().x - radius, size.getCenter().y); // on the arc, 9 o'clock
    moveTo(size.getCenter(), 0);
    const bool red = tag == ID::fdnFeedback || tag == ID::allpass1HighpassCutoff
      || tag == ID::allpass2HighpassCutoff;
    EXPECT_EQ(pixel(render(), left.x, left.y), red ? GuiTest::red : GuiTest::blue) << "tag " << tag;
    // Moving to the empty background ends the hover, so the same pixel shows the arc's resting
    // colour.
    moveTo(CPoint(700, 10), 0);
    EXPECT_EQ(pixel(render(), left.x, left.y), GuiTest::lightGrey) << "tag " << tag;
  }
}

TEST_F(EditorDrawing, ButtonsShowTheirStateAndAnOrangeBorderUnderThePointer)
{
  // One button on and one off, so a single image shows both fills.
  controller->setQuietly(ID::stick, 1.0);
  controller->setQuietly(ID::fdn, 0.0);
  open();
  auto image = render();
  EXPECT_EQ(pixel(image, 130, 25), GuiTest::orange) << "on";
  EXPECT_EQ(pixel(image, 470, 25), GuiTest::white) << "off";
  EXPECT_EQ(pixel(image, 450, 30), GuiTest::black) << "border";

  moveTo(CPoint(470, 30), 0);
  image = render();
  EXPECT_EQ(pixel(image, 450, 30), GuiTest::orange);
  // The second column is orange too and the third is the white fill of the button that is off,
  // which fixes where the border ends.
  EXPECT_EQ(pixel(image, 451, 30), GuiTest::orange);
  EXPECT_EQ(pixel(image, 452, 30), GuiTest::white);
}

TEST_F(EditorDrawing, CheckBoxFrameWidensButKeepsItsColourUnderThePointer)
{
  controller->setQuietly(ID::retriggerTremolo, 0.0); // no check mark under the frame
  open();
  const CRect box = control(ID::retriggerTremolo)->getViewSize();
  // Rendered before the pointer enters, as the reference for the pixel by pixel comparison.
  auto before = render();
  moveTo(box.getTopLeft() + CPoint(4, 10), 0);
  auto after = render();
  int darker = 0;
  for (int32_t y = int32_t(box.top); y < int32_t(box.bottom); ++y)
    for (int32_t x = int32_t(box.left); x < int32_t(box.right); ++x) {
      const CColor a = GuiTest::pixelAt(*before, x, y), b = GuiTest::pixelAt(*after, x, y);
      if (a == b) continue;
      // Comparing red alone is enough, because the next check requires the three channels to be
      // equal.
      EXPECT_LT(b.red, a.red) << "only darker at (" << x << ", " << y << ")";
      EXPECT_TRUE(b.red == b.green && b.green == b.blue) << "grey at (" << x << ", " << y << ")";
      ++darker;
    }
  // Without this the loop would pass even if hovering changed nothing at all.
  EXPECT_GT(darker, 10) << "the frame grew";
}

TEST_F(EditorDrawing, TitleBorderTurnsOrangeUnderThePointer)
{
  open();
  EXPECT_EQ(pixel(render(), 450, 385), GuiTest::black);
  // White before the hover and orange after it, so this column shows that the border gets wider as
  // well as changing colour.
  EXPECT_EQ(pixel(render(), 451, 385), GuiTest::white);
  moveTo(centreOf(first<SplashLabel>()), 0);
  auto image = render();
  EXPECT_EQ(pixel(image, 450, 385), GuiTest::orange);
  EXPECT_EQ(pixel(image, 451, 385), GuiTest::orange);
  EXPECT_EQ(pixel(image, 452, 385), GuiTest::white);
}

// Every pixel of the image at scale 2 whose neighbours within 2 pixels all have its colour
// (flat fills, backgrounds, the inside of arcs) is the pixel of the image at scale 1 at half its
// coordinates: the scale changes the resolution, not what is drawn where.
TEST_F(EditorDrawing, AtScaleTwoFlatAreasAreThePixelsOfTheImageAtScaleOne)
{
  for (ParamID id = 1; id < 29; ++id) controller->setQuietly(id, 0.3);
  open();
  // Must be rendered before the factor changes, since both images come from the same frame.
  auto single = render();
  ASSERT_EQ(editor->setContentScaleFactor(2.0f), kResultTrue);
  auto doubled = render();
  // Fatal, because both images are dereferenced below.
  ASSERT_TRUE(single && doubled);
  const int32_t width = int32_t(doubled->getWidth()), height = int32_t(doubled->getHeight());
  ASSERT_EQ(width, 1420);
  ASSERT_EQ(height, 850);
  // Stores the pixels row by row, so (x, y) is found at y * width + x with the width of that
  // image.
  auto pixelsOf = [](const COffscreenContext& image) {
    std::vector<CColor> pixels;
    for (int32_t y = 0; y < int32_t(image.getHeight()); ++y)
      for (int32_t x = 0; x < int32_t(image.getWidth()); ++x)
        pixels.push_back(GuiTest::pixelAt(image, x, y));
    return pixels;
  };
  const std::vector<CColor> one = pixelsOf(*single), two = pixelsOf(*doubled);
  auto flat = [&](int32_t x, int32_t y) {
    const CColor& c = two[size_t(y * width + x)];
    for (int32_t dy = -2; dy <= 2; ++dy)
      for (int32_t dx = -2; dx <= 2; ++dx) {
        const int32_t nx = x + dx, ny = y + dy;
        // Neighbours outside the image are skipped, so pixels along the window's edge can count as
        // flat too.
        if (nx >= 0 && ny >= 0 && nx < width && ny < height && two[size_t(ny * width + nx)] != c)
          return false;
      }
    return true;
  };
  size_t compared = 0;
  std::vector<std::string> differing;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      if (!flat(x, y)) continue;
      ++compared;
      // Whole-number division maps each block of 2 by 2 pixels to one pixel: (1001, 301) is
      // compared with (500, 150), at index 150 * 710 + 500 = 107000. Only the first five
      // differences are kept, so a failure message stays readable.
      if (two[size_t(y * width + x)] != one[size_t((y / 2) * 710 + x / 2)] && differing.size() < 5)
        differing.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
  EXPECT_TRUE(differing.empty()) << ::testing::PrintToString(differing);
  // Guards against a comparison that skipped nearly everything: of 1420 * 850 = 1207000 pixels,
  // more than 965600 must have been compared.
  EXPECT_GT(compared, size_t(width * height) * 8 / 10) << "most of the window is flat";
}

} // namespace
