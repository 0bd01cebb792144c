// Pictures of a sound as numbers: a spectrogram on a logarithmic frequency axis, and the
// waveform's extent per column.
#pragma once

#include <span>
#include <vector>

namespace Analysis {

// Levels in dB, where a full-scale sine centred on a bin reads 0 dB.
struct Spectrogram {
  int columns = 0;
  int rows = 0;
  double lowestHz = 0;         // the bottom edge of row 0
  double highestHz = 0;        // the top edge of the last row (the Nyquist frequency)
  std::vector<float> levelsDb; // rows * columns, row 0 (lowest frequency) first

  float level(int column, int row) const { return levelsDb[static_cast<size_t>(row) * columns + column]; }
};

// The frequency of the spectrogram's bottom edge.
constexpr double spectrogramLowestHz = 40;

// Column c shows a Hann-windowed frame of about 43 ms (a power of two of samples) centred at
// (c + 1/2) / columns of the render; row r shows the loudest bin in its band, the bands
// splitting lowest to Nyquist evenly on a logarithmic axis (a band between two bins takes
// their levels interpolated at its centre). Silence is -infinity dB.
Spectrogram computeSpectrogram(std::span<const float> samples, double sampleRate, int columns, int rows);

// The smallest and largest sample under each of columns equal parts of the render.
struct Waveform {
  std::vector<float> lowest;
  std::vector<float> highest;
};
Waveform computeWaveform(std::span<const float> samples, int columns);

} // namespace Analysis
