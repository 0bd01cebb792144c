#include "win32frame.h"
#include <commctrl.h>
#include <utility>
#include <windowsx.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

namespace VSTGUI {
namespace Win32 {

namespace {

// The buttons and modifiers of a mouse message; Alt is not part of it.
int32_t buttonState (WPARAM keys)
{
	int32_t buttons = 0;
	if (keys & MK_LBUTTON)
		buttons |= kLButton;
	if (keys & MK_MBUTTON)
		buttons |= kMButton;
	if (keys & MK_RBUTTON)
		buttons |= kRButton;
	if (keys & MK_XBUTTON1)
		buttons |= kButton4;
	if (keys & MK_XBUTTON2)
		buttons |= kButton5;
	if (keys & MK_SHIFT)
		buttons |= kShift;
	if (keys & MK_CONTROL)
		buttons |= kControl;
	// A negative value has the high bit set, which means the key is down. GetKeyState matches the
	// message being handled, not the keyboard at this instant.
	if (GetKeyState (VK_MENU) < 0)
		buttons |= kAlt;
	return buttons;
}

// The button a press or release message is about.
int32_t buttonOf (UINT message, WPARAM wParam)
{
	switch (message)
	{
		case WM_LBUTTONDOWN:
		case WM_LBUTTONUP:
			return kLButton;
		case WM_MBUTTONDOWN:
		case WM_MBUTTONUP:
			return kMButton;
		case WM_RBUTTONDOWN:
		case WM_RBUTTONUP:
			return kRButton;
		case WM_XBUTTONDOWN:
		case WM_XBUTTONUP:
			// Both extra buttons share one message, and the high word of wParam tells them apart.
			// That is why this takes the whole wParam, while buttonState is given only the low
			// word.
			return GET_XBUTTON_WPARAM (wParam) == XBUTTON1 ? kButton4 : kButton5;
		default:
			return 0;
	}
}

CPoint pointOf (LPARAM lParam)
{
	// Signed: a drag that left the window reports negative positions.
	return CPoint (GET_X_LPARAM (lParam), GET_Y_LPARAM (lParam));
}

constexpr UINT standardDpi = 96;

// Functions of newer Windows versions, looked up when needed: the module loads on older ones.
template <typename Function>
Function user32Function (const char* name)
{
	return reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"user32.dll"), name)));
}

// The DPI that Windows gives the window: its own where Windows knows it, else the screen's.
UINT dpiOf (HWND window)
{
	using GetDpiForWindow = UINT (WINAPI*) (HWND);
	if (auto getDpi = user32Function<GetDpiForWindow> ("GetDpiForWindow"))
		if (const UINT dpi = getDpi (window))
			return dpi;
	HDC dc = GetDC (window);
	const int dpi = dc ? GetDeviceCaps (dc, LOGPIXELSX) : 0;
	if (dc)
		ReleaseDC (window, dc);
	return dpi > 0 ? static_cast<UINT> (dpi) : standardDpi;
}

// While it lives, windows that the thread creates are aware of their own screen's DPI (per
// monitor, version 2): Windows tells them its changes instead of stretching their pixels.
class PerMonitorDpiAwareness
{
public:
	PerMonitorDpiAwareness ()
	{
		if (setContext)
			previous = setContext (reinterpret_cast<HANDLE> (-4)); // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
	}
	~PerMonitorDpiAwareness () noexcept
	{
		if (setContext && previous)
			setContext (previous);
	}
	PerMonitorDpiAwareness (const PerMonitorDpiAwareness&) = delete;
	PerMonitorDpiAwareness& operator= (const PerMonitorDpiAwareness&) = delete;

private:
	using SetThreadDpiAwarenessContext = HANDLE (WINAPI*) (HANDLE);
	SetThreadDpiAwarenessContext setContext {user32Function<SetThreadDpiAwarenessContext> ("SetThreadDpiAwarenessContext")};
	HANDLE previous {nullptr};
};

RECT toRECT (const CRect& r)
{
	// The casts cut fractions off, so 10.7 becomes 10. A rectangle that must cover partial pixels
	// has to be made integral first, as invalidRect does.
	return RECT {static_cast<LONG> (r.left), static_cast<LONG> (r.top), static_cast<LONG> (r.right),
	             static_cast<LONG> (r.bottom)};
}

} // namespace

SharedPointer<Frame> Frame::create (IPlatformFrameCallback* callback, const CRect& size, HWND parent)
{
	if (!callback || !parent || !IsWindow (parent) || size.isEmpty ())
		return nullptr;
	// The new object already has one reference, which owned takes over. Creating the window sends
	// messages at once, and the guard in onMessage then adds and drops a second one without
	// deleting the frame.
	auto frame = owned (new Frame (callback, size));
	if (!frame->open (parent))
	{
		frame->onFrameClosed ();
		return nullptr;
	}
	return frame;
}

Frame::Frame (IPlatformFrameCallback* callback, const CRect& size) : callback (callback), size (size) {}

Frame::~Frame () noexcept { destroyWindow (); }

bool Frame::open (HWND parent)
{
	backBuffer = Direct2D::Context::create (static_cast<int32_t> (size.getWidth ()),
	                                        static_cast<int32_t> (size.getHeight ()));
	if (!backBuffer)
		return false;
	constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
	{
		PerMonitorDpiAwareness awareness;
		window = createWindow (this, style, parent, toRECT (size));
	}
	// Where Windows refuses a child more aware than its host, it takes the host's awareness.
	if (!window)
		window = createWindow (this, style, parent, toRECT (size));
	if (!window)
		return false;
	dpi = dpiOf (window);
	rootWindow = GetAncestor (parent, GA_ROOT);
	if (rootWindow && !SetWindowSubclass (rootWindow, &Frame::rootWindowProcedure, reinterpret_cast<UINT_PTR> (this),
	                                      reinterpret_cast<DWORD_PTR> (this)))
		rootWindow = nullptr;
	invalidRect (CRect (0, 0, size.getWidth (), size.getHeight ()));
	return true;
}

void Frame::destroyWindow ()
{
	if (rootWindow)
		RemoveWindowSubclass (rootWindow, &Frame::rootWindowProcedure, reinterpret_cast<UINT_PTR> (this));
	rootWindow = nullptr;
	if (window)
		Win32::destroyWindow (window);
	window = nullptr;
	backBuffer = nullptr;
}

void Frame::onFrameClosed ()
{
	// A message handler further up the stack may still be running; it finds no callback from here
	// on.
	callback = nullptr;
	destroyWindow ();
}

double Frame::getScaleFactor () const { return static_cast<double> (dpi) / standardDpi; }

void Frame::onDpiChanged (UINT newDpi)
{
	if (newDpi == 0 || newDpi == dpi)
		return;
	dpi = newDpi;
	if (callback)
		callback->platformScaleFactorChanged (getScaleFactor ());
}

LRESULT CALLBACK Frame::rootWindowProcedure (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                             DWORD_PTR data)
{
	auto frame = reinterpret_cast<Frame*> (data);
	if (message == WM_NCDESTROY)
	{
		RemoveWindowSubclass (hwnd, &Frame::rootWindowProcedure, id);
		frame->rootWindow = nullptr;
		return DefSubclassProc (hwnd, message, wParam, lParam);
	}
	// The host resizes its own window first; the editor follows.
	const LRESULT result = DefSubclassProc (hwnd, message, wParam, lParam);
	if (message == WM_DPICHANGED)
	{
		SharedPointer<Frame> self (frame);
		frame->onDpiChanged (LOWORD (wParam));
	}
	return result;
}

bool Frame::getSize (CRect& r) const
{
	r = size;
	return true;
}

bool Frame::setSize (const CRect& newSize)
{
	if (!window || newSize.isEmpty ())
		return false;
	// The new image is made before anything changes, so a failure keeps the old size, image and
	// window consistent with each other.
	auto newBuffer = Direct2D::Context::create (static_cast<int32_t> (newSize.getWidth ()),
	                                            static_cast<int32_t> (newSize.getHeight ()));
	if (!newBuffer)
		return false;
	// Size and image are switched before SetWindowPos, which sends messages to onMessage while it
	// runs.
	size = newSize;
	backBuffer = newBuffer;
	SetWindowPos (window, nullptr, static_cast<int> (size.left), static_cast<int> (size.top),
	              static_cast<int> (size.getWidth ()), static_cast<int> (size.getHeight ()),
	              SWP_NOZORDER | SWP_NOACTIVATE);
	invalidRect (CRect (0, 0, size.getWidth (), size.getHeight ()));
	return true;
}

bool Frame::invalidRect (const CRect& rect)
{
	if (!window)
		return false;
	CRect r (rect);
	r.makeIntegral ();
	// Window coordinates start at 0, 0 wherever size lies in the parent. In a 400 by 300 frame, a
	// rectangle from 390 to 450 across is cut to 390 to 400; one wholly outside becomes empty and
	// counts as success.
	r.bound (CRect (0, 0, size.getWidth (), size.getHeight ()));
	if (r.isEmpty ())
		return true;
	const RECT area = toRECT (r);
	InvalidateRect (window, &area, FALSE);
	return true;
}

// UpdateWindow sends WM_PAINT directly to onMessage, so the callback has drawn before this
// returns.
void Frame::redrawInvalidRects ()
{
	// Paints the collected area now, if there is any.
	if (window)
		UpdateWindow (window);
}

void Frame::paint (HDC dc, const CRect& area)
{
	if (!callback || !backBuffer || area.isEmpty ())
		return;
	// A reference of its own: the callback may resize or close the frame, and either one replaces
	// or drops backBuffer while drawing is still going on.
	SharedPointer<Direct2D::Context> buffer (backBuffer);
	buffer->saveGlobalState ();
	// The clip keeps both the clearing and the callback's drawing inside the area, and the saved
	// state takes it off again, so that the next paint does not inherit it.
	buffer->setClipRect (area);
	buffer->clearRect (area);
	buffer->beginDraw ();
	callback->platformDrawRect (buffer, area);
	buffer->endDraw ();
	buffer->restoreGlobalState ();
	if (!window)
		return; // closed while drawing

	// The area of the image, as a top-down device-independent bitmap of its own rows.
	const WICRect source {static_cast<INT> (area.left), static_cast<INT> (area.top),
	                      static_cast<INT> (area.getWidth ()), static_cast<INT> (area.getHeight ())};
	Direct2D::ComPtr<IWICBitmapLock> lock;
	UINT stride = 0, bytes = 0;
	BYTE* pixels = nullptr;
	// The image is read only after endDraw, when the drawing is complete. The data pointer starts
	// at the area's top-left pixel, so the copy below reads from 0, 0 rather than from the area's
	// position.
	if (FAILED (buffer->getBitmap ()->Lock (&source, WICBitmapLockRead, &lock)) || FAILED (lock->GetStride (&stride)) ||
	    FAILED (lock->GetDataPointer (&bytes, &pixels)))
		return;
	BITMAPINFO info {};
	info.bmiHeader.biSize = sizeof (info.bmiHeader);
	// Rows are a full stride apart, even when the area is narrower. With a stride of 3200 bytes
	// the width is 800 pixels, though perhaps only 100 of each row are copied.
	info.bmiHeader.biWidth = static_cast<LONG> (stride / 4);
	// A negative height tells GDI that the first row is the top one.
	info.bmiHeader.biHeight = -source.Height;
	info.bmiHeader.biPlanes = 1;
	info.bmiHeader.biBitCount = 32;
	info.bmiHeader.biCompression = BI_RGB;
	StretchDIBits (dc, source.X, source.Y, source.Width, source.Height, 0, 0, source.Width, source.Height, pixels,
	               &info, DIB_RGB_COLORS, SRCCOPY);
}

void Frame::onButtonDown (const CPoint& where, int32_t buttons)
{
	// The window follows the drag that starts here, also outside it.
	if (GetCapture () != window)
		SetCapture (window);
	CPoint p (where);
	callback->platformOnMouseDown (p, buttons);
}

void Frame::onButtonUp (const CPoint& where, int32_t buttons, int32_t released)
{
	// As in a press, the state names the button itself.
	CPoint p (where);
	// Windows leaves the released button out of the message's state, so it is added back. If left
	// is released while right is held, buttons has only kRButton, the callback gets both, and the
	// capture stays.
	callback->platformOnMouseUp (p, buttons | released);
	// The message tells the buttons still held: the drag ends with the last of them.
	if (window && CButtonState (buttons).getButtonState () == 0 && GetCapture () == window)
		ReleaseCapture ();
}

void Frame::onMouseMove (const CPoint& where, int32_t buttons)
{
	if (!trackingLeave)
	{
		// A request brings a single WM_MOUSELEAVE, so it is renewed on the first move after each
		// leave. If it fails, the flag stays false and the next move tries again.
		TRACKMOUSEEVENT track {sizeof (track), TME_LEAVE, window, 0};
		trackingLeave = TrackMouseEvent (&track) != FALSE;
	}
	CPoint p (where);
	callback->platformOnMouseMoved (p, buttons);
}

LRESULT Frame::onMessage (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	// Keep ourselves alive: a handler may close the frame.
	SharedPointer<Frame> self (this);
	switch (message)
	{
		case WM_PAINT:
		{
			PAINTSTRUCT ps;
			HDC dc = BeginPaint (hwnd, &ps);
			paint (dc, CRect (ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom));
			EndPaint (hwnd, &ps);
			return 0;
		}
		case WM_ERASEBKGND:
			return 1; // every pixel is painted
		case WM_DPICHANGED_AFTERPARENT:
			onDpiChanged (dpiOf (hwnd));
			return 0;
		case WM_NCDESTROY:
			window = nullptr; // destroyed with the host's window
			break;
		case WM_LBUTTONDOWN:
		case WM_MBUTTONDOWN:
		case WM_RBUTTONDOWN:
		case WM_XBUTTONDOWN:
			if (callback)
				onButtonDown (pointOf (lParam), buttonState (GET_KEYSTATE_WPARAM (wParam)));
			return message == WM_XBUTTONDOWN ? TRUE : 0;
		case WM_LBUTTONUP:
		case WM_MBUTTONUP:
		case WM_RBUTTONUP:
		case WM_XBUTTONUP:
			if (callback)
				onButtonUp (pointOf (lParam), buttonState (GET_KEYSTATE_WPARAM (wParam)), buttonOf (message, wParam));
			return message == WM_XBUTTONUP ? TRUE : 0;
		case WM_MOUSEMOVE:
			if (callback)
				onMouseMove (pointOf (lParam), buttonState (GET_KEYSTATE_WPARAM (wParam)));
			return 0;
		case WM_MOUSELEAVE:
		{
			trackingLeave = false;
			if (!callback)
				return 0;
			POINT cursor {};
			GetCursorPos (&cursor);
			ScreenToClient (hwnd, &cursor);
			CPoint where (cursor.x, cursor.y);
			WPARAM keys = 0;
			for (auto [key, flag] : {std::pair {VK_LBUTTON, MK_LBUTTON}, {VK_MBUTTON, MK_MBUTTON}, {VK_RBUTTON, MK_RBUTTON},
			                         {VK_XBUTTON1, MK_XBUTTON1}, {VK_XBUTTON2, MK_XBUTTON2}, {VK_SHIFT, MK_SHIFT},
			                         {VK_CONTROL, MK_CONTROL}})
				if (GetKeyState (key) < 0)
					keys |= flag;
			callback->platformOnMouseExited (where, buttonState (keys));
			return 0;
		}
		default:
			break;
	}
	return DefWindowProcW (hwnd, message, wParam, lParam);
}

} // namespace Win32

SharedPointer<IPlatformFrame> IPlatformFrame::createPlatformFrame (IPlatformFrameCallback* frame,
                                                                   const CRect& size, void* parent,
                                                                   PlatformType parentType,
                                                                   IPlatformFrameConfig* /*config*/)
{
	if (parentType != PlatformType::kHWND && parentType != PlatformType::kDefaultNative)
		return nullptr;
	// Only the width and height count: a size of (10, 20, 410, 320) opens at (0, 0, 400, 300) in
	// the parent.
	return Win32::Frame::create (frame, CRect (0, 0, size.getWidth (), size.getHeight ()), static_cast<HWND> (parent));
}

} // namespace VSTGUI
