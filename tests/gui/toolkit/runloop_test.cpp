/*
 * Checks the glue that passes a host's timer and file descriptor calls on to VSTGUI handlers, then
 * the editor base whose idle tick runs on the host's run loop. FakeHost calls handlers from a
 * snapshot, so one dropped during a round can still be called in that round. The tests therefore
 * register, unregister and release from inside callbacks, then compare what the host still holds
 * with how often each handler ran. No time passes and no descriptor is polled: the fire methods
 * make each round.
 */
#include "fakehost.h"
#include "public.sdk/source/vst/vstguirunloop.h"
#include "testeditor.h"
#include <gtest/gtest.h>

using namespace Steinberg;
using namespace ToolkitTest;
using Steinberg::Vst::RunLoop;

namespace {

struct CountingTimer : VSTGUI::X11::ITimerHandler
{
	void onTimer () override
	{
		// Counted before the action runs, so an action can tell from calls which round it is in.
		++calls;
		if (action)
			action ();
	}
	std::function<void ()> action;
	int calls {0};
};

struct CountingHandler : VSTGUI::X11::IEventHandler
{
	void onEvent () override
	{
		++calls;
		if (action)
			action ();
	}
	std::function<void ()> action;
	int calls {0};
};

class RunLoopGlue : public ::testing::Test
{
protected:
	void TearDown () override
	{
		// Null when a test has released the glue inside a callback. The host goes last, since the
		// glue was built on it.
		if (glue)
			glue->forget ();
		host->release ();
	}
	FakeHost* host = new FakeHost;
	RunLoop* glue = new RunLoop (host);
};

TEST_F (RunLoopGlue, TimerUnregisteringItselfIsNeverCalledAgainAndLeavesTheHost)
{
	CountingTimer timer;
	timer.action = [&] { EXPECT_TRUE (glue->unregisterTimer (&timer)); };
	ASSERT_TRUE (glue->registerTimer (16, &timer));
	ASSERT_EQ (host->timers.size (), 1u);
	EXPECT_EQ (host->timers[0].interval, 16u);

	host->fireTimers ();
	host->fireTimers ();
	EXPECT_EQ (timer.calls, 1);
	EXPECT_TRUE (host->timers.empty ());
	EXPECT_EQ (glue->activeCount (), 0u);
}

TEST_F (RunLoopGlue, TimerRegisteringAnotherInItsCallbackAddsItAfterTheCallback)
{
	CountingTimer first, second;
	first.action = [&] {
		// The second round runs this action again and must not register the same timer twice.
		if (first.calls == 1)
		{
			EXPECT_TRUE (glue->registerTimer (50, &second));
			// Not yet the host's: it is told when this callback is over.
			EXPECT_EQ (host->timers.size (), 1u);
		}
	};
	glue->registerTimer (16, &first);
	host->fireTimers ();
	ASSERT_EQ (host->timers.size (), 2u);
	EXPECT_EQ (host->timers[1].interval, 50u);
	// The snapshot was taken before the host heard of second, so its first call comes in the next
	// round.
	EXPECT_EQ (second.calls, 0);
	host->fireTimers ();
	EXPECT_EQ (first.calls, 2);
	EXPECT_EQ (second.calls, 1);
}

TEST_F (RunLoopGlue, TimerRemovedByAnEarlierOneInTheSameRoundIsNotCalled)
{
	CountingTimer first, second;
	first.action = [&] { glue->unregisterTimer (&second); };
	// The host calls in order of registration, so first removes second before its turn comes.
	glue->registerTimer (16, &first);
	glue->registerTimer (16, &second);
	// The host's snapshot still holds the second one: calling it must be harmless.
	host->fireTimers ();
	EXPECT_EQ (first.calls, 1);
	EXPECT_EQ (second.calls, 0);
	EXPECT_EQ (host->timers.size (), 1u);
}

TEST_F (RunLoopGlue, TimerRemovedAndAddedAgainInOneCallbackKeepsRunning)
{
	CountingTimer timer;
	timer.action = [&] {
		glue->unregisterTimer (&timer);
		glue->registerTimer (32, &timer);
	};
	glue->registerTimer (16, &timer);
	host->fireTimers ();
	// A single entry at 32 shows that the old registration at 16 is gone; with both, the timer
	// would run twice a round.
	ASSERT_EQ (host->timers.size (), 1u);
	EXPECT_EQ (host->timers[0].interval, 32u);
	host->fireTimers ();
	EXPECT_EQ (timer.calls, 2);
}

TEST_F (RunLoopGlue, EventHandlerUnregisteringItselfAndRegisteringATimer)
{
	CountingHandler handler;
	CountingTimer timer;
	handler.action = [&] {
		glue->unregisterEventHandler (&handler);
		glue->registerTimer (16, &timer);
	};
	// 7 is just a number handed through to the host; nothing opens or reads it.
	ASSERT_TRUE (glue->registerEventHandler (7, &handler));
	ASSERT_EQ (host->eventHandlers.size (), 1u);
	EXPECT_EQ (host->eventHandlers[0].fd, 7);

	host->fireEventHandlers ();
	host->fireEventHandlers ();
	EXPECT_EQ (handler.calls, 1);
	EXPECT_TRUE (host->eventHandlers.empty ());
	ASSERT_EQ (host->timers.size (), 1u);
	host->fireTimers ();
	EXPECT_EQ (timer.calls, 1);
}

TEST_F (RunLoopGlue, RunLoopReleasedInsideACallbackSurvivesUntilItReturns)
{
	CountingTimer timer;
	timer.action = [&] {
		// Gives up the test's reference while the glue is still on the call stack. The null keeps
		// TearDown from releasing it again.
		glue->forget ();
		glue = nullptr;
	};
	glue->registerTimer (16, &timer);
	host->fireTimers ();
	EXPECT_EQ (timer.calls, 1);
	EXPECT_TRUE (host->timers.empty ());
}

TEST_F (RunLoopGlue, UnregisterAllLeavesTheHostEmptyAndCallsNothing)
{
	CountingTimer timer;
	CountingHandler handler;
	glue->registerTimer (16, &timer);
	glue->registerEventHandler (3, &handler);
	// A copy of raw pointers that hold no reference: the object behind them has to stay valid
	// after unregisterAll for the call below.
	auto timers = host->timers;
	glue->unregisterAll ();
	EXPECT_TRUE (host->timers.empty ());
	EXPECT_TRUE (host->eventHandlers.empty ());
	// A host that calls a handler it held on to reaches nothing.
	timers[0].handler->onTimer ();
	EXPECT_EQ (timer.calls, 0);
	EXPECT_FALSE (glue->unregisterTimer (&timer));
}

TEST_F (RunLoopGlue, UnknownHandlersAreRefused)
{
	CountingTimer timer;
	EXPECT_FALSE (glue->unregisterTimer (&timer));
	EXPECT_FALSE (glue->registerTimer (16, nullptr));
	EXPECT_FALSE (glue->registerEventHandler (-1, nullptr));
}

// --- the editor base on the host's run loop

class EditorOnRunLoop : public ::testing::Test
{
protected:
	void TearDown () override
	{
		// The editor goes first: it was made with the controller and may still have the host as
		// its frame.
		editor->release ();
		controller->release ();
		host->release ();
	}
	tresult attach ()
	{
		// Not a real window. TestEditor::open uses the parent only when told to open a window,
		// which these tests do not ask for.
		return editor->attached (reinterpret_cast<void*> (uintptr_t {0x1234}), kPlatformTypeX11EmbedWindowID);
	}

	FakeHost* host = new FakeHost;
	Vst::EditController* controller = new Vst::EditController;
	TestEditor* editor = new TestEditor (controller);
};

TEST_F (EditorOnRunLoop, SupportsOnlyTheX11EmbedWindow)
{
	EXPECT_EQ (editor->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
	EXPECT_EQ (editor->isPlatformTypeSupported (kPlatformTypeHWND), kResultFalse);
	EXPECT_EQ (editor->isPlatformTypeSupported (nullptr), kResultFalse);
	// With a run loop at hand, the platform type is the one reason left for the refusal.
	editor->setFrame (host);
	EXPECT_EQ (editor->attached (reinterpret_cast<void*> (uintptr_t {1}), kPlatformTypeHWND), kResultFalse);
	EXPECT_EQ (editor->opens, 0);
}

TEST_F (EditorOnRunLoop, IdleTimerRedrawsDirtyViewsAtTheIdleRate)
{
	editor->setFrame (host);
	ASSERT_EQ (attach (), kResultOk);
	ASSERT_EQ (host->timers.size (), 1u);
	// The rate that TestEditor::open sets.
	EXPECT_EQ (host->timers[0].interval, 16u);

	editor->getFrame ()->setDirty (false);
	editor->probe->setDirty (true);
	host->fireTimers ();
	EXPECT_EQ (editor->idles, 1);
	EXPECT_FALSE (editor->probe->isDirty ());
	editor->removed ();
}

TEST_F (EditorOnRunLoop, ChangingTheIdleRateWhileAttachedReregisters)
{
	editor->setFrame (host);
	ASSERT_EQ (attach (), kResultOk);
	editor->setIdleRate (40);
	// The timer at 16 has to go when the one at 40 comes, or each round would idle twice.
	ASSERT_EQ (host->timers.size (), 1u);
	EXPECT_EQ (host->timers[0].interval, 40u);
	editor->removed ();
	EXPECT_TRUE (host->timers.empty ());
}

TEST_F (EditorOnRunLoop, AttachingAndRemovingAHundredTimesLeavesNothingBehind)
{
	editor->setFrame (host);
	for (int i = 0; i < 100; ++i)
	{
		ASSERT_EQ (attach (), kResultOk) << "cycle " << i;
		ASSERT_EQ (host->timers.size (), 1u);
		host->fireTimers ();
		ASSERT_EQ (editor->removed (), kResultOk);
		ASSERT_TRUE (host->timers.empty ());
		ASSERT_TRUE (host->eventHandlers.empty ());
		// open refuses while a frame is set, so the next cycle depends on close having cleared it.
		ASSERT_EQ (editor->getFrame (), nullptr);
	}
	EXPECT_EQ (editor->opens, 100);
	EXPECT_EQ (editor->closes, 100);
	EXPECT_EQ (editor->idles, 100);
}

TEST_F (EditorOnRunLoop, RemovedFromInsideItsOwnIdleTickIsSafe)
{
	editor->setFrame (host);
	ASSERT_EQ (attach (), kResultOk);
	// The hook runs after the base's onIdle, so the frame is closed and the timer dropped while
	// that timer's callback is still running.
	editor->idleHook = [&] { editor->removed (); };
	host->fireTimers ();
	host->fireTimers ();
	EXPECT_EQ (editor->idles, 1);
	EXPECT_EQ (editor->closes, 1);
	EXPECT_TRUE (host->timers.empty ());
	// And it attaches again.
	editor->idleHook = nullptr;
	ASSERT_EQ (attach (), kResultOk);
	host->fireTimers ();
	// The count carries on from the first attachment: one tick then, one now.
	EXPECT_EQ (editor->idles, 2);
	editor->removed ();
}

TEST_F (EditorOnRunLoop, SecondAttachWithoutRemovedIsRefused)
{
	editor->setFrame (host);
	ASSERT_EQ (attach (), kResultOk);
	// The refusal must leave the first attachment as it was, with its one timer still registered.
	EXPECT_EQ (attach (), kResultFalse);
	EXPECT_EQ (editor->opens, 1);
	EXPECT_EQ (host->timers.size (), 1u);
	editor->removed ();
}

TEST_F (EditorOnRunLoop, HostWithoutRunLoopGetsNoViewAndNoCrash)
{
	auto plainFrame = new PlugFrameWithoutRunLoop;
	editor->setFrame (plainFrame);
	EXPECT_EQ (attach (), kResultFalse);
	// The refusal comes before open is called, which would have counted.
	EXPECT_EQ (editor->opens, 0);
	EXPECT_EQ (editor->removed (), kResultOk);
	// Lets go of plainFrame before its release below; with no frame at all, attaching fails too.
	editor->setFrame (nullptr);
	EXPECT_EQ (attach (), kResultFalse);
	plainFrame->release ();
}

} // namespace
