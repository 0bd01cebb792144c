/*
 * Feeds a windowless CFrame made-up mouse input and checks which views hear of it, in what order
 * and at which coordinates. Logging views and an observer append text to one shared vector, which
 * takeLog empties between checks, so an expected list covers just the events since the last one.
 * The fixture's tests cover presses, hover, observers, modal sessions and removal, while the
 * FrameViewTree tests build their own frame for lookup, ownership and opening. Added views belong
 * to the frame, so a test that needs one after its removal takes its own reference.
 */
#include "vstgui/vstgui.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// Records what happens to it in a shared log, and answers presses as told.
class LoggingView : public CView
{
public:
	// The log is held by reference, so the vector must outlive the view.
	LoggingView (const CRect& size, std::string name, std::vector<std::string>& log)
	: CView (size), name (std::move (name)), log (log)
	{
	}
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState&) override
	{
		log.push_back (name + " down " + point (where));
		return downResult;
	}
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState&) override
	{
		log.push_back (name + " moved " + point (where));
		return kMouseEventHandled;
	}
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState&) override
	{
		log.push_back (name + " up " + point (where));
		return kMouseEventHandled;
	}
	CMouseEventResult onMouseEntered (CPoint&, const CButtonState&) override
	{
		log.push_back (name + " entered");
		return kMouseEventHandled;
	}
	CMouseEventResult onMouseExited (CPoint&, const CButtonState&) override
	{
		log.push_back (name + " exited");
		return kMouseEventHandled;
	}
	static std::string point (const CPoint& p)
	{
		return std::to_string (static_cast<int> (p.x)) + "," + std::to_string (static_cast<int> (p.y));
	}

	std::string name;
	std::vector<std::string>& log;
	// Decides whether a press goes on to the views below, and whether this view gets the moves and
	// the release that follow.
	CMouseEventResult downResult {kMouseEventHandled};
};

// Writes to the same log as the views, so the order between a view's own call and the observer's
// shows in one list.
class Observer : public IMouseObserver
{
public:
	explicit Observer (std::vector<std::string>& log) : log (log) {}
	void onMouseEntered (CView* view, CFrame*) override { log.push_back ("observer entered " + nameOf (view)); }
	void onMouseExited (CView* view, CFrame*) override { log.push_back ("observer exited " + nameOf (view)); }
	CMouseEventResult onMouseDown (CFrame*, const CPoint& where, const CButtonState&) override
	{
		log.push_back ("observer down " + LoggingView::point (where));
		return downResult;
	}
	static std::string nameOf (CView* view)
	{
		auto v = dynamic_cast<LoggingView*> (view);
		return v ? v->name : "?";
	}
	std::vector<std::string>& log;
	// Not handled lets a press go on to the views; handled stops it at the observer.
	CMouseEventResult downResult {kMouseEventNotHandled};
};

// Two views side by side and one on top of the first's right half.
class FrameDispatch : public ::testing::Test
{
protected:
	FrameDispatch ()
	{
		// A view added later lies above the earlier ones, so top has to come after left to cover
		// it.
		frame->addView (left);
		frame->addView (right);
		frame->addView (top);
	}
	// The views go with the frame. This runs before log is destroyed, so a view can still write to
	// it while the frame is taken down.
	~FrameDispatch () override { frame->forget (); }

	CMouseEventResult down (double x, double y, CButtonState buttons = kLButton)
	{
		CPoint p (x, y);
		return frame->platformOnMouseDown (p, buttons);
	}
	CMouseEventResult move (double x, double y, CButtonState buttons = 0)
	{
		CPoint p (x, y);
		return frame->platformOnMouseMoved (p, buttons);
	}
	CMouseEventResult up (double x, double y, CButtonState buttons = kLButton)
	{
		CPoint p (x, y);
		return frame->platformOnMouseUp (p, buttons);
	}
	std::vector<std::string> takeLog () { return std::exchange (log, {}); }

	std::vector<std::string> log;
	CFrame* frame = new CFrame (CRect (0, 0, 300, 100), nullptr);
	LoggingView* left = new LoggingView (CRect (0, 0, 100, 100), "left", log);
	LoggingView* right = new LoggingView (CRect (100, 0, 200, 100), "right", log);
	// Covers x 50 to 100 but only y 0 to 50: 60,10 hits it, while 60,60 is on left.
	LoggingView* top = new LoggingView (CRect (50, 0, 100, 50), "top", log);
};

using Log = std::vector<std::string>;

TEST_F (FrameDispatch, PressGoesToTheTopmostViewUnderThePointer)
{
	EXPECT_EQ (down (60, 10), kMouseEventHandled);
	EXPECT_EQ (takeLog (), (Log {"top down 60,10"}));
	EXPECT_EQ (down (60, 60), kMouseEventHandled);
	EXPECT_EQ (takeLog (), (Log {"left down 60,60"}));
	// x 250 is inside the 300 wide frame but past right's edge at 200, so no view is there.
	EXPECT_EQ (down (250, 60), kMouseEventNotHandled);
	EXPECT_TRUE (takeLog ().empty ());
}

TEST_F (FrameDispatch, PressedViewGetsTheMovesAndTheReleaseWherever)
{
	down (10, 10);
	// This point lies over right, yet left gets the move and right is not entered, because the
	// press holds the pointer.
	move (150, 80, kLButton);
	up (250, 90);
	EXPECT_EQ (takeLog (), (Log {"left down 10,10", "left moved 150,80", "left up 250,90"}));
	// Released: the pointer belongs to the view under it again.
	move (150, 80);
	EXPECT_EQ (takeLog (), (Log {"right entered", "right moved 150,80"}));
}

TEST_F (FrameDispatch, PressThatNeedsNoMoreEventsGetsNoMovesOrRelease)
{
	left->downResult = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	EXPECT_EQ (down (10, 10), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
	// No press is held, so this is ordinary hover and left is entered first. The release then
	// reaches nobody.
	move (20, 20, kLButton);
	up (20, 20);
	EXPECT_EQ (takeLog (), (Log {"left down 10,10", "left entered", "left moved 20,20"}));
}

TEST_F (FrameDispatch, OpaqueViewNotHandlingStopsThePressTransparentOneLetsItThrough)
{
	top->downResult = kMouseEventNotHandled;
	// top is still opaque, so the press ends there though unhandled, and left beneath it hears
	// nothing.
	EXPECT_EQ (down (60, 10), kMouseEventNotHandled);
	EXPECT_EQ (takeLog (), (Log {"top down 60,10"}));
	top->setTransparency (true);
	EXPECT_EQ (down (60, 10), kMouseEventHandled);
	EXPECT_EQ (takeLog (), (Log {"top down 60,10", "left down 60,10"}));
}

TEST_F (FrameDispatch, EnteredAndExitedFollowThePointerAndReachTheObserver)
{
	Observer observer (log);
	frame->registerMouseObserver (&observer);
	move (10, 60);
	move (20, 60);
	// Now over top, which counts as leaving left even though left's rectangle still contains the
	// point.
	move (60, 10);
	move (150, 10);
	CPoint outside (400, 10);
	frame->platformOnMouseExited (outside, 0);
	EXPECT_EQ (takeLog (), (Log {"left entered", "observer entered left", "left moved 10,60",
	                             "left moved 20,60", "left exited", "observer exited left",
	                             "top entered", "observer entered top", "top moved 60,10",
	                             "top exited", "observer exited top", "right entered",
	                             "observer entered right", "right moved 150,10", "right exited",
	                             "observer exited right"}));
	// The observer is a local and dies before the fixture releases the frame, so the frame must
	// let go of it here.
	frame->unregisterMouseObserver (&observer);
}

TEST_F (FrameDispatch, PointerOverAPressedViewStaysWithItUntilRelease)
{
	down (10, 10);
	move (150, 10, kLButton);
	EXPECT_EQ (takeLog (), (Log {"left down 10,10", "left moved 150,10"}));
	// The release alone, with no further move, makes the frame look at what is under the pointer,
	// so right is entered at once.
	up (150, 10);
	EXPECT_EQ (takeLog (), (Log {"left up 150,10", "right entered"}));
}

TEST_F (FrameDispatch, ObserverSeesPressesFirstAndCanKeepThemFromTheViews)
{
	Observer observer (log);
	frame->registerMouseObserver (&observer);
	down (10, 10);
	EXPECT_EQ (takeLog (), (Log {"observer down 10,10", "left down 10,10"}));
	// Ends the press held by left so that the next one starts afresh; what this logs does not
	// matter.
	up (10, 10);
	takeLog ();
	observer.downResult = kMouseEventHandled;
	EXPECT_EQ (down (10, 10), kMouseEventHandled);
	EXPECT_EQ (takeLog (), (Log {"observer down 10,10"}));
	frame->unregisterMouseObserver (&observer);
}

TEST_F (FrameDispatch, ModalViewTakesEveryPressAndAloneIsHovered)
{
	auto modal = new LoggingView (CRect (20, 20, 280, 80), "modal", log);
	// Ending the session drops the frame's reference; this one keeps modal valid for the
	// isAttached check.
	modal->remember ();
	move (10, 10);
	// Ends the hover on left at once, before any further move, and adds modal to the frame as its
	// fourth view.
	const ModalViewSessionID session = frame->beginModalViewSession (modal);
	ASSERT_NE (session, 0u);
	EXPECT_EQ (frame->getModalView (), modal);
	EXPECT_EQ (frame->getNbViews (), 4u);
	EXPECT_EQ (takeLog (), (Log {"left entered", "left moved 10,10", "left exited"}));

	move (150, 50);
	// Outside modal's 20,20 to 280,80, so modal is exited, but left, which lies there, is not
	// entered.
	move (10, 10);
	down (10, 10); // outside the modal view, but still its press
	up (10, 10);
	EXPECT_EQ (takeLog (), (Log {"modal entered", "modal moved 150,50", "modal exited",
	                             "modal down 10,10", "modal up 10,10"}));

	EXPECT_TRUE (frame->endModalViewSession (session));
	EXPECT_EQ (frame->getModalView (), nullptr);
	EXPECT_EQ (frame->getNbViews (), 3u);
	EXPECT_FALSE (modal->isAttached ());
	EXPECT_FALSE (frame->endModalViewSession (session));
	down (10, 10);
	EXPECT_EQ (takeLog ().back (), "left down 10,10");
	modal->forget ();
}

TEST_F (FrameDispatch, OnlyTheNewestModalSessionEnds)
{
	auto first = new LoggingView (CRect (0, 0, 10, 10), "first", log);
	auto second = new LoggingView (CRect (0, 0, 10, 10), "second", log);
	const auto firstSession = frame->beginModalViewSession (first);
	const auto secondSession = frame->beginModalViewSession (second);
	ASSERT_NE (firstSession, secondSession);
	// Sessions end in reverse order of starting. This refusal changes nothing: second stays modal,
	// and first becomes modal again when second's session ends.
	EXPECT_FALSE (frame->endModalViewSession (firstSession));
	EXPECT_EQ (frame->getModalView (), second);
	EXPECT_TRUE (frame->endModalViewSession (secondSession));
	EXPECT_EQ (frame->getModalView (), first);
	EXPECT_TRUE (frame->endModalViewSession (firstSession));
}

TEST_F (FrameDispatch, ViewOfAnotherContainerCannotBecomeModal)
{
	auto container = new CViewContainer (CRect (0, 0, 50, 50));
	auto child = new LoggingView (CRect (0, 0, 10, 10), "child", log);
	container->addView (child);
	frame->addView (container);
	// child already belongs to container, so it cannot join the frame as a modal view. 0 is the id
	// for no session.
	EXPECT_EQ (frame->beginModalViewSession (child), 0u);
	EXPECT_EQ (frame->beginModalViewSession (nullptr), 0u);
}

TEST_F (FrameDispatch, ViewRemovedWhileHoveredOrPressedIsForgotten)
{
	move (10, 10);
	down (10, 10);
	// The frame held the only reference, so left is not touched after this. It must be dropped
	// both as hovered and as pressed view; not even an exited is logged.
	frame->removeView (left);
	move (20, 20, kLButton);
	up (20, 20);
	move (150, 10);
	EXPECT_EQ (takeLog (), (Log {"left entered", "left moved 10,10", "left down 10,10", "right entered",
	                             "right moved 150,10"}));
}

TEST (FrameViewTree, GetViewAtSearchesChildContainersOnlyWhenDeep)
{
	std::vector<std::string> log;
	auto frame = new CFrame (CRect (0, 0, 100, 100), nullptr);
	auto container = new CViewContainer (CRect (50, 50, 100, 100));
	// In the container's coordinates: 10 to 20 here is 60 to 70 in the frame, so 65,65 hits it.
	auto inner = new LoggingView (CRect (10, 10, 20, 20), "inner", log);
	container->addView (inner);
	frame->addView (container);
	EXPECT_EQ (frame->getViewAt (CPoint (65, 65)), container);
	EXPECT_EQ (frame->getViewAt (CPoint (65, 65), GetViewOptions ().deep ()), inner);
	// 55,55 is 5,5 in the container, beside inner. A deep search finds nothing there unless
	// containers are asked for too.
	EXPECT_EQ (frame->getViewAt (CPoint (55, 55), GetViewOptions ().deep ()), nullptr);
	EXPECT_EQ (frame->getViewAt (CPoint (55, 55), GetViewOptions ().deep ().includeViewContainer ()), container);
	inner->setMouseEnabled (false);
	EXPECT_EQ (frame->getViewAt (CPoint (65, 65), GetViewOptions ().deep ().mouseEnabled ()), nullptr);

	// Presses reach a nested view in its container's coordinates.
	CPoint p (65, 65);
	inner->setMouseEnabled (true);
	frame->platformOnMouseDown (p, kLButton);
	EXPECT_EQ (log, (std::vector<std::string> {"inner down 15,15"}));
	frame->forget ();
}

TEST (FrameViewTree, FrameOwnsAddedViewsAndReleasesThemWhenClosed)
{
	auto frame = new CFrame (CRect (0, 0, 100, 100), nullptr);
	auto view = new CView (CRect (0, 0, 10, 10));
	view->remember (); // the test's own
	frame->addView (view);
	EXPECT_TRUE (view->isAttached ());
	EXPECT_EQ (view->getFrame (), frame);
	// One reference is the test's own, the other the creator's, which addView took over without
	// adding one.
	EXPECT_EQ (view->getNbReference (), 2);
	EXPECT_FALSE (frame->addView (view));
	// Releases the frame as well, so no forget follows.
	frame->close ();
	EXPECT_EQ (view->getNbReference (), 1);
	EXPECT_FALSE (view->isAttached ());
	view->forget ();
}

TEST (FrameViewTree, OpeningWithoutAParentWindowFails)
{
	auto frame = new CFrame (CRect (0, 0, 100, 100), nullptr);
	EXPECT_FALSE (frame->open (nullptr));
	EXPECT_FALSE (frame->isOpen ());
	// A failed open leaves the frame with its creator, who still has to release it.
	frame->forget ();
}

} // namespace
