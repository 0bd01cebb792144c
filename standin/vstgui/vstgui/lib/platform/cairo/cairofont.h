// Fonts of the cairo backend: faces found through fontconfig, drawn with cairo's FreeType
// support. Characters the face lacks (an emoji, say) come from the next installed face that
// has them.
#pragma once

#include "../iplatformfont.h"
#include "colorbitmapface.h"
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <string>
#include <vector>

namespace VSTGUI {
namespace Cairo {

class Font final : public IPlatformFont
{
public:
	// Null if fontconfig finds no face at all.
	static SharedPointer<Font> create (const UTF8String& name, const CCoord& size, const int32_t& style);

	double getAscent () const override { return ascent; }
	double getDescent () const override { return descent; }
	double getCapHeight () const override { return capHeight; }
	UTF8String getResolvedFamilyName () const override { return familyName; }
	CCoord getStringWidth (UTF8StringPtr string) const override;
	void drawString (CDrawContext* context, UTF8StringPtr string, const CPoint& baseline,
	                 bool antialias) const override;

private:
	struct Face
	{
		cairo_font_face_t* face;
		cairo_scaled_font_t* scaled; // for measuring, at the font's size
		FcCharSet* charset;          // owned copy
		std::shared_ptr<ColorBitmapFace> bitmaps; // set for colour bitmap fonts
	};
	// A stretch of text drawn with one face.
	struct Run
	{
		size_t face;
		std::string text;
	};

	Font (FcPattern* request, FcPattern* match, double size);
	~Font () noexcept override;

	bool addFace (FcPattern* pattern);
	// The index of a face holding the character: the primary face if none does.
	size_t faceFor (FcChar32 character) const;
	std::vector<Run> splitIntoRuns (UTF8StringPtr string) const;
	double getAdvance (const Run& run) const;

	double size;
	double ascent {0.};
	double descent {0.};
	double capHeight {0.};
	UTF8String familyName;
	FcPattern* request;
	mutable FcFontSet* fallbacks {nullptr};
	mutable std::vector<Face> faces;          // [0] is the primary face
	mutable std::vector<int> fallbackFaceIndex; // fallbacks->fonts[i] -> faces index, -1 if not loaded
};

} // namespace Cairo
} // namespace VSTGUI
