// A frame's window on Windows: a child window of the host's window, painted from a Direct2D
// image, with its input coming through the thread's message loop.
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

	IPlatformFrameCallback* callback;
	CRect size;
	HWND window {nullptr};
	SharedPointer<Direct2D::Context> backBuffer;
	bool trackingLeave {false};
};

} // namespace Win32
} // namespace VSTGUI
