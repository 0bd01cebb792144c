// The rate of a tremolo: a steady, periodic swell of a sound's level.
#pragma once

#include <optional>
#include <span>

namespace Analysis {

// How the rate is found (the level is taken as in the decay measure, in dB):
// - the level of consecutive 5 ms windows from the 0.25 s after the attack (the loudest window) to
//   the end or to where the sound has fallen 60 dB below its loudest, at least 2 s of it;
// - less its own 0.5 s moving average, which takes away the decay and anything slower than the
//   tremolos that are heard as such;
// - its spectrum under a Hann window, zero-padded to 16384 points; the tremolo is the strongest
//   peak from 1 to 25 Hz, its frequency refined between bins on a parabola of log power;
// - it counts only when the swell is at least 1 dB RMS and the peak's main lobe holds at least
//   60 % of the swell's power from 0.5 to 50 Hz: a ragged level (many partials beating, noise)
//   spreads its power and is no tremolo. Two strong partials that beat steadily do swell
//   periodically, and are heard and counted as a tremolo.
constexpr double tremoloLowestHz = 1;
constexpr double tremoloHighestHz = 25;
constexpr double tremoloSmallestSwellDb = 1;
constexpr double tremoloSmallestPeakShare = 0.6;

// The tremolo rate in Hz of one channel of rendered samples; empty when it has none.
std::optional<double> tremoloRateHz(std::span<const float> samples, double sampleRate);

} // namespace Analysis
