// The X11 window under a virtual X server that the test starts itself.
#include "fakehost.h"
#include "testeditor.h"
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <csignal>
#include <functional>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Steinberg;
using namespace ToolkitTest;

namespace {

// An Xvfb of our own on a free display number; the test is skipped if there is no Xvfb.
class VirtualXServer
{
public:
	// Blocks until Xvfb has written its display number to the pipe or has ended, so an object with
	// a name stands for a server that is up. When the pipe, the fork or the exec fails, the name
	// stays empty and running() reports false.
	VirtualXServer ()
	{
		int fds[2];
		if (pipe (fds) != 0)
			return;
		pid = fork ();
		if (pid == 0)
		{
			// The server goes with the test, however the test ends.
			prctl (PR_SET_PDEATHSIG, SIGTERM);
			close (fds[0]);
			// The descriptor keeps its number across exec, since pipe() doesn't mark it
			// close-on-exec; the server gets that number as text.
			const std::string fd = std::to_string (fds[1]);
			execlp ("Xvfb", "Xvfb", "-displayfd", fd.data (), "-nolisten", "tcp", "-screen", "0",
			        "640x480x24", "-noreset", static_cast<char*> (nullptr));
			// Reached only if exec failed. _exit skips the exit handlers and static destructors
			// that the child copied from the test process, and its end closes the write side of
			// the pipe.
			_exit (127);
		}
		// With this copy left open, the read below would never see the end of the pipe when the
		// child dies, and the tests would hang.
		close (fds[1]);
		std::string number;
		char c;
		// Reads up to the newline: "99\n" gives the number "99" and the name ":99". End of file
		// without any digit leaves the name empty.
		while (read (fds[0], &c, 1) == 1 && c != '\n')
			number += c;
		close (fds[0]);
		if (!number.empty ())
			name = ":" + number;
	}
	~VirtualXServer ()
	{
		// The pid is -1 after a failed pipe or fork, and kill() with -1 would signal every process
		// it may reach.
		if (pid > 0)
		{
			kill (pid, SIGTERM);
			// Waits for the server to end, which also reaps it so that no zombie is left.
			waitpid (pid, nullptr, 0);
		}
	}
	bool running () const { return !name.empty (); }
	std::string name;

private:
	pid_t pid {-1};
};

VirtualXServer& server ()
{
	// Started at the first call and shared by the tests of this process; its destructor stops the
	// server at program exit.
	static VirtualXServer instance;
	return instance;
}

// The host's run loop made real: handlers are called when their descriptor is readable.
class PollingHost : public FakeHost
{
public:
	// Runs the loop, calling the timers every round, until done says so; false if that takes
	// longer than the timeout.
	bool pumpUntil (const std::function<bool ()>& done, std::chrono::milliseconds timeout = std::chrono::seconds (10))
	{
		// A steady clock, so that a change of the system time neither shortens nor stretches the
		// timeout.
		const auto end = std::chrono::steady_clock::now () + timeout;
		// The condition comes before the clock and before any handler: if it already holds,
		// nothing is pumped at all.
		while (!done ())
		{
			if (std::chrono::steady_clock::now () > end)
				return false;
			// Built anew each round, because handlers and timers may register or unregister
			// descriptors.
			std::vector<pollfd> fds;
			for (auto& e : eventHandlers)
				fds.push_back ({e.fd, POLLIN, 0});
			// Waits 5 ms at most, so the timers below get their turn even when no descriptor
			// becomes readable.
			poll (fds.data (), fds.size (), 5);
			// A handler may change the host's list while it runs; looping over a copy keeps the
			// iteration valid.
			auto snapshot = eventHandlers;
			for (auto& e : snapshot)
				for (auto& p : fds)
					if (p.fd == e.fd && (p.revents & POLLIN))
						e.handler->onFDIsSet (e.fd);
			fireTimers ();
		}
		return true;
	}
};

class X11Window : public ::testing::Test
{
protected:
	void SetUp () override
	{
		// A skip ends SetUp and leaves out the test body, but gtest still runs TearDown, with the
		// display still null.
		if (!server ().running ())
			GTEST_SKIP () << "no Xvfb to run an X server";
		// XOpenDisplay with a null name reads DISPLAY, so this connection and others opened the
		// same way in this process go to the virtual server.
		setenv ("DISPLAY", server ().name.data (), 1);
		display = XOpenDisplay (nullptr);
		ASSERT_NE (display, nullptr);
		parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 300, 200, 0, 0,
		                              BlackPixel (display, 0));
		XMapWindow (display, parent);
		// Waits until the server has handled the creation, so that other connections can refer to
		// the parent by its ID.
		XSync (display, False);
		editor->setFrame (host);
	}
	void TearDown () override
	{
		if (display)
		{
			// Takes any child windows still inside the parent with it.
			XDestroyWindow (display, parent);
			XCloseDisplay (display);
		}
		// Runs for skipped tests too, since the members are made before SetUp. The editor goes
		// first because it was given both the controller and the host.
		editor->release ();
		controller->release ();
		host->release ();
	}

	tresult attach ()
	{
		// The window's ID itself travels as the pointer value; it isn't an address that could be
		// dereferenced.
		return editor->attached (reinterpret_cast<void*> (static_cast<uintptr_t> (parent)),
		                         kPlatformTypeX11EmbedWindowID);
	}
	std::vector<Window> children ()
	{
		Window root, parentOfParent, *list = nullptr;
		unsigned int count = 0;
		XQueryTree (display, parent, &root, &parentOfParent, &list, &count);
		// With no children the list stays null and the count zero, which makes an empty range.
		std::vector<Window> result (list, list + count);
		if (list)
			XFree (list);
		return result;
	}
	// The pixel of the parent window, as the X server shows it.
	unsigned long pixelAt (int x, int y)
	{
		XImage* image = XGetImage (display, parent, x, y, 1, 1, AllPlanes, ZPixmap);
		// Keeps the low 24 bits, which read as 0xRRGGBB here: pure red is 0xff0000.
		const unsigned long pixel = XGetPixel (image, 0, 0) & 0xffffff;
		XDestroyImage (image);
		return pixel;
	}
	void pointerTo (int x, int y)
	{
		int rootX, rootY;
		Window child;
		// XTest moves the pointer in root coordinates, while callers give positions inside the
		// parent.
		XTranslateCoordinates (display, parent, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
		XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
		XSync (display, False);
	}
	void key (KeySym sym, bool press)
	{
		// XTest takes keycodes, so the symbol is looked up in the server's keyboard map first.
		XTestFakeKeyEvent (display, XKeysymToKeycode (display, sym), press, CurrentTime);
		XSync (display, False);
	}
	void button (unsigned int number, bool press)
	{
		// Acts where the pointer stands, so pointerTo has to come before it. Button 1 is the left
		// one and 3 the right one.
		XTestFakeButtonEvent (display, number, press, CurrentTime);
		XSync (display, False);
	}

	Display* display {nullptr};
	Window parent {0};
	PollingHost* host = new PollingHost;
	Vst::EditController* controller = new Vst::EditController;
	// Declared after the controller, because members are initialized in order and this one takes
	// the controller.
	TestEditor* editor = new TestEditor (controller, true);
};

TEST_F (X11Window, AttachedShowsTheFrameInAChildWindow)
{
	ASSERT_EQ (attach (), kResultOk);
	ASSERT_TRUE (editor->windowOpened);
	EXPECT_EQ (children ().size (), 1u);
	EXPECT_EQ (host->eventHandlers.size (), 1u);
	// Drawing happens while the host's loop runs, so the pixel is asked for again each round
	// rather than once.
	ASSERT_TRUE (host->pumpUntil ([&] { return pixelAt (30, 20) == 0xff0000u; })) << "the probe view never showed";
	EXPECT_EQ (pixelAt (150, 80), 0xffffffu);  // the frame's background
	EXPECT_EQ (pixelAt (250, 150), 0x000000u); // the parent, outside the 200 × 100 frame

	// A change shows after an idle tick.
	editor->probe->color = VSTGUI::CColor (0, 0, 255, 255);
	editor->probe->setDirty (true);
	EXPECT_TRUE (host->pumpUntil ([&] { return pixelAt (30, 20) == 0x0000ffu; }));
	editor->removed ();
}

TEST_F (X11Window, PointerAndButtonsReachTheViewsWithTheirModifiers)
{
	ASSERT_EQ (attach (), kResultOk);
	ASSERT_TRUE (host->pumpUntil ([&] { return editor->probe->draws > 0; }));
	pointerTo (20, 15);
	ASSERT_TRUE (host->pumpUntil ([&] { return editor->probe->entered == 1; }));

	// The modifiers go down before the button and come up after it, so both button events carry
	// them.
	key (XK_Shift_L, true);
	key (XK_Control_L, true);
	button (1, true);
	button (1, false);
	key (XK_Control_L, false);
	key (XK_Shift_L, false);
	// Events arrive in order, so once the release is counted the press must have been handled as
	// well.
	ASSERT_TRUE (host->pumpUntil ([&] { return editor->probe->ups == 1; }));
	EXPECT_EQ (editor->probe->downs, 1);
	EXPECT_EQ (editor->probe->lastDown, VSTGUI::CPoint (20, 15));
	EXPECT_EQ (editor->probe->lastDownButtons, VSTGUI::CButtonState (VSTGUI::kLButton | VSTGUI::kShift | VSTGUI::kControl));

	button (3, true);
	button (3, false);
	ASSERT_TRUE (host->pumpUntil ([&] { return editor->probe->ups == 2; }));
	// Exactly the right button: no Shift or Control may linger from the click before.
	EXPECT_EQ (editor->probe->lastDownButtons, VSTGUI::CButtonState (VSTGUI::kRButton));

	pointerTo (250, 150); // out of the frame's window
	EXPECT_TRUE (host->pumpUntil ([&] { return editor->probe->exited == 1; }));
	editor->removed ();
}

TEST_F (X11Window, RemovedDestroysTheWindowAndUnregistersEverything)
{
	ASSERT_EQ (attach (), kResultOk);
	ASSERT_TRUE (host->pumpUntil ([&] { return editor->probe->draws > 0; }));
	ASSERT_EQ (editor->removed (), kResultOk);
	XSync (display, False);
	EXPECT_TRUE (children ().empty ());
	EXPECT_TRUE (host->eventHandlers.empty ());
	EXPECT_TRUE (host->timers.empty ());
}

TEST_F (X11Window, OpensAndClosesAHundredTimesInARow)
{
	for (int i = 0; i < 100; ++i)
	{
		ASSERT_EQ (attach (), kResultOk) << "cycle " << i;
		ASSERT_TRUE (editor->windowOpened);
		// One round of handlers without waiting for a drawing, so a window may be closed before it
		// has ever been painted.
		host->fireEventHandlers ();
		ASSERT_EQ (editor->removed (), kResultOk);
	}
	XSync (display, False);
	EXPECT_TRUE (children ().empty ());
	EXPECT_TRUE (host->eventHandlers.empty ());
	// After all the cycles one more window must still open and paint.
	ASSERT_EQ (attach (), kResultOk);
	EXPECT_TRUE (host->pumpUntil ([&] { return pixelAt (30, 20) == 0xff0000u; }));
	editor->removed ();
}

TEST_F (X11Window, ParentThatIsNoWindowOpensNothing)
{
	// The server's IDs for this connection start near the parent's, and the test makes no other
	// window, so this one belongs to none.
	const Window bogus = parent + 0x10000;
	ASSERT_EQ (editor->attached (reinterpret_cast<void*> (static_cast<uintptr_t> (bogus)), kPlatformTypeX11EmbedWindowID),
	           kResultOk); // this editor ignores its frame's open result
	EXPECT_FALSE (editor->windowOpened);
	EXPECT_TRUE (host->eventHandlers.empty ());
	editor->removed ();
}

} // namespace
