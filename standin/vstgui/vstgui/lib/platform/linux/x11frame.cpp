/*
 * Shows a frame in a child window on its own X connection and passes the window's events to the
 * callback. The run loop calls onEvent when the connection has data; handleEvent translates each
 * event, and invalid areas are gathered into one rectangle. Painting lets the callback draw into a
 * back buffer in memory, then copies that area to the window. Closing clears the callback and
 * releases the window and connection, and the destructor repeats the release without harm.
 */
#include "x11frame.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

namespace VSTGUI {
namespace X11 {

namespace {

// X errors (a parent window that is gone, say) are reported instead of ending the process.
class ErrorTrap
{
public:
	// The first XSync lets errors of earlier requests reach the previous handler, so the trap sees
	// just those made after it.
	explicit ErrorTrap (Display* display) : display (display)
	{
		XSync (display, False);
		failed () = false;
		previous = XSetErrorHandler (&ErrorTrap::onError);
	}
	~ErrorTrap () noexcept { XSetErrorHandler (previous); }
	// Waits for the server's answers; true if any request failed.
	bool check ()
	{
		XSync (display, False);
		return failed ();
	}

private:
	// Static because an X error handler gets no user data. All traps share the flag, and a new
	// trap clears it, so they must not overlap.
	static bool& failed ()
	{
		static bool flag = false;
		return flag;
	}
	static int onError (Display*, XErrorEvent*)
	{
		failed () = true;
		return 0;
	}
	Display* display;
	XErrorHandler previous;
};

constexpr long eventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                           EnterWindowMask | LeaveWindowMask | StructureNotifyMask;

} // namespace

// A frame that fails halfway through open is taken down by onFrameClosed, which copes with the
// parts that were never made.
SharedPointer<Frame> Frame::create (IPlatformFrameCallback* callback, const CRect& size, ::Window parent,
                                    const SharedPointer<IRunLoop>& runLoop)
{
	if (!callback || !parent || !runLoop || size.isEmpty ())
		return nullptr;
	auto frame = owned (new Frame (callback, size, runLoop));
	if (!frame->open (parent))
	{
		frame->onFrameClosed ();
		return nullptr;
	}
	return frame;
}

Frame::Frame (IPlatformFrameCallback* callback, const CRect& size, const SharedPointer<IRunLoop>& runLoop)
: callback (callback), size (size), runLoop (runLoop)
{
}

Frame::~Frame () noexcept { destroyWindow (); }

bool Frame::open (::Window parent)
{
	display = XOpenDisplay (nullptr);
	if (!display)
		return false;
	const auto width = static_cast<unsigned int> (size.getWidth ());
	const auto height = static_cast<unsigned int> (size.getHeight ());
	backBuffer = Cairo::Context::create (static_cast<int32_t> (width), static_cast<int32_t> (height));
	if (!backBuffer)
		return false;
	{
		ErrorTrap trap (display);
		XWindowAttributes parentAttributes;
		if (!XGetWindowAttributes (display, parent, &parentAttributes) || trap.check ())
			return false;
		XSetWindowAttributes attributes {};
		attributes.event_mask = eventMask;
		// Without a background the server does not fill exposed areas before they are painted,
		// which avoids flicker.
		attributes.background_pixmap = None;
		window = XCreateWindow (display, parent, static_cast<int> (size.left), static_cast<int> (size.top),
		                        width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
		                        CWEventMask | CWBackPixmap, &attributes);
		if (trap.check ())
		{
			// XCreateWindow returns an id even when the server refuses the request. Clearing it
			// keeps destroyWindow from destroying a window that does not exist.
			window = 0;
			return false;
		}
	}
	// XEmbed: protocol version 0, mapped.
	const long embedInfo[2] = {0, 1};
	Atom embedAtom = XInternAtom (display, "_XEMBED_INFO", False);
	XChangeProperty (display, window, embedAtom, embedAtom, 32, PropModeReplace,
	                 reinterpret_cast<const unsigned char*> (embedInfo), 2);

	XWindowAttributes attributes;
	// The visual was copied from the parent, so it is asked for here to give cairo the matching
	// pixel format.
	XGetWindowAttributes (display, window, &attributes);
	windowSurface = cairo_xlib_surface_create (display, window, attributes.visual,
	                                           static_cast<int> (width), static_cast<int> (height));
	XMapWindow (display, window);
	XFlush (display);

	handlerRegistered = runLoop->registerEventHandler (ConnectionNumber (display), this);
	if (!handlerRegistered)
		return false;
	// This just marks the whole window; the painting follows with the next event or a call of
	// redrawInvalidRects.
	invalidRect (CRect (0, 0, size.getWidth (), size.getHeight ()));
	return true;
}

// The order matters: the run loop lets go before its connection closes, and the cairo surface and
// the window go while the display is still open. Each field is reset, so a second call does
// nothing.
void Frame::destroyWindow ()
{
	if (handlerRegistered)
	{
		runLoop->unregisterEventHandler (this);
		handlerRegistered = false;
	}
	if (windowSurface)
	{
		cairo_surface_destroy (windowSurface);
		windowSurface = nullptr;
	}
	if (display)
	{
		if (window)
			XDestroyWindow (display, window);
		XCloseDisplay (display);
	}
	window = 0;
	display = nullptr;
	backBuffer = nullptr;
}

void Frame::onFrameClosed ()
{
	// Cleared first so that nothing during the teardown can call back into the frame.
	callback = nullptr;
	destroyWindow ();
	runLoop = nullptr;
}

bool Frame::getSize (CRect& r) const
{
	r = size;
	return true;
}

bool Frame::setSize (const CRect& newSize)
{
	if (!display || newSize.isEmpty ())
		return false;
	// The new buffer is made before anything changes, so a failure leaves the old size and image
	// in use.
	auto newBuffer = Cairo::Context::create (static_cast<int32_t> (newSize.getWidth ()),
	                                         static_cast<int32_t> (newSize.getHeight ()));
	if (!newBuffer)
		return false;
	size = newSize;
	backBuffer = newBuffer;
	XMoveResizeWindow (display, window, static_cast<int> (size.left), static_cast<int> (size.top),
	                   static_cast<unsigned int> (size.getWidth ()), static_cast<unsigned int> (size.getHeight ()));
	cairo_xlib_surface_set_size (windowSurface, static_cast<int> (size.getWidth ()), static_cast<int> (size.getHeight ()));
	invalidRect (CRect (0, 0, size.getWidth (), size.getHeight ()));
	XFlush (display);
	return true;
}

// Keeps one bounding rectangle, clipped to the window. Two small areas in opposite corners
// therefore cause a redraw of everything between them.
bool Frame::invalidRect (const CRect& rect)
{
	CRect r (rect);
	r.makeIntegral ();
	r.bound (CRect (0, 0, size.getWidth (), size.getHeight ()));
	invalidArea.unite (r);
	return true;
}

void Frame::redrawInvalidRects ()
{
	if (invalidArea.isEmpty () || !display)
		return;
	const CRect area = invalidArea;
	// Reset before painting, so that areas invalidated during the drawing are kept for the next
	// pass instead of being wiped.
	invalidArea = CRect ();
	paint (area);
}

void Frame::paint (const CRect& area)
{
	if (!callback || !backBuffer || !windowSurface)
		return;
	backBuffer->saveGlobalState ();
	backBuffer->setClipRect (area);
	// The buffer still holds the previous picture, which would show through wherever the frame
	// draws with transparency.
	backBuffer->clearRect (area);
	backBuffer->beginDraw ();
	callback->platformDrawRect (backBuffer, area);
	backBuffer->endDraw ();
	backBuffer->restoreGlobalState ();
	if (!display)
		return; // closed while drawing

	cairo_t* cr = cairo_create (windowSurface);
	cairo_rectangle (cr, area.left, area.top, area.getWidth (), area.getHeight ());
	cairo_clip (cr);
	cairo_set_source_surface (cr, backBuffer->getSurface (), 0., 0.);
	// Replaces the window's pixels instead of blending the buffer over the old ones.
	cairo_set_operator (cr, CAIRO_OPERATOR_SOURCE);
	cairo_paint (cr);
	cairo_destroy (cr);
	cairo_surface_flush (windowSurface);
	XFlush (display);
}

// The X state has no bits for buttons 8 and 9, so extraButtons remembers them between press and
// release.
CButtonState Frame::buttonState (unsigned int state) const
{
	int32_t buttons = extraButtons;
	if (state & Button1Mask)
		buttons |= kLButton;
	if (state & Button2Mask)
		buttons |= kMButton;
	if (state & Button3Mask)
		buttons |= kRButton;
	if (state & ShiftMask)
		buttons |= kShift;
	if (state & ControlMask)
		buttons |= kControl;
	if (state & Mod1Mask)
		buttons |= kAlt;
	return buttons;
}

namespace {
int32_t buttonFlag (unsigned int button)
{
	switch (button)
	{
		case Button1: return kLButton;
		case Button2: return kMButton;
		case Button3: return kRButton;
		case 8: return kButton4;
		case 9: return kButton5;
		default: return 0; // 4 to 7 are the wheel
	}
}
} // namespace

void Frame::onEvent ()
{
	// Keep ourselves alive: a handler may close the frame.
	SharedPointer<Frame> self (this);
	// The display is tested before each event because a handler that closes the frame sets it to
	// null.
	while (display && XPending (display) > 0)
	{
		XEvent event;
		XNextEvent (display, &event);
		handleEvent (event);
	}
	// Areas that the handlers invalidated are painted together, once the queue is empty.
	redrawInvalidRects ();
}

void Frame::handleEvent (const XEvent& event)
{
	if (!callback || event.xany.window != window)
		return;
	switch (event.type)
	{
		case Expose:
			invalidRect (CRect (event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
			                    event.xexpose.y + event.xexpose.height));
			// The count tells how many Expose events still follow: for 2, 1, 0 the areas are
			// collected and painted at the last.
			if (event.xexpose.count == 0)
				redrawInvalidRects ();
			break;
		case ButtonPress:
		{
			const int32_t flag = buttonFlag (event.xbutton.button);
			if (!flag)
				break;
			if (flag & (kButton4 | kButton5))
				extraButtons |= flag;
			// The state is the one before the press.
			CPoint where (event.xbutton.x, event.xbutton.y);
			// With Shift held, a left press arrives with just the Shift bit set; adding the flag
			// gives kShift and kLButton.
			callback->platformOnMouseDown (where, buttonState (event.xbutton.state) | flag);
			break;
		}
		case ButtonRelease:
		{
			const int32_t flag = buttonFlag (event.xbutton.button);
			if (!flag)
				break;
			CPoint where (event.xbutton.x, event.xbutton.y);
			callback->platformOnMouseUp (where, buttonState (event.xbutton.state) | flag);
			// Cleared after the callback, so the release still reports the button and later events
			// do not.
			extraButtons &= ~flag;
			break;
		}
		case MotionNotify:
		{
			CPoint where (event.xmotion.x, event.xmotion.y);
			callback->platformOnMouseMoved (where, buttonState (event.xmotion.state));
			break;
		}
		case EnterNotify:
		{
			// Reported as a move, so the frame learns the pointer's position on entry without
			// waiting for motion.
			CPoint where (event.xcrossing.x, event.xcrossing.y);
			callback->platformOnMouseMoved (where, buttonState (event.xcrossing.state));
			break;
		}
		case LeaveNotify:
		{
			// Crossings caused by grabs are not the pointer leaving.
			if (event.xcrossing.mode != NotifyNormal)
				break;
			CPoint where (event.xcrossing.x, event.xcrossing.y);
			callback->platformOnMouseExited (where, buttonState (event.xcrossing.state));
			break;
		}
		default:
			break;
	}
}

} // namespace X11
} // namespace VSTGUI
