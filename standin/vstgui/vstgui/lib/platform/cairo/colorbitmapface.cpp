/*
 * Draws and measures text from colour fonts that hold bitmaps at fixed sizes, scaled to the wanted
 * size. Loading picks one bitmap size and derives the scale from it; measuring and drawing then
 * walk the text through the same forEachGlyph, so their advances agree. FreeType's 26.6
 * fixed-point values are divided by 64 to get pixels.
 */
#include "colorbitmapface.h"
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace VSTGUI {
namespace Cairo {

namespace {
// One FreeType library for the process, made when the first such face is needed.
FT_Library library ()
{
	// Initialised once, at the first call. A failure is remembered as null, and every later load
	// then returns null as well.
	static FT_Library instance = [] {
		FT_Library lib = nullptr;
		return FT_Init_FreeType (&lib) == 0 ? lib : nullptr;
	}();
	return instance;
}
} // namespace

std::unique_ptr<ColorBitmapFace> ColorBitmapFace::load (const char* file, int index, double size)
{
	FT_Library lib = library ();
	FT_Face face = nullptr;
	if (!lib || FT_New_Face (lib, file, index, &face) != 0)
		return nullptr;
	// Fonts with outlines are turned away here, which leaves them to the caller's cairo face.
	if (!FT_HAS_COLOR (face) || FT_IS_SCALABLE (face) || face->num_fixed_sizes < 1)
	{
		FT_Done_Face (face);
		return nullptr;
	}
	// The largest strike: scaled down it looks best.
	int best = 0;
	for (int i = 1; i < face->num_fixed_sizes; ++i)
		if (face->available_sizes[i].y_ppem > face->available_sizes[best].y_ppem)
			best = i;
	// A y_ppem of 6976 is 109 pixels; for a wanted size of 16 the scale is 16 / 109, about 0.147.
	const double ppem = face->available_sizes[best].y_ppem / 64.;
	if (FT_Select_Size (face, best) != 0 || ppem <= 0.)
	{
		FT_Done_Face (face);
		return nullptr;
	}
	return std::unique_ptr<ColorBitmapFace> (new ColorBitmapFace (face, size / ppem));
}

ColorBitmapFace::~ColorBitmapFace () noexcept { FT_Done_Face (face); }

// FreeType reuses one glyph slot per face, so function must finish with the slot before it
// returns. Characters without a glyph are skipped and take no width; bytes that are not UTF-8 end
// the walk.
template <typename Function>
void ColorBitmapFace::forEachGlyph (const std::string& text, Function function) const
{
	const auto* bytes = reinterpret_cast<const FcChar8*> (text.data ());
	int remaining = static_cast<int> (text.size ());
	while (remaining > 0)
	{
		FcChar32 character = 0;
		const int length = FcUtf8ToUcs4 (bytes, &character, remaining);
		if (length <= 0)
			break;
		bytes += length;
		remaining -= length;
		const FT_UInt glyph = FT_Get_Char_Index (face, character);
		if (glyph != 0 && FT_Load_Glyph (face, glyph, FT_LOAD_COLOR) == 0)
			function (face->glyph);
	}
}

double ColorBitmapFace::getAdvance (const std::string& text) const
{
	double advance = 0.;
	forEachGlyph (text, [&] (FT_GlyphSlot slot) { advance += slot->advance.x / 64. * scale; });
	return advance;
}

void ColorBitmapFace::draw (cairo_t* cr, const std::string& text, double alpha) const
{
	double x = 0., y = 0.;
	cairo_get_current_point (cr, &x, &y);
	forEachGlyph (text, [&] (FT_GlyphSlot slot) {
		const FT_Bitmap& bitmap = slot->bitmap;
		if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA && bitmap.width > 0 && bitmap.rows > 0)
		{
			// Premultiplied BGRA is cairo's ARGB32 on little-endian machines.
			const int width = static_cast<int> (bitmap.width);
			const int height = static_cast<int> (bitmap.rows);
			cairo_surface_t* image = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height);
			unsigned char* data = cairo_image_surface_get_data (image);
			const int stride = cairo_image_surface_get_stride (image);
			// Copied row by row because the two row lengths in bytes, pitch and stride, may
			// differ.
			for (int row = 0; row < height; ++row)
				std::memcpy (data + row * stride, bitmap.buffer + row * bitmap.pitch, static_cast<size_t> (width) * 4);
			cairo_surface_mark_dirty (image);

			cairo_save (cr);
			cairo_translate (cr, x, y);
			cairo_scale (cr, scale, scale);
			// Within the scaled system the offsets are in bitmap pixels. bitmap_top counts upwards
			// from the baseline while cairo's y grows downwards, hence the minus sign.
			cairo_set_source_surface (cr, image, slot->bitmap_left, -slot->bitmap_top);
			cairo_pattern_set_filter (cairo_get_source (cr), CAIRO_FILTER_GOOD);
			cairo_paint_with_alpha (cr, alpha);
			cairo_restore (cr);
			cairo_surface_destroy (image);
		}
		x += slot->advance.x / 64. * scale;
	});
	// Font::drawString relies on this to place the next run.
	cairo_move_to (cr, x, y);
}

} // namespace Cairo
} // namespace VSTGUI
