/*
 * Draws a frame into an image in memory and can save it as PNG.
 */
#include "coffscreencontext.h"
#include "cframe.h"

namespace VSTGUI {

SharedPointer<COffscreenContext> renderFrameOffscreen (CFrame* frame)
{
	if (!frame)
		return nullptr;
	const CRect& size = frame->getViewSize ();
	auto context = COffscreenContext::create (size.getSize ());
	if (!context)
		return nullptr;
	context->beginDraw ();
	{
		// Shifts the frame's top left corner to the image's origin; the block ends the shift
		// before endDraw.
		CDrawContext::Transform toOrigin (*context, CGraphicsTransform ().translate (-size.left, -size.top));
		frame->drawRect (context, size);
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
