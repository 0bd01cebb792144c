#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "cpufeatures.h"
#include "feedbackdelaynetwork.h"
#include "lcg32.h"
#include "linearsmoother.h"

namespace SomeDSP {
namespace {

constexpr size_t lines = FeedbackDelayNetwork::lineCount;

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
  FeedbackDelayNetwork network{context, 1000.0f, 0.5f};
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
    network.randomize(rng, c.k, 0.01);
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
    network.randomize(rng, 3, 0.01);
    EXPECT_EQ(network.weight(0, 1), c.weight);
    EXPECT_TRUE(std::signbit(network.weight(0, 1)));
  }
}

TEST_F(NetworkTest, WeightsGainsAndTimesStayInRange)
{
  for (uint32_t seed = 0; seed < 64; ++seed) {
    for (uint32_t k = 0; k < 8; ++k) {
      Lcg32 rng{seed * 2654435761u};
      network.randomize(rng, k, 0.25);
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
  network.randomize(rng, 5, 0.1);
  EXPECT_EQ(rng.state, expected.state);
}

TEST_F(NetworkTest, SameGeneratorStateGivesTheSameCoefficients)
{
  FeedbackDelayNetwork other{context, 1000.0f, 0.5f};
  Lcg32 a{777}, b{777};
  network.randomize(a, 2, 0.3);
  other.randomize(b, 2, 0.3);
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
  network.randomize(rng, 4, 0.0);
  float gainSum = 0.0f;
  for (size_t i = 0; i < lines; ++i) {
    ASSERT_EQ(network.lineTimeTarget(i), 0.0f);
    gainSum += network.lineGain(i);
  }
  EXPECT_EQ(network.process(1.0f), gainSum); // each line returns its current input
}

// The engine picks the 256-bit path where the processor has it; both paths give the same bits,
// through gliding and jumping times, short and clamped delays and the ring's wrap.
TEST(FeedbackDelayNetwork, WideLanesGiveTheBitsOfFourLanes)
{
  if (!hasWideLanes()) GTEST_SKIP() << "no AVX2 here";
  SmoothingContext context{1000.0f, 300.0f, 64.0f}; // times glide over blocks of 64
  FeedbackDelayNetwork narrow{context, 1000.0f, 0.5f}, wide{context, 1000.0f, 0.5f};
  Lcg32 noise{7};
  const struct {
    uint32_t k;
    double fdnTime;
    float smoothing; // samples
  } notes[] = {{3, 0.3, 300.0f}, {0, 0.0, 300.0f}, {7, 2.0, 0.0f}, {5, 0.01, 10.0f}};
  for (const auto& note : notes) {
    context.timeInSamples = note.smoothing;
    Lcg32 a{note.k * 977u}, b = a;
    narrow.randomize(a, note.k, note.fdnTime);
    wide.randomize(b, note.k, note.fdnTime);
    for (int block = 0; block < 12; ++block) {
      narrow.repushTimes();
      wide.repushTimes();
      for (int i = 0; i < 64; ++i) {
        const float x = float(int32_t(noise.next())) * 0x1p-31f;
        const float expected = narrow.process(x);
        const float actual = wide.processWide(x);
        ASSERT_EQ(std::memcmp(&expected, &actual, sizeof actual), 0) << note.k << " " << block << " " << i;
      }
    }
  }
}

} // namespace
} // namespace SomeDSP
