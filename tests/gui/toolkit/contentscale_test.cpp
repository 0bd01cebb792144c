// Drawing and input at a content scale: the view's size and the host's resize, the frame drawn
// at the scale (whole-pixel lines, text at the resolution), and mouse positions mapped back to
// the layout.
#include "fakehost.h"
#include "testeditor.h"
#include "vstgui/vstgui.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// Pixel comparisons include alpha, so a matching pixel has to be fully opaque as well as red.
constexpr CColor red (255, 0, 0, 255);

// A host frame that takes every size the view asks for and remembers it.
class ResizingHost : public ToolkitTest::FakeHost
{
public:
	// Only records the request and accepts it. It does not call back into the view, so one scale
	// change should leave exactly one entry, in the order of the changes.
	Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView*, Steinberg::ViewRect* size) override
	{
		resizes.push_back (*size);
		return Steinberg::kResultTrue;
	}
	std::vector<Steinberg::ViewRect> resizes;
};

class ContentScale : public ::testing::Test
{
protected:
	// The host goes last because the editor may refer to it until setFrame (nullptr). removed ()
	// runs here even for tests that never attached the view.
	~ContentScale () override
	{
		editor->removed ();
		editor->setFrame (nullptr);
		editor->release ();
		host->release ();
	}
	// Returns a value, so it has to use EXPECT; gtest's ASSERT macros work only in functions
	// returning void.
	Steinberg::ViewRect size () const
	{
		Steinberg::ViewRect r;
		EXPECT_EQ (editor->getSize (&r), Steinberg::kResultTrue);
		return r;
	}
	// Without a window: the frame is built and the scale reaches it.
	void attach ()
	{
		// The frame is set first so that the host is already known when the view opens. The parent
		// handed to attached is just a non-null number, not a real window.
		editor->setFrame (host);
		ASSERT_EQ (editor->attached (reinterpret_cast<void*> (1), Steinberg::kPlatformTypeX11EmbedWindowID),
		           Steinberg::kResultTrue);
	}

	ResizingHost* host = new ResizingHost;
	ToolkitTest::TestEditor* editor = new ToolkitTest::TestEditor (nullptr);
};

TEST_F (ContentScale, TheViewAnswersForTheInterface)
{
	// queryInterface hands out a reference of its own, which the release below gives back. The
	// fixture's reference to the editor is separate.
	Steinberg::IPlugViewContentScaleSupport* scaling = nullptr;
	ASSERT_EQ (editor->queryInterface (Steinberg::IPlugViewContentScaleSupport::iid, reinterpret_cast<void**> (&scaling)),
	           Steinberg::kResultOk);
	ASSERT_NE (scaling, nullptr);
	EXPECT_EQ (scaling->setContentScaleFactor (2.f), Steinberg::kResultTrue);
	scaling->release ();
	// Asked through the editor pointer, the width is 200 * 2 = 400, so the factor set through the
	// interface reached the same object.
	EXPECT_EQ (size ().getWidth (), 400);
}

TEST_F (ContentScale, FactorsFromOneToFourScaleTheViewSizeRounded)
{
	// Sizes round to the nearest pixel: at 1.333 the width 266.6 becomes 267 and the height 133.3
	// becomes 133. The last case returns to 200 x 100, which shows that each factor applies to the
	// unscaled size and not to the previous result.
	struct Case
	{
		float factor;
		int32_t width, height;
	};
	// The view is 200 x 100 at factor 1.
	for (const Case& c : {Case {2.f, 400, 200}, Case {1.25f, 250, 125}, Case {1.5f, 300, 150}, Case {3.f, 600, 300},
	                      Case {4.f, 800, 400}, Case {1.333f, 267, 133}, Case {1.f, 200, 100}})
	{
		EXPECT_EQ (editor->setContentScaleFactor (c.factor), Steinberg::kResultTrue) << c.factor;
		EXPECT_EQ (size ().getWidth (), c.width) << c.factor;
		EXPECT_EQ (size ().getHeight (), c.height) << c.factor;
		// The expected value is the float widened to double; 1.333f widened is not the double
		// 1.333.
		EXPECT_EQ (editor->getContentScaleFactor (), double (c.factor));
	}
	EXPECT_TRUE (host->resizes.empty ()) << "no resize is asked for before the view is attached";
}

TEST_F (ContentScale, FactorsOutsideOneToFourOrNotFiniteAreRefusedAndChangeNothing)
{
	// Starts from 1.5 rather than 1, so that a refused factor that reset the scale would show: the
	// size has to stay 300 x 150.
	ASSERT_EQ (editor->setContentScaleFactor (1.5f), Steinberg::kResultTrue);
	attach ();
	// From here on, an entry can only come from one of the refused factors.
	host->resizes.clear ();
	const float inf = std::numeric_limits<float>::infinity ();
	// 0.999 and 4.001 lie just outside the two limits. NaN needs its own case because every
	// ordered comparison with it is false, so a plain "too small or too large" check would let it
	// through.
	for (float factor : {0.f, 0.5f, 0.999f, 4.001f, 8.f, -2.f, -0.f, inf, -inf, std::numeric_limits<float>::quiet_NaN ()})
	{
		EXPECT_EQ (editor->setContentScaleFactor (factor), Steinberg::kResultFalse) << factor;
		EXPECT_EQ (size ().getWidth (), 300) << factor;
		EXPECT_EQ (size ().getHeight (), 150) << factor;
		EXPECT_EQ (editor->getFrame ()->getZoom (), 1.5) << factor;
	}
	EXPECT_TRUE (host->resizes.empty ());
}

TEST_F (ContentScale, FactorSetBeforeAttachingAppliesWhenTheFrameOpens)
{
	ASSERT_EQ (editor->setContentScaleFactor (2.f), Steinberg::kResultTrue);
	attach ();
	ASSERT_NE (editor->getFrame (), nullptr);
	EXPECT_EQ (editor->getFrame ()->getZoom (), 2.);
	// The platform size is in window pixels, the view size in layout units; only the first follows
	// the zoom.
	EXPECT_EQ (editor->getFrame ()->getPlatformSize (), CRect (0, 0, 400, 200));
	EXPECT_EQ (editor->getFrame ()->getViewSize (), CRect (0, 0, 200, 100)) << "the layout stays";
	EXPECT_TRUE (host->resizes.empty ()) << "the host asked for the size before attaching";
}

TEST_F (ContentScale, ChangeWhileAttachedAsksTheHostToResizeAndReachesTheFrame)
{
	attach ();
	ASSERT_EQ (editor->setContentScaleFactor (1.5f), Steinberg::kResultTrue);
	ASSERT_EQ (host->resizes.size (), 1u);
	EXPECT_EQ (host->resizes[0].getWidth (), 300);
	EXPECT_EQ (host->resizes[0].getHeight (), 150);
	EXPECT_EQ (editor->getFrame ()->getZoom (), 1.5);
	// Going back to 1 is a change like any other and makes a second request, 200 wide.
	ASSERT_EQ (editor->setContentScaleFactor (1.f), Steinberg::kResultTrue);
	ASSERT_EQ (host->resizes.size (), 2u);
	EXPECT_EQ (host->resizes[1].getWidth (), 200);
	EXPECT_EQ (editor->getFrame ()->getZoom (), 1.);
}

// --- the frame at a zoom

CFrame* frameWithRedView (double zoom)
{
	// The caller owns the frame and has to forget it; the added view then goes with it. The view
	// covers 10 to 30 by 10 to 20 in layout units, whatever the zoom.
	auto frame = new CFrame (CRect (0, 0, 60, 30), nullptr);
	frame->setBackgroundColor (kWhiteCColor);
	auto view = new ToolkitTest::ProbeView (CRect (10, 10, 30, 20));
	frame->addView (view);
	frame->setZoom (zoom);
	return frame;
}

// Takes image pixels, not layout positions. A position that cannot be read fails the test but
// still returns a colour, so the caller runs on.
CColor pixelOf (const COffscreenContext& image, int32_t x, int32_t y)
{
	CColor c;
	EXPECT_TRUE (image.getPixel (x, y, c)) << x << "," << y;
	return c;
}

TEST (ZoomedFrame, DrawsIntoAnImageOfItsSizeTimesTheZoom)
{
	struct Case
	{
		double zoom;
		double width, height;
	};
	// At 1.25 the height is 30 * 1.25 = 37.5 and the image gets 38 rows, so the last row is only
	// half covered by the frame.
	for (const Case& c : {Case {1., 60, 30}, Case {1.5, 90, 45}, Case {2., 120, 60}, Case {3., 180, 90},
	                      Case {1.25, 75, 38}})
	{
		auto frame = frameWithRedView (c.zoom);
		auto image = renderFrameOffscreen (frame);
		ASSERT_TRUE (image);
		EXPECT_EQ (image->getWidth (), c.width) << c.zoom;
		EXPECT_EQ (image->getHeight (), c.height) << c.zoom;
		// The window's last, partly covered row and column are background, not see-through.
		EXPECT_EQ (pixelOf (*image, int32_t (c.width) - 1, int32_t (c.height) - 1), kWhiteCColor) << c.zoom;
		frame->forget ();
	}
}

TEST (ZoomedFrame, FillsCoverTheScaledPixelsExactly)
{
	auto frame = frameWithRedView (2.);
	auto image = renderFrameOffscreen (frame);
	ASSERT_TRUE (image);
	// At zoom 2 the view covers columns 20 to 59 and rows 20 to 39. The first two checks are its
	// opposite corners, the next three the pixels just beyond its left, right and bottom edges.
	EXPECT_EQ (pixelOf (*image, 20, 20), red);
	EXPECT_EQ (pixelOf (*image, 59, 39), red);
	EXPECT_EQ (pixelOf (*image, 19, 20), kWhiteCColor);
	EXPECT_EQ (pixelOf (*image, 60, 39), kWhiteCColor);
	EXPECT_EQ (pixelOf (*image, 59, 40), kWhiteCColor);
	frame->forget ();
}

TEST (ZoomedFrame, ZoomRefusesFactorsThatAreNotFiniteAndPositive)
{
	auto frame = frameWithRedView (2.);
	for (double zoom : {0., -1., std::numeric_limits<double>::infinity (), std::numeric_limits<double>::quiet_NaN ()})
		EXPECT_FALSE (frame->setZoom (zoom)) << zoom;
	EXPECT_EQ (frame->getZoom (), 2.);
	frame->forget ();
}

TEST (ZoomedFrame, MousePositionsAreMappedBackToTheLayout)
{
	auto frame = frameWithRedView (2.);
	auto probe = static_cast<ToolkitTest::ProbeView*> (frame->getView (0));
	CPoint where (50, 30); // layout (25, 15), inside the view
	EXPECT_EQ (frame->platformOnMouseDown (where, kLButton), kMouseEventHandled);
	EXPECT_EQ (probe->downs, 1);
	// The view gets the position divided by the zoom, (50 / 2, 30 / 2), in the same units as its
	// own rectangle.
	EXPECT_EQ (probe->lastDown, CPoint (25, 15));
	CPoint outside (62, 30); // layout (31, 15): beside it
	EXPECT_EQ (frame->platformOnMouseDown (outside, kLButton), kMouseEventNotHandled);
	EXPECT_EQ (probe->downs, 1);
	frame->forget ();
}

// --- lines and text at the resolution

class ScaledOffscreen : public ::testing::Test
{
protected:
	// Here the context itself carries the scale, with no frame involved: drawing calls take layout
	// units, pixelOf takes pixels.
	SharedPointer<COffscreenContext> context = COffscreenContext::create (CPoint (40, 40), 2.);
};

TEST_F (ScaledOffscreen, LineOneWideCoversTwoWholePixelRowsAtScaleTwo)
{
	ASSERT_TRUE (context);
	context->setDrawMode (kAntiAliasing);
	context->setFrameColor (red);
	context->setLineWidth (1.);
	context->drawLine (CPoint (2, 10), CPoint (18, 10));
	// At scale 1 the line fills the row below y = 10; at scale 2, the two rows below y = 20.
	EXPECT_EQ (pixelOf (*context, 20, 20), red);
	EXPECT_EQ (pixelOf (*context, 20, 21), red);
	// Nothing has filled the context, so pixels the line misses keep alpha 0. Column 20 is layout
	// x = 10, well inside the line's ends.
	EXPECT_EQ (pixelOf (*context, 20, 19).alpha, 0);
	EXPECT_EQ (pixelOf (*context, 20, 22).alpha, 0);
}

// The ink of the text in pixels: every pixel counts with how dark it is.
double inkOf (const COffscreenContext& image)
{
	// White adds 0, black 1 and pure red 2/3. Alpha is not looked at, so the image needs an opaque
	// background: a transparent black pixel would count as full ink.
	double ink = 0.;
	for (int32_t y = 0; y < int32_t (image.getHeight ()); ++y)
		for (int32_t x = 0; x < int32_t (image.getWidth ()); ++x)
		{
			const CColor c = pixelOf (image, x, y);
			ink += 1. - (c.red + c.green + c.blue) / (3. * 255.);
		}
	return ink;
}

double textInkAtZoom (double zoom)
{
	auto frame = new CFrame (CRect (0, 0, 120, 30), nullptr);
	frame->setBackgroundColor (kWhiteCColor);
	auto label = new CTextLabel (CRect (0, 0, 120, 30), "Feedback 16777215");
	label->setFont (makeOwned<CFontDesc> ("Arial", 12));
	label->setFontColor (kBlackCColor);
	// White behind the text and no border leave the glyphs as the only source of ink.
	label->setBackColor (kWhiteCColor);
	label->setStyle (CParamDisplay::kNoFrame);
	frame->addView (label);
	frame->setZoom (zoom);
	auto image = renderFrameOffscreen (frame);
	frame->forget ();
	// Without an image the ink is 0, which fails the caller's comparisons.
	return image ? inkOf (*image) : 0.;
}

TEST (ScaledText, InkGrowsWithTheSquareOfTheScale)
{
	const double ink1 = textInkAtZoom (1.);
	// Guards the division below and shows that text was drawn at all.
	ASSERT_GT (ink1, 50.);
	for (double zoom : {1.5, 2., 3.})
	{
		const double ratio = textInkAtZoom (zoom) / ink1;
		// The tolerance is 8 percent of the expected ratio: 2.25 give or take 0.18 at zoom 1.5,
		// and 9 give or take 0.72 at zoom 3. Text left at its original size in the larger image
		// would give a ratio near 1.
		EXPECT_NEAR (ratio, zoom * zoom, 0.08 * zoom * zoom) << "zoom " << zoom;
	}
}

} // namespace
