/*
 * Treats the level of a sound as a signal of its own and looks for one dominant frequency in it.
 * tremoloRateHz is a chain of steps, several of which can end it with an empty result: cut out the
 * stretch after the attack, subtract the slow trend, transform what is left, pick the strongest
 * bin and check its share of the power. Positions in time count level windows at levelRate per
 * second, while positions in the spectrum count bins of binHz.
 */
#include "tremolorate.h"

#include "fouriertransform.h"
#include "soundmeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Analysis {
namespace {

constexpr double windowSeconds = 0.005;
constexpr double attackSeconds = 0.25;
constexpr double trendSeconds = 0.5;
constexpr double shortestSpanSeconds = 2;
constexpr double rangeDb = 60;
constexpr size_t spectrumSize = 16384;
constexpr double swellLowestHz = 0.5;
constexpr double swellHighestHz = 50;

// The level of each whole window in dB; a floor far below anything heard keeps silence finite.
std::vector<double> levelsDb(std::span<const float> samples, size_t window)
{
  std::vector<double> levels = windowPowers(samples, window);
  for (double& level : levels) level = 10 * std::log10(std::max(level, 1e-30));
  return levels;
}

} // namespace

std::optional<double> tremoloRateHz(std::span<const float> samples, double sampleRate)
{
  const auto window = std::max<size_t>(1, static_cast<size_t>(std::lround(windowSeconds * sampleRate)));
  const double levelRate = sampleRate / static_cast<double>(window);
  std::vector<double> levels = levelsDb(samples, window);
  if (levels.empty())
    return std::nullopt;
  const size_t loudest = static_cast<size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
  const size_t begin = loudest + static_cast<size_t>(std::lround(attackSeconds * levelRate));
  size_t end = levels.size();
  // Trims from the back only, so a deep dip in the middle of the sound stays in the stretch.
  while (end > begin && levels[end - 1] < levels[loudest] - rangeDb)
    --end;
  const auto trend = static_cast<size_t>(std::lround(trendSeconds * levelRate));
  // begin can lie past end when the loudest window comes late, so the first test must run before
  // the unsigned end - begin. At 200 levels per second the stretch needs 400 levels.
  if (end <= begin + trend || static_cast<double>(end - begin) < shortestSpanSeconds * levelRate)
    return std::nullopt;

  // The swell: each level less the centred moving average around it, where the average fits.
  std::vector<double> prefix(levels.size() + 1, 0);
  for (size_t i = 0; i < levels.size(); ++i)
    prefix[i + 1] = prefix[i] + levels[i];
  const size_t half = trend / 2;
  std::vector<double> swell;
  // The prefix difference is the sum of levels i - half to i + half. Starting at begin + half
  // keeps the attack out of the averages; 1150 levels with half = 50 leave 1050 values.
  for (size_t i = begin + half; i + half < end; ++i)
    swell.push_back(levels[i] - (prefix[i + half + 1] - prefix[i - half]) / static_cast<double>(2 * half + 1));
  if (swell.size() < 2)
    return std::nullopt;
  double swellPower = 0;
  for (double value : swell)
    swellPower += value * value;
  if (std::sqrt(swellPower / static_cast<double>(swell.size())) < tremoloSmallestSwellDb)
    return std::nullopt;

  const size_t size = std::max(spectrumSize, swell.size());
  std::vector<double> frame(size, 0.0);
  std::vector<double> taper = hannWindow(swell.size());
  for (size_t i = 0; i < swell.size(); ++i)
    frame[i] = swell[i] * taper[i];
  PowerSpectrum spectrum(size);
  std::vector<double> power(spectrum.binCount());
  spectrum.compute(frame, power);

  const double binHz = levelRate / static_cast<double>(size);
  auto bin = [&](double hz) { return std::min(power.size() - 1, static_cast<size_t>(std::lround(hz / binHz))); };
  size_t peak = bin(tremoloLowestHz);
  for (size_t k = bin(tremoloLowestHz); k <= bin(tremoloHighestHz); ++k)
    if (power[k] > power[peak])
      peak = k;
  if (peak == 0 || peak + 1 >= power.size() || !(power[peak] > 0))
    return std::nullopt;
  // The peak's own bins: its main lobe under the window, as wide as the swell's resolution.
  const auto lobe = std::max<size_t>(1, static_cast<size_t>(std::ceil(2.0 * static_cast<double>(size) /
                                                                      static_cast<double>(swell.size()))));
  double total = 0;
  double inPeak = 0;
  for (size_t k = bin(swellLowestHz); k <= bin(swellHighestHz); ++k) {
    total += power[k];
    // Adds lobe to k because peak - lobe could wrap below zero: 300 swell values give a lobe of
    // 110 bins, while 1 Hz is bin 82.
    if (k + lobe >= peak && k <= peak + lobe)
      inPeak += power[k];
  }
  if (!(total > 0) || inPeak / total < tremoloSmallestPeakShare)
    return std::nullopt;

  const double below = std::log(std::max(power[peak - 1], 1e-300));
  const double centre = std::log(power[peak]);
  const double above = std::log(std::max(power[peak + 1], 1e-300));
  const double curvature = below - 2 * centre + above;
  // The vertex leans towards the stronger neighbour: logs of 1, 3 and 2 give a curvature of -3 and
  // an offset of +0.17 bins.
  const double offset = curvature < 0 ? 0.5 * (below - above) / curvature : 0;
  return (static_cast<double>(peak) + std::clamp(offset, -0.5, 0.5)) * binHz;
}

} // namespace Analysis
