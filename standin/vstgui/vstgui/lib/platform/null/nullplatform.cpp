// Platforms without a backend yet: no windows, no fonts, no offscreen drawing. Views and
// controls still work; nothing is drawn.
#include "../../coffscreencontext.h"
#include "../iplatformfont.h"
#include "../iplatformframe.h"

namespace VSTGUI {

SharedPointer<IPlatformFrame> IPlatformFrame::createPlatformFrame (IPlatformFrameCallback*, const CRect&,
                                                                   void*, PlatformType, IPlatformFrameConfig*)
{
	return nullptr;
}

SharedPointer<IPlatformFont> IPlatformFont::create (const UTF8String&, const CCoord&, const int32_t&)
{
	return nullptr;
}

SharedPointer<COffscreenContext> COffscreenContext::create (const CPoint&, double) { return nullptr; }

} // namespace VSTGUI
