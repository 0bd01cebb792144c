/*
 * Turns analysed sounds into PNG pictures held in memory: a contact sheet of small tiles, or one
 * full-width picture with time and frequency axes. Both paths compute a layout of pixel
 * rectangles, paint title, legend, spectrogram, waveform and text onto one cairo surface, and
 * encode that surface as the last step. A spectrogram is drawn one cell to one pixel, so its size
 * must equal its rectangle in the layout. The waveform scale is found before any drawing, because
 * the legend prints it and the strips are drawn with it.
 */
#include "contactsheet.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace Analysis {
namespace {

constexpr int margin = 12;
// With the margin of 12, tiles start at y 104; the legend's lowest baseline is at y 90, so another
// legend line needs a larger value here.
constexpr int headerHeight = 92; // title and legend
constexpr int gap = 8;           // between tiles
constexpr int stripGap = 2;      // between a tile's spectrogram and its waveform
constexpr int captionHeight = 16;
// The distance from one row of tiles to the next, less the gap. It must equal the sum of what the
// SheetLayout rectangles stack up, or rows overlap.
constexpr int sheetTileHeight = sheetTileSize.spectrogramHeight + stripGap + sheetTileSize.waveformHeight
  + captionHeight;
// Reached at 32 x 32 = 1024 tiles; a larger sheet grows only downwards.
constexpr int maximumColumns = 32;
// The least content width of a sheet, so that one with few columns still has room for the legend's
// text.
constexpr int legendWidth = 560;
constexpr int axisWidth = 56;      // frequency labels left of the full-width picture
constexpr int timeAxisHeight = 18; // time labels below it
constexpr const char* fontFamily = "Liberation Sans";

constexpr Rgb background{16, 16, 20};
constexpr Rgb stripBackground{30, 30, 36};
constexpr Rgb waveformColour{150, 190, 230};
constexpr Rgb textColour{225, 225, 225};
constexpr Rgb tickColour{200, 200, 200};
// Drawn as ticks on every spectrogram and labelled on the full-width picture. The legend's
// sentence spells out the same three values, so change both together.
constexpr std::array<double, 3> frequencyTicks{100, 1000, 10000};

// One point of the colour scale; position runs from 0 at the quietest level to 1 at the loudest.
// Positions must rise strictly from stop to stop, because colourForLevel divides by the difference
// between neighbours.
struct ColourStop {
  double position;
  Rgb colour;
};
// Luminance rises from stop to stop.
constexpr std::array<ColourStop, 7> colourStops{{{0.00, {0, 0, 0}},
                                                 {0.15, {20, 10, 70}},
                                                 {0.35, {110, 20, 120}},
                                                 {0.55, {200, 50, 70}},
                                                 {0.75, {250, 140, 20}},
                                                 {0.90, {252, 220, 80}},
                                                 {1.00, {255, 255, 230}}}};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void setColour(cairo_t* cr, Rgb colour)
{
  cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

void fill(cairo_t* cr, Rect rect, Rgb colour)
{
  setColour(cr, colour);
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_fill(cr);
}

// Text with its baseline at y; anchor 0 puts its left end at x, 0.5 its middle, 1 its right end.
void text(cairo_t* cr, const std::string& line, double x, double y, double size, double anchor = 0, bool bold = false)
{
  cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  // The extents depend on the font and size currently set, so this comes after both. With an
  // advance of 40, anchor 0.5 and x 100, the text starts at 80.
  cairo_text_extents(cr, line.c_str(), &extents);
  setColour(cr, textColour);
  cairo_move_to(cr, x - anchor * extents.x_advance, y);
  cairo_show_text(cr, line.c_str());
}

// colourForLevel to the nearest tenth of a dB, from a table: a sheet has millions of pixels.
Rgb tabulatedColour(double levelDb)
{
  constexpr int stepsPerDb = 10;
  constexpr int steps = static_cast<int>((colourScaleLoudestDb - colourScaleQuietestDb) * stepsPerDb);
  // Filled on the first call and kept for the life of the program. Both ends of the scale have an
  // entry, hence steps + 1 of them.
  static const std::array<Rgb, steps + 1> table = [] {
    std::array<Rgb, steps + 1> colours{};
    for (int i = 0; i <= steps; ++i)
      colours[static_cast<size_t>(i)] = colourForLevel(colourScaleQuietestDb + static_cast<double>(i) / stepsPerDb);
    return colours;
  }();
  // Levels off the scale take the colour of its nearer end. The clamp also keeps the index in
  // range: at most steps + 0.5, which truncates to the last entry. A level 3.16 dB above the
  // quietest gives 31.6, then 32.1, so entry 32.
  const double position = std::clamp((levelDb - colourScaleQuietestDb) * stepsPerDb, 0.0, static_cast<double>(steps));
  return table[static_cast<size_t>(position + 0.5)];
}

// The y of frequency hz within a spectrogram of rect, rows evenly on a log axis.
double frequencyY(const Spectrogram& spectrogram, Rect rect, double hz)
{
  // 0 at the lowest frequency and 1 at the highest, equal steps for equal ratios; the geometric
  // mean of the two lands halfway up. It needs 0 < lowestHz < highestHz. The result is flipped
  // below because y grows downwards.
  const double fraction = std::log(hz / spectrogram.lowestHz) / std::log(spectrogram.highestHz / spectrogram.lowestHz);
  return rect.y + rect.height * (1 - fraction);
}

void drawSpectrogram(cairo_t* cr, const Spectrogram& spectrogram, Rect rect)
{
  // The pixels are copied without scaling, so a mismatch would read outside the spectrogram or
  // leave part of the place unpainted.
  if (spectrogram.columns != rect.width || spectrogram.rows != rect.height)
    throw std::logic_error("a spectrogram of another size than its place on the picture");
  Surface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, rect.width, rect.height), cairo_surface_destroy);
  // Cairo requires a flush before its pixels are touched directly, and the mark_dirty call after
  // the loop before it draws from them again.
  cairo_surface_flush(image.get());
  unsigned char* pixels = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  for (int y = 0; y < rect.height; ++y) {
    // The stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels.
    auto* line = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < rect.width; ++x) {
      // Row 0 of the spectrogram is its lowest band and belongs at the bottom, while image rows
      // run from the top.
      Rgb colour = tabulatedColour(spectrogram.level(x, rect.height - 1 - y));
      line[x] = static_cast<std::uint32_t>(colour.red) << 16 | static_cast<std::uint32_t>(colour.green) << 8
        | colour.blue;
    }
  }
  cairo_surface_mark_dirty(image.get());
  cairo_set_source_surface(cr, image.get(), rect.x, rect.y);
  cairo_paint(cr);

  // Short ticks on the left edge at round frequencies.
  setColour(cr, tickColour);
  cairo_set_line_width(cr, 1);
  for (double hz : frequencyTicks) {
    if (hz <= spectrogram.lowestHz || hz >= spectrogram.highestHz) continue;
    // A line one pixel wide is sharp only when centred on a pixel, hence the half; on a whole
    // coordinate it would smear over two rows.
    const double y = std::floor(frequencyY(spectrogram, rect, hz)) + 0.5;
    cairo_move_to(cr, rect.x, y);
    cairo_line_to(cr, rect.x + 4, y);
  }
  cairo_stroke(cr);
}

// scale (the largest magnitude drawn) fills the strip's height.
void drawWaveform(cairo_t* cr, const Waveform& waveform, Rect rect, float scale)
{
  fill(cr, rect, stripBackground);
  setColour(cr, waveformColour);
  cairo_set_line_width(cr, 1);
  const double middle = rect.y + rect.height / 2.0;
  // Pixels per unit of amplitude. In a strip 40 high with scale 0.5 this is 40, so a peak of 0.5
  // reaches 20 pixels up, exactly the edge. A scale of 0, when all is silent, is replaced by 1 to
  // avoid dividing by zero.
  const double half = rect.height / 2.0 / (scale > 0 ? scale : 1);
  // One column of the waveform per pixel; columns past its end keep the bare strip. The lowest and
  // highest values are indexed together, so they must be equally long.
  for (int x = 0; x < rect.width && x < static_cast<int>(waveform.lowest.size()); ++x) {
    const double top = middle - half * waveform.highest[static_cast<size_t>(x)];
    const double bottom = middle - half * waveform.lowest[static_cast<size_t>(x)];
    cairo_move_to(cr, rect.x + x + 0.5, std::floor(top));
    // At least one pixel tall, so that silence and constant stretches show as a line instead of
    // vanishing.
    cairo_line_to(cr, rect.x + x + 0.5, std::max(std::floor(top) + 1, std::ceil(bottom)));
  }
  cairo_stroke(cr);
}

// Fractions are cut off, not rounded: 24000 gives "24 kHz" and 100 gives "100 Hz".
std::string frequencyLabel(double hz)
{
  return hz >= 1000 ? std::to_string(static_cast<int>(hz / 1000)) + " kHz"
                    : std::to_string(static_cast<int>(hz)) + " Hz";
}

// Under the title: the colour bar from the quietest to the loudest level with dB marks, and
// what the parts of a tile mean.
void drawLegend(cairo_t* cr, double highestHz, float waveformPeak, const std::string& note)
{
  const int barWidth = 360;
  const Rect bar{margin + 20, margin + 28, barWidth, 10};
  for (int x = 0; x < bar.width; ++x) {
    // Sampled at the middle of each pixel column, so the bar covers the scale evenly from end to
    // end.
    const double level = colourScaleQuietestDb + (colourScaleLoudestDb - colourScaleQuietestDb) * (x + 0.5) / bar.width;
    fill(cr, Rect{bar.x + x, bar.y, 1, bar.height}, colourForLevel(level));
  }
  for (double level = colourScaleQuietestDb; level <= colourScaleLoudestDb; level += 20) {
    const double x = bar.x
      + bar.width * (level - colourScaleQuietestDb) / (colourScaleLoudestDb - colourScaleQuietestDb);
    text(cr, std::to_string(static_cast<int>(level)), x, bar.y + bar.height + 11, 10, 0.5);
  }
  text(cr, "dB", bar.x - 4, bar.y + bar.height, 10, 1);
  text(cr,
       "spectrogram: loudest bin per band (0 dB = a full-scale sine), log frequency "
         + frequencyLabel(spectrogramLowestHz) + " to " + frequencyLabel(highestHz)
         + ", ticks at 100 Hz, 1 kHz, 10 kHz",
       margin, bar.y + bar.height + 26, 10);
  char peak[32];
  // An amplitude of 0.5 prints as -6.0 dBFS. Silence is handled apart, since it has no finite
  // level, and prints as minus infinity.
  std::snprintf(peak, sizeof(peak), "%.1f dBFS", waveformPeak > 0 ? 20 * std::log10(waveformPeak) : -INFINITY);
  text(cr,
       "strip: waveform, its full height the loudest peak drawn (" + std::string(peak) + ")"
         + (note.empty() ? "" : "; " + note),
       margin, bar.y + bar.height + 40, 10);
}

// The largest magnitude in the waveforms, the scale of every strip; 0 when all are silent.
float waveformScale(const std::vector<const Waveform*>& waveforms)
{
  // Both extremes count by magnitude, since a column's lowest value may be farther from zero than
  // its highest.
  float peak = 0;
  for (const Waveform* waveform : waveforms)
    for (size_t i = 0; i < waveform->lowest.size(); ++i)
      peak = std::max({peak, std::abs(waveform->lowest[i]), std::abs(waveform->highest[i])});
  return peak;
}

// PNG bytes of an RGB24 surface. libpng at zlib's fastest level: spectrograms compress poorly
// at any level, and cairo's own writer spent most of a pack's summary compressing them.
std::vector<char> pngBytes(cairo_surface_t* surface)
{
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);

  std::vector<char> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // info is null when either creation failed, and png_destroy_write_struct accepts a null png, so
  // one branch serves both cases.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot encode the picture as PNG: out of memory");
  }
  // libpng reports errors by jumping back here with a non-zero value. png and info must be set
  // before this point and not reassigned later: locals changed between setjmp and the jump have
  // indeterminate values afterwards.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot encode the picture as PNG");
  }
  png_set_write_fn(
    png, &bytes,
    [](png_structp writer, png_bytep data, png_size_t length) {
      // libpng hands over the file in pieces, in order; each is appended to the vector given as
      // the io pointer.
      auto* out = static_cast<std::vector<char>*>(png_get_io_ptr(writer));
      out->insert(out->end(), data, data + length);
    },
    nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  // No row filter: the spectrograms' noise gains nothing from prediction, and their flat parts
  // compress best as they are (64 tiles: 1.64 MB against 1.89 MB with libpng's adaptive filter).
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  // Each RGB24 pixel is a native-endian word 0x00RRGGBB: in the memory of the little-endian
  // machines this builds for, the bytes B, G, R and an unused one.
  png_set_bgr(png);
  // When writing, this drops the fourth byte instead of adding one. The pixel 0x00102030 lies in
  // memory as 30 20 10 00 and is written as 10 20 30.
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<std::ptrdiff_t>(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// A blank picture of width x height in the sheet's background colour.
std::pair<Surface, Context> canvas(int width, int height)
{
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
  // Cairo returns a surface in an error state, not null, when it cannot create one, for instance
  // when the size is too large, so the status has to be asked.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height)
                             + " pixels");
  Context context(cairo_create(surface.get()), cairo_destroy);
  fill(context.get(), Rect{0, 0, width, height}, background);
  return {std::move(surface), std::move(context)};
}

} // namespace

Rgb colourForLevel(double levelDb)
{
  const double position = std::clamp((levelDb - colourScaleQuietestDb) / (colourScaleLoudestDb - colourScaleQuietestDb),
                                     0.0, 1.0);
  // Finds the first stop at or above the position, starting at 1 so that there is a stop below it,
  // and ending at the last. Position 0.45 lies between the stops at 0.35 and 0.55, so t is 0.5 and
  // the colour is 155, 35, 95.
  size_t upper = 1;
  while (upper + 1 < colourStops.size() && colourStops[upper].position < position) ++upper;
  const ColourStop& a = colourStops[upper - 1];
  const ColourStop& b = colourStops[upper];
  const double t = std::clamp((position - a.position) / (b.position - a.position), 0.0, 1.0);
  auto mix = [t](std::uint8_t from, std::uint8_t to) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
  };
  return Rgb{mix(a.colour.red, b.colour.red), mix(a.colour.green, b.colour.green), mix(a.colour.blue, b.colour.blue)};
}

SheetLayout contactSheetLayout(size_t count)
{
  SheetLayout layout;
  const int rows = [&] {
    // The smallest square grid that holds the tiles, with rows then rounded up: 10 tiles give 4
    // columns and 3 rows. An empty sheet still gets one column and one row. The columns must be
    // set before the row count below divides by them.
    layout.columns = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))), 1, maximumColumns);
    return std::max(
      1, static_cast<int>((count + static_cast<size_t>(layout.columns) - 1) / static_cast<size_t>(layout.columns)));
  }();
  layout.width = std::max(2 * margin + layout.columns * sheetTileSize.width + (layout.columns - 1) * gap,
                          2 * margin + legendWidth);
  layout.height = margin + headerHeight + rows * sheetTileHeight + (rows - 1) * gap + margin;
  return layout;
}

Rect SheetLayout::spectrogram(size_t index) const
{
  // Tiles fill each row from left to right: with 4 columns, index 5 is column 1 of row 1.
  const int column = static_cast<int>(index % static_cast<size_t>(columns));
  const int row = static_cast<int>(index / static_cast<size_t>(columns));
  return Rect{margin + column * (sheetTileSize.width + gap), margin + headerHeight + row * (sheetTileHeight + gap),
              sheetTileSize.width, sheetTileSize.spectrogramHeight};
}

Rect SheetLayout::waveform(size_t index) const
{
  Rect above = spectrogram(index);
  return Rect{above.x, above.y + above.height + stripGap, above.width, sheetTileSize.waveformHeight};
}

Rect SheetLayout::caption(size_t index) const
{
  Rect above = waveform(index);
  return Rect{above.x, above.y + above.height, above.width, captionHeight};
}

std::vector<char> drawContactSheet(const std::vector<SoundPicture>& tiles, const std::string& title,
                                   const std::string& note)
{
  const SheetLayout layout = contactSheetLayout(tiles.size());
  auto [surface, context] = canvas(layout.width, layout.height);
  cairo_t* cr = context.get();
  std::vector<const Waveform*> waveforms;
  for (const auto& tile : tiles) waveforms.push_back(&tile.waveform);
  // One scale for all tiles, so that strip heights can be compared across the sheet; a quiet sound
  // looks small beside a loud one.
  const float scale = waveformScale(waveforms);
  text(cr, title, margin, margin + 16, 16, 0, true);
  // The legend names the first tile's upper frequency for the whole sheet; an empty sheet has no
  // tile to ask and uses 24000.
  drawLegend(cr, tiles.empty() ? 24000 : tiles.front().spectrogram.highestHz, scale, note);
  for (size_t i = 0; i < tiles.size(); ++i) {
    drawSpectrogram(cr, tiles[i].spectrogram, layout.spectrogram(i));
    drawWaveform(cr, tiles[i].waveform, layout.waveform(i), scale);
    Rect caption = layout.caption(i);
    // Clips the caption to its tile so that a long one does not run into the neighbour. A clip can
    // only shrink, so the state is saved and restored for the next tile.
    cairo_save(cr);
    cairo_rectangle(cr, caption.x, caption.y, caption.width, caption.height);
    cairo_clip(cr);
    text(cr, tiles[i].caption, caption.x, caption.y + 12, 11);
    cairo_restore(cr);
  }
  return pngBytes(surface.get());
}

// Each rectangle is placed from the one above it, and the picture's size from the last, so the
// order of these steps matters. The time labels go in the space between waveform and caption.
FullWidthLayout fullWidthLayout()
{
  FullWidthLayout layout;
  layout.spectrogram = Rect{margin + axisWidth, margin + headerHeight, fullWidthSize.width,
                            fullWidthSize.spectrogramHeight};
  layout.waveform = Rect{layout.spectrogram.x, layout.spectrogram.y + layout.spectrogram.height + stripGap,
                         fullWidthSize.width, fullWidthSize.waveformHeight};
  layout.caption = Rect{layout.spectrogram.x, layout.waveform.y + layout.waveform.height + timeAxisHeight,
                        fullWidthSize.width, captionHeight + 4};
  layout.width = layout.spectrogram.x + fullWidthSize.width + margin;
  layout.height = layout.caption.y + layout.caption.height + margin;
  return layout;
}

std::vector<char> drawFullWidth(const SoundPicture& sound, double seconds, const std::string& title)
{
  const FullWidthLayout layout = fullWidthLayout();
  auto [surface, context] = canvas(layout.width, layout.height);
  cairo_t* cr = context.get();
  const float scale = waveformScale({&sound.waveform});
  text(cr, title, margin, margin + 16, 16, 0, true);
  drawLegend(cr, sound.spectrogram.highestHz, scale, "");
  drawSpectrogram(cr, sound.spectrogram, layout.spectrogram);
  drawWaveform(cr, sound.waveform, layout.waveform, scale);

  // The same limits as for the ticks, so each label has its tick. The 4 pixels lower the baseline
  // to centre the text on it.
  for (double hz : frequencyTicks)
    if (hz > sound.spectrogram.lowestHz && hz < sound.spectrogram.highestHz)
      text(cr, frequencyLabel(hz), layout.spectrogram.x - 6, frequencyY(sound.spectrogram, layout.spectrogram, hz) + 4,
           11, 1);
  // A time mark at each whole second, or each tenth for short sounds.
  const double step = seconds >= 2 ? 1 : 0.1;
  // Positions come from a whole count, so rounding errors do not add up. The small allowance keeps
  // the final mark: for 0.3 seconds, 3 * 0.1 is slightly more than 0.3 in floating point. seconds
  // must be positive, since it divides each position.
  for (int mark = 0; mark * step <= seconds + 1e-9; ++mark) {
    const double x = layout.waveform.x + layout.waveform.width * (mark * step) / seconds;
    char label[16];
    std::snprintf(label, sizeof(label), step < 1 ? "%.1f s" : "%.0f s", mark * step);
    // Labels are centred on their marks, but the last is held 16 pixels inside the right end so
    // that it stays on the picture.
    text(cr, label, std::min<double>(x, layout.waveform.x + layout.waveform.width - 16),
         layout.waveform.y + layout.waveform.height + 14, 11, 0.5);
  }
  text(cr, sound.caption, layout.caption.x, layout.caption.y + 14, 13);
  return pngBytes(surface.get());
}

} // namespace Analysis

#if defined(__SANITIZE_ADDRESS__)
// The captions' fonts come through fontconfig, which loses a few bytes once while parsing its
// configuration; that is not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Keeps the leak checker from printing a summary of the suppressions it matched.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
