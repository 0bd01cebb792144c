// Section headings: a filled rectangle, a centred bold title and a rule towards it from each side.
#include <gtest/gtest.h>

#include <cmath>

#include "grouplabel.h"
#include "guitest.h"

namespace {

using namespace VSTGUI;

// Differs from the label's white and black, so a pixel that the label never touched can be told
// from its background and its rules.
const CColor canvas(128, 128, 128, 255);

// A heading of the editor's height (20: the rules are rows 9 and 10) drawn at `left` on a grey
// canvas 200 pixels wide.
struct Heading {
  SharedPointer<GroupLabel> label;
  SharedPointer<COffscreenContext> image;
  // Measured with the label's own font on the same kind of context, so the expected positions
  // follow whatever width the font has on this machine.
  CCoord titleWidth;

  Heading(CCoord left, CCoord width, const char* title)
    : label(makeOwned<GroupLabel>(CRect(left, 0, left + width, 20), nullptr, title))
  {
    // The new font starts with one reference, which the label takes over; nothing here gives it
    // back.
    label->fontID = new CFontDesc("Arial", 14.0, kBoldFace);
    image = GuiTest::drawOffscreen(*label, CPoint(200, 20), canvas);
    // getStringWidth() measures with the context's current font, so the font has to be set first.
    image->setFont(label->fontID);
    titleWidth = image->getStringWidth(title);
  }

  bool ruleAt(int32_t x) const
  {
    return GuiTest::pixelAt(*image, x, 9) == GuiTest::black
      && GuiTest::pixelAt(*image, x, 10) == GuiTest::black;
  }
  // Not the opposite of ruleAt(): a half-covered or canvas-coloured pixel fails both.
  bool clearAt(int32_t x) const
  {
    return GuiTest::pixelAt(*image, x, 9) == GuiTest::white
      && GuiTest::pixelAt(*image, x, 10) == GuiTest::white;
  }
};

// With a title 50 wide, titleLeft is 55, so the left rule covers columns 0 to 44 and the right one
// starts at 115.
TEST(GroupLabel, RulesStopTenPixelsShortOfTheCentredTitle)
{
  Heading heading(0, 160, "Random");
  ASSERT_GT(heading.titleWidth, 30);
  const CCoord titleLeft = (160 - heading.titleWidth) / 2;
  const int32_t leftRuleEnd = int32_t(std::round(titleLeft - 10));
  const int32_t rightRuleStart = int32_t(std::round(titleLeft + heading.titleWidth + 10));

  EXPECT_EQ(GuiTest::pixelAt(*heading.image, 1, 1), GuiTest::white) << "filled background";
  EXPECT_EQ(GuiTest::pixelAt(*heading.image, 159, 19), GuiTest::white);
  EXPECT_EQ(GuiTest::pixelAt(*heading.image, 160, 1), canvas) << "nothing outside";
  for (int32_t x = 0; x < leftRuleEnd; ++x) EXPECT_TRUE(heading.ruleAt(x)) << "left rule at " << x;
  // The gap checks stop at the title's edges, rounded away from it, because columns the glyphs
  // touch need not be white.
  for (int32_t x = leftRuleEnd; x < int32_t(titleLeft); ++x)
    EXPECT_TRUE(heading.clearAt(x)) << "left gap at " << x;
  for (int32_t x = int32_t(std::ceil(titleLeft + heading.titleWidth)); x < rightRuleStart; ++x)
    EXPECT_TRUE(heading.clearAt(x)) << "right gap at " << x;
  for (int32_t x = rightRuleStart; x < 160; ++x)
    EXPECT_TRUE(heading.ruleAt(x)) << "right rule at " << x;
  EXPECT_EQ(GuiTest::pixelAt(*heading.image, 1, 8), GuiTest::white) << "the rules are 2 wide";
  EXPECT_EQ(GuiTest::pixelAt(*heading.image, 1, 11), GuiTest::white);

  // The rules end 10 pixels before this area and start well after it, so ink found here belongs to
  // the title.
  EXPECT_TRUE(GuiTest::hasInk(*heading.image, CRect(titleLeft, 0, titleLeft + 20, 20)))
    << "the title";
}

// With a width of 0 the title sits at 80, and the 10 pixels kept free on either side give the gap
// from 70 to 90.
TEST(GroupLabel, EmptyTitleLeavesATwentyPixelGapInTheMiddle)
{
  Heading heading(0, 160, "");
  for (int32_t x = 0; x < 70; ++x) EXPECT_TRUE(heading.ruleAt(x)) << x;
  for (int32_t x = 70; x < 90; ++x) EXPECT_TRUE(heading.clearAt(x)) << x;
  for (int32_t x = 90; x < 160; ++x) EXPECT_TRUE(heading.ruleAt(x)) << x;
}

TEST(GroupLabel, RulesOfATooNarrowLabelEndOutsideIt)
{
  // 40 wide with a title of about 55: each rule runs outward from its edge.
  Heading heading(60, 40, "Random");
  const CCoord titleLeft = 60 + (40 - heading.titleWidth) / 2;
  // Holds for a title wider than 50; a narrower one would leave too little of the outward rule to
  // look at.
  ASSERT_LT(titleLeft, 60 - 5);
  // For a title 55 wide, titleLeft is 52.5 and the rules end at 42.5 and 117.5, rounded to 43 and
  // 118, while the label itself spans 60 to 100.
  const int32_t leftRuleEnd = int32_t(std::round(titleLeft - 10));
  const int32_t rightRuleEnd = int32_t(std::round(titleLeft + heading.titleWidth + 10));
  for (int32_t x = leftRuleEnd; x < int32_t(titleLeft); ++x)
    EXPECT_TRUE(heading.ruleAt(x)) << "left rule at " << x;
  for (int32_t x = int32_t(std::ceil(titleLeft + heading.titleWidth)); x < rightRuleEnd; ++x)
    EXPECT_TRUE(heading.ruleAt(x)) << "right rule at " << x;
  EXPECT_EQ(GuiTest::pixelAt(*heading.image, leftRuleEnd - 1, 10), canvas);
  EXPECT_EQ(GuiTest::pixelAt(*heading.image, rightRuleEnd, 10), canvas);
}

TEST(GroupLabel, IgnoresTheMouse)
{
  struct Listener : IControlListener {
    int changes = 0;
    void valueChanged(CControl*) override { ++changes; }
  } listener;
  auto label = makeOwned<GroupLabel>(CRect(0, 0, 160, 20), &listener, "Random");
  EXPECT_EQ(label->getTag(), 0);
  CPoint where(80, 10);
  // Includes Control with the left button, the gesture that resets a knob.
  for (int32_t buttons : {int32_t(kLButton), int32_t(kRButton), kLButton | kControl})
  {
    const CMouseEventResult result = label->onMouseDown(where, CButtonState(buttons));
    EXPECT_TRUE(result == kMouseEventNotHandled || result == kMouseEventNotImplemented) << result;
  }
  EXPECT_EQ(listener.changes, 0);
}

TEST(GroupLabel, CopyTakesItsOwnFontReference)
{
  auto label = makeOwned<GroupLabel>(CRect(0, 0, 160, 20), nullptr, "Random");
  label->fontID = new CFontDesc("Arial", 14.0, kBoldFace);
  // newCopy() hands over a reference that owned() keeps without adding another, so clearing `copy`
  // below destroys it.
  auto copy = owned(dynamic_cast<GroupLabel*>(label->newCopy()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->fontID, label->fontID);
  EXPECT_EQ(label->fontID->getNbReference(), 2);
  copy = nullptr;
  // The destroyed copy gives back its own reference and leaves the original's font alive.
  EXPECT_EQ(label->fontID->getNbReference(), 1);
}

} // namespace
