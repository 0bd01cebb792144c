#pragma once

#include "cstring.h"
#include "vstguifwd.h"

namespace VSTGUI {

// A font description: family name, size in pixels and face style (CTxtFace bits).
// The platform font behind it is created when first needed.
class CFontDesc : public CBaseObject
{
public:
	CFontDesc (const UTF8String& name = "", const CCoord& size = 0, const int32_t style = 0);
	CFontDesc (const CFontDesc& font);
	~CFontDesc () noexcept override;

	const UTF8String& getName () const { return name; }
	const CCoord& getSize () const { return size; }
	const int32_t& getStyle () const { return style; }

	void setName (const UTF8String& newName);
	void setSize (CCoord newSize);
	void setStyle (int32_t newStyle);

	// Null if no installed face matches or the platform has no fonts.
	IPlatformFont* getPlatformFont () const;

	CFontDesc& operator= (const CFontDesc&);
	bool operator== (const CFontDesc&) const;
	bool operator!= (const CFontDesc& other) const { return !(*this == other); }

	CLASS_METHODS (CFontDesc, CBaseObject)

private:
	void freePlatformFont ();

	UTF8String name;
	CCoord size;
	int32_t style;
	mutable IPlatformFont* platformFont {nullptr};
};

// Shared default fonts; never freed.
extern const CFontRef kSystemFont;  // Arial 12
extern const CFontRef kNormalFont;  // Arial 12
extern const CFontRef kNormalFontSmall; // Arial 11

} // namespace VSTGUI
