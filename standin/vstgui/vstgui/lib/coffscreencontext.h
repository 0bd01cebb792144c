#pragma once

#include "cdrawcontext.h"

namespace VSTGUI {

// A draw context on an image in memory: pixel access for checks and PNG output.
class COffscreenContext : public CDrawContext
{
public:
	// A cleared (fully transparent) image of the given size in pixels; null if the platform
	// cannot draw offscreen.
	static SharedPointer<COffscreenContext> create (const CPoint& size, double scaleFactor = 1.);

	CCoord getWidth () const { return getSurfaceRect ().getWidth (); }
	CCoord getHeight () const { return getSurfaceRect ().getHeight (); }

	// The pixel at (x, y), not premultiplied; false outside the image.
	virtual bool getPixel (int32_t x, int32_t y, CColor& color) const = 0;
	virtual bool writePNG (UTF8StringPtr path) const = 0;

protected:
	using CDrawContext::CDrawContext;
};

// The frame and all its views drawn into a new image of the frame's window size (its size
// times its zoom).
SharedPointer<COffscreenContext> renderFrameOffscreen (CFrame* frame);
// renderFrameOffscreen written to a PNG file; false if drawing or writing failed.
bool renderFrameToPNG (CFrame* frame, UTF8StringPtr path);

} // namespace VSTGUI
