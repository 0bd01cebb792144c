#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "chunkedlines.h"
#include "cpufeatures.h"
#include "feedbackdelaynetwork.h"
#include "feedbackdelaynetworkchunks.h"
#include "lcg32.h"
#include "linearsmoother.h"
#include "oracle/feedbackdelaynetwork.h"

namespace SomeDSP {
namespace {

constexpr size_t lines = FeedbackDelayNetwork::lineCount;

// A network whose lines' points it holds itself (the engine keeps them for its networks).
struct LinePoints {
  std::vector<float> points;
};
class NetworkWithPoints : LinePoints, public FeedbackDelayNetwork {
public:
  NetworkWithPoints(float sampleRate, float maxTime)
    : LinePoints{std::vector<float>(storageFor(sampleRate, maxTime))}
    , FeedbackDelayNetwork(sampleRate, maxTime, points.data())
  {}
};

// The generator state whose next draw is the given word (1664525 is invertible modulo 2^32).
uint32_t stateBefore(uint32_t word)
{
  uint32_t inverse = 1664525u; // Newton's iteration doubles the correct low bits each round
  for (int i = 0; i < 5; ++i) inverse *= 2u - 1664525u * inverse;
  return (word - 1013904223u) * inverse;
}

class NetworkTest : public ::testing::Test {
protected:
  SmoothingContext context; // timeInSamples 0: every pushed time applies at once
  NetworkWithPoints network{1000.0f, 0.5f};
};

TEST_F(NetworkTest, DiagonalWeightReachesItsBoundsForExtremeDraws)
{
  const struct {
    uint32_t k;
    uint32_t draw;
    float weight;
  } cases[] = {
    {0, 0u, 0.9375f},          // 1 - g/2, g = 1/8
    {0, 0xffffffffu, 0.4375f}, // (1 - g)/2
    {7, 0u, 0.5f},             // g = 1
    {7, 0xffffffffu, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k << ", draw " << c.draw);
    Lcg32 rng{stateBefore(c.draw)};
    network.randomize(context, rng, c.k, 0.01);
    EXPECT_EQ(network.weight(0, 0), c.weight);
  }
}

TEST_F(NetworkTest, OffDiagonalWeightReachesItsBoundsForExtremeDraws)
{
  const struct {
    uint32_t draw;
    float weight;
  } cases[] = {{0u, -0.0f}, {0xffffffffu, -0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.draw);
    Lcg32 rng{stateBefore(stateBefore(c.draw))}; // the second draw, row 0, column 1
    network.randomize(context, rng, 3, 0.01);
    EXPECT_EQ(network.weight(0, 1), c.weight);
    EXPECT_TRUE(std::signbit(network.weight(0, 1)));
  }
}

TEST_F(NetworkTest, WeightsGainsAndTimesStayInRange)
{
  for (uint32_t seed = 0; seed < 64; ++seed) {
    for (uint32_t k = 0; k < 8; ++k) {
      Lcg32 rng{seed * 2654435761u};
      network.randomize(context, rng, k, 0.25);
      const float g = float(k + 1) * 0.125f;
      for (size_t i = 0; i < lines; ++i) {
        for (size_t j = 0; j < lines; ++j) {
          const float w = network.weight(i, j);
          if (i == j) {
            ASSERT_GE(w, (1.0f - g) * 0.5f);
            ASSERT_LE(w, 1.0f - g * 0.5f);
          } else {
            ASSERT_GE(w, -0.5f);
            ASSERT_LE(w, 0.0f);
          }
        }
        const float magnitude = std::fabs(network.lineGain(i));
        ASSERT_GE(magnitude, 1.0f / 60.0f);
        ASSERT_LE(magnitude, 11.0f / 60.0f + 1e-6f);
        ASSERT_GE(network.lineTimeTarget(i), 0.0f);
        ASSERT_LE(network.lineTimeTarget(i), 0.25f * std::pow(2.0f * g, 0.8f) + 1e-6f);
      }
    }
  }
}

TEST_F(NetworkTest, RandomizeTakes180Draws)
{
  Lcg32 rng{42};
  Lcg32 expected{42};
  for (int i = 0; i < 180; ++i) expected.next();
  network.randomize(context, rng, 5, 0.1);
  EXPECT_EQ(rng.state, expected.state);
}

TEST_F(NetworkTest, SameGeneratorStateGivesTheSameCoefficients)
{
  NetworkWithPoints other{1000.0f, 0.5f};
  Lcg32 a{777}, b{777};
  network.randomize(context, a, 2, 0.3);
  other.randomize(context, b, 2, 0.3);
  for (size_t i = 0; i < lines; ++i) {
    for (size_t j = 0; j < lines; ++j) ASSERT_EQ(network.weight(i, j), other.weight(i, j));
    ASSERT_EQ(network.lineGain(i), other.lineGain(i));
    ASSERT_EQ(network.lineTimeTarget(i), other.lineTimeTarget(i));
  }
}

TEST_F(NetworkTest, ResetNetworkRecirculatesAnImpulseWithoutDecay)
{
  // Identity matrix, unit gains, every line at its full 0.5 s: 500 samples, plus one sample of
  // feedback per round trip.
  const float out0 = network.process(1.0f);
  EXPECT_EQ(out0, 0.0f);
  for (int t = 1; t < 2100; ++t) {
    const float out = network.process(0.0f);
    const bool arrival = t >= 500 && (t - 500) % 501 == 0;
    ASSERT_EQ(out, arrival ? 12.0f : 0.0f) << t;
  }
}

TEST_F(NetworkTest, ZeroTimeTurnsEveryLineIntoAWire)
{
  Lcg32 rng{99};
  network.randomize(context, rng, 4, 0.0);
  float gainSum = 0.0f;
  for (size_t i = 0; i < lines; ++i) {
    ASSERT_EQ(network.lineTimeTarget(i), 0.0f);
    gainSum += network.lineGain(i);
  }
  EXPECT_EQ(network.process(1.0f), gainSum); // each line returns its current input
}

// On four lanes a network plans its line times over the samples ahead: every time staying (at its
// target or stuck short of it), every time staying or only moving by its step (within the lines,
// or clamped at their capacity or at 0), or neither. Each gives the bits of the reference network,
// through times that stand, glide on for a long smoothing or a short one, jump, glide into full
// capacity and out of it, shrink to 0, get stuck or snap, and get pushed again for blocks of
// changing length.
TEST(FeedbackDelayNetwork, FourLanesGiveTheBitsOfTheReference)
{
  SmoothingContext context{1000.0f, 0.0f, 64.0f};
  Oracle::SmoothingContext oracleContext{1000.0f, 0.0f, 64.0f};
  NetworkWithPoints network{1000.0f, 0.5f};
  Oracle::FeedbackDelayNetwork reference{oracleContext, 1000.0f, 0.5f};
  Lcg32 noise{11};
  const struct {
    uint32_t k;
    double fdnTime;
    float smoothing; // samples
    size_t block;    // samples
  } notes[] = {{3, 0.3, 2000.0f, 64},
               {3, 0.3, 2000.0f, 64},
               {6, 0.2, 0.0f, 64},
               {0, 0.0, 300.0f, 7},
               {7, 2.0, 5000.0f, 512},
               {7, 0.1, 3000.0f, 64},
               {5, 0.01, 10.0f, 1},
               {2, 0.4, 1000.0f, 33},
               // Steps too small to move the times: where the targets lie within the snap
               // distance the times snap there, else they stay short of them.
               {4, 0.25, 0.0f, 64},
               {4, 0.2500001, 1e5f, 64},
               {4, 0.251, 1e6f, 64}};
  for (const auto& note : notes) {
    context.timeInSamples = oracleContext.timeInSamples = note.smoothing;
    context.bufferSize = oracleContext.bufferSize = float(note.block);
    Lcg32 a{note.k * 389u}, b = a;
    network.randomize(context, a, note.k, note.fdnTime);
    reference.randomize(b, note.k, note.fdnTime);
    for (size_t t = 0; t < 3000; ++t) {
      if (t % note.block == 0) {
        network.repushTimes(context);
        reference.repushTimes();
      }
      const float x = float(int32_t(noise.next())) * 0x1p-31f;
      const float expected = reference.process(x), actual = network.process(x);
      ASSERT_EQ(std::memcmp(&expected, &actual, sizeof actual), 0)
        << actual << " instead of " << expected << ": k " << note.k << ", sample " << t;
    }
  }
}

// The engine picks the 256-bit paths where the processor has them: one sample at a time, or a
// whole chunk at once where every line reaches back before the chunk, or where only a few short
// lines reach into it and go through it sample by sample (from its first sample or a later
// one, one line or several, times standing still or gliding), its samples one by one or in runs
// whose inputs are known ahead. All give the bits of the four-lane path, through gliding and
// jumping times, short, zero and clamped delays, and the ring's wrap, which a 1000 Hz rate brings
// often.
TEST(FeedbackDelayNetwork, WideLanesAndChunksGiveTheBitsOfFourLanes)
{
  if (!hasWideLanes()) GTEST_SKIP() << "no AVX2 here";
  SmoothingContext context{1000.0f, 300.0f, 64.0f}; // times glide over blocks of 64
  NetworkWithPoints narrow{1000.0f, 0.5f}, wide{1000.0f, 0.5f}, chunked{1000.0f, 0.5f}, inRuns{1000.0f, 0.5f};
  FeedbackDelayNetworkChunks wideLanes{wide}, chunks{chunked}, runs{inRuns};
  Lcg32 noise{7};
  // The last note leaves line 0 alone below a sample: it goes by sample from every chunk's first.
  const struct {
    uint32_t k;
    double fdnTime;
    float smoothing; // samples
  } notes[] = {{3, 0.3, 300.0f}, {6, 0.2, 0.0f},    {0, 0.0, 300.0f},  {7, 2.0, 0.0f},
               {5, 0.01, 10.0f}, {1, 0.05, 0.0f},   {2, 0.4, 1000.0f}, {4, 0.04, 0.0f},
               {2, 0.06, 0.0f},  {7, 0.03, 200.0f}, {0, 0.4, 0.0f}};
  size_t chunksAtOnce = 0, chunksBySample = 0, chunksWithLinesBySample = 0;
  for (const auto& note : notes) {
    context.timeInSamples = note.smoothing;
    Lcg32 a{note.k * 977u}, b = a, c = a, d = a;
    narrow.randomize(context, a, note.k, note.fdnTime);
    wide.randomize(context, b, note.k, note.fdnTime);
    chunked.randomize(context, c, note.k, note.fdnTime);
    inRuns.randomize(context, d, note.k, note.fdnTime);
    for (int block = 0; block < 40; ++block) {
      narrow.repushTimes(context);
      wide.repushTimes(context);
      chunked.repushTimes(context);
      inRuns.repushTimes(context);
      for (size_t start = 0; start < 64; start += chunkLength) {
        float x[chunkLength], expected[chunkLength], bySample[chunkLength], inChunk[chunkLength], inRun[chunkLength];
        for (size_t m = 0; m < chunkLength; ++m) {
          x[m] = float(int32_t(noise.next())) * 0x1p-31f;
          expected[m] = narrow.process(x[m]);
          bySample[m] = wideLanes.process(x[m]);
        }
        const bool atOnce = chunks.beginChunk();
        for (size_t m = 0; m < chunkLength; ++m)
          inChunk[m] = atOnce ? chunks.chunkSample(m, x[m]) : chunks.process(x[m]);
        chunksWithLinesBySample += atOnce && chunks.linesBySampleInChunk() != 0;
        if (atOnce) chunks.endChunk();
        ++(atOnce ? chunksAtOnce : chunksBySample);
        if (runs.beginChunk()) { // two runs, split anywhere
          const size_t split = (start / chunkLength + size_t(block)) % (chunkLength + 1);
          runs.chunkSamples(0, split, x, inRun);
          runs.chunkSamples(split, chunkLength, x, inRun);
          runs.endChunk();
        } else {
          for (size_t m = 0; m < chunkLength; ++m) inRun[m] = runs.process(x[m]);
        }
        for (size_t m = 0; m < chunkLength; ++m) {
          SCOPED_TRACE(testing::Message() << "k " << note.k << ", block " << block << ", sample " << start + m);
          ASSERT_EQ(std::memcmp(&expected[m], &bySample[m], sizeof expected[m]), 0);
          ASSERT_EQ(std::memcmp(&expected[m], &inChunk[m], sizeof expected[m]), 0)
            << inChunk[m] << " instead of " << expected[m] << (atOnce ? " in a chunk" : "");
          ASSERT_EQ(std::memcmp(&expected[m], &inRun[m], sizeof expected[m]), 0) << inRun[m] << " in runs";
        }
      }
    }
  }
  EXPECT_GT(chunksAtOnce, 500u);
  EXPECT_GT(chunksBySample, 500u);
  EXPECT_GT(chunksWithLinesBySample, 500u);
}

// At full capacity a line's older point is the input just written, weighted 0. A chunk takes such
// lines at their newer points, which holds only while the inputs stay finite: an infinite input
// turns that sample's output into NaN, and a huge one might overflow, so from such a sample the
// chunk must go on sample by sample, its first samples written and its times moved on exactly as
// far. Lines standing at 1 s, and lines gliding down from there through the capacity (so that a
// time left behind would show once they are below it).
TEST(FeedbackDelayNetwork, ChunkAtFullCapacitySeesTheInputJustWritten)
{
  if (!hasWideLanes()) GTEST_SKIP() << "no AVX2 here";
  const struct {
    bool gliding;
    float input;    // the one infinite or huge input
    size_t at;      // its sample
    size_t samples; // rendered
  } cases[] = {{false, std::numeric_limits<float>::infinity(), 3, 48}, {true, 2e30f, 4 * chunkLength + 5, 1600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gliding ? "gliding" : "standing");
    SmoothingContext context{1000.0f, 1000.0f, 64.0f};
    NetworkWithPoints narrow{1000.0f, 0.5f}, chunked{1000.0f, 0.5f};
    FeedbackDelayNetworkChunks chunks{chunked};
    if (c.gliding) {
      Lcg32 a{3}, b{3};
      narrow.randomize(context, a, 7, 0.25);
      chunked.randomize(context, b, 7, 0.25);
    }
    size_t chunksAtOnce = 0;
    for (size_t start = 0; start < c.samples; start += chunkLength) {
      const bool atOnce = chunks.beginChunk();
      chunksAtOnce += atOnce;
      for (size_t m = 0; m < chunkLength; ++m) {
        const float x = start + m == c.at ? c.input : 0.25f + 0.01f * float(m);
        const float expected = narrow.process(x);
        if (!c.gliding) {
          EXPECT_EQ(std::isnan(expected), start + m >= c.at); // the NaN feeds back
        }
        const float actual = atOnce ? chunks.chunkSample(m, x) : chunks.process(x);
        ASSERT_EQ(std::memcmp(&expected, &actual, sizeof actual), 0) << start + m;
      }
      if (atOnce) chunks.endChunk();
    }
    EXPECT_GT(chunksAtOnce, c.gliding ? 2u : 0u); // once NaN fills the lines, chunks go sample by sample
  }
}

} // namespace
} // namespace SomeDSP
