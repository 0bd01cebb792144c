// Colour emoji fonts that hold only bitmaps at fixed sizes (CBDT): cairo's FreeType support
// cannot scale them, so their glyphs are drawn here as scaled images.
#pragma once

#include <cairo.h>
#include <memory>
#include <string>

typedef struct FT_FaceRec_* FT_Face;

namespace VSTGUI {
namespace Cairo {

class ColorBitmapFace
{
public:
	// The face in the font file, drawn at size pixels per em; null if it is no colour font of
	// bitmaps only, or cannot be loaded.
	static std::unique_ptr<ColorBitmapFace> load (const char* file, int index, double size);
	~ColorBitmapFace () noexcept;

	// The advance of the UTF-8 text.
	double getAdvance (const std::string& text) const;
	// Draws the text starting at the current point of cr and moves the point past it.
	void draw (cairo_t* cr, const std::string& text, double alpha) const;

private:
	ColorBitmapFace (FT_Face face, double scale) : face (face), scale (scale) {}
	template <typename Function>
	void forEachGlyph (const std::string& text, Function function) const;

	FT_Face face;
	double scale; // from the bitmaps' size to the wanted one
};

} // namespace Cairo
} // namespace VSTGUI
