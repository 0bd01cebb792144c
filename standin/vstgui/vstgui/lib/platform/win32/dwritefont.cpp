/*
 * Finds an installed font for a requested name, measures text with it and draws text on a Direct2D
 * context. Font::create resolves the family, falls back to the system's default one, and passes a
 * text format and the face's metrics to the constructor. Measuring and drawing both go through
 * layout, which builds a new DirectWrite layout for each call, so they agree on the shape of the
 * text. The shared factory has to exist throughout, which the hold in create and then the font's
 * own hold ensure.
 */
#include "dwritefont.h"
#include "../../cdrawcontext.h"
#include "../../cfont.h"
#include "d2dcontext.h"
#include <vector>

namespace VSTGUI {
namespace Direct2D {

namespace {

// Wide enough that no line the toolkit draws wraps.
constexpr float unboundedExtent = 1.e6f;

// The family of the system's message boxes, for a requested family that is not installed.
std::wstring defaultFamily ()
{
	NONCLIENTMETRICSW metrics {};
	// Windows reads cbSize to tell which version of the structure it is given, so it has to be set
	// before the call.
	metrics.cbSize = sizeof (metrics);
	if (!SystemParametersInfoW (SPI_GETNONCLIENTMETRICS, sizeof (metrics), &metrics, 0))
		return {};
	return metrics.lfMessageFont.lfFaceName;
}

bool findFamily (IDWriteFontCollection* fonts, const std::wstring& family, UINT32& index)
{
	// A missing family is not an error: the call succeeds and clears exists, so both are tested.
	// index means something only when this returns true. An empty family, from malformed text or a
	// failed default lookup, counts as not found.
	BOOL exists = FALSE;
	return !family.empty () && SUCCEEDED (fonts->FindFamilyName (family.c_str (), &index, &exists)) && exists;
}

UTF8String toUTF8 (const std::wstring& text)
{
	// The first call only measures. The explicit size leaves the terminator out, so the result is
	// exactly as long as the text: a single "é" is one UTF-16 unit and gives 2 bytes.
	const int length = WideCharToMultiByte (CP_UTF8, 0, text.c_str (), static_cast<int> (text.size ()), nullptr, 0,
	                                        nullptr, nullptr);
	std::string utf8 (static_cast<size_t> (length), '\0');
	WideCharToMultiByte (CP_UTF8, 0, text.c_str (), static_cast<int> (text.size ()), utf8.data (), length, nullptr,
	                     nullptr);
	return UTF8String (std::move (utf8));
}

// The family's name in US English, or its first name.
UTF8String familyNameOf (IDWriteFontFamily* family)
{
	ComPtr<IDWriteLocalizedStrings> names;
	if (FAILED (family->GetFamilyNames (&names)))
		return {};
	UINT32 index = 0;
	BOOL exists = FALSE;
	// A family without an en-us name leaves index unusable, so it goes back to the first entry.
	if (FAILED (names->FindLocaleName (L"en-us", &index, &exists)) || !exists)
		index = 0;
	UINT32 length = 0;
	if (FAILED (names->GetStringLength (index, &length)))
		return {};
	// GetStringLength leaves out the terminator, but GetString needs room for it: a name of 5
	// characters takes a buffer of 6, and the resize below drops the extra one.
	std::wstring name (length + 1, L'\0');
	if (FAILED (names->GetString (index, name.data (), length + 1)))
		return {};
	name.resize (length);
	return toUTF8 (name);
}

} // namespace

SharedPointer<Font> Font::create (const UTF8String& name, const CCoord& size, const int32_t& style)
{
	// Before the first font exists nobody else may hold the factory. This hold covers the lookup,
	// and the new Font takes its own before this one ends, so the count goes 1, 2, 1 and the
	// factory is not remade in between.
	const WriteFactoryHold hold;
	IDWriteFactory* factory = writeFactory ();
	ComPtr<IDWriteFontCollection> fonts;
	if (size <= 0. || !factory || FAILED (factory->GetSystemFontCollection (&fonts, FALSE)))
		return nullptr;
	std::wstring family = toWide (name);
	UINT32 index = 0;
	if (!findFamily (fonts.Get (), family, index))
	{
		// family is replaced, not just index, because CreateTextFormat below selects the font by
		// name.
		family = defaultFamily ();
		if (!findFamily (fonts.Get (), family, index))
			return nullptr;
	}
	const DWRITE_FONT_WEIGHT weight = (style & kBoldFace) ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL;
	const DWRITE_FONT_STYLE slant = (style & kItalicFace) ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL;
	ComPtr<IDWriteFontFamily> fontFamily;
	ComPtr<IDWriteFont> face;
	ComPtr<IDWriteTextFormat> format;
	// The face serves only for its metrics; drawing uses the format. Both get the same weight,
	// slant and stretch, so that the metrics describe the font that is drawn. GetFirstMatchingFont
	// picks the closest face if the family has no exact one.
	if (FAILED (fonts->GetFontFamily (index, &fontFamily)) ||
	    FAILED (fontFamily->GetFirstMatchingFont (weight, DWRITE_FONT_STRETCH_NORMAL, slant, &face)) ||
	    FAILED (factory->CreateTextFormat (family.c_str (), fonts.Get (), weight, slant, DWRITE_FONT_STRETCH_NORMAL,
	                                       static_cast<float> (size), L"en-us", &format)))
		return nullptr;
	format->SetWordWrapping (DWRITE_WORD_WRAPPING_NO_WRAP);
	DWRITE_FONT_METRICS metrics;
	face->GetMetrics (&metrics);
	// The reported name is read from the family found, so after a fallback it is the default
	// family's and not the requested one.
	return owned (new Font (format, familyNameOf (fontFamily.Get ()), metrics, size));
}

Font::Font (ComPtr<IDWriteTextFormat> format, UTF8String familyName, const DWRITE_FONT_METRICS& metrics, double size)
: format (std::move (format)), familyName (std::move (familyName))
{
	// Design units to pixels.
	const double scale = size / metrics.designUnitsPerEm;
	// For example, an ascent of 1536 in an em of 2048 units at size 12 gives 1536 * 12 / 2048 = 9
	// pixels.
	ascent = metrics.ascent * scale;
	descent = metrics.descent * scale;
	capHeight = metrics.capHeight * scale;
}

ComPtr<IDWriteTextLayout> Font::layout (UTF8StringPtr string) const
{
	// Null, empty and malformed strings all arrive here as empty text and give a null layout,
	// which callers treat as nothing to measure or draw.
	const std::wstring text = toWide (string);
	ComPtr<IDWriteTextLayout> result;
	if (text.empty () ||
	    FAILED (writeFactory ()->CreateTextLayout (text.c_str (), static_cast<UINT32> (text.size ()), format.Get (),
	                                               unboundedExtent, unboundedExtent, &result)))
		return nullptr;
	return result;
}

CCoord Font::getStringWidth (UTF8StringPtr string) const
{
	auto text = layout (string);
	DWRITE_TEXT_METRICS metrics;
	if (!text || FAILED (text->GetMetrics (&metrics)))
		return 0.;
	// Trailing spaces count, so that text placed after "a " starts behind the space.
	return metrics.widthIncludingTrailingWhitespace;
}

void Font::drawString (CDrawContext* context, UTF8StringPtr string, const CPoint& baseline, bool antialias) const
{
	// Only this backend's own context has a Direct2D target; a call with another kind draws
	// nothing.
	auto d2dContext = dynamic_cast<Context*> (context);
	if (!d2dContext || !string)
		return;
	auto text = layout (string);
	if (!text)
		return;
	// A layout is placed by its top-left corner: put its first baseline on the point.
	UINT32 lineCount = 0;
	// With no buffer this call fails by design but still reports the number of lines, so its
	// result is ignored and only lineCount is tested.
	text->GetLineMetrics (nullptr, 0, &lineCount);
	std::vector<DWRITE_LINE_METRICS> lines (lineCount);
	if (lineCount == 0 || FAILED (text->GetLineMetrics (lines.data (), lineCount, &lineCount)))
		return;
	Context::DrawBlock block (*d2dContext);
	if (!block)
		return;
	auto brush = d2dContext->createBrush (context->getFontColor ());
	if (!brush)
		return;
	// The mode is state of the target and stays set after a draw, so each call sets it anew.
	block.target ()->SetTextAntialiasMode (antialias ? D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE
	                                                 : D2D1_TEXT_ANTIALIAS_MODE_ALIASED);
	// With the baseline wanted at y = 100 and a first line whose baseline lies 9 below its top,
	// the layout goes to y = 91.
	const CPoint origin (baseline.x, baseline.y - lines[0].baseline);
	// Colour glyphs (emoji) keep their own colours, as on Linux.
	block.target ()->DrawTextLayout (toD2D (origin), text.Get (), brush.Get (),
	                                 D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
}

} // namespace Direct2D

SharedPointer<IPlatformFont> IPlatformFont::create (const UTF8String& name, const CCoord& size,
                                                    const int32_t& style)
{
	return Direct2D::Font::create (name, size, style);
}

} // namespace VSTGUI
