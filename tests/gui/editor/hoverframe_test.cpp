// Hover feedback of the slider, check box, text button and option menu: the frame the base
// control is told to draw while the pointer is over it, elsewhere, and after a cancel.
#include <gtest/gtest.h>

#include "checkbox.h"
#include "optionmenu.h"
#include "slider.h"
#include "textbutton.h"

namespace {

using namespace VSTGUI;

const CColor black(0, 0, 0, 255);
const CColor lightGrey(238, 238, 238, 255);
const CColor orange(252, 192, 79, 255);
const CColor blue(11, 164, 241, 255);

struct Frame {
  CCoord width;
  CColor color;
};

// A template, because it relies only on the two getters and not on a common base. The check box is
// checked by hand instead, since its colour comes from getBoxFrameColor().
template <typename Control> Frame frameOf(Control& control)
{
  return {control.getFrameWidth(), control.getFrameColor()};
}

// A macro rather than a function, so that a failure is reported at the line that uses it. The
// do-while makes it a single statement, and `shown` lives in that block, so an argument must not
// use that name.
#define EXPECT_FRAME(control, expectedWidth, expectedColor)                                      \
  do {                                                                                           \
    const Frame shown = frameOf(control);                                                        \
    EXPECT_EQ(shown.width, expectedWidth);                                                       \
    EXPECT_EQ(shown.color, expectedColor);                                                       \
  } while (false)

// Moves the pointer onto the control, off it, onto it again and cancels the tracking, checking
// the frame after each step.
template <typename Control>
void expectHoverCycle(Control& control, Frame normal, Frame highlighted)
{
  CPoint where(1, 1);
  EXPECT_FRAME(control, normal.width, normal.color);
  EXPECT_EQ(control.onMouseEntered(where, CButtonState()), kMouseEventHandled);
  EXPECT_FRAME(control, highlighted.width, highlighted.color);
  EXPECT_EQ(control.onMouseExited(where, CButtonState()), kMouseEventHandled);
  EXPECT_FRAME(control, normal.width, normal.color);
  // Entered again so that the cancel has a highlight to take away; after the exit above it would
  // have nothing to change.
  control.onMouseEntered(where, CButtonState());
  // The result is not checked here because it differs between the controls: the option menu's
  // cancel answers kMouseEventNotImplemented.
  control.onMouseCancel();
  EXPECT_FRAME(control, normal.width, normal.color);
}

TEST(HoverFrame, SliderWidensAndTakesTheHighlightColour)
{
  auto slider = makeOwned<Slider>(CRect(0, 0, 70, 200), nullptr, 28, 0, 200, nullptr, nullptr);
  // The first cycle runs on the frame settings the slider is constructed with.
  expectHoverCycle(*slider, {1.0, lightGrey}, {2.0, black});

  // As the editor sets it up.
  slider->setHighlightFrameColor(blue);
  // The pointer is off the slider at this point and the next cycle starts by checking the normal
  // frame, so the new default colour has to show at once, without waiting for an enter or exit.
  slider->setDefaultFrameColor(black);
  slider->setHighlightFrameWidth(3.0f);
  expectHoverCycle(*slider, {1.0, black}, {3.0, blue});
}

TEST(HoverFrame, TextButtonWidensAndTakesTheHighlightColour)
{
  auto button = makeOwned<TextButton>(CRect(0, 0, 160, 20), nullptr, 24, "Stick",
                                      CTextButton::kOnOffStyle);
  // Both colours are black until a highlight colour is set, so at first only the width shows the
  // hover.
  expectHoverCycle(*button, {1.0, black}, {2.0, black});
  button->setHighlightFrameColor(orange);
  expectHoverCycle(*button, {1.0, black}, {2.0, orange});
}

TEST(HoverFrame, OptionMenuWidensAndTakesTheHighlightColour)
{
  auto menu = makeOwned<OptionMenu>(CRect(0, 0, 100, 20), nullptr, 3);
  // Nothing is applied at construction: the base's own frame colour shows until the first exit.
  const CColor baseColor = menu->getFrameColor();
  EXPECT_FRAME(*menu, 1.0, baseColor);
  CPoint where(1, 1);
  menu->onMouseEntered(where, CButtonState());
  EXPECT_FRAME(*menu, 2.0, black);
  menu->onMouseExited(where, CButtonState());
  EXPECT_FRAME(*menu, 1.0, lightGrey);
  menu->setHighlightFrameColor(orange);
  // The cycle can run only after the exit above, because it expects the normal light grey frame
  // from its first check on.
  expectHoverCycle(*menu, {1.0, lightGrey}, {2.0, orange});
  // The plain view's cancel: nothing to end.
  EXPECT_EQ(menu->onMouseCancel(), kMouseEventNotImplemented);
}

// Hovering changes the width alone: the box colour set here has to be the same black before,
// during and after.
TEST(HoverFrame, CheckBoxWidensOnlyItsBoxFrame)
{
  auto checkbox = makeOwned<CheckBox>(CRect(0, 0, 80, 20), nullptr, 2, "Time", nullptr,
                                      CCheckBox::kAutoSizeToFit);
  checkbox->setBoxFrameColor(black);
  CPoint where(1, 1);
  EXPECT_EQ(checkbox->getFrameWidth(), 1.0);
  EXPECT_EQ(checkbox->onMouseEntered(where, CButtonState()), kMouseEventHandled);
  EXPECT_EQ(checkbox->getFrameWidth(), 2.0);
  EXPECT_EQ(checkbox->getBoxFrameColor(), black);
  EXPECT_EQ(checkbox->onMouseExited(where, CButtonState()), kMouseEventHandled);
  EXPECT_EQ(checkbox->getFrameWidth(), 1.0);
  checkbox->onMouseEntered(where, CButtonState());
  checkbox->onMouseCancel();
  EXPECT_EQ(checkbox->getFrameWidth(), 1.0);
  EXPECT_EQ(checkbox->getBoxFrameColor(), black);
}

// The press comes after the hover, so one cancel has two things to undo: the highlighted frame and
// the edit that the base button began on mouse down.
TEST(HoverFrame, CancelStillEndsTheButtonsOwnTracking)
{
  auto button = makeOwned<TextButton>(CRect(0, 0, 160, 20), nullptr, 24, "Stick",
                                      CTextButton::kOnOffStyle);
  button->setHighlightFrameColor(orange);
  CPoint where(10, 10);
  button->onMouseEntered(where, CButtonState());
  ASSERT_EQ(button->onMouseDown(where, CButtonState(kLButton)), kMouseEventHandled);
  EXPECT_TRUE(button->isEditing());
  button->onMouseCancel();
  EXPECT_FRAME(*button, 1.0, black);
  EXPECT_FALSE(button->isEditing());
  EXPECT_EQ(button->getValue(), 0.0f) << "a cancelled press leaves the toggle as it was";
}

TEST(HoverFrame, CopiesKeepTheirClassAndSettings)
{
  auto slider = makeOwned<Slider>(CRect(0, 0, 70, 200), nullptr, 28, 0, 200, nullptr, nullptr);
  slider->setHighlightFrameColor(blue);
  slider->setHighlightFrameWidth(3.0f);
  // The cast yields null if newCopy() returned an object of the base class, which is how a class
  // without its own copy function would show up.
  auto copy = owned(dynamic_cast<Slider*>(slider->newCopy()));
  ASSERT_TRUE(copy);
  CPoint where(1, 1);
  copy->onMouseEntered(where, CButtonState());
  EXPECT_FRAME(*copy, 3.0, blue);
  // Hovering over the copy must leave the original alone: the settings are copied, the hover state
  // is not shared.
  EXPECT_FRAME(*slider, 1.0, lightGrey);

  auto checkbox = makeOwned<CheckBox>(CRect(0, 0, 80, 20), nullptr, 2, "Time");
  // For the remaining controls only the class of the copy is checked; owned() destroys the copy at
  // the end of the statement.
  EXPECT_TRUE(owned(dynamic_cast<CheckBox*>(checkbox->newCopy())));
  auto button = makeOwned<TextButton>(CRect(0, 0, 80, 20), nullptr, 2, "FDN");
  EXPECT_TRUE(owned(dynamic_cast<TextButton*>(button->newCopy())));
  auto menu = makeOwned<OptionMenu>(CRect(0, 0, 80, 20), nullptr, 2);
  EXPECT_TRUE(owned(dynamic_cast<OptionMenu*>(menu->newCopy())));
}

} // namespace
