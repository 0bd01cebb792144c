/*
 * Reduces samples to the numbers a picture is drawn from. computeSpectrogram settles the frame
 * size, the full-scale power and the bins of each row once, then takes the columns one after
 * another: window a frame, transform it through PowerSpectrum, reduce the bins to one dB level per
 * row. All columns share one frame buffer and one power buffer, so the column loop cannot simply
 * be split over threads. computeWaveform needs none of this and reads the samples directly.
 */
#include "spectrogram.h"

#include "fouriertransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Analysis {
namespace {

constexpr double frameSeconds = 0.043;

size_t frameSizeFor(double sampleRate)
{
  // Gives the power of two between 2/3 and 4/3 of the target length, but at least 16. At 48000 Hz
  // the target is 2064 samples: 1024 * 1.5 = 1536 falls short of it, 2048 * 1.5 = 3072 does not,
  // so frames have 2048 samples.
  size_t size = 16;
  while (static_cast<double>(size) * 1.5 < frameSeconds * sampleRate) size *= 2;
  return size;
}

// The bins that row r of rows shows, and where its centre falls between bins.
struct Band {
  size_t firstBin = 0; // the first bin whose centre lies inside, or the bin below the centre
  size_t endBin = 0;   // one past the last inside; equal to firstBin when none lies inside
  double centreBin = 0;
};

std::vector<Band> bandsFor(int rows, double lowestHz, double highestHz, double binHz, size_t binCount)
{
  std::vector<Band> bands(static_cast<size_t>(rows));
  const double ratio = highestHz / lowestHz;
  auto edge = [&](double fraction) { return lowestHz * std::pow(ratio, fraction) / binHz; };
  for (int r = 0; r < rows; ++r) {
    const double low = edge(static_cast<double>(r) / rows);
    const double high = edge(static_cast<double>(r + 1) / rows);
    Band& band = bands[static_cast<size_t>(r)];
    // The geometric mean is the middle of the band on a logarithmic axis.
    band.centreBin = std::sqrt(low * high);
    band.firstBin = std::min(binCount - 1, static_cast<size_t>(std::ceil(low)));
    band.endBin = std::min(binCount, static_cast<size_t>(std::floor(high)) + 1);
    // Low rows can be narrower than a bin. With 96 rows at 48000 Hz, row 0 spans bins 1.71 to 1.82
    // and holds no bin centre, so it gets firstBin = endBin = 1, and bandPower interpolates at
    // 1.76.
    if (band.endBin <= band.firstBin || static_cast<double>(band.firstBin) >= high) {
      band.firstBin = std::min(binCount - 1, static_cast<size_t>(std::floor(band.centreBin)));
      band.endBin = band.firstBin;
    }
  }
  return bands;
}

double bandPower(const Band& band, const std::vector<double>& power)
{
  if (band.endBin > band.firstBin)
    return *std::max_element(power.begin() + static_cast<std::ptrdiff_t>(band.firstBin),
                             power.begin() + static_cast<std::ptrdiff_t>(band.endBin));
  // Interpolates power, not dB; at the last bin there is no neighbour above, so the bin stands in
  // for it.
  const size_t above = std::min(band.firstBin + 1, power.size() - 1);
  const double fraction = std::clamp(band.centreBin - static_cast<double>(band.firstBin), 0.0, 1.0);
  return power[band.firstBin] + (power[above] - power[band.firstBin]) * fraction;
}

} // namespace

Spectrogram computeSpectrogram(std::span<const float> samples, double sampleRate, int columns, int rows)
{
  Spectrogram picture;
  picture.columns = columns;
  picture.rows = rows;
  picture.lowestHz = spectrogramLowestHz;
  picture.highestHz = sampleRate / 2;
  picture.levelsDb.assign(static_cast<size_t>(columns) * rows, -std::numeric_limits<float>::infinity());
  if (columns <= 0 || rows <= 0) return picture;

  const size_t frameSize = frameSizeFor(sampleRate);
  PowerSpectrum spectrum(frameSize);
  const std::vector<double> window = hannWindow(frameSize);
  double windowSum = 0;
  for (double w : window) windowSum += w;
  // A sine of amplitude A centred on a bin has |X| = A * sum(window) / 2 there.
  const double fullScalePower = windowSum * windowSum / 4;
  const std::vector<Band> bands = bandsFor(rows, picture.lowestHz, picture.highestHz,
                                           sampleRate / static_cast<double>(frameSize), spectrum.binCount());

  std::vector<double> frame(frameSize);
  std::vector<double> power(spectrum.binCount());
  const auto length = static_cast<double>(samples.size());
  for (int c = 0; c < columns; ++c) {
    // Signed, because early frames start before the sound: with 1200 columns over 288000 samples,
    // column 0 is centred on sample 120, and its 2048-sample frame starts at -904.
    const auto centre = static_cast<std::ptrdiff_t>(std::floor((c + 0.5) * length / columns));
    const std::ptrdiff_t start = centre - static_cast<std::ptrdiff_t>(frameSize / 2);
    for (size_t i = 0; i < frameSize; ++i) {
      const std::ptrdiff_t n = start + static_cast<std::ptrdiff_t>(i);
      frame[i] = n >= 0 && n < static_cast<std::ptrdiff_t>(samples.size()) ? window[i] * samples[static_cast<size_t>(n)]
                                                                           : 0;
    }
    spectrum.compute(frame, power);
    for (int r = 0; r < rows; ++r) {
      const double level = bandPower(bands[static_cast<size_t>(r)], power) / fullScalePower;
      picture.levelsDb[static_cast<size_t>(r) * columns + c] = level > 0 ? static_cast<float>(10 * std::log10(level))
                                                                         : -std::numeric_limits<float>::infinity();
    }
  }
  return picture;
}

Waveform computeWaveform(std::span<const float> samples, int columns)
{
  Waveform waveform;
  waveform.lowest.assign(static_cast<size_t>(std::max(columns, 0)), 0.0f);
  waveform.highest.assign(waveform.lowest.size(), 0.0f);
  for (int c = 0; c < columns && !samples.empty(); ++c) {
    const size_t begin = samples.size() * static_cast<size_t>(c) / static_cast<size_t>(columns);
    // Each column gets at least one sample, since an empty range would leave nothing to
    // dereference: 3 samples over 5 columns show samples 0, 0, 1, 1, 2.
    const size_t end = std::max(begin + 1, samples.size() * static_cast<size_t>(c + 1) / static_cast<size_t>(columns));
    auto [low, high] = std::minmax_element(
      samples.begin() + static_cast<std::ptrdiff_t>(std::min(begin, samples.size() - 1)),
      samples.begin() + static_cast<std::ptrdiff_t>(std::min(end, samples.size())));
    waveform.lowest[static_cast<size_t>(c)] = *low;
    waveform.highest[static_cast<size_t>(c)] = *high;
  }
  return waveform;
}

} // namespace Analysis
