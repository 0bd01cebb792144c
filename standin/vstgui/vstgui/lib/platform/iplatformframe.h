// The seam between the frame and a platform's window.
#pragma once

#include "../cbuttonstate.h"
#include "../crect.h"

namespace VSTGUI {

// What the window reports to the frame. Points are window coordinates.
class IPlatformFrameCallback
{
public:
	virtual ~IPlatformFrameCallback () noexcept = default;
	// Draws the given window area into context.
	virtual void platformDrawRect (CDrawContext* context, const CRect& rect) = 0;
	virtual CMouseEventResult platformOnMouseDown (CPoint& where, const CButtonState& buttons) = 0;
	virtual CMouseEventResult platformOnMouseMoved (CPoint& where, const CButtonState& buttons) = 0;
	virtual CMouseEventResult platformOnMouseUp (CPoint& where, const CButtonState& buttons) = 0;
	virtual CMouseEventResult platformOnMouseExited (CPoint& where, const CButtonState& buttons) = 0;
	// The system's scale for the window changed (on Windows, its DPI / 96).
	virtual void platformScaleFactorChanged (double /*scaleFactor*/) {}
};

// Platform-specific settings for opening a frame (see platform/linux/x11platform.h).
struct IPlatformFrameConfig
{
	virtual ~IPlatformFrameConfig () noexcept = default;
};

// A native child window showing a frame.
class IPlatformFrame : public AtomicReferenceCounted
{
public:
	// The window inside parent, or null if the platform cannot make one of that type.
	static SharedPointer<IPlatformFrame> createPlatformFrame (IPlatformFrameCallback* frame,
	                                                          const CRect& size, void* parent,
	                                                          PlatformType parentType,
	                                                          IPlatformFrameConfig* config = nullptr);

	virtual bool getSize (CRect& size) const = 0;
	virtual bool setSize (const CRect& newSize) = 0;
	// Collects an area to redraw.
	virtual bool invalidRect (const CRect& rect) = 0;
	// Draws the collected area now.
	virtual void redrawInvalidRects () = 0;
	virtual PlatformType getPlatformType () const = 0;
	// The scale that the system gives the window's screen (on Windows, its DPI / 96); 1 where
	// the host alone tells the scale.
	virtual double getScaleFactor () const { return 1.; }
	// The frame is going away: destroy the window and stop calling back.
	virtual void onFrameClosed () = 0;
};

} // namespace VSTGUI
