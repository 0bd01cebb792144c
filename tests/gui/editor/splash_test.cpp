// The title label and the credits overlay: drawing, hover and the clicks that show and hide the
// overlay in a frame.
#include <gtest/gtest.h>

#include "guitest.h"
#include "splash.h"

namespace {

using namespace VSTGUI;
using Steinberg::Vst::CreditView;
using Steinberg::Vst::SplashLabel;

// Stands in for the editor and counts notifications, whatever control sends them.
struct CountingListener : IControlListener {
  int changes = 0;
  void valueChanged(CControl*) override { ++changes; }
};

// The editor's title label: 240 x 40, with its overlay.
class Title : public ::testing::Test {
protected:
  // Declared first so that it outlives the label, which is given its plain address.
  CountingListener editor;
  // Built without a listener because the label it reports to does not exist yet; SetUp connects
  // the two.
  SharedPointer<CreditView> credits = makeOwned<CreditView>(CRect(20, 20, 690, 405), nullptr);
  SharedPointer<SplashLabel> title;

  void SetUp() override
  {
    credits->remember(); // the label takes one reference over
    title = makeOwned<SplashLabel>(CRect(0, 0, 240, 40), &editor, -666, credits.get(), "Zorvalith");
    title->setHighlightFrameColor(GuiTest::orange);
    // A click on the overlay reaches the label this way, and the label takes the overlay down.
    credits->setListener(title);
  }
  SharedPointer<COffscreenContext> draw() { return GuiTest::drawOffscreen(*title, CPoint(240, 40)); }
};

TEST_F(Title, BorderIsThinAndBlackAwayFromThePointer)
{
  auto image = draw();
  for (CPoint p : {CPoint(0, 20), CPoint(120, 0)})
    EXPECT_EQ(GuiTest::pixelAt(*image, int32_t(p.x), int32_t(p.y)), GuiTest::black);
  // These points lie one pixel in from each side, so white here means the border is a single pixel
  // wide.
  for (CPoint p : {CPoint(1, 20), CPoint(120, 1), CPoint(238, 20), CPoint(120, 38)})
    EXPECT_EQ(GuiTest::pixelAt(*image, int32_t(p.x), int32_t(p.y)), GuiTest::white);
  EXPECT_TRUE(GuiTest::hasInk(*image, CRect(90, 8, 150, 32))) << "the title in the middle";
  // The left part inside the border is empty, so the title is centred and not aligned to the left.
  EXPECT_FALSE(GuiTest::hasInk(*image, CRect(2, 2, 40, 38)));
}

TEST_F(Title, BorderTurnsOrangeTwoWideAndInsetByOneUnderThePointer)
{
  CPoint where(5, 5);
  EXPECT_EQ(title->onMouseEntered(where, CButtonState()), kMouseEventHandled);
  auto image = draw();
  // On the far sides the index counts inwards: columns 239 and 238, rows 39 and 38.
  for (int32_t i : {0, 1}) {
    EXPECT_EQ(GuiTest::pixelAt(*image, i, 20), GuiTest::orange) << "left, column " << i;
    EXPECT_EQ(GuiTest::pixelAt(*image, 120, i), GuiTest::orange) << "top, row " << i;
    EXPECT_EQ(GuiTest::pixelAt(*image, 239 - i, 20), GuiTest::orange) << "right";
    EXPECT_EQ(GuiTest::pixelAt(*image, 120, 39 - i), GuiTest::orange) << "bottom";
  }
  EXPECT_EQ(GuiTest::pixelAt(*image, 2, 20), GuiTest::white);
  EXPECT_EQ(GuiTest::pixelAt(*image, 237, 20), GuiTest::white);

  EXPECT_EQ(title->onMouseExited(where, CButtonState()), kMouseEventHandled);
  // Column 0 is coloured in both states, so column 1 shows whether the border is thin again.
  EXPECT_EQ(GuiTest::pixelAt(*draw(), 1, 20), GuiTest::white);

  title->onMouseEntered(where, CButtonState());
  title->onMouseCancel();
  EXPECT_EQ(GuiTest::pixelAt(*draw(), 0, 20), GuiTest::black) << "a cancel clears the hover";
}

TEST_F(Title, LeftClickShowsTheOverlayAsTheFramesModalView)
{
  // A bare frame without an editor; the label needs one because the overlay is shown as the
  // frame's modal view.
  auto frame = owned(new CFrame(CRect(0, 0, 710, 425), nullptr));
  frame->addView(title);
  title->remember(); // the frame took one reference over
  CPoint where(10, 10);

  EXPECT_EQ(title->onMouseDown(where, CButtonState(kRButton)), kMouseEventNotHandled);
  EXPECT_EQ(frame->getModalView(), nullptr);

  EXPECT_EQ(title->onMouseDown(where, CButtonState(kLButton)),
            kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(frame->getModalView(), credits.get());
  EXPECT_EQ(editor.changes, 1) << "the editor hears of it (and ignores the tag)";

  struct Case {
    int32_t buttons;
    bool closes;
  };
  // The cases share one open overlay, so the one that closes it has to come last.
  for (const Case& c : {Case{kRButton, false}, Case{kMButton, false},
                        Case{kLButton | kRButton, false}, Case{kLButton | kButton4, false},
                        Case{kLButton | kAlt, true}}) {
    // Goes straight to the overlay without hit testing, so it does not matter that (10, 10) is
    // outside its rectangle.
    const CMouseEventResult result = credits->onMouseDown(where, CButtonState(c.buttons));
    EXPECT_EQ(result, c.closes ? kMouseDownEventHandledButDontNeedMovedOrUpEvents
                               : kMouseEventNotHandled)
      << "buttons " << c.buttons;
    EXPECT_EQ(frame->getModalView() == nullptr, c.closes) << "buttons " << c.buttons;
  }
  // One notification for showing and one for hiding; the refused clicks added none.
  EXPECT_EQ(editor.changes, 2);
  EXPECT_FALSE(frame->isChild(credits));
  // The label has to fall back to its minimum when the overlay closes, ready for the next click.
  EXPECT_EQ(title->getValue(), title->getMin());
  EXPECT_EQ(credits->getNbReference(), 2) << "held by the label and this test, not the frame";
}

TEST(CreditsOverlay, FiveBlackLinesOnWhiteInsideAnEightPixelBorder)
{
  auto credits = makeOwned<CreditView>(CRect(0, 0, 670, 385), nullptr);
  // The grey background makes unpainted areas visible: the white checked below must come from the
  // overlay itself.
  auto image = GuiTest::drawOffscreen(*credits, CPoint(670, 385), CColor(128, 128, 128, 255));

  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(GuiTest::pixelAt(*image, i, 300), GuiTest::black) << "left border " << i;
    EXPECT_EQ(GuiTest::pixelAt(*image, 669 - i, 300), GuiTest::black) << "right border " << i;
    EXPECT_EQ(GuiTest::pixelAt(*image, 300, i), GuiTest::black) << "top border " << i;
    EXPECT_EQ(GuiTest::pixelAt(*image, 300, 384 - i), GuiTest::black) << "bottom border " << i;
  }
  // The first pixel inside each border: 669 - 8 = 661 across and 384 - 8 = 376 down.
  for (CPoint p : {CPoint(8, 300), CPoint(661, 300), CPoint(300, 8), CPoint(300, 376)})
    EXPECT_EQ(GuiTest::pixelAt(*image, int32_t(p.x), int32_t(p.y)), GuiTest::white);

  // Each line starts at x = 20 on its baseline; capitals reach 13 pixels above it in the
  // 18-point title, about 9 in the 12-point body.
  struct Line {
    // The y coordinate the text stands on; the two heights are measured upwards from it.
    int32_t baseline;
    int32_t capHeightAtLeast, capHeightAtMost;
  };
  const Line lines[] = {{50, 12, 14}, {90, 8, 10}, {150, 8, 10}, {180, 8, 10}, {240, 8, 10}};
  for (const Line& line : lines) {
    const CRect band(8, line.baseline - 20, 662, line.baseline);
    // Both start at their worst value. With no ink in the band, left stays 662 and the height is
    // 0, so a missing line fails the checks below.
    int32_t left = 662, top = line.baseline;
    for (int32_t y = int32_t(band.top); y < int32_t(band.bottom); ++y)
      for (int32_t x = int32_t(band.left); x < int32_t(band.right); ++x) {
        const CColor c = GuiTest::pixelAt(*image, x, y);
        if (c == GuiTest::white) continue;
        left = std::min(left, x);
        top = std::min(top, y);
      }
    EXPECT_GE(left, 20) << "line at " << line.baseline;
    EXPECT_LE(left, 22) << "line at " << line.baseline;
    // For the title with baseline 50, a topmost pixel in row 37 gives a height of 13. Heights from
    // 12 to 16 pass, as the upper limit has two pixels of slack.
    EXPECT_GE(line.baseline - top, line.capHeightAtLeast) << "line at " << line.baseline;
    EXPECT_LE(line.baseline - top, line.capHeightAtMost + 2) << "line at " << line.baseline;
  }
  // Between the lines and below the last there is only white; all text is grey to black but
  // the closing emoji, which a colour font may draw in its own colours.
  for (CRect gap : {CRect(8, 95, 662, 130), CRect(8, 245, 662, 376)})
    EXPECT_FALSE(GuiTest::hasInk(*image, gap));
  auto bodyFont = makeOwned<CFontDesc>("Arial", 12.0);
  image->setFont(bodyFont);
  // The emoji starts where the text before it ends, so that text is measured in the body font. The
  // rows 220 to 250 enclose its baseline at 240.
  const CRect emoji(20 + image->getStringWidth("Have a nice day! "), 220, 662, 250);
  for (int32_t y = 8; y < 377; ++y)
    for (int32_t x = 8; x < 662; ++x) {
      if (emoji.pointInside(CPoint(x, y))) continue;
      const CColor c = GuiTest::pixelAt(*image, x, y);
      if (c.red != c.green || c.green != c.blue) {
        // Stops at the first hit, since a coloured line would otherwise report a failure for each
        // of its pixels.
        ADD_FAILURE() << "coloured pixel at (" << x << ", " << y << ")";
        return;
      }
    }
}

} // namespace
