// Drawing sounds with cairo: one tile per sound (spectrogram, waveform strip, caption) on a
// contact sheet, or one sound at full width. Every picture shares one fixed dB colour scale,
// so that tiles compare with each other and with the legend.
#pragma once

#include "spectrogram.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Analysis {

struct Rgb {
  std::uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// The colour scale: black at and below the quietest level, through purple, red and orange,
// to pale yellow at and above the loudest; brightness rises with the level.
constexpr double colourScaleQuietestDb = -120;
constexpr double colourScaleLoudestDb = -20;
Rgb colourForLevel(double levelDb);

// What one tile shows; the spectrogram and waveform have one column per pixel of its size.
struct SoundPicture {
  std::string caption;
  Spectrogram spectrogram;
  Waveform waveform;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The sizes of the parts of a tile, in pixels.
struct TileSize {
  int width;
  int spectrogramHeight;
  int waveformHeight;
};
constexpr TileSize sheetTileSize{192, 96, 20};
constexpr TileSize fullWidthSize{1200, 400, 80};

// Where things are on a contact sheet of count tiles, filled row by row.
struct SheetLayout {
  int width = 0;
  int height = 0;
  int columns = 0;
  Rect spectrogram(size_t index) const;
  Rect waveform(size_t index) const;
  Rect caption(size_t index) const;
};
SheetLayout contactSheetLayout(size_t count);

// A contact sheet as PNG bytes: title and legend (with note, such as what the captions say),
// then the tiles in order. Every waveform strip has the scale of the loudest.
std::vector<char> drawContactSheet(const std::vector<SoundPicture>& tiles, const std::string& title,
                                   const std::string& note);

// Where things are on a picture of one sound at full width.
struct FullWidthLayout {
  int width = 0;
  int height = 0;
  Rect spectrogram;
  Rect waveform;
  Rect caption;
};
FullWidthLayout fullWidthLayout();

// One sound of seconds at full width, with frequency and time axes, as PNG bytes.
std::vector<char> drawFullWidth(const SoundPicture& sound, double seconds, const std::string& title);

} // namespace Analysis
