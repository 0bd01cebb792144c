// The knobs' mouse handling, through the toolkit's mouse calls on a knob of its own.
#include <gtest/gtest.h>

#include <vector>

#include "guitest.h"
#include "knob.h"
#include "scales.h"

namespace {

using namespace VSTGUI;

// What a control tells its listener, in order.
struct ListenerEvent {
  // The order of these names must match the array that PrintTo indexes by kind.
  enum Kind { begin, change, end } kind;
  float value = 0.0f; // for change

  // The value is compared for begin and end too; both leave it at the default 0, so for them
  // equality comes down to the kind.
  bool operator==(const ListenerEvent& o) const { return kind == o.kind && value == o.value; }
};

void PrintTo(const ListenerEvent& event, std::ostream* out)
{
  static const char* const names[] = {"begin", "change", "end"};
  *out << names[event.kind];
  if (event.kind == ListenerEvent::change) *out << "(" << event.value << ")";
}

struct RecordingListener : IControlListener {
  std::vector<ListenerEvent> events;
  void valueChanged(CControl* control) override
  {
    // The value is read while the control is reporting, so a test sees what the listener would
    // have seen at that moment, not the final value.
    events.push_back({ListenerEvent::change, control->getValue()});
  }
  void controlBeginEdit(CControl*) override { events.push_back({ListenerEvent::begin}); }
  void controlEndEdit(CControl*) override { events.push_back({ListenerEvent::end}); }
};

const ListenerEvent begin{ListenerEvent::begin};
const ListenerEvent end{ListenerEvent::end};
ListenerEvent change(float value) { return {ListenerEvent::change, value}; }

class KnobMouse : public ::testing::Test {
protected:
  // Declared before the knob, which holds a pointer to it: members are destroyed in reverse order,
  // so the fixture lets go of the knob first.
  RecordingListener listener;
  SharedPointer<Knob> knob = makeOwned<Knob>(CRect(0, 0, 70, 70), &listener, 7);
  CPoint centre{35, 35};

  void SetUp() override { knob->setDefaultValue(0.25f); }

  // The point is taken by value because the toolkit's mouse calls want a modifiable point, which a
  // temporary could not provide.
  CMouseEventResult press(CButtonState buttons, CPoint where = {35, 35})
  {
    return knob->onMouseDown(where, buttons);
  }
  // Moves the pointer to height y with the left button held and the given modifiers.
  CMouseEventResult moveTo(double y, int32_t modifiers = 0)
  {
    // x stays at the centre, so these moves are purely vertical. y grows downwards: 35 - 250 is
    // 250 pixels above the press.
    CPoint where(35, y);
    return knob->onMouseMoved(where, CButtonState(kLButton | modifiers));
  }
  CMouseEventResult release()
  {
    // The release comes at the centre, wherever the drag ended. Tests that expect no further
    // change event after it thus also check that the release position does not move the value.
    CPoint where = centre;
    return knob->onMouseUp(where, CButtonState(kLButton));
  }
};

TEST_F(KnobMouse, UpwardDragOf250PixelsCoversTheRange)
{
  struct Case {
    int32_t modifiers;
    float reached;
  };
  // A pixel is worth 0.004, or 0.0008 with Shift: 250 * 0.004 = 1 and 250 * 0.0008 = 0.2. Both
  // cases share one knob and listener, hence the new start value and the cleared events in each
  // round.
  for (const Case& c : {Case{0, 1.0f}, Case{kShift, 0.2f}}) {
    knob->setValue(0.0f);
    listener.events.clear();
    ASSERT_EQ(press(CButtonState(kLButton | c.modifiers)), kMouseEventHandled);
    EXPECT_EQ(moveTo(35 - 250, c.modifiers), kMouseEventHandled);
    EXPECT_EQ(knob->getValue(), c.reached) << "modifiers " << c.modifiers;
    EXPECT_EQ(release(), kMouseEventHandled);
    EXPECT_EQ(listener.events, (std::vector<ListenerEvent>{begin, change(c.reached), end}));
  }
}

TEST_F(KnobMouse, DragDownLowersTheValueAndSidewaysDoesNothing)
{
  knob->setValue(0.5f);
  press(CButtonState(kLButton));
  moveTo(35 + 25);
  // 25 pixels down take off 25 * 0.004 = 0.1. The expectation is written as a float subtraction
  // because the comparison is exact and 0.4f might round differently.
  EXPECT_EQ(knob->getValue(), 0.5f - 0.1f);
  // 165 pixels to the right at an unchanged height. The event list below must still hold a single
  // change, and no end because the button is never released.
  CPoint sideways(200, 35 + 25);
  knob->onMouseMoved(sideways, CButtonState(kLButton));
  EXPECT_EQ(knob->getValue(), 0.5f - 0.1f);
  EXPECT_EQ(listener.events, (std::vector<ListenerEvent>{begin, change(0.5f - 0.1f)}));
}

TEST_F(KnobMouse, AnchorFollowsThePointerPastEitherEnd)
{
  knob->setValue(0.5f);
  press(CButtonState(kLButton));
  // The 500 pixels would add 2 to the value. The clamped move must still take the pointer's new
  // height as its reference; measured from the press, the next move would be 475 pixels up and
  // stay clamped at 1.
  moveTo(35 - 500); // far past the top: clamped at 1
  EXPECT_EQ(knob->getValue(), 1.0f);
  moveTo(35 - 475); // 25 pixels back down acts at once
  EXPECT_EQ(knob->getValue(), 0.9f);
  moveTo(35 + 1000); // far past the bottom: clamped at 0
  EXPECT_EQ(knob->getValue(), 0.0f);
  // 60 pixels above the last position would give 0.24; here it is 1035 - 1010 = 25 pixels, so the
  // value rises from 0 to 0.1.
  moveTo(35 + 975);
  EXPECT_EQ(knob->getValue(), 0.1f);
}

TEST_F(KnobMouse, ClampedMoveReportsNoChange)
{
  knob->setValue(1.0f);
  // Clears the changed mark that setting the value may have left, so that a reported change could
  // come only from the move.
  knob->setDirty(false);
  press(CButtonState(kLButton));
  // 40 pixels up would give 1.16, which clamps back to the value the knob already has.
  moveTo(35 - 40);
  EXPECT_EQ(listener.events, (std::vector<ListenerEvent>{begin}));
}

TEST_F(KnobMouse, ShiftIsLookedAtOnEveryMove)
{
  knob->setValue(0.0f);
  ASSERT_EQ(press(CButtonState(kLButton | kControl | kShift)), kMouseEventHandled)
    << "Control+Shift is no reset";
  moveTo(35 - 100, kShift); // 100 * 0.0008
  EXPECT_EQ(knob->getValue(), 0.08f);
  // Each move adds only the pixels since the previous one, at the rate its own modifiers select.
  // Measured from the press, this move would give 150 * 0.004 = 0.6 instead of 0.28.
  moveTo(35 - 150); // 50 * 0.004 without Shift
  EXPECT_EQ(knob->getValue(), 0.08f + 0.2f);
  moveTo(35 - 200, kShift | kControl); // Control does not matter during a drag
  EXPECT_EQ(knob->getValue(), 0.08f + 0.2f + 0.04f);
}

TEST_F(KnobMouse, ControlClickResetsToTheDefaultWithoutDrag)
{
  knob->setValue(0.75f);
  // This result tells the toolkit that the press is finished and needs no move or release calls,
  // unlike the plain result a drag starts with.
  EXPECT_EQ(press(CButtonState(kLButton | kControl)),
            kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(knob->getValue(), 0.25f);
  // The move reports the left button as held, yet must be refused: as a drag, its 35 pixels up
  // would raise the value by 0.14 to 0.39.
  EXPECT_EQ(moveTo(0), kMouseEventNotHandled);
  EXPECT_EQ(knob->getValue(), 0.25f);
  // The reset's own edit nests inside the press's: the listener sees only the outer one.
  EXPECT_EQ(listener.events, (std::vector<ListenerEvent>{begin, change(0.25f), end}));
  EXPECT_FALSE(knob->isEditing());
}

TEST_F(KnobMouse, ControlClickAtTheDefaultChangesNothing)
{
  knob->setValue(0.25f);
  EXPECT_EQ(press(CButtonState(kLButton | kControl)),
            kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(moveTo(0), kMouseEventNotHandled);
  EXPECT_EQ(knob->getValue(), 0.25f);
  // The press still opens and closes an edit, but with the value already at the default there is
  // no change between the two.
  EXPECT_EQ(listener.events, (std::vector<ListenerEvent>{begin, end}));
}

TEST_F(KnobMouse, OnlyThePlainLeftButtonPresses)
{
  // The left button together with another one is refused too, as is a call with no button at all.
  for (int32_t buttons : {int32_t(kRButton), int32_t(kMButton), kLButton | kRButton, int32_t(kButton4), 0}) {
    EXPECT_EQ(press(CButtonState(buttons)), kMouseEventNotHandled) << "buttons " << buttons;
    // A refused press must not leave a drag behind, even though this move claims that the left
    // button is down.
    EXPECT_EQ(moveTo(0), kMouseEventNotHandled);
  }
  EXPECT_TRUE(listener.events.empty());
  // Modifiers other than the reset gesture and double clicks press like a plain left click.
  for (int32_t buttons : {kLButton | kAlt, kLButton | kDoubleClick, kLButton | kControl | kAlt}) {
    // Control with Alt starts a drag: the reset gesture is not met by every combination that
    // contains Control.
    EXPECT_EQ(press(CButtonState(buttons)), kMouseEventHandled) << "buttons " << buttons;
    release();
  }
}

TEST_F(KnobMouse, CancelEndsTheEditAndClearsHover)
{
  CPoint where = centre;
  knob->onMouseEntered(where, CButtonState());
  knob->setValue(0.5f);
  press(CButtonState(kLButton));
  moveTo(35 - 10);
  // Drops the begin and the change of the drag so far, leaving only what the cancel itself
  // reports.
  listener.events.clear();
  knob->setDirty(true); // changed since it was last drawn
  EXPECT_EQ(knob->onMouseCancel(), kMouseEventHandled);
  // The pending change has to reach the listener before the edit closes. The value is 0.5 + 10 *
  // 0.004 = 0.54, so cancelling keeps the dragged value and does not return to the one before the
  // press.
  EXPECT_EQ(listener.events, (std::vector<ListenerEvent>{change(0.54f), end}));
  EXPECT_EQ(moveTo(0), kMouseEventNotHandled);
  EXPECT_FALSE(knob->isEditing());

  // Cancelling without a drag reports nothing.
  listener.events.clear();
  EXPECT_EQ(knob->onMouseCancel(), kMouseEventHandled);
  EXPECT_TRUE(listener.events.empty());
}

TEST_F(KnobMouse, ReleaseEndsTheDragOnce)
{
  press(CButtonState(kLButton));
  EXPECT_EQ(release(), kMouseEventHandled);
  // A release without a drag is still handled, but must not send a second end, which would have no
  // matching begin.
  EXPECT_EQ(release(), kMouseEventHandled);
  EXPECT_EQ(listener.events, (std::vector<ListenerEvent>{begin, end}));
}

TEST(KnobGeometry, ArcPointsStartBelowLeftAndPassTheTop)
{
  SharedPointer<Knob> knob = makeOwned<Knob>(CRect(0, 0, 70, 70), nullptr, 1);
  struct Case {
    double normalized;
    double x, y;
  };
  const double s = 0.5, c = 0.8660254037844386; // sine and cosine of 30 degrees
  // The sweep covers 300 degrees clockwise from 30 degrees left of straight down. At 0.2 it has
  // turned 60 degrees and points exactly left, at 0.5 it has turned 150 and points up.
  for (const Case& k : {Case{0.0, -10 * s, 10 * c}, Case{0.5, 0, -10}, Case{1.0, 10 * s, 10 * c},
                        Case{0.2, -10, 0}}) {
    // The point is relative to the knob's centre: none of the expected coordinates contains the
    // offset of 35.
    const CPoint p = knob->valueToArcPoint(k.normalized, 10);
    EXPECT_NEAR(p.x, k.x, 1e-12) << k.normalized;
    EXPECT_NEAR(p.y, k.y, 1e-12) << k.normalized;
  }
}

TEST(NumberKnob, CopyIsAPlainKnob)
{
  auto knob = makeOwned<NumberKnob<SomeDSP::IntScale<double>>>(
    CRect(0, 0, 70, 70), nullptr, 1, Steinberg::Synth::Scales::seedScale, 0);
  knob->fontID = new CFontDesc("Arial", 12);
  knob->setValue(0.5f);
  // The copy arrives with a reference that belongs to the caller; owned takes it over without
  // adding another, so the copy is freed at the end of the test.
  auto copy = owned(dynamic_cast<CControl*>(knob->newCopy()));
  ASSERT_TRUE(copy);
  // typeid of the dereferenced pointer gives the dynamic type, so a copy that was still a
  // NumberKnob would fail although it derives from Knob.
  EXPECT_EQ(typeid(*copy), typeid(Knob));
  EXPECT_EQ(copy->getValue(), 0.5f);
  EXPECT_EQ(copy->getTag(), 1);
}

// A 70-pixel knob as the editor makes it: centre (35, 35), arc radius 31, band 27 to 35.
class KnobDrawing : public ::testing::Test {
protected:
  // Differs from the white that the image is cleared to and from the arc, highlight and needle
  // colours, so a pixel of this colour was painted by the knob as its background.
  static constexpr CColor background{200, 100, 50, 255};
  SharedPointer<Knob> knob = makeOwned<Knob>(CRect(0, 0, 70, 70), nullptr, 9);

  void SetUp() override
  {
    knob->setArcWidth(8.0);
    knob->setHighlightColor(GuiTest::red);
    knob->setBackgroundColor(background);
  }
  SharedPointer<COffscreenContext> draw(float value, float defaultValue)
  {
    knob->setValueNormalized(value);
    knob->setDefaultValue(defaultValue);
    return GuiTest::drawOffscreen(*knob, CPoint(70, 70));
  }
  // The hover state stays on the knob across later draws; nothing in this fixture takes it back.
  void hover()
  {
    CPoint where(35, 35);
    knob->onMouseEntered(where, CButtonState());
  }
};

TEST_F(KnobDrawing, FillsItsRectangleAndLeavesTheArcOpenAtTheBottom)
{
  // Value 0 puts the dot at the lower left and default 1 puts the tick at the lower right, clear
  // of the sampled pixels.
  auto image = draw(0.0f, 1.0f);
  EXPECT_EQ(GuiTest::pixelAt(*image, 0, 0), background);
  EXPECT_EQ(GuiTest::pixelAt(*image, 69, 69), background);
  EXPECT_EQ(GuiTest::pixelAt(*image, 4, 35), GuiTest::lightGrey) << "arc at the left";
  EXPECT_EQ(GuiTest::pixelAt(*image, 35, 4), GuiTest::lightGrey) << "arc at the top";
  EXPECT_EQ(GuiTest::pixelAt(*image, 65, 35), GuiTest::lightGrey) << "arc at the right";
  EXPECT_EQ(GuiTest::pixelAt(*image, 35, 65), background) << "gap at the bottom";
  // About 31 from the centre, so within the arc's band; only the angle, less than 30 degrees from
  // down, keeps it free.
  EXPECT_EQ(GuiTest::pixelAt(*image, 45, 64), background) << "gap, 20 degrees right of down";
}

TEST_F(KnobDrawing, ArcAndDefaultTickTakeTheHighlightColourUnderThePointer)
{
  struct Case {
    bool hovered;
    CColor arc;
  };
  // The case without hover has to come first, since the same knob is used for both.
  for (const Case& c : {Case{false, GuiTest::lightGrey}, Case{true, GuiTest::red}}) {
    if (c.hovered) hover();
    auto image = draw(0.0f, 0.5f); // tick straight up, from radius 15.5 to 31
    EXPECT_EQ(GuiTest::pixelAt(*image, 4, 35), c.arc) << "hovered " << c.hovered;
    // The tick is centred on x = 35 and covers the pixel columns 34 and 35. Row 14 lies about 21
    // above the centre, within its radii; row 23 lies about 12 above, short of its inner end.
    EXPECT_EQ(GuiTest::pixelAt(*image, 34, 14), c.arc) << "tick, hovered " << c.hovered;
    EXPECT_EQ(GuiTest::pixelAt(*image, 35, 14), c.arc) << "tick, hovered " << c.hovered;
    EXPECT_EQ(GuiTest::pixelAt(*image, 35, 23), background) << "inside the tick's inner end";
    EXPECT_EQ(GuiTest::pixelAt(*image, 37, 14), background) << "beside the tick";
    EXPECT_EQ(GuiTest::pixelAt(*image, 19, 61), GuiTest::black) << "the dot stays black";
  }
}

TEST_F(KnobDrawing, NeedlePointsStraightUpAtTheMiddle)
{
  // With the arc in the highlight colour, the black pixels below also show that needle and dot do
  // not take it.
  hover();
  auto image = draw(0.5f, 0.0f);
  for (int32_t y : {10, 20, 30}) {
    EXPECT_EQ(GuiTest::pixelAt(*image, 34, y), GuiTest::black) << "needle at y " << y;
    EXPECT_EQ(GuiTest::pixelAt(*image, 35, y), GuiTest::black) << "needle at y " << y;
    EXPECT_EQ(GuiTest::pixelAt(*image, 37, y), background) << "beside the needle at y " << y;
  }
  EXPECT_EQ(GuiTest::pixelAt(*image, 35, 4), GuiTest::black) << "the dot covers the arc";
  EXPECT_EQ(GuiTest::pixelAt(*image, 35, 45), background) << "nothing below the centre";
}

TEST_F(KnobDrawing, NeedleStartsThirtyDegreesLeftOfDownWhereTheArcBegins)
{
  auto image = draw(0.0f, 0.75f); // the tick out of the way, on the right
  // The dot at (35 - 15.5, 35 + 26.85), the arc's start; its mirror image ends the arc.
  EXPECT_EQ(GuiTest::pixelAt(*image, 19, 61), GuiTest::black);
  EXPECT_EQ(GuiTest::pixelAt(*image, 50, 61), GuiTest::lightGrey);
  // The needle runs from the centre towards the dot, and nowhere else.
  const CColor onNeedle = GuiTest::pixelAt(*image, 27, 48);
  // A slanted edge is smoothed, so the pixel need not be pure black; the limit of 60 is still far
  // from the background's red of 200.
  EXPECT_LT(onNeedle.red, 60) << "half way along the needle";
  EXPECT_EQ(GuiTest::pixelAt(*image, 43, 48), background) << "the mirror image";
  EXPECT_EQ(GuiTest::pixelAt(*image, 35, 20), background) << "straight up";
}

TEST(NumberKnobDrawing, ShowsTheSeedAsADecimalNumberInTheCentre)
{
  struct Case {
    float value;
    const char* text;
  };
  // Half of 16777215 is 8388607.5, so the middle case pins down which of the two neighbouring
  // whole numbers is shown.
  for (const Case& c : {Case{1.0f, "16777215"}, Case{0.5f, "8388608"}, Case{0.0f, "0"}}) {
    auto knob = makeOwned<NumberKnob<SomeDSP::IntScale<double>>>(
      CRect(0, 0, 70, 70), nullptr, 1, Steinberg::Synth::Scales::seedScale, 0);
    knob->fontID = new CFontDesc("Arial", 12.0);
    // Moves the default tick to the lower right, away from the number.
    knob->setDefaultValue(1.0f);
    knob->setValueNormalized(c.value);
    auto image = GuiTest::drawOffscreen(*knob, CPoint(70, 70));

    // The text alone on white, centred on the knob's centre in a box as high as the font.
    auto expected = COffscreenContext::create(CPoint(70, 70));
    expected->beginDraw();
    expected->setFillColor(GuiTest::white);
    expected->drawRect(CRect(0, 0, 70, 70), kDrawFilled);
    expected->setFont(knob->fontID);
    expected->setFontColor(GuiTest::black);
    // The font must be set before this, because the width is measured with the context's current
    // font.
    const CCoord width = expected->getStringWidth(c.text);
    expected->drawString(c.text, CRect(35 - width / 2, 29, 35 + width / 2, 41), kCenterText);
    expected->endDraw();

    const CRect readout(10, 26, 60, 44);
    // Without this check the comparison could also pass if neither image contained any text.
    EXPECT_TRUE(GuiTest::hasInk(*image, readout)) << c.text;
    for (int32_t y = int32_t(readout.top); y < int32_t(readout.bottom); ++y)
      for (int32_t x = int32_t(readout.left); x < int32_t(readout.right); ++x) {
        ASSERT_EQ(GuiTest::pixelAt(*image, x, y), GuiTest::pixelAt(*expected, x, y))
          << c.text << " at (" << x << ", " << y << ")";
      }
  }
}

} // namespace
