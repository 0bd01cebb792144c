#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "chunkedlines.h"
#include "cpufeatures.h"
#include "delay.h"
#include "lcg32.h"

namespace SomeDSP {
namespace {

TEST(Delay, SizeHoldsTheCapacityPlusOnePoint)
{
  const struct {
    double sampleRate;
    float maxTime;
    size_t size;
  } cases[] = {
    {44100, 0.5f, 44101}, {44100, 0.01f, 883}, {44100, 0.001f, 89},
    {48000, 0.5f, 48001}, {48000, 0.01f, 961}, {48000, 0.001f, 97},
    {96000, 0.5f, 96001}, {96000, 0.01f, 1921}, {96000, 0.001f, 193},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, " << c.maxTime << " s");
    EXPECT_EQ(Delay(c.sampleRate, c.maxTime, c.maxTime).size(), c.size);
  }
}

// Inputs 1, 2, 3, ...: every delayed output names the input it came from.
std::vector<float> rampThrough(Delay& delay, float seconds, int count)
{
  std::vector<float> out;
  for (int t = 0; t < count; ++t) {
    delay.setTime(seconds);
    out.push_back(delay.process(float(t + 1)));
  }
  return out;
}

TEST(Delay, OneSampleReturnsThePreviousInputExactly)
{
  for (double sampleRate : {1000.0, 44100.0, 48000.0, 96000.0}) {
    SCOPED_TRACE(sampleRate);
    Delay delay(sampleRate, 0.0f, 0.01f);
    const auto out = rampThrough(delay, float(1.0 / sampleRate), 50);
    EXPECT_EQ(out[0], 0.0f);
    for (int t = 1; t < 50; ++t) ASSERT_EQ(out[t], float(t)) << t;
  }
}

TEST(Delay, HalfSampleReturnsTheMidpoint)
{
  Delay delay(1024.0, 0.0f, 0.01f);
  const float inputs[] = {1.0f, 3.0f, -2.0f, 0.5f};
  float previous = 0.0f;
  for (float x : inputs) {
    delay.setTime(1.0f / 2048.0f); // one stored point
    EXPECT_EQ(delay.process(x), x - (x - previous) * 0.5f);
    previous = x;
  }
}

TEST(Delay, TimeOutsideTheRangeIsClamped)
{
  // 1024 Hz, 0.01 s: 21 points, so the longest delay is 20 points, 10 samples.
  const struct {
    float seconds;
    int delaySamples;
  } cases[] = {
    {1.0f, 10},
    {std::numeric_limits<float>::infinity(), 10},
    {0.0f, 0},
    {-0.003f, 0},
    {-std::numeric_limits<float>::infinity(), 0},
    {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    Delay delay(1024.0, 0.0f, 0.01f);
    ASSERT_EQ(delay.size(), 21u);
    const auto out = rampThrough(delay, c.seconds, 40);
    for (int t = 0; t < 40; ++t) {
      const int source = t - c.delaySamples; // index of the input that comes out now
      ASSERT_EQ(out[t], source >= 0 ? float(source + 1) : 0.0f) << t;
    }
  }
}

TEST(Delay, FractionMovesTowardsTheOlderPoint)
{
  Delay delay(1024.0, 0.0f, 0.01f);
  const auto out = rampThrough(delay, 4.5f / 2048.0f, 12); // 4.5 points: 2.25 samples
  for (int t = 3; t < 12; ++t) ASSERT_EQ(out[t], float(t + 1) - 2.25f) << t;
}

TEST(Delay, KeepsItsDelayWithoutNewSetTime)
{
  Delay delay(1024.0, 0.0f, 0.01f);
  delay.setTime(6.0f / 2048.0f); // 3 samples
  for (int t = 0; t < 40; ++t) ASSERT_EQ(delay.process(float(t + 1)), t >= 3 ? float(t - 2) : 0.0f) << t;
}

TEST(Delay, ResetSilencesButKeepsTheReadPosition)
{
  Delay delay(1024.0, 8.0f / 2048.0f, 0.01f); // 4 samples, set at construction
  for (int t = 0; t < 15; ++t) delay.process(float(t + 1));
  delay.reset();
  EXPECT_EQ(delay.process(7.0f), 0.0f);
  for (int t = 1; t < 4; ++t) EXPECT_EQ(delay.process(0.0f), 0.0f) << t;
  EXPECT_EQ(delay.process(0.0f), 7.0f);
}

// A chunk of samples at once gives the bits of its samples one by one: delays from none to the
// line's capacity and beyond, NaN, fractions, and the ring's end passed every few chunks. Where a
// sample's read would reach a point that a later sample writes (a delay within the chunk's 16
// points of the line's 101), the chunk is declined and goes sample by sample.
TEST(Delay, ChunkGivesTheBitsOfItsSamplesOrDeclines)
{
  if (!hasWideLanes()) GTEST_SKIP() << "no AVX2 here";
  const double sampleRate = 1000.0;
  const float capacity = 0.05f;           // 101 points
  const float pointTime = 1.0f / 2000.0f; // seconds per stored point
  const struct {
    float points;  // the chunk's delays, each sample a little longer than the one before
    bool accepted; // whether the chunks go at once
  } probes[] = {{0.0f, true},   {0.3f, true},   {3.25f, true},   {40.7f, true},   {84.0f, true}, {85.0f, true},
                {85.9f, false}, {86.0f, false}, {100.0f, false}, {500.0f, false}, {-3.0f, true}};
  for (const auto& probe : probes) {
    SCOPED_TRACE(testing::Message() << probe.points << " points");
    Delay chunked(sampleRate, 0.0f, capacity), bySample(sampleRate, 0.0f, capacity);
    ASSERT_EQ(chunked.size(), 101u);
    Lcg32 noise{3};
    for (size_t chunk = 0; chunk < 30; ++chunk) {
      float in[chunkLength], seconds[chunkLength], got[chunkLength], want[chunkLength];
      for (size_t m = 0; m < chunkLength; ++m) {
        in[m] = float(int32_t(noise.next())) * 0x1p-31f;
        seconds[m] = (probe.points + 0.025f * float(m)) * pointTime;
        bySample.setTime(seconds[m]);
        want[m] = bySample.process(in[m]);
      }
      const bool atOnce = chunked.processChunk(in, seconds, got);
      ASSERT_EQ(atOnce, probe.accepted) << "chunk " << chunk;
      if (!atOnce) chunked.process(in, seconds, got, chunkLength);
      ASSERT_EQ(std::memcmp(got, want, sizeof got), 0) << "chunk " << chunk;
    }
  }
  // A NaN delay reads the newest point, as setTime has it.
  Delay chunked(sampleRate, 0.0f, capacity), bySample(sampleRate, 0.0f, capacity);
  float in[chunkLength], seconds[chunkLength], got[chunkLength], want[chunkLength];
  for (size_t m = 0; m < chunkLength; ++m) {
    in[m] = float(m + 1);
    seconds[m] = m % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 2.0f * pointTime;
    bySample.setTime(seconds[m]);
    want[m] = bySample.process(in[m]);
  }
  ASSERT_TRUE(chunked.processChunk(in, seconds, got));
  EXPECT_EQ(std::memcmp(got, want, sizeof got), 0);
}

#if ZORVALITH_WIDE_LANES
// A chunk's plan is inlined into the wide code that calls it.
template <size_t n>
ZORVALITH_WIDE bool planAndRead(LineChunk<n>& chunk, const DelayLines<n>& lines, const SmootherLanes<n>& times,
                                ChunkOf<n>& outputs)
{
  return chunk.planAndRead(lines, times, outputs);
}

// How the probed chunks' times move.
enum class Times {
  standing, // at their targets
  gliding,  // to them over 60 samples (ending inside a chunk): the probed line down, the rest up
  partly,   // the probed line and the odd lines gliding so, the rest at their targets (with steps)
  // The rest short of their targets, beyond the snap distance, with steps too small to move them:
  stuck,    // line 0 within the snap distance, snapping at the first sample
  creeping, // line 0 moving by one unit in the last place a sample
};
const char* const timesNames[] = {"standing", "gliding", "partly", "stuck", "creeping"};

// A chunk reads every line ahead of its writes only where no sample reads a point written in the
// chunk: sample m (0 to 7) needs 2m + 2 points of delay, so one line at 15 points must send the
// chunk sample by sample, and at 16 points need not; nor may the older point at full capacity be
// the input just written. Lines standing still, gliding and stuck short of their targets, against
// one Delay per line, and the chunks sent sample by sample as the networks and chains send them.
TEST(LineChunk, ReadsAheadOnlyWhereNoReadTouchesTheChunksWrites)
{
  if (!hasWideLanes()) GTEST_SKIP() << "no AVX2 here";
  constexpr size_t n = 8;
  const double sampleRate = 1000.0;
  const float capacity = 0.05f;                  // 101 points
  const float pointTime = 1.0f / 2000.0f;        // seconds per stored point
  const SmoothingContext context{1000.0f, 60.0f, 16.0f};
  const SmoothingContext longContext{1000.0f, 1e5f, 16.0f}; // steps of 2e-10 s over 2e-5 s
  const struct {
    float points;  // probed line's delay
    bool accepted; // whether its chunks may read ahead
  } probes[] = {{0.0f, false}, {1.5f, false}, {14.0f, false}, {15.9f, false}, {16.0f, true},
                {17.5f, true}, {60.0f, true},  {99.0f, true},   {100.0f, false}, {500.0f, false}};
  for (const Times mode : {Times::standing, Times::gliding, Times::partly, Times::stuck, Times::creeping}) {
    for (const auto& probe : probes) {
      SCOPED_TRACE(testing::Message() << probe.points << " points, times " << timesNames[int(mode)]);
      std::vector<float> points(DelayLines<n>::pointsFor(sampleRate, capacity));
      DelayLines<n> lines(sampleRate, capacity, points.data());
      SmootherLanes<n> times;
      std::vector<Delay> expected(n, Delay(sampleRate, 0.0f, capacity));
      for (size_t i = 0; i < n; ++i) {
        const float seconds = (i == 5 ? probe.points : 40.0f + float(i)) * pointTime;
        // Line 0 at 40 points (0.02 s) has units of 2^-29 s in the last place.
        const bool glides = mode == Times::gliding || (mode == Times::partly && (i == 5 || i % 2 == 1));
        const float shortOf = mode == Times::standing || (mode == Times::partly && !glides) ? 0.0f
                              : glides                 ? (i == 5 ? -0.5f : 0.5f) * seconds
                              : i != 0                 ? 2e-5f
                              : mode == Times::stuck   ? 5e-6f
                                                       : 1.2e-4f;
        times.reset(i, seconds - shortOf);
        times.push(glides ? context : longContext, i, seconds);
        // A time that has reached its target keeps the step that took it there.
        if (mode == Times::partly && !glides) times.step[i] = 1e-3f * seconds;
      }
      SmootherLanes<n> referenceTimes = times; // sample by sample, for the Delays
      LineChunk<n> chunk;
      Lcg32 noise{5};
      size_t accepted = 0;
      for (size_t start = 0; start < 160; start += chunkLength) { // the ring wraps too
        ChunkOf<n> inputs, outputs;
        for (size_t m = 0; m < chunkLength; ++m)
          for (size_t i = 0; i < n; ++i) inputs[i][m] = float(int32_t(noise.next())) * 0x1p-31f;
        const bool atOnce = planAndRead(chunk, lines, times, outputs);
        if (atOnce) {
          chunk.write(lines, inputs);
          chunk.commit(times);
        }
        accepted += atOnce;
        for (size_t m = 0; m < chunkLength; ++m) {
          if (!atOnce) {
            int32_t older[n];
            float fraction[n];
            times.process();
            lines.locate(times.value, older, fraction);
            const auto at = lines.points();
            for (size_t i = 0; i < n; ++i) lines.write(i, at, inputs[i][m]);
            lines.advance();
            for (size_t i = 0; i < n; ++i) outputs[i][m] = lines.read(i, older[i], fraction[i]);
          }
          referenceTimes.process();
          for (size_t i = 0; i < n; ++i) {
            expected[i].setTime(referenceTimes.value[i]);
            const float want = expected[i].process(inputs[i][m]);
            ASSERT_EQ(std::memcmp(&want, &outputs[i][m], sizeof want), 0)
              << "line " << i << ", sample " << start + m << (atOnce ? " in a chunk" : "");
          }
        }
      }
      EXPECT_EQ(std::memcmp(times.value, referenceTimes.value, sizeof times.value), 0);
      if (mode == Times::standing) {
        EXPECT_EQ(accepted > 0, probe.accepted);
      }
    }
  }
}
#endif

} // namespace
} // namespace SomeDSP
