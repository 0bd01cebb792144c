/*
 * Draws shapes, text and whole frames into memory and reads single pixels back, which pins down
 * which pixels each operation covers. The shape tests share a fixture that gives each of them a
 * fresh transparent surface, so alpha 0 means untouched. Fully covered or untouched pixels are
 * compared exactly, blended ones with a tolerance. Colour, line width and draw mode stay set in a
 * context until changed, so they must be set before the drawing call they are meant for. The text
 * tests measure against known font metrics, and the frame tests render a tree of views without a
 * window.
 */
#include "vstgui/lib/platform/iplatformfont.h"
#include "vstgui/vstgui.h"
#include <cairo.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using namespace VSTGUI;

namespace VSTGUI {
// Colours print as r,g,b,a in failure messages.
void PrintTo (const CColor& c, std::ostream* os)
{
	*os << "(" << int (c.red) << ", " << int (c.green) << ", " << int (c.blue) << ", " << int (c.alpha) << ")";
}
} // namespace VSTGUI

namespace {

constexpr CColor red (255, 0, 0, 255);
// Three different channel values, so that a mix-up of red and blue in drawing or reading would
// show.
constexpr CColor blue (11, 164, 241, 255);
constexpr CColor transparent (0, 0, 0, 0);

// Each test gets its own context of 40 by 40 pixels, with valid coordinates from 0 to 39.
class Offscreen : public ::testing::Test
{
protected:
	Offscreen () : context (COffscreenContext::create (CPoint (40, 40))) {}
	// Checked here and not in the constructor, because a fatal assertion needs a function that
	// returns void; if it fails, the test body is not run.
	void SetUp () override { ASSERT_TRUE (context); }
	CColor pixel (int32_t x, int32_t y) const
	{
		CColor c;
		// EXPECT, since a function that returns a value cannot use ASSERT. The coordinates are
		// printed because the failure is reported here and not at the caller's line.
		EXPECT_TRUE (context->getPixel (x, y, c)) << x << "," << y;
		return c;
	}
	SharedPointer<COffscreenContext> context;
};

TEST_F (Offscreen, StartsTransparentAndKnowsItsSize)
{
	EXPECT_EQ (context->getWidth (), 40.);
	EXPECT_EQ (context->getHeight (), 40.);
	EXPECT_EQ (pixel (0, 0), transparent);
	EXPECT_EQ (pixel (39, 39), transparent);
	CColor c;
	// One past the last column, and below one before the first row: reading outside is refused
	// rather than wrapped or clamped.
	EXPECT_FALSE (context->getPixel (40, 0, c));
	EXPECT_FALSE (context->getPixel (0, -1, c));
}

// Left and top are included, right and bottom are not: the rectangle covers columns 10 to 19 and
// rows 10 to 14.
TEST_F (Offscreen, FilledRectCoversExactlyItsPixels)
{
	context->setFillColor (blue);
	context->drawRect (CRect (10, 10, 20, 15), kDrawFilled);
	EXPECT_EQ (pixel (10, 10), blue);
	EXPECT_EQ (pixel (19, 14), blue);
	EXPECT_EQ (pixel (20, 14), transparent);
	EXPECT_EQ (pixel (19, 15), transparent);
	EXPECT_EQ (pixel (9, 10), transparent);
}

// The edges round to the nearest whole pixel: 10.4 to 10, 10.6 to 11, 20.2 to 20 and 15.5 to 16.
// That fills columns 10 to 19 and rows 11 to 15, with no blended border.
TEST_F (Offscreen, AliasedModeSnapsFillsToWholePixels)
{
	context->setFillColor (red);
	context->drawRect (CRect (10.4, 10.6, 20.2, 15.5), kDrawFilled);
	EXPECT_EQ (pixel (10, 11), red);
	EXPECT_EQ (pixel (10, 10), transparent);
	EXPECT_EQ (pixel (19, 15), red);
	EXPECT_EQ (pixel (20, 15), transparent);
	EXPECT_EQ (pixel (19, 16), transparent);
}

// A one-pixel line cannot be centred on a pixel boundary without blurring, so it moves half a
// pixel inwards: columns 10 and 19, rows 10 and 19.
TEST_F (Offscreen, StrokedRectOfOddWidthLiesJustInsideItsEdges)
{
	context->setFrameColor (red);
	context->setLineWidth (1);
	context->drawRect (CRect (10, 10, 20, 20), kDrawStroked);
	EXPECT_EQ (pixel (10, 10), red);
	EXPECT_EQ (pixel (19, 15), red);
	EXPECT_EQ (pixel (15, 19), red);
	EXPECT_EQ (pixel (20, 15), transparent);
	EXPECT_EQ (pixel (15, 20), transparent);
	EXPECT_EQ (pixel (11, 11), transparent);
}

// Two pixels fit evenly around a boundary, one on each side: the left edge takes columns 9 and 10,
// the right edge 19 and 20.
TEST_F (Offscreen, StrokedRectOfEvenWidthIsCentredOnItsEdges)
{
	context->setFrameColor (red);
	context->setLineWidth (2);
	context->drawRect (CRect (10, 10, 20, 20), kDrawStroked);
	EXPECT_EQ (pixel (9, 15), red);
	EXPECT_EQ (pixel (10, 15), red);
	EXPECT_EQ (pixel (20, 15), red);
	EXPECT_EQ (pixel (21, 15), transparent);
	EXPECT_EQ (pixel (11, 15), transparent);
}

// Anti-aliasing is on, so a line centred exactly on y = 20 would half cover rows 19 and 20. The
// shift by half a pixel puts it wholly in row 20.
TEST_F (Offscreen, OddWidthLineOnAWholeCoordinateFillsOnePixelRow)
{
	context->setDrawMode (kAntiAliasing);
	context->setFrameColor (red);
	context->setLineWidth (1);
	context->drawLine (CPoint (5, 20), CPoint (35, 20));
	EXPECT_EQ (pixel (20, 20), red);
	EXPECT_EQ (pixel (20, 19), transparent);
	EXPECT_EQ (pixel (20, 21), transparent);
}

TEST_F (Offscreen, AntiAliasedLineIsSolidAtItsCentreAndBlendedAtItsEdges)
{
	// kNonIntegralMode keeps the coordinates as given, without the shift to whole pixels.
	context->setDrawMode (kAntiAliasing | kNonIntegralMode);
	context->setFrameColor (red);
	context->setLineWidth (2);
	// Centred on y = 20.5: row 20 fully covered, rows 19 and 21 half.
	context->drawLine (CPoint (5, 20.5), CPoint (35, 20.5));
	EXPECT_EQ (pixel (20, 20), red);
	const CColor edge = pixel (20, 19);
	// The colour comes back at full strength and the coverage shows in alpha alone, so the pixel
	// read is not premultiplied.
	EXPECT_EQ (edge.red, 255);
	// Half of 255 is 127.5, and rounding may go either way.
	EXPECT_NEAR (edge.alpha, 128, 1);
	EXPECT_EQ (pixel (20, 18), transparent);
}

TEST_F (Offscreen, AliasedLineHasNoPartialPixels)
{
	context->setDrawMode (kAliasing | kNonIntegralMode);
	context->setFrameColor (red);
	context->setLineWidth (2);
	// A slanted line crosses many pixels partly, so any smoothing left on would show up as an
	// alpha between 0 and 255.
	context->drawLine (CPoint (5, 5), CPoint (35, 30));
	for (int y = 0; y < 40; ++y)
		for (int x = 0; x < 40; ++x)
		{
			const uint8_t alpha = pixel (x, y).alpha;
			// ASSERT stops at the first bad pixel instead of reporting up to 1600 of them.
			ASSERT_TRUE (alpha == 0 || alpha == 255) << x << "," << y;
		}
}

TEST_F (Offscreen, ArcRunsClockwiseFromTheStartAngle)
{
	context->setDrawMode (kAntiAliasing);
	context->setFrameColor (blue);
	context->setLineWidth (4);
	// From 120° clockwise through the top to 60°: open at the bottom, as on a knob.
	context->drawArc (CRect (5, 5, 35, 35), 120.f, 60.f, kDrawStroked);
	// The circle has its centre at (20, 20) and radius 15, and the stroke reaches from 13 to 17,
	// so these outer pixels are fully covered.
	EXPECT_EQ (pixel (20, 5), blue);   // top
	EXPECT_EQ (pixel (5, 20), blue);   // left
	EXPECT_EQ (pixel (34, 20), blue);  // right
	EXPECT_EQ (pixel (20, 34), transparent); // bottom: the gap
	EXPECT_EQ (pixel (20, 20), transparent); // centre
}

TEST_F (Offscreen, FilledEllipseAndFilledArcSlice)
{
	context->setDrawMode (kAntiAliasing);
	context->setFillColor (red);
	context->drawEllipse (CRect (0, 0, 20, 20), kDrawFilled);
	EXPECT_EQ (pixel (10, 10), red);
	// The pixel's middle is about 12 from the centre at (10, 10), beyond the radius of 10.
	EXPECT_EQ (pixel (1, 1), transparent);
	// A quarter from 0° (right) clockwise to 90° (down): the lower right.
	context->setFillColor (blue);
	context->drawArc (CRect (20, 20, 40, 40), 0.f, 90.f, kDrawFilled);
	// Lies between the centre (30, 30) and the chord that joins the arc's ends, so it is painted
	// only if the fill is a slice reaching the centre.
	EXPECT_EQ (pixel (33, 33), blue);
	// Equally far from the centre but on the opposite side, outside the quarter.
	EXPECT_EQ (pixel (26, 26), transparent);
}

TEST_F (Offscreen, TransformMovesDrawingUntilItEnds)
{
	context->setFillColor (red);
	{
		// Applies for the lifetime of t; the closing brace restores the former transform.
		CDrawContext::Transform t (*context, CGraphicsTransform ().translate (20, 20));
		context->drawRect (CRect (0, 0, 5, 5), kDrawFilled);
		CRect clip;
		context->getClipRect (clip);
		// The clip is given in the moved coordinates: the surface's 0 to 40 less the offset of 20.
		EXPECT_EQ (clip, CRect (-20, -20, 20, 20));
	}
	context->setFillColor (blue);
	context->drawRect (CRect (0, 0, 5, 5), kDrawFilled);
	EXPECT_EQ (pixel (22, 22), red);
	EXPECT_EQ (pixel (2, 2), blue);
}

TEST_F (Offscreen, ClipAndSavedStateLimitDrawing)
{
	// Saved before the clip and the colour are set, so that restoring takes back both.
	context->saveGlobalState ();
	context->setClipRect (CRect (0, 0, 10, 10));
	context->setFillColor (red);
	context->drawRect (CRect (0, 0, 40, 40), kDrawFilled);
	context->restoreGlobalState ();
	EXPECT_EQ (pixel (9, 9), red);
	EXPECT_EQ (pixel (10, 10), transparent);
	// Black is the colour from before the save; red was set after it.
	EXPECT_EQ (context->getFillColor (), kBlackCColor);
}

TEST_F (Offscreen, LinearGradientGoesFromStartToEndColour)
{
	// create hands over a reference, and owned takes it without adding another, so none is left at
	// the end.
	auto gradient = owned (CGradient::create (0., 1., kWhiteCColor, kBlackCColor));
	auto path = owned (context->createRoundRectGraphicsPath (CRect (0, 0, 40, 40), 0));
	context->fillLinearGradient (path, *gradient, CPoint (0, 0), CPoint (0, 40));
	EXPECT_GT (pixel (20, 0).red, 245);
	EXPECT_LT (pixel (20, 39).red, 10);
	// The middle of row 20 is at 20.5 / 40 = 0.5125 of the way down, which leaves about 124 of
	// 255.
	EXPECT_NEAR (pixel (20, 20).red, 125, 4);
}

TEST_F (Offscreen, GlobalAlphaScalesOpacity)
{
	context->setGlobalAlpha (0.5f);
	context->setFillColor (red);
	context->drawRect (CRect (0, 0, 10, 10), kDrawFilled);
	// Opaque red at half the opacity: 255 * 0.5 = 127.5.
	EXPECT_NEAR (pixel (5, 5).alpha, 128, 1);
}

// --- fonts and text

TEST (Fonts, ArialResolvesToAMetricCompatibleFace)
{
	auto regular = makeOwned<CFontDesc> ("Arial", 12);
	auto bold = makeOwned<CFontDesc> ("Arial", 24, kBoldFace);
	ASSERT_TRUE (regular->getPlatformFont ());
	ASSERT_TRUE (bold->getPlatformFont ());
	// Liberation Sans shares Arial's advance widths, so the numbers below hold with this face
	// installed; another substitute would miss them.
	EXPECT_EQ (regular->getPlatformFont ()->getResolvedFamilyName (), "Liberation Sans");
	EXPECT_EQ (bold->getPlatformFont ()->getResolvedFamilyName (), "Liberation Sans");
	// Arial's advances in units of 1/2048 em: H 1479, e 1139, l 455, o 1139; bold H 1479, e 1139, l 569, o 1251.
	EXPECT_NEAR (regular->getPlatformFont ()->getStringWidth ("Hello"), 12. * 4667 / 2048, 1e-3);
	// 1479 + 1139 + 2 * 569 + 1251 = 5007 units, about 58.68 at size 24.
	EXPECT_NEAR (bold->getPlatformFont ()->getStringWidth ("Hello"), 24. * 5007 / 2048, 1e-3);
	// Capital height 1409/2048 em.
	EXPECT_NEAR (regular->getPlatformFont ()->getCapHeight (), 12. * 1409 / 2048, 0.05);
}

TEST (Fonts, ContextMeasuresWithTheSizeAndStyleItWasGiven)
{
	auto context = COffscreenContext::create (CPoint (10, 10));
	auto font = makeOwned<CFontDesc> ("Arial", 12);
	context->setFont (font);
	const CCoord width = context->getStringWidth ("Hello");
	// The size given here overrides the font's own for this context, so the same text must come
	// out twice as wide.
	context->setFont (font, 24);
	EXPECT_NEAR (context->getStringWidth ("Hello"), 2. * width, 1e-6);
	EXPECT_EQ (context->getFont ()->getSize (), 24.);
	EXPECT_EQ (font->getSize (), 12.); // the given font is not changed
	context->setFont (font, 0, kBoldFace);
	EXPECT_GT (context->getStringWidth ("Hello"), width);
}

TEST (Fonts, TextIsDrawnInTheFontColourCentredInItsBox)
{
	auto context = COffscreenContext::create (CPoint (100, 20));
	auto font = makeOwned<CFontDesc> ("Arial", 12);
	context->setFont (font);
	context->setFontColor (kBlackCColor);
	context->drawString ("HHHH", CRect (0, 0, 100, 20), kCenterText);
	const CCoord width = context->getStringWidth ("HHHH");
	// Capitals span the cap height around the middle; nothing left of the centred text.
	int darkLeft = 100, darkRight = -1, darkTop = 20, darkBottom = -1;
	for (int y = 0; y < 20; ++y)
		for (int x = 0; x < 100; ++x)
		{
			CColor c;
			context->getPixel (x, y, c);
			// Counts pixels more than half covered, so the faint rim of smoothed letters does not
			// widen the box.
			if (c.alpha > 128)
			{
				darkLeft = std::min (darkLeft, x);
				darkRight = std::max (darkRight, x);
				darkTop = std::min (darkTop, y);
				darkBottom = std::max (darkBottom, y);
			}
		}
	// darkRight is still -1 if no pixel qualified, and the centres below would then mean nothing.
	ASSERT_GE (darkRight, 0) << "no text drawn";
	// The 1 turns the last pixel's index into its right edge: ink from 35 to 64 has its centre at
	// (35 + 64 + 1) / 2 = 50.
	EXPECT_NEAR ((darkLeft + darkRight + 1) / 2., 50., 1.5);
	EXPECT_LE (darkRight - darkLeft + 1, width + 1);
	EXPECT_NEAR ((darkTop + darkBottom + 1) / 2., 10., 1.);
}

TEST (Fonts, EmojiComesFromAColourFontWhenOneIsInstalled)
{
	auto font = makeOwned<CFontDesc> ("Arial", 18);
	auto emoji = makeOwned<CFontDesc> ("Noto Color Emoji", 18);
	// The name has to be compared as well, because an unknown family falls back to some other face
	// instead of failing.
	if (!emoji->getPlatformFont () || emoji->getPlatformFont ()->getResolvedFamilyName () != "Noto Color Emoji")
		GTEST_SKIP () << "no colour emoji font installed";
	auto context = COffscreenContext::create (CPoint (40, 40));
	// Arial is set on purpose, not the emoji font: the glyph has to be found through the fallback
	// for missing characters.
	context->setFont (font);
	context->setFontColor (kBlackCColor);
	context->drawString ("\xF0\x9F\x8D\xBB", CPoint (5, 30)); // U+1F37B, beer mugs
	bool coloured = false;
	for (int y = 0; y < 40 && !coloured; ++y)
		for (int x = 0; x < 40 && !coloured; ++x)
		{
			CColor c;
			context->getPixel (x, y, c);
			// The font colour is black, so unequal channels must come from the glyph's own
			// colours.
			coloured = c.alpha > 200 && (c.red != c.green || c.green != c.blue);
		}
	EXPECT_TRUE (coloured);
	EXPECT_GT (context->getStringWidth ("\xF0\x9F\x8D\xBB"), 10.);
}

TEST (Fonts, UnknownFamilyStillFindsAFace)
{
	auto font = makeOwned<CFontDesc> ("No Such Family Anywhere", 12);
	ASSERT_TRUE (font->getPlatformFont ());
	EXPECT_GT (font->getPlatformFont ()->getStringWidth ("abc"), 0.);
	// A missing family is replaced, but a size of 0 gives no platform font at all, so callers have
	// to expect null.
	auto sizeless = makeOwned<CFontDesc> ("Arial", 0);
	EXPECT_EQ (sizeless->getPlatformFont (), nullptr);
}

TEST (Fonts, LabelSizedToFitIsAsWideAsItsText)
{
	auto font = makeOwned<CFontDesc> ("Arial", 12);
	auto label = new CTextLabel (CRect (10, 0, 200, 20), "Hello");
	label->setFont (font);
	label->setTextInset (CPoint (2, 0));
	ASSERT_TRUE (label->sizeToFit ());
	// The inset counts on both sides: about 27.35 for the text plus 2 * 2.
	EXPECT_NEAR (label->getViewSize ().getWidth (), 12. * 4667 / 2048 + 4., 1e-3);
	EXPECT_EQ (label->getViewSize ().left, 10.);
	// The area that takes the mouse must shrink along with the view, or the label would answer
	// clicks beside its text.
	EXPECT_EQ (label->getMouseableArea (), label->getViewSize ());
	label->forget ();
}

// --- a frame drawn offscreen

class FilledView : public CView
{
public:
	FilledView (const CRect& size, CColor color) : CView (size), color (color) {}
	void draw (CDrawContext* context) override
	{
		// Deliberately larger than the view: the frame clips it.
		context->setFillColor (color);
		CRect r (getViewSize ());
		// Grows the rectangle by 5 on each side; the first view in the test below then tries to
		// paint from (5, 5) to (35, 25).
		r.extend (5, 5);
		context->drawRect (r, kDrawFilled);
		context->setLineStyle (CLineStyle (CLineStyle::kLineCapRound));
		setDirty (false);
	}
	CColor color;
};

TEST (FrameOffscreen, ViewsDrawInOrderOnTheBackgroundClippedToThemselves)
{
	auto frame = new CFrame (CRect (0, 0, 60, 30), nullptr);
	frame->setBackgroundColor (kWhiteCColor);
	frame->addView (new FilledView (CRect (10, 10, 30, 20), red));
	frame->addView (new FilledView (CRect (25, 10, 40, 20), blue));
	auto image = renderFrameOffscreen (frame);
	ASSERT_TRUE (image);
	CColor c;
	auto at = [&] (int x, int y) {
		image->getPixel (x, y, c);
		return c;
	};
	EXPECT_EQ (at (0, 0), kWhiteCColor);
	EXPECT_EQ (at (12, 12), red);
	// Columns 25 to 29 belong to both views.
	EXPECT_EQ (at (27, 12), blue);    // the later view is on top
	// Within the 5 extra pixels that the first view tries to paint, so white here proves the clip.
	EXPECT_EQ (at (12, 8), kWhiteCColor); // outside its own rectangle
	// The same on the right of the second view, which ends at 40 but paints up to 45.
	EXPECT_EQ (at (42, 15), kWhiteCColor);
	frame->forget ();
}

TEST (FrameOffscreen, PNGHasTheFrameSize)
{
	// Odd and unequal sides, so that swapped dimensions or a rounded size would be noticed.
	auto frame = new CFrame (CRect (0, 0, 71, 33), nullptr);
	frame->setBackgroundColor (blue);
	const std::string path = ::testing::TempDir () + "toolkit_frame.png";
	ASSERT_TRUE (renderFrameToPNG (frame, path.data ()));
	cairo_surface_t* png = cairo_image_surface_create_from_png (path.data ());
	// Cairo reports a missing or broken file through the surface's status and not with a null
	// pointer.
	ASSERT_EQ (cairo_surface_status (png), CAIRO_STATUS_SUCCESS);
	EXPECT_EQ (cairo_image_surface_get_width (png), 71);
	EXPECT_EQ (cairo_image_surface_get_height (png), 33);
	cairo_surface_destroy (png);
	std::remove (path.data ());
	// The folder does not exist, so writing fails, and the failure has to come back as false.
	EXPECT_FALSE (renderFrameToPNG (frame, (::testing::TempDir () + "no-such-folder/x.png").data ()));
	frame->forget ();
}

TEST (FrameOffscreen, DirtyControlIsRedrawnWhenTheFrameIdles)
{
	auto frame = new CFrame (CRect (0, 0, 20, 20), nullptr);
	auto label = new CTextLabel (CRect (0, 0, 20, 20), "x");
	frame->addView (label);
	// A clean start, so that the frame's dirtiness below can come only from the colour change.
	label->setDirty (false);
	EXPECT_FALSE (frame->isDirty ());
	label->setBackColor (red);
	// The frame itself was not touched: it answers for its child views.
	EXPECT_TRUE (frame->isDirty ());
	// Idling is what brings changed views up to date; the label must be clean afterwards, or it
	// would be handled again on each round.
	frame->idle ();
	EXPECT_FALSE (label->isDirty ());
	frame->forget ();
}

} // namespace
