#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "cpufeatures.h"
#include "decayenvelope.h"
#include "lcg32.h"
#include "pulse.h"
#include "sineoscillator.h"
#include "sineoscillatorchunks.h"
#include "sineoscillatorlanes.h"
#include "velvetnoise.h"

namespace SomeDSP {
namespace {

// Consecutive runs continue the same pulse, so the result depends on what was triggered and
// consumed before the call.
std::vector<float> pulseRun(Pulse& pulse, int count)
{
  std::vector<float> out;
  for (int i = 0; i < count; ++i) out.push_back(pulse.process());
  return out;
}

// A run of pulse samples at once is what as many calls give one by one: idle, from a strike on,
// and across a second strike while the -1 is pending. Strikes come between runs, as between the
// engine's blocks.
TEST(Pulse, RunAtOnceMatchesCallByCall)
{
  constexpr size_t length = 16;
  for (size_t strikeAt = 0; strikeAt < 10; ++strikeAt)
    for (bool again : {false, true}) {
      auto struck = [&](size_t m) { return m == strikeAt || (again && m == strikeAt + 1); };
      Pulse oneByOne, atOnce;
      float expected[length], actual[length];
      for (size_t m = 0; m < length; ++m) {
        if (struck(m)) oneByOne.trigger();
        expected[m] = oneByOne.process();
      }
      for (size_t m = 0, next; m < length; m = next) {
        if (struck(m)) atOnce.trigger();
        next = m + 1;
        while (next < length && !struck(next)) ++next;
        atOnce.process(&actual[m], next - m);
      }
      for (size_t m = 0; m < length; ++m)
        EXPECT_EQ(actual[m], expected[m]) << "strike at " << strikeAt << ", sample " << m;
    }
}

TEST(Pulse, StrikeGivesPlusOneThenMinusOne)
{
  Pulse pulse;
  EXPECT_EQ(pulseRun(pulse, 3), (std::vector<float>{0, 0, 0}));
  pulse.trigger();
  EXPECT_EQ(pulseRun(pulse, 4), (std::vector<float>{1, -1, 0, 0}));
}

TEST(Pulse, SecondTriggerBeforeFiringChangesNothing)
{
  Pulse pulse;
  pulse.trigger();
  pulse.trigger();
  EXPECT_EQ(pulseRun(pulse, 4), (std::vector<float>{1, -1, 0, 0}));
}

// The new strike replaces the pending -1: over the five samples the output is 1, 1, -1, 0, 0.
TEST(Pulse, TriggerWhileMinusOneIsPendingRestartsThePair)
{
  Pulse pulse;
  pulse.trigger();
  EXPECT_EQ(pulse.process(), 1.0f);
  pulse.trigger();
  EXPECT_EQ(pulseRun(pulse, 4), (std::vector<float>{1, -1, 0, 0}));
}

TEST(SineOscillator, SetFrequencyRestartsAtPhaseZero)
{
  for (float hz : {100.0f, 440.0f, 3000.0f}) {
    SCOPED_TRACE(hz);
    SineOscillator oscillator(48000.0f);
    for (int i = 0; i < 17; ++i) oscillator.process();
    oscillator.setFrequency(hz);
    const float omega = hz * 6.2831855f / 48000.0f;
    EXPECT_EQ(oscillator.process(), std::sin(omega));
    for (int n = 2; n < 200; ++n)
      ASSERT_NEAR(oscillator.process(), std::sin(n * double(omega)), 2e-3) << n; // recursion drift
  }
}

TEST(SineOscillator, StartsAt100Hz)
{
  SineOscillator oscillator(48000.0f);
  const float omega = 628.31854f / 48000.0f;
  EXPECT_EQ(oscillator.process(), std::sin(omega));
  EXPECT_NEAR(oscillator.process(), std::sin(2.0 * omega), 1e-6);
}

// The engine's bank: each lane is one SineOscillator and the sum runs in lane order, from 0, one
// sample at a time or (with AVX2) a chunk at once, of which the stick may use only the first
// samples before its envelope ends.
TEST(SineOscillatorLanes, GiveTheBitsOfSeparateOscillators)
{
  constexpr size_t count = 16;
  const float sampleRate = 44100.0f;
  std::vector<SineOscillator> separate(count, SineOscillator(sampleRate));
  SineOscillatorLanes<count> lanes(sampleRate);
  float hz = 55.0f;
  for (size_t k = 0; k < count; ++k, hz *= 1.61f) { // the last ones above half the rate
    separate[k].setFrequency(hz);
    lanes.setFrequency(k, hz);
  }
  auto separateSum = [&] {
    float sum = 0.0f;
    for (auto& oscillator : separate) sum += oscillator.process();
    return sum;
  };
  auto expectSame = [](float expected, float actual, const char* how) {
    ASSERT_EQ(std::memcmp(&expected, &actual, sizeof actual), 0) << how << ": " << actual << " instead of " << expected;
  };

  for (int i = 0; i < 100; ++i) expectSame(separateSum(), lanes.process(), "process");
  if (!hasWideLanes()) GTEST_SKIP() << "no AVX2 here";
  SineOscillatorChunks<count> chunks{lanes};
  for (size_t used : {8, 0, 1, 2, 5, 7, 8, 3}) {
    SCOPED_TRACE(used);
    float sums[chunkLength];
    ASSERT_TRUE(chunks.beginChunk(sums));
    for (size_t m = 0; m < used; ++m) expectSame(separateSum(), sums[m], "chunk");
    chunks.endChunk(used);
    for (int i = 0; i < 3; ++i) expectSame(separateSum(), lanes.process(), "after the chunk");
  }
}

// The generator state whose next draw is the largest word.
uint32_t stateBeforeLargestDraw()
{
  uint32_t inverse = 1664525u;
  // Newton's iteration modulo 2^32: an odd number is its own inverse in the low 3 bits, and a pass
  // doubles the correct bits to 6, 12, 24, 48.
  for (int i = 0; i < 5; ++i) inverse *= 2u - 1664525u * inverse;
  // Solves state * 1664525 + 1013904223 = 0xffffffff for state, with unsigned wrap-around.
  return (0xffffffffu - 1013904223u) * inverse;
}

int countImpulses(VelvetNoise& noise, int samples)
{
  int count = 0;
  for (int i = 0; i < samples; ++i) {
    const float out = noise.process();
    if (out != 0.0f) {
      EXPECT_EQ(std::fabs(out), 1.0f);
      ++count;
    }
  }
  return count;
}

TEST(VelvetNoise, DensityFollowsThePitch)
{
  constexpr int samples = 80000;
  for (int16_t pitch : {int16_t(0), int16_t(60), int16_t(127)}) {
    SCOPED_TRACE(pitch);
    // Pitch 0 gives 10, pitch 60 gives 610 and pitch 127 gives 1280.
    const double most = samples * (pitch + 1) / 8000.0; // at the largest draw
    for (uint32_t state : {1u, 123456789u, 3000000000u}) {
      VelvetNoise noise(48000.0f, 48000.0);
      noise.generator.state = state;
      noise.trigger(pitch, 48000.0f);
      EXPECT_LE(countImpulses(noise, samples), most + 1);
    }
    VelvetNoise densest(48000.0f, 48000.0);
    // Set before trigger(), so that the draws start from this state.
    densest.generator.state = stateBeforeLargestDraw();
    densest.trigger(pitch, 48000.0f);
    EXPECT_NEAR(countImpulses(densest, samples), most, 1.0 + most * 1e-3);
  }
}

TEST(VelvetNoise, StartsAtAboutOneImpulsePerThousandSamples)
{
  VelvetNoise noise(48000.0f, 48000.0);
  // Without a trigger() the constructor's own density applies, one impulse in about 1059 samples.
  EXPECT_NEAR(countImpulses(noise, 100000), 94.4, 1.0);
}

// Runs of noise samples at once are what as many calls give one by one, for runs of any length:
// sparse and dense impulses, and a rate below 0 (from a pitch below 0, as a host may send).
TEST(VelvetNoise, RunsAtOnceMatchCallByCall)
{
  for (int16_t pitch : {int16_t(-40), int16_t(0), int16_t(127), int16_t(30000)})
    for (size_t run = 1; run <= 8; ++run) {
      VelvetNoise oneByOne(48000.0f, 48000.0), atOnce(48000.0f, 48000.0);
      oneByOne.generator.state = atOnce.generator.state = stateBeforeLargestDraw();
      oneByOne.trigger(pitch, 48000.0f);
      atOnce.trigger(pitch, 48000.0f);
      std::vector<float> expected, actual;
      for (size_t m = 0; m < 4000; ++m) expected.push_back(oneByOne.process());
      while (actual.size() < expected.size()) {
        float out[8];
        atOnce.process(out, run);
        actual.insert(actual.end(), out, out + run);
      }
      actual.resize(expected.size());
      EXPECT_EQ(actual, expected) << "pitch " << pitch << ", runs of " << run;
    }
}

constexpr float fs = 48000.0f; // attack: 48 samples

// Runs of envelope samples at once are what as many calls give one by one, through the attack,
// into the decay and up to the sample the envelope terminates in, for runs of any length.
TEST(DecayEnvelope, RunsAtOnceMatchCallByCall)
{
  for (float decayTime : {0.0f, 0.0012f, 0.003f})
    for (size_t run = 1; run <= 8; ++run) {
      DecayEnvelope oneByOne(8000.0f), atOnce(8000.0f);
      oneByOne.trigger(decayTime);
      atOnce.trigger(decayTime);
      std::vector<float> expected, actual;
      while (!oneByOne.isTerminated()) expected.push_back(oneByOne.process());
      while (!atOnce.isTerminated()) {
        float out[8];
        const size_t taken = atOnce.process(out, run);
        ASSERT_TRUE(taken == run || atOnce.isTerminated());
        actual.insert(actual.end(), out, out + taken);
      }
      EXPECT_EQ(actual, expected) << "decay " << decayTime << " s, runs of " << run;
    }
}

TEST(DecayEnvelope, StartsTerminated)
{
  DecayEnvelope envelope(fs);
  EXPECT_TRUE(envelope.isTerminated());
}

TEST(DecayEnvelope, DecayShorterThanTheAttackCollapses)
{
  DecayEnvelope envelope(fs);
  // This is 0.48 of a sample at 48 kHz, against an attack of 48.
  envelope.trigger(1e-5f);
  EXPECT_FALSE(envelope.isTerminated());
  EXPECT_EQ(envelope.process(), 0.0f);
  for (int t = 1; t < 48; ++t) {
    const float out = envelope.process();
    ASSERT_LE(out, 0.0f) << t;
    ASSERT_GE(out, -1e-5f) << t;
    ASSERT_FALSE(envelope.isTerminated()) << t;
  }
  // The 49th call, the first past the attack, is the one that terminates.
  EXPECT_LE(envelope.process(), 0.0f);
  EXPECT_TRUE(envelope.isTerminated());
}

TEST(DecayEnvelope, TerminatesWhenTheLevelFallsBelowTheThreshold)
{
  DecayEnvelope envelope(fs);
  envelope.trigger(0.1f);
  int samples = 0;
  while (!envelope.isTerminated()) {
    envelope.process();
    ++samples;
  }
  // For 0.1 s this is 4800 - 48 = 4752 samples.
  EXPECT_NEAR(samples, 0.1 * fs - 48, 2.0); // the level falls during the decay after the attack
}

TEST(DecayEnvelope, ReStrikeStartsItsAttackFromTheLevelReached)
{
  DecayEnvelope envelope(fs);
  envelope.trigger(0.5f);
  EXPECT_EQ(envelope.process(), 0.0f); // a first strike fades in from 0
  float reached = 0.0f;
  for (int t = 1; t < 480; ++t) reached = envelope.process(); // 10 ms
  ASSERT_GT(reached, 0.5f);

  envelope.trigger(0.5f);
  const float first = envelope.process();
  EXPECT_NEAR(first, reached, 1e-3); // one decay step below it
  EXPECT_GT(first, 0.0f);

  // Struck again after terminating: the attack starts from the same remembered level.
  while (!envelope.isTerminated()) envelope.process();
  envelope.trigger(0.5f);
  // Exact, because running out must not overwrite the remembered level; otherwise the attack would
  // start near the threshold.
  EXPECT_EQ(envelope.process(), first);
}

} // namespace
} // namespace SomeDSP
