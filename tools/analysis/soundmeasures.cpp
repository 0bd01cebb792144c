#include "soundmeasures.h"

#include "fouriertransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Analysis {
namespace {

constexpr double silenceDb = -std::numeric_limits<double>::infinity();

// dBFS of an amplitude; -infinity for 0.
double amplitudeDb(double amplitude) { return amplitude > 0 ? 20 * std::log10(amplitude) : silenceDb; }

// The RMS level in dB of each whole window; one window of everything for a render shorter
// than a window.
std::vector<double> windowLevelsDb(std::span<const float> samples, size_t window)
{
  std::vector<double> levels = windowPowers(samples, std::min(window, samples.size()));
  for (double& level : levels) level = amplitudeDb(std::sqrt(level));
  return levels;
}

std::optional<double> decayTime(std::span<const float> samples, double sampleRate)
{
  const auto window = std::max<size_t>(1, static_cast<size_t>(std::lround(decayWindowSeconds * sampleRate)));
  std::vector<double> levels = windowLevelsDb(samples, window);
  if (levels.empty()) return std::nullopt;
  const size_t loudest = static_cast<size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
  if (levels[loudest] == silenceDb) return std::nullopt;
  const double threshold = levels[loudest] - decayRangeDb;
  size_t lastAbove = levels.size() - 1;
  while (levels[lastAbove] < threshold) --lastAbove;       // stops at the loudest window at the latest
  if (lastAbove + 1 == levels.size()) return std::nullopt; // still within 60 dB at the end
  // Between the last window at or above the threshold and the next, which is below; a silent
  // window counts as far below rather than infinitely so.
  const double above = levels[lastAbove];
  const double below = std::max(levels[lastAbove + 1], threshold - decayRangeDb);
  const double fraction = above == below ? 0 : (above - threshold) / (above - below);
  const double windows = static_cast<double>(lastAbove - loudest) + fraction;
  return windows * static_cast<double>(window) / sampleRate;
}

struct SpectralShape {
  double centroidHz = 0;
  double rolloffHz = 0;
};

SpectralShape spectralShape(std::span<const float> firstSecond, double sampleRate)
{
  SpectralShape shape;
  if (firstSecond.empty()) return shape;
  PowerSpectrum spectrum(firstSecond.size());
  std::vector<double> frame = hannWindow(firstSecond.size());
  for (size_t i = 0; i < frame.size(); ++i) frame[i] *= firstSecond[i];
  std::vector<double> power(spectrum.binCount());
  spectrum.compute(frame, power);

  const double binHz = sampleRate / static_cast<double>(firstSecond.size());
  double total = 0;
  double weighted = 0;
  for (size_t k = 0; k < power.size(); ++k) {
    total += power[k];
    weighted += power[k] * static_cast<double>(k) * binHz;
  }
  if (!(total > 0)) return shape;
  shape.centroidHz = weighted / total;

  // Bin k covers (k - 1/2, k + 1/2) bins; bin 0 starts at 0 Hz and the last ends at its centre
  // when it is the Nyquist bin.
  const double target = rolloffFraction * total;
  double below = 0;
  for (size_t k = 0; k < power.size(); ++k) {
    const double low = k == 0 ? 0 : (static_cast<double>(k) - 0.5) * binHz;
    const double high = std::min((static_cast<double>(k) + 0.5) * binHz, sampleRate / 2);
    if (below + power[k] >= target && power[k] > 0) {
      shape.rolloffHz = low + (high - low) * (target - below) / power[k];
      break;
    }
    below += power[k];
  }
  return shape;
}

} // namespace

double meanPower(std::span<const float> samples)
{
  if (samples.empty()) return 0;
  double sum = 0;
  for (float sample : samples) sum += static_cast<double>(sample) * sample;
  return sum / static_cast<double>(samples.size());
}

std::vector<double> windowPowers(std::span<const float> samples, size_t window)
{
  std::vector<double> powers;
  for (size_t start = 0; window > 0 && start + window <= samples.size(); start += window)
    powers.push_back(meanPower(samples.subspan(start, window)));
  return powers;
}

SoundMeasures measureSound(std::span<const float> samples, double sampleRate)
{
  const size_t secondLength = std::min(samples.size(), static_cast<size_t>(std::llround(sampleRate)));
  const std::span<const float> firstSecond = samples.first(secondLength);

  double peak = 0;
  for (float sample : samples) peak = std::max(peak, static_cast<double>(std::abs(sample)));
  SpectralShape shape = spectralShape(firstSecond, sampleRate);

  SoundMeasures measures{};
  measures.peakDb = amplitudeDb(peak);
  measures.rmsFirstSecondDb = amplitudeDb(std::sqrt(meanPower(firstSecond)));
  measures.decay60Seconds = decayTime(samples, sampleRate);
  measures.centroidHz = shape.centroidHz;
  measures.rolloff85Hz = shape.rolloffHz;
  return measures;
}

} // namespace Analysis
