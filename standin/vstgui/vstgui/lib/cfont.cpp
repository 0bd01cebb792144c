/*
 * Describes a font by name, size and style and creates the platform font for it on first request.
 * That platform font is a cache valid for just these three values, so a setter that really changes
 * one of them drops it and the next getPlatformFont call builds a new one.
 */
#include "cfont.h"
#include "platform/iplatformfont.h"

namespace VSTGUI {

CFontDesc::CFontDesc (const UTF8String& name, const CCoord& size, const int32_t style)
: name (name), size (size), style (style)
{
}

// The cached platform font is not shared with the copy, which creates its own when asked.
CFontDesc::CFontDesc (const CFontDesc& font)
: CBaseObject (font), name (font.name), size (font.size), style (font.style)
{
}

CFontDesc::~CFontDesc () noexcept { freePlatformFont (); }

CFontDesc& CFontDesc::operator= (const CFontDesc& f)
{
	if (this != &f)
	{
		freePlatformFont ();
		name = f.name;
		size = f.size;
		style = f.style;
	}
	return *this;
}

bool CFontDesc::operator== (const CFontDesc& f) const
{
	return name == f.name && size == f.size && style == f.style;
}

void CFontDesc::setName (const UTF8String& newName)
{
	if (name == newName)
		return;
	name = newName;
	freePlatformFont ();
}

void CFontDesc::setSize (CCoord newSize)
{
	if (size == newSize)
		return;
	size = newSize;
	freePlatformFont ();
}

void CFontDesc::setStyle (int32_t newStyle)
{
	if (style == newStyle)
		return;
	style = newStyle;
	freePlatformFont ();
}

IPlatformFont* CFontDesc::getPlatformFont () const
{
	if (!platformFont)
	{
		// The cache takes its own reference, since the local pointer goes at the end of this
		// block. A failed creation leaves null and is tried again on the next call.
		auto font = IPlatformFont::create (name, size, style);
		platformFont = font.get ();
		if (platformFont)
			platformFont->remember ();
	}
	return platformFont;
}

void CFontDesc::freePlatformFont ()
{
	if (platformFont)
		platformFont->forget ();
	platformFont = nullptr;
}

namespace {
// Static fonts hold their creation reference forever, so no owner can free them.
CFontDesc systemFont ("Arial", 12);
CFontDesc normalFont ("Arial", 12);
CFontDesc normalFontSmall ("Arial", 11);
}

const CFontRef kSystemFont = &systemFont;
const CFontRef kNormalFont = &normalFont;
const CFontRef kNormalFontSmall = &normalFontSmall;

} // namespace VSTGUI
