/*
 * Draws a frame into an image in memory through platformDrawRect, the entry the window uses, and
 * can write it as PNG.
 */
#include "coffscreencontext.h"
#include "cframe.h"

namespace VSTGUI {

SharedPointer<COffscreenContext> renderFrameOffscreen (CFrame* frame)
{
	if (!frame)
		return nullptr;
	// Pixel for pixel what the frame's window shows, at its zoom.
	const CRect size = frame->getPlatformSize ();
	auto context = COffscreenContext::create (size.getSize ());
	if (!context)
		return nullptr;
	context->beginDraw ();
	{
		// Shifts the frame's top left to the image origin; the scope ends the transform before
		// endDraw.
		CDrawContext::Transform toOrigin (*context, CGraphicsTransform ().translate (-size.left, -size.top));
		frame->platformDrawRect (context, size);
	}
	context->endDraw ();
	return context;
}

bool renderFrameToPNG (CFrame* frame, UTF8StringPtr path)
{
	auto context = renderFrameOffscreen (frame);
	return context && path && context->writePNG (path);
}

} // namespace VSTGUI
