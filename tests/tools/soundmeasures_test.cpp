// The sound measures on signals whose answers are known.
#include "soundmeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using Analysis::measureSound;
using Analysis::SoundMeasures;

constexpr double pi = std::numbers::pi;
// The level of silence: 20 log10(0) is negative infinity.
constexpr double infinity = std::numeric_limits<double>::infinity();

std::vector<float> generate(double seconds, double rate, const std::function<double(double)>& signal)
{
  // Rounds instead of truncating, so a product that lands a hair below a whole number does not
  // cost the last sample.
  std::vector<float> samples(static_cast<size_t>(std::llround(seconds * rate)));
  // Time is worked out from the index for each sample, so no rounding error builds up over a long
  // render.
  for (size_t n = 0; n < samples.size(); ++n) samples[n] = static_cast<float>(signal(static_cast<double>(n) / rate));
  return samples;
}

// The time constant of an exponential that falls 60 dB in t60 seconds.
double timeConstantFor(double t60) { return t60 / std::log(1000.0); }

// One steady tone and how closely its spectrum must be placed. Frequencies stay below half the
// rate, so the tone does not alias.
struct Sine {
  double frequency;
  double amplitude;
  double rate;
  double spectralTolerance; // Hz, for centroid and roll-off
};

class SineMeasuresTest : public testing::TestWithParam<Sine> {};

// A steady sine: its level, all its energy at its frequency, and no decay within the render.
TEST_P(SineMeasuresTest, CentroidAndRolloffSitAtItsFrequency)
{
  const Sine sine = GetParam();
  // 1.5 s is longer than the second that the RMS covers. That second holds a whole number of half
  // cycles even at 1234.5 Hz (2469 of them), so the mean square is half the squared amplitude.
  auto samples = generate(1.5, sine.rate,
                          [&](double t) { return sine.amplitude * std::sin(2 * pi * sine.frequency * t); });
  SoundMeasures measures = measureSound(samples, sine.rate);
  // An amplitude of 0.5 gives a peak of -6.02 dB and an RMS of -9.03 dB, as a sine's RMS is its
  // amplitude over the square root of two.
  EXPECT_NEAR(measures.peakDb, 20 * std::log10(sine.amplitude), 0.01);
  EXPECT_NEAR(measures.rmsFirstSecondDb, 20 * std::log10(sine.amplitude / std::sqrt(2.0)), 0.01);
  EXPECT_FALSE(measures.decay60Seconds.has_value());
  EXPECT_NEAR(measures.centroidHz, sine.frequency, sine.spectralTolerance);
  EXPECT_NEAR(measures.rolloff85Hz, sine.frequency, sine.spectralTolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, SineMeasuresTest,
                         testing::Values(Sine{1000, 1.0, 48000, 1.0}, Sine{440, 0.5, 44100, 1.0},
                                         Sine{1234.5, 0.25, 48000, 1.0}, Sine{9000, 0.1, 96000, 1.0},
                                         Sine{60, 1.0, 8000, 1.0}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, and must be
                           // unique. Ten times the frequency keeps one decimal without a point:
                           // 1234.5 Hz at 48000 becomes 12345dHzAt48000.
                           return std::to_string(static_cast<int>(info.param.frequency * 10)) + "dHzAt"
                             + std::to_string(static_cast<int>(info.param.rate));
                         });

TEST(SoundMeasuresTest, ExponentialDecayFallsSixtyDecibelsAtItsRate)
{
  // The longest decay, 2.9 s, still reaches -60 dB just inside the 3 s render.
  for (double t60 : {0.25, 1.5, 2.9}) {
    const double tau = timeConstantFor(t60);
    auto samples = generate(3, 48000, [&](double t) { return std::exp(-t / tau); });
    SoundMeasures measures = measureSound(samples, 48000);
    ASSERT_TRUE(measures.decay60Seconds.has_value()) << t60;
    // 1e-4 s is about five samples at 48 kHz, so the result must be finer than a coarse step
    // between level readings.
    EXPECT_NEAR(*measures.decay60Seconds, t60, 1e-4);
    // The first sample is exp(0) = 1, which is full scale.
    EXPECT_NEAR(measures.peakDb, 0, 1e-9);
  }
}

TEST(SoundMeasuresTest, DecayingSineFallsSixtyDecibelsAtItsEnvelopesRate)
{
  const double tau = timeConstantFor(0.8);
  auto samples = generate(2, 48000, [&](double t) { return std::exp(-t / tau) * std::sin(2 * pi * 2000 * t); });
  SoundMeasures measures = measureSound(samples, 48000);
  ASSERT_TRUE(measures.decay60Seconds.has_value());
  EXPECT_NEAR(*measures.decay60Seconds, 0.8, 0.002);
}

TEST(SoundMeasuresTest, DecaySlowerThanTheRenderRingsPastTheEnd)
{
  // At 60 dB in 4 s the level has dropped only 30 dB when the 2 s render ends. The measure must
  // then report no decay time, not extrapolate to 4 s.
  const double tau = timeConstantFor(4);
  auto samples = generate(2, 48000, [&](double t) { return std::exp(-t / tau) * std::sin(2 * pi * 700 * t); });
  EXPECT_FALSE(measureSound(samples, 48000).decay60Seconds.has_value());
}

// A quiet echo after a gap keeps the sound within 60 dB until the echo ends.
TEST(SoundMeasuresTest, DecayRunsToTheLastTimeTheLevelIsWithinSixtyDecibels)
{
  // The echo at 0.01 is 40 dB below the tone, so it counts. A search that stopped at the first
  // drop below -60 dB would end in the gap, near 0.1 s.
  auto samples = generate(2, 48000, [](double t) {
    const double tone = std::sin(2 * pi * 1000 * t);
    return t < 0.1 ? tone : t >= 0.6 && t < 0.7 ? 0.01 * tone : 0.0;
  });
  SoundMeasures measures = measureSound(samples, 48000);
  ASSERT_TRUE(measures.decay60Seconds.has_value());
  // From the first (loudest) window's centre to between the echo's last window and the next.
  EXPECT_GE(*measures.decay60Seconds, 0.69);
  EXPECT_LE(*measures.decay60Seconds, 0.70);
}

TEST(SoundMeasuresTest, SilenceHasNoLevelNoDecayAndNoSpectrum)
{
  // No samples, a single one, a fraction of a second, exactly the first second, and more than it.
  for (size_t length : {0, 1, 100, 48000, 96000}) {
    std::vector<float> silence(length, 0.0f);
    SoundMeasures measures = measureSound(silence, 48000);
    EXPECT_EQ(measures.peakDb, -infinity) << length;
    EXPECT_EQ(measures.rmsFirstSecondDb, -infinity) << length;
    EXPECT_FALSE(measures.decay60Seconds.has_value()) << length;
    // A centroid divides by the total energy, which is zero here. The answer must be 0; a NaN
    // would fail the comparison.
    EXPECT_EQ(measures.centroidHz, 0) << length;
    EXPECT_EQ(measures.rolloff85Hz, 0) << length;
  }
}

// A square of 100 Hz whose period is 480 whole samples: every sample is +1 or -1, and its
// harmonics are the odd multiples, of power proportional to 1/sin^2(pi k / 480).
TEST(SoundMeasuresTest, FullScaleSquareIsAtZeroDecibelsWithItsOddHarmonics)
{
  constexpr int period = 480;
  std::vector<float> samples(96000);
  for (size_t n = 0; n < samples.size(); ++n) samples[n] = n % period < period / 2 ? 1.0f : -1.0f;
  SoundMeasures measures = measureSound(samples, 48000);
  // Every sample has magnitude 1 and log10(1) is exactly 0, so no tolerance is needed.
  EXPECT_EQ(measures.peakDb, 0);
  EXPECT_NEAR(measures.rmsFirstSecondDb, 0, 1e-12);
  EXPECT_FALSE(measures.decay60Seconds.has_value());

  double total = 0;
  double weighted = 0;
  // Odd harmonics only, up to k = 239 at 23900 Hz, the last below half the rate.
  for (int k = 1; k < period / 2; k += 2) {
    const double power = 1 / std::pow(std::sin(pi * k / period), 2);
    total += power;
    // Harmonic k lies at 100 k Hz. The scale of the powers cancels in weighted / total, so their
    // proportions are enough.
    weighted += power * 100 * k;
  }
  EXPECT_NEAR(measures.centroidHz, weighted / total, 0.01);
  // The fundamental holds about 8/pi^2 = 81 % of the energy: 85 % is reached in the third
  // harmonic's bin.
  EXPECT_NEAR(measures.rolloff85Hz, 300, 0.5);
}

TEST(SoundMeasuresTest, ShortRenderMeasuresItsWholeLengthAsTheFirstSecond)
{
  // 12000 samples hold 250 whole cycles. Averaging over a full second padded with silence would
  // read 6 dB too low, -15.05 instead of -9.03.
  auto samples = generate(0.25, 48000, [](double t) { return 0.5 * std::sin(2 * pi * 1000 * t); });
  SoundMeasures measures = measureSound(samples, 48000);
  EXPECT_NEAR(measures.rmsFirstSecondDb, 20 * std::log10(0.5 / std::sqrt(2.0)), 0.01);
  // A quarter of a second separates frequencies only to about 1 / 0.25 = 4 Hz, hence the wider
  // tolerance.
  EXPECT_NEAR(measures.centroidHz, 1000, 4);
  EXPECT_NEAR(measures.rolloff85Hz, 1000, 4);
}

TEST(SoundMeasuresTest, TinyRendersMeasureWithoutFault)
{
  struct Tiny {
    std::vector<float> samples;
    double peak;
  };
  // The last case has its peak in a negative sample, so the peak must be taken from magnitudes.
  for (const Tiny& tiny : {Tiny{{0.5f}, 0.5}, Tiny{{0.5f, -0.25f}, 0.5}, Tiny{{0, -1, 0}, 1}}) {
    SoundMeasures measures = measureSound(tiny.samples, 48000);
    EXPECT_NEAR(measures.peakDb, 20 * std::log10(tiny.peak), 1e-9);
    EXPECT_FALSE(measures.decay60Seconds.has_value());
    EXPECT_GE(measures.centroidHz, 0);
    EXPECT_LE(measures.rolloff85Hz, 24000);
  }
}

// Compares with == and no tolerance. Two empty decay times are equal, an empty one never equals a
// number, and a NaN anywhere makes the result false.
bool sameBits(const SoundMeasures& a, const SoundMeasures& b)
{
  return a.peakDb == b.peakDb && a.rmsFirstSecondDb == b.rmsFirstSecondDb && a.decay60Seconds == b.decay60Seconds
    && a.centroidHz == b.centroidHz && a.rolloff85Hz == b.rolloff85Hz;
}

// Threads share the transform plans; every thread's answer is the one of a lone call.
TEST(SoundMeasuresTest, ThreadsMeasureExactlyAsOneDoes)
{
  const double tau = timeConstantFor(0.6);
  // The squared time makes a sweep whose frequency is 6000 t Hz, reaching 7200 Hz at the end, so
  // the energy spreads over many bins.
  auto samples = generate(1.2, 44100, [&](double t) { return std::exp(-t / tau) * std::sin(2 * pi * 3000 * t * t); });
  const SoundMeasures alone = measureSound(samples, 44100);
  // Sized before the threads start and not resized after, so each thread's reference to its own
  // element stays valid.
  std::vector<SoundMeasures> results(8);
  std::vector<std::thread> threads;
  for (auto& result : results) threads.emplace_back([&] { result = measureSound(samples, 44100); });
  // Joining comes before the results are read, and a thread still joinable when destroyed would
  // terminate the program.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_TRUE(sameBits(result, alone));
}

} // namespace
