// The seam between font descriptions and a platform's fonts and text drawing.
#pragma once

#include "../cpoint.h"
#include "../cstring.h"

namespace VSTGUI {

class IPlatformFont : public AtomicReferenceCounted
{
public:
	// The installed face that best matches; null if there is none.
	static SharedPointer<IPlatformFont> create (const UTF8String& name, const CCoord& size,
	                                            const int32_t& style);

	virtual double getAscent () const = 0;
	virtual double getDescent () const = 0;
	virtual double getCapHeight () const = 0;
	// The family name of the face that was found for the requested one.
	virtual UTF8String getResolvedFamilyName () const = 0;
	virtual CCoord getStringWidth (UTF8StringPtr string) const = 0;
	// Draws with the context's font colour, starting at a baseline point in its coordinates.
	virtual void drawString (CDrawContext* context, UTF8StringPtr string, const CPoint& baseline,
	                         bool antialias) const = 0;
};

} // namespace VSTGUI
