// Fonts of the Windows backend: DirectWrite faces of the system's font collection, drawn with
// Direct2D. Characters the face lacks come from DirectWrite's fallback fonts.
#pragma once

#include "../iplatformfont.h"
#include "direct2d.h"

namespace VSTGUI {
namespace Direct2D {

class Font final : public IPlatformFont
{
public:
	// Null if the system has neither the family nor a default family.
	static SharedPointer<Font> create (const UTF8String& name, const CCoord& size, const int32_t& style);

	double getAscent () const override { return ascent; }
	double getDescent () const override { return descent; }
	double getCapHeight () const override { return capHeight; }
	UTF8String getResolvedFamilyName () const override { return familyName; }
	CCoord getStringWidth (UTF8StringPtr string) const override;
	void drawString (CDrawContext* context, UTF8StringPtr string, const CPoint& baseline,
	                 bool antialias) const override;

private:
	Font (ComPtr<IDWriteTextFormat> format, UTF8String familyName, const DWRITE_FONT_METRICS& metrics, double size);

	// The text laid out on one line, or null.
	ComPtr<IDWriteTextLayout> layout (UTF8StringPtr string) const;

	WriteFactoryHold hold; // first, so that the factory outlasts the format
	ComPtr<IDWriteTextFormat> format;
	UTF8String familyName;
	double ascent;
	double descent;
	double capHeight;
};

} // namespace Direct2D
} // namespace VSTGUI
