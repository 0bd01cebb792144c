/*
 * Turns a font request into cairo faces, and measures and draws UTF-8 text with them. Creation
 * asks fontconfig for the best match and loads it as face 0; further faces are added when a
 * character first needs one. Measuring and drawing both split the text with splitIntoRuns, so they
 * pick the same face for the same character. Runs whose face has colour bitmaps are handled by
 * that bitmap face, the others by cairo. While drawing, cairo's current point carries the pen from
 * one run to the next.
 */
#include "cairofont.h"
#include "../../cdrawcontext.h"
#include "../../cfont.h"
#include "cairocontext.h"
#include <cairo-ft.h>

namespace VSTGUI {
namespace Cairo {

namespace {

// The caller owns the result and must destroy it. Measuring and drawing both take their unhinted
// metrics from here, so that measured widths match the drawn text.
cairo_font_options_t* createFontOptions (bool antialias)
{
	cairo_font_options_t* options = cairo_font_options_create ();
	// Unhinted metrics: widths scale exactly with the size, as the layout expects.
	cairo_font_options_set_hint_metrics (options, CAIRO_HINT_METRICS_OFF);
	cairo_font_options_set_hint_style (options, CAIRO_HINT_STYLE_NONE);
	cairo_font_options_set_antialias (options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
	return options;
}

} // namespace

// The request outlives this call: the font takes it over and later sorts the fallback faces with
// it. The match is needed just while the constructor reads it. A size of zero or less gives null.
SharedPointer<Font> Font::create (const UTF8String& name, const CCoord& size, const int32_t& style)
{
	if (size <= 0.)
		return nullptr;
	FcPattern* request = FcPatternCreate ();
	FcPatternAddString (request, FC_FAMILY, reinterpret_cast<const FcChar8*> (name.get ()));
	FcPatternAddDouble (request, FC_PIXEL_SIZE, size);
	FcPatternAddInteger (request, FC_WEIGHT, (style & kBoldFace) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
	FcPatternAddInteger (request, FC_SLANT, (style & kItalicFace) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
	// Fontconfig expects both substitutions before a match: first the configuration's rules, then
	// defaults for what is still unset.
	FcConfigSubstitute (nullptr, request, FcMatchPattern);
	FcDefaultSubstitute (request);

	FcResult result;
	FcPattern* match = FcFontMatch (nullptr, request, &result);
	if (!match)
	{
		FcPatternDestroy (request);
		return nullptr;
	}
	auto font = owned (new Font (request, match, size));
	FcPatternDestroy (match);
	// The constructor cannot return a failure, so an empty face list signals it. Releasing the
	// font then destroys the request too.
	if (font->faces.empty ())
		return nullptr;
	return font;
}

Font::Font (FcPattern* request, FcPattern* match, double size) : size (size), request (request)
{
	FcChar8* family = nullptr;
	if (FcPatternGetString (match, FC_FAMILY, 0, &family) == FcResultMatch)
		familyName = reinterpret_cast<const char*> (family);
	if (!addFace (match))
		return;
	cairo_font_extents_t extents;
	cairo_scaled_font_extents (faces[0].scaled, &extents);
	ascent = extents.ascent;
	descent = extents.descent;
	cairo_text_extents_t h;
	cairo_scaled_font_text_extents (faces[0].scaled, "H", &h);
	// Cairo's y axis points down, so the top of the H has a negative bearing: -11.5 gives a cap
	// height of 11.5.
	capHeight = -h.y_bearing;
}

Font::~Font () noexcept
{
	for (auto& face : faces)
	{
		cairo_scaled_font_destroy (face.scaled);
		cairo_font_face_destroy (face.face);
		FcCharSetDestroy (face.charset);
	}
	if (fallbacks)
		FcFontSetDestroy (fallbacks);
	FcPatternDestroy (request);
}

// Appends one face, or leaves the list unchanged and returns false. The file name and charset read
// here belong to the pattern, so the charset is copied for the face and freed in the destructor.
bool Font::addFace (FcPattern* pattern)
{
	FcChar8* file = nullptr;
	int index = 0;
	FcCharSet* charset = nullptr;
	if (FcPatternGetString (pattern, FC_FILE, 0, &file) != FcResultMatch ||
	    FcPatternGetCharSet (pattern, FC_CHARSET, 0, &charset) != FcResultMatch)
		return false;
	FcPatternGetInteger (pattern, FC_INDEX, 0, &index);

	// Only the file: rendering settings come from our font options, not from the configuration.
	FcPattern* facePattern = FcPatternCreate ();
	FcPatternAddString (facePattern, FC_FILE, file);
	FcPatternAddInteger (facePattern, FC_INDEX, index);
	FcBool color = FcFalse;
	FcPatternGetBool (pattern, FC_COLOR, 0, &color);
	// Stays null for a colour font that also has outlines, or whose bitmaps cannot be loaded; its
	// text then goes through cairo.
	std::shared_ptr<ColorBitmapFace> bitmaps;
	if (color)
		bitmaps = ColorBitmapFace::load (reinterpret_cast<const char*> (file), index, size);
	cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern (facePattern);
	FcPatternDestroy (facePattern);
	if (cairo_font_face_status (face) != CAIRO_STATUS_SUCCESS)
	{
		cairo_font_face_destroy (face);
		return false;
	}
	cairo_matrix_t fontMatrix, ctm;
	cairo_matrix_init_scale (&fontMatrix, size, size);
	cairo_matrix_init_identity (&ctm);
	cairo_font_options_t* options = createFontOptions (true);
	cairo_scaled_font_t* scaled = cairo_scaled_font_create (face, &fontMatrix, &ctm, options);
	cairo_font_options_destroy (options);
	if (cairo_scaled_font_status (scaled) != CAIRO_STATUS_SUCCESS)
	{
		cairo_scaled_font_destroy (scaled);
		cairo_font_face_destroy (face);
		return false;
	}
	faces.push_back ({face, scaled, FcCharSetCopy (charset), std::move (bitmaps)});
	return true;
}

// The sorted fallbacks are built at the first character that face 0 lacks, then kept. In
// fallbackFaceIndex, -2 means not tried yet, -1 tried and failed, and 0 or more is an index into
// faces, so each fallback is loaded at most once.
size_t Font::faceFor (FcChar32 character) const
{
	if (FcCharSetHasChar (faces[0].charset, character))
		return 0;
	if (!fallbacks)
	{
		FcResult result;
		// FcTrue trims the faces that add no characters to those sorted before them.
		fallbacks = FcFontSort (nullptr, request, FcTrue, nullptr, &result);
		if (!fallbacks)
			return 0;
		fallbackFaceIndex.assign (static_cast<size_t> (fallbacks->nfont), -2);
	}
	for (int i = 0; i < fallbacks->nfont; ++i)
	{
		FcCharSet* charset = nullptr;
		if (FcPatternGetCharSet (fallbacks->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
		    !FcCharSetHasChar (charset, character))
			continue;
		int& index = fallbackFaceIndex[static_cast<size_t> (i)];
		if (index == -2)
		{
			// The sorted set holds only what the match needs: complete it before loading.
			FcPattern* pattern = FcFontRenderPrepare (nullptr, request, fallbacks->fonts[i]);
			index = pattern && const_cast<Font*> (this)->addFace (pattern) ? static_cast<int> (faces.size () - 1) : -1;
			if (pattern)
				FcPatternDestroy (pattern);
		}
		if (index >= 0)
			return static_cast<size_t> (index);
	}
	return 0;
}

// Starts a new run whenever the face changes. If face 0 lacks an emoji that the first loaded
// fallback has, "Hi", the emoji and "!" become three runs with faces 0, 1 and 0.
std::vector<Font::Run> Font::splitIntoRuns (UTF8StringPtr string) const
{
	std::vector<Run> runs;
	const auto* bytes = reinterpret_cast<const FcChar8*> (string);
	int remaining = static_cast<int> (std::char_traits<char>::length (string));
	while (remaining > 0)
	{
		FcChar32 character = 0;
		int length = FcUtf8ToUcs4 (bytes, &character, remaining);
		if (length <= 0)
			break; // not UTF-8 from here on
		// Controls and joiners stay with the text around them.
		const bool neutral = character < 0x20 || character == 0x200D || (character >= 0xFE00 && character <= 0xFE0F);
		// A neutral character at the very start has no run to join, so it is looked up like the
		// others.
		const size_t face = neutral && !runs.empty () ? runs.back ().face : faceFor (character);
		if (runs.empty () || runs.back ().face != face)
			runs.push_back ({face, {}});
		runs.back ().text.append (reinterpret_cast<const char*> (bytes), static_cast<size_t> (length));
		bytes += length;
		remaining -= length;
	}
	return runs;
}

double Font::getAdvance (const Run& run) const
{
	const Face& face = faces[run.face];
	if (face.bitmaps)
		return face.bitmaps->getAdvance (run.text);
	cairo_text_extents_t extents;
	cairo_scaled_font_text_extents (face.scaled, run.text.data (), &extents);
	return extents.x_advance;
}

CCoord Font::getStringWidth (UTF8StringPtr string) const
{
	if (!string)
		return 0.;
	CCoord width = 0.;
	for (const auto& run : splitIntoRuns (string))
		width += getAdvance (run);
	return width;
}

void Font::drawString (CDrawContext* context, UTF8StringPtr string, const CPoint& baseline, bool antialias) const
{
	auto cairoContext = dynamic_cast<Context*> (context);
	if (!cairoContext || !string)
		return;
	// Restores cairo when it goes out of scope, so the font options, face and colour set below do
	// not reach the next drawing operation.
	Context::DrawBlock block (*cairoContext);
	if (!block)
		return;
	cairo_t* cr = block.cr ();
	cairo_font_options_t* options = createFontOptions (antialias);
	cairo_set_font_options (cr, options);
	cairo_font_options_destroy (options);
	cairoContext->setSourceColor (context->getFontColor ());
	cairo_move_to (cr, baseline.x, baseline.y);
	// The runs are complete before the first pass, so fallback faces they needed are already
	// loaded and the reference into faces stays valid.
	for (const auto& run : splitIntoRuns (string))
	{
		const Face& face = faces[run.face];
		if (face.bitmaps)
		{
			// This moves the current point past the run and puts cairo's source back, so a
			// following outline run still has the font colour.
			face.bitmaps->draw (cr, run.text, context->getGlobalAlpha ());
			continue;
		}
		cairo_set_font_face (cr, face.face);
		cairo_set_font_size (cr, size);
		cairo_show_text (cr, run.text.data ());
	}
}

} // namespace Cairo

SharedPointer<IPlatformFont> IPlatformFont::create (const UTF8String& name, const CCoord& size,
                                                    const int32_t& style)
{
	return Cairo::Font::create (name, size, style);
}

} // namespace VSTGUI

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig loses a few bytes once while parsing its configuration, and cairo 1.16 loses 32
// bytes each time an image that changed is painted onto a window; that is not ours to report.
extern "C" const char* __lsan_default_suppressions ()
{
	return "leak:libfontconfig.so\n"
	       "leak:libcairo.so\n";
}
extern "C" const char* __lsan_default_options ()
{
	return "print_suppressions=0";
}
#endif
