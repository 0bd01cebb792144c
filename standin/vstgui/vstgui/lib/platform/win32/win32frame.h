// A frame's window on Windows: a child window of the host's window, painted from a Direct2D
// image, with its input coming through the thread's message loop. The window is aware of the
// DPI of its screen: it tells the frame the DPI it opens at and every change that reaches it or
// the host's top-level window.
#pragma once

#include "../iplatformframe.h"
#include "d2dcontext.h"
#include "win32window.h"

namespace VSTGUI {
namespace Win32 {

class Frame final : public IPlatformFrame, public IMessageHandler
{
public:
	// Null if parent is not a window or the window cannot be made.
	static SharedPointer<Frame> create (IPlatformFrameCallback* callback, const CRect& size, HWND parent);

	bool getSize (CRect& size) const override;
	bool setSize (const CRect& newSize) override;
	bool invalidRect (const CRect& rect) override;
	void redrawInvalidRects () override;
	PlatformType getPlatformType () const override { return PlatformType::kHWND; }
	// The window's DPI / 96.
	double getScaleFactor () const override;
	void onFrameClosed () override;

	LRESULT onMessage (HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

	HWND getWindow () const { return window; }

private:
	Frame (IPlatformFrameCallback* callback, const CRect& size);
	~Frame () noexcept override;

	bool open (HWND parent);
	void paint (HDC dc, const CRect& area);
	void onButtonDown (const CPoint& where, int32_t buttons);
	void onButtonUp (const CPoint& where, int32_t buttons, int32_t released);
	void onMouseMove (const CPoint& where, int32_t buttons);
	void destroyWindow ();
	void onDpiChanged (UINT newDpi);
	// Hears the DPI changes of the host's top-level window, which Windows sends only to it.
	static LRESULT CALLBACK rootWindowProcedure (HWND window, UINT message, WPARAM wParam, LPARAM lParam,
	                                             UINT_PTR id, DWORD_PTR frame);

	IPlatformFrameCallback* callback;
	CRect size;
	HWND window {nullptr};
	SharedPointer<Direct2D::Context> backBuffer;
	bool trackingLeave {false};
	UINT dpi {96};
	HWND rootWindow {nullptr}; // subclassed while the window exists
};

} // namespace Win32
} // namespace VSTGUI
