// A frame's window on X11: a child window of the host's window, painted from a cairo image,
// with its X connection served by the run loop.
#pragma once

#include "../cairo/cairocontext.h"
#include "x11platform.h"
#include <X11/Xlib.h>

namespace VSTGUI {
namespace X11 {

class Frame final : public IPlatformFrame, public IEventHandler
{
public:
	// Null if there is no X display, the parent is not a window, or there is no run loop.
	static SharedPointer<Frame> create (IPlatformFrameCallback* callback, const CRect& size,
	                                    ::Window parent, const SharedPointer<IRunLoop>& runLoop);

	bool getSize (CRect& size) const override;
	bool setSize (const CRect& newSize) override;
	bool invalidRect (const CRect& rect) override;
	void redrawInvalidRects () override;
	PlatformType getPlatformType () const override { return PlatformType::kX11EmbedWindowID; }
	void onFrameClosed () override;

	// The X connection is readable: handle everything that is pending.
	void onEvent () override;

	::Window getWindow () const { return window; }

private:
	Frame (IPlatformFrameCallback* callback, const CRect& size, const SharedPointer<IRunLoop>& runLoop);
	~Frame () noexcept override;

	bool open (::Window parent);
	void handleEvent (const XEvent& event);
	void paint (const CRect& area);
	CButtonState buttonState (unsigned int state) const;
	void destroyWindow ();

	IPlatformFrameCallback* callback;
	CRect size;
	SharedPointer<IRunLoop> runLoop;
	Display* display {nullptr};
	::Window window {0};
	SharedPointer<Cairo::Context> backBuffer;
	cairo_surface_t* windowSurface {nullptr};
	CRect invalidArea;
	int32_t extraButtons {0}; // buttons 8 and 9 have no state bits in X events
	bool handlerRegistered {false};
};

} // namespace X11
} // namespace VSTGUI
