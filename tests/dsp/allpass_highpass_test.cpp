#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "allpass.h"
#include "allpasschunks.h"
#include "chunkedlines.h"
#include "cpufeatures.h"
#include "highpassbiquad.h"
#include "linearsmoother.h"
#include "oracle/allpass.h"

namespace SomeDSP {
namespace {

// 1024 Hz stores 2048 points per second, so these times are exact in binary.
constexpr float sampleRate = 1024.0f;

// A single section exists on its own only in the reference engine; the shipped chains are
// checked against it through the engine's output.
TEST(Allpass, ZeroCoefficientIsADelayOfItsTimePlusOneSample)
{
  const struct {
    float seconds;
    int delaySamples;
  } cases[] = {
    {16.0f / 2048.0f, 8 + 1}, {0.0f, 0 + 1}, {1.0f, 10 + 1}, // beyond the 0.01 s capacity: 20 points, 10 samples
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    Oracle::SmoothingContext context; // timeInSamples 0: the pushed time applies at once
    Oracle::Allpass allpass(context, sampleRate, 0.01f);
    allpass.setCoefficient(0.0f);
    allpass.pushTime(c.seconds);
    for (int t = 0; t < 30; ++t) {
      const float out = allpass.process(t == 0 ? 1.0f : 0.0f);
      ASSERT_EQ(out, t == c.delaySamples ? 1.0f : 0.0f) << t;
    }
  }
}

TEST(Allpass, ClearSilencesButKeepsCoefficientAndTime)
{
  Oracle::SmoothingContext context;
  Oracle::Allpass used(context, sampleRate, 0.01f), fresh(context, sampleRate, 0.01f);
  for (Oracle::Allpass* a : {&used, &fresh}) {
    a->setCoefficient(0.5f);
    a->pushTime(6.0f / 2048.0f);
  }
  for (int t = 0; t < 50; ++t) used.process(float(t % 7) - 3.0f);
  used.clear();
  // The read position has moved on by 50 samples; with the same time the delay is the same.
  for (int t = 0; t < 40; ++t) {
    const float x = t == 0 ? 1.0f : 0.0f;
    ASSERT_EQ(used.process(x), fresh.process(x)) << t;
  }
}

TEST(AllpassChain, RandomizeTakesTwoDrawsPerSection)
{
  SmoothingContext context;
  AllpassChain chain(sampleRate, 0.01f);
  Lcg32 rng{5}, expected{5};
  for (int i = 0; i < 16; ++i) expected.next();
  chain.randomize(context, rng, 0.001f, 1.5f);
  EXPECT_EQ(rng.state, expected.state);
}

// Where the processor has AVX2 the engine takes the 256-bit paths: one sample at a time, or a whole
// chunk at once where every section reaches back before the chunk. Both give the bits of process,
// through gliding and jumping section times, delays below a sample, the full capacity and the
// ring's wrap, and an infinite input into sections at full capacity. A chunk's samples taken in
// parts (the sections in two runs, each sample completed only as the next begins) give them too.
template <size_t chains> void expectWideAndChunksGiveTheBitsOfProcess()
{
  SmoothingContext context{1000.0f, 300.0f, 64.0f}; // times glide over blocks of 64
  AllpassChains<chains> narrow{1000.0f, 0.5f}, wide{1000.0f, 0.5f}, chunked{1000.0f, 0.5f}, inParts{1000.0f, 0.5f};
  AllpassChainsChunks<chains> wideLanes{wide}, chunks{chunked}, parts{inParts};
  Lcg32 noise{11};
  const struct {
    float baseTime;  // seconds
    float smoothing; // samples
    bool overflow;   // one input of the note is infinite
  } notes[] = {{0.02f, 300.0f, false},  {0.0f, 300.0f, false}, {0.1f, 0.0f, false},
               {0.0004f, 10.0f, false}, {0.01f, 0.0f, false},  {0.1f, 0.0f, true}};
  uint32_t seed = 3;
  size_t chunksAtOnce = 0;
  for (const auto& note : notes) {
    context.timeInSamples = note.smoothing;
    for (size_t c = 0; c < chains; ++c) {
      Lcg32 a{seed}, b{seed}, d{seed}, e{seed};
      narrow.randomize(context, a, note.baseTime, 1.5f, c);
      wide.randomize(context, b, note.baseTime, 1.5f, c);
      chunked.randomize(context, d, note.baseTime, 1.5f, c);
      inParts.randomize(context, e, note.baseTime, 1.5f, c);
      seed += 7;
    }
    for (int block = 0; block < 24; ++block) {
      narrow.repushTimes(context);
      wide.repushTimes(context);
      chunked.repushTimes(context);
      inParts.repushTimes(context);
      for (size_t start = 0; start < 64; start += chunkLength) {
        const bool atOnce = chunks.beginChunk();
        ASSERT_EQ(parts.beginChunk(), atOnce);
        chunksAtOnce += atOnce;
        for (size_t m = 0; m < chunkLength; ++m) {
          float x = float(int32_t(noise.next())) * 0x1p-31f;
          if (note.overflow && block == 12 && start + m == 19) x = std::numeric_limits<float>::infinity();
          const auto expected = narrow.process(x);
          const auto bySample = wideLanes.process(x);
          const auto inChunk = atOnce ? chunks.chunkSample(m, x) : chunks.process(x);
          auto inPart = parts.entering(x);
          if (atOnce) {
            if (m > 0) parts.completeSample(m - 1);
            inPart = parts.template chunkSections<0, 3>(m, inPart);
            inPart = parts.template chunkSections<3, AllpassChains<chains>::sectionCount>(m, inPart);
          } else {
            inPart = parts.process(x);
          }
          ASSERT_EQ(std::memcmp(&expected, &bySample, sizeof expected), 0) << block << " " << start + m;
          ASSERT_EQ(std::memcmp(&expected, &inChunk, sizeof expected), 0)
            << block << " " << start + m << (atOnce ? " in a chunk" : "");
          ASSERT_EQ(std::memcmp(&expected, &inPart, sizeof expected), 0) << block << " " << start + m;
        }
        if (atOnce) {
          chunks.endChunk();
          parts.completeSample(chunkLength - 1);
          parts.endChunk();
        }
      }
    }
  }
  EXPECT_GT(chunksAtOnce, 100u);
}

TEST(AllpassChains, WideLanesAndChunksGiveTheBitsOfProcess)
{
  if (!hasWideLanes()) GTEST_SKIP() << "no AVX2 here";
  expectWideAndChunksGiveTheBitsOfProcess<1>();
  expectWideAndChunksGiveTheBitsOfProcess<4>();
}

class HighpassTest : public ::testing::Test {
protected:
  HighpassBiquad filter{48000.0};

  std::vector<double> run(HighpassBiquad& f, const std::vector<double>& input)
  {
    std::vector<double> out;
    for (double x : input) out.push_back(f.process(x));
    return out;
  }
};

TEST_F(HighpassTest, SilentUntilTheFirstSetCutoff)
{
  for (int t = 0; t < 10; ++t) EXPECT_EQ(filter.process(1.0), 0.0);
}

TEST_F(HighpassTest, ConstantInputSettlesToZero)
{
  // q = 0.01 leaves one slow pole near 2 pi cutoff q rad/s: 0.4 s at 40 Hz.
  const struct {
    double cutoff, q, seconds;
  } cases[] = {{40.0, 0.01, 10.0}, {10.0, 0.707, 2.0}};
  constexpr double rate = 4800.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cutoff << " Hz, q " << c.q);
    HighpassBiquad f(rate);
    f.setCutoff(c.cutoff, c.q);
    double y = 0.0;
    for (int t = 0; t < int(c.seconds * rate); ++t) y = f.process(0.75);
    EXPECT_LT(std::fabs(y), 1e-9);
  }
}

TEST_F(HighpassTest, OutOfRangeCutoffAndQAreClamped)
{
  const struct {
    double cutoff, q, sameAsCutoff, sameAsQ;
  } cases[] = {
    {-5.0, 0.01, 0.0, 0.01},  {std::numeric_limits<double>::quiet_NaN(), 0.01, 0.0, 0.01},  {20.0, 0.0, 20.0, 1e-5},
    {20.0, -1.0, 20.0, 1e-5}, {20.0, std::numeric_limits<double>::quiet_NaN(), 20.0, 1e-5},
  };
  const std::vector<double> input = {1.0, -0.5, 0.25, 3.0, 0.0, 0.0, -2.0, 1.0};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cutoff << " Hz, q " << c.q);
    HighpassBiquad clamped(48000.0), reference(48000.0);
    clamped.setCutoff(c.cutoff, c.q);
    reference.setCutoff(c.sameAsCutoff, c.sameAsQ);
    EXPECT_EQ(run(clamped, input), run(reference, input));
  }
}

const double nonFinite[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};

TEST_F(HighpassTest, NonFiniteOutputIsReturnedOnceThenZerosUntilSetCutoff)
{
  for (double bad : nonFinite) {
    SCOPED_TRACE(bad);
    HighpassBiquad f(48000.0);
    f.setCutoff(10.0, 0.01);
    f.process(0.5);
    EXPECT_FALSE(std::isfinite(f.process(bad)));
    for (int t = 0; t < 20; ++t) ASSERT_EQ(f.process(t % 2 ? 1.0 : -3.0), 0.0) << t;
    f.setCutoff(10.0, 0.01);
    EXPECT_NE(f.process(1.0), 0.0);
  }
}

TEST_F(HighpassTest, SilentInputAfterNonFiniteOutputLeavesAClearedFilter)
{
  const std::vector<double> input = {1.0, 0.5, -0.25, 2.0, 0.0};
  for (double bad : nonFinite) {
    SCOPED_TRACE(bad);
    HighpassBiquad f(48000.0), fresh(48000.0);
    f.setCutoff(10.0, 0.01);
    fresh.setCutoff(10.0, 0.01);
    f.process(0.5);
    f.process(bad);
    f.process(0.0);
    f.process(0.0);
    f.setCutoff(10.0, 0.01);
    EXPECT_EQ(run(f, input), run(fresh, input));
  }
}

TEST_F(HighpassTest, ChunkGivesTheBitsOfProcessSampleBySample)
{
  // Where a chunk's output turns non-finite, the rest of it and the next chunk come out silent.
  const double chunk[] = {1.0, -0.5, 0.25, 3.0, -2.0, 0.75, 0.0, 1.5};
  constexpr size_t samples = std::size(chunk);
  constexpr size_t none = samples;
  for (double bad : nonFinite)
    for (size_t at : {none, size_t(0), size_t(3), samples - 1}) {
      SCOPED_TRACE(testing::Message() << bad << " at " << at);
      HighpassBiquad byChunk(48000.0), bySample(48000.0);
      byChunk.setCutoff(40.0, 0.5);
      bySample.setCutoff(40.0, 0.5);
      bySample.process(0.5);
      byChunk.process(0.5);
      for (int round = 0; round < 2; ++round) {
        double x[samples];
        std::copy(std::begin(chunk), std::end(chunk), x);
        if (round == 0 && at != none) x[at] = bad;
        double expected[samples];
        for (size_t i = 0; i < samples; ++i) expected[i] = bySample.process(x[i]);
        byChunk.process(x);
        EXPECT_EQ(std::memcmp(x, expected, sizeof x), 0) << "round " << round;
      }
    }
}

} // namespace
} // namespace SomeDSP
