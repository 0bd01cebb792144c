// The tremolo rate on signals whose answers are known.
#include "tremolorate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double rate = 48000;

std::vector<float> generate(double seconds, const std::function<double(double)>& signal)
{
  // Rounded to the nearest whole sample; 6 s gives 288000.
  std::vector<float> samples(static_cast<size_t>(std::llround(seconds * rate)));
  for (size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(signal(static_cast<double>(n) / rate));
  return samples;
}

// A partial at 1 kHz that decays 30 dB over 6 s, its amplitude swung by depth (0..1) at hz.
double swungTone(double t, double hz, double depth)
{
  // Decibels to an amplitude factor: 1 at the start, 10^-1.5 = 0.032 at 6 s.
  const double decay = std::pow(10.0, -30.0 / 20.0 * t / 6.0);
  // The swing factor runs from 1 down to 1 - depth, starting at 1. Depth 0.5 dips by 6 dB, depth
  // 0.05 by only 0.45 dB, and depth 0 leaves the plain decay.
  return 0.5 * decay * (1 - depth * 0.5 * (1 - std::cos(2 * pi * hz * t))) * std::sin(2 * pi * 1000 * t);
}

// An empty expectedHz means that no tremolo may be found.
struct Case {
  const char* what;
  std::function<double(double)> signal;
  std::optional<double> expectedHz;
};

TEST(TremoloRate, FindsSteadySwellsAndNothingElse)
{
  unsigned noise = 1;
  // Ignores the time and steps the shared state, which it holds by reference, so noise must
  // outlive the cases. The fixed seed gives the same samples on every run.
  auto white = [&noise](double) {
    // Unsigned arithmetic wraps on overflow, which the generator relies on.
    noise = noise * 1664525u + 1013904223u;
    // Scales to the range from -0.5 up to but not including 0.5.
    return static_cast<double>(noise) / 4294967296.0 - 0.5;
  };
  const std::vector<Case> cases = {
    {"a tremolo of 5 Hz", [](double t) { return swungTone(t, 5, 0.5); }, 5.0},
    {"a slow tremolo of 1.5 Hz", [](double t) { return swungTone(t, 1.5, 0.6); }, 1.5},
    {"a fast tremolo of 14 Hz", [](double t) { return swungTone(t, 14, 0.7); }, 14.0},
    {"two partials beating at 3 Hz",
     [](double t) { return 0.3 * (std::sin(2 * pi * 1000 * t) + std::sin(2 * pi * 1003 * t)); }, 3.0},
    {"a plain decaying partial", [](double t) { return swungTone(t, 5, 0); }, std::nullopt},
    {"a swell too shallow to hear", [](double t) { return swungTone(t, 5, 0.05); }, std::nullopt},
    {"a swell slower than a tremolo", [](double t) { return swungTone(t, 0.3, 0.8); }, std::nullopt},
    {"white noise", white, std::nullopt},
    {"silence", [](double) { return 0.0; }, std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = Analysis::tremoloRateHz(generate(6, c.signal), rate);
    if (c.expectedHz) {
      // Must pass before the value is read below; a failure ends the test, leaving later cases
      // unrun.
      ASSERT_TRUE(found) << c.what;
      // The tolerance is 2 % of the rate: 0.03 Hz at 1.5 Hz, 0.28 Hz at 14 Hz.
      EXPECT_NEAR(*found, *c.expectedHz, 0.02 * *c.expectedHz) << c.what;
    } else {
      EXPECT_FALSE(found) << c.what << ": " << found.value_or(0) << " Hz";
    }
  }
}

TEST(TremoloRate, ASoundGoneWithinTwoSecondsHasNone)
{
  // The swell is deeper than the 5 Hz one found above, and the buffer is still 6 s long, so what
  // rules it out is how soon the sound ends.
  auto samples = generate(6, [](double t) { return t < 1.5 ? swungTone(t, 5, 0.8) : 0.0; });
  EXPECT_FALSE(Analysis::tremoloRateHz(samples, rate));
  EXPECT_FALSE(Analysis::tremoloRateHz({}, rate));
}

} // namespace
