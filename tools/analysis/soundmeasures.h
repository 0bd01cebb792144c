// Numbers that say how a rendered sound behaves: how loud, how long it rings, how bright.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace Analysis {

struct SoundMeasures {
  double peakDb;           // dBFS of the largest |sample|; -infinity for silence
  double rmsFirstSecondDb; // dBFS of the RMS over the first second; -infinity for silence
  // Seconds from the peak until the level falls 60 dB below the peak for good; empty when it
  // rings past the end (or silence).
  std::optional<double> decay60Seconds;
  double centroidHz;  // spectral centroid over the first second
  double rolloff85Hz; // frequency below which 85 % of the first second's spectral energy lies
};

// How the measures are taken (0 dBFS is a sample of magnitude 1):
// - the first second is the first round(sampleRate) samples, or all of a shorter render;
// - the level for the decay is the RMS over consecutive 10 ms windows (a trailing part window
//   is left out); the decay runs from the centre of the loudest window to the point, found by
//   linear interpolation in dB between window centres, after which every window stays more
//   than 60 dB below the loudest;
// - the spectrum is the power spectrum of the first second under a Hann window, one FFT over
//   its whole length (bins 1/length apart); the centroid is the power-weighted mean bin
//   frequency, the roll-off spreads each bin's power evenly over its width and interpolates
//   where the running sum reaches 85 %; both are 0 Hz for silence.
constexpr double decayWindowSeconds = 0.01;
constexpr double decayRangeDb = 60;
constexpr double rolloffFraction = 0.85;

// Measures one channel of rendered samples.
SoundMeasures measureSound(std::span<const float> samples, double sampleRate);

// The mean of the squared samples, summed in double in sample order; 0 for none. Every level
// the measures take comes from it.
double meanPower(std::span<const float> samples);

// The mean power of each whole window of window samples, from the first sample on.
std::vector<double> windowPowers(std::span<const float> samples, size_t window);

} // namespace Analysis
