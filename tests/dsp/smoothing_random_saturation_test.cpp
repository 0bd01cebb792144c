#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "delay.h"
#include "lcg32.h"
#include "linearsmoother.h"
#include "padetanh.h"

namespace SomeDSP {
namespace {

TEST(Lcg32, SequenceFromZeroStartsWithIncrementThenNext)
{
  Lcg32 rng;
  EXPECT_EQ(rng.next(), 1013904223u);
  EXPECT_EQ(rng.next(), 1196435762u);
  EXPECT_EQ(rng.state, 1196435762u);
}

TEST(Lcg32, UnitDrawIsOneForTheLargestWords)
{
  EXPECT_EQ(unitDraw(0), 0.0f);
  EXPECT_EQ(unitDraw(4294967167u), 0.99999994f); // the last word below the top 128
  EXPECT_EQ(unitDraw(4294967168u), 1.0f);
  EXPECT_EQ(unitDraw(0xffffffffu), 1.0f);
}

TEST(PadeTanh, KnownValues)
{
  const struct {
    float x;
    float expected;
  } cases[] = {
    {0.0f, 0.0f},         {1.0f, 0.7615942f},  {3.0f, 0.9950557f},
    {20.0f, 1.1334807f},  {100.0f, 3.6657267f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(padeTanh(c.x), c.expected);
    EXPECT_EQ(padeTanh(-c.x), -c.expected);
  }
}

TEST(PadeTanh, IsOddAndIncreasingWithoutClamp)
{
  float previous = padeTanh(-200.0f);
  for (float x = -200.0f; x <= 200.0f; x += 0.125f) {
    const float y = padeTanh(x);
    ASSERT_EQ(y, -padeTanh(-x)) << x;
    ASSERT_GE(y, previous) << x;
    previous = y;
  }
  EXPECT_GT(padeTanh(6.0f), 1.0f);
}

class LinearSmootherTest : public ::testing::Test {
protected:
  SmoothingContext context;
  LinearSmoother smoother{context, 0.0f};

  // Runs one block: the engine pushes the target at every block start.
  float block(float target, float length)
  {
    context.bufferSize = length;
    smoother.push(target);
    float value = smoother.getValue();
    for (int i = 0; i < int(length); ++i) value = smoother.process();
    return value;
  }
};

TEST_F(LinearSmootherTest, ZeroSmoothingTimeJumpsAtOnceForAnyBlockLength)
{
  for (float length : {1.0f, 7.0f, 64.0f, 4096.0f}) {
    SCOPED_TRACE(length);
    smoother.reset(0.0f);
    context.timeInSamples = 0.0f;
    context.bufferSize = length;
    smoother.push(0.7f);
    EXPECT_EQ(smoother.getValue(), 0.7f);
    EXPECT_EQ(smoother.process(), 0.7f);
  }
}

TEST_F(LinearSmootherTest, GlideIsReaimedAtEveryBlock)
{
  context.timeInSamples = 200.0f;
  EXPECT_NEAR(block(1.0f, 64.0f), 0.32, 1e-6);
  EXPECT_NEAR(block(1.0f, 64.0f), 0.5376, 1e-6);
  EXPECT_NEAR(block(1.0f, 64.0f), 1.0 - 0.68 * 0.68 * 0.68, 1e-6);
}

TEST_F(LinearSmootherTest, BlockLongerThanSmoothingTimeJumps)
{
  context.timeInSamples = 200.0f;
  context.bufferSize = 201.0f;
  smoother.push(0.25f);
  EXPECT_EQ(smoother.getValue(), 0.25f);
}

TEST_F(LinearSmootherTest, TargetEqualToValueIsLeftUntouched)
{
  context.timeInSamples = 200.0f;
  context.bufferSize = 64.0f;
  smoother.reset(0.3f);
  smoother.push(0.3f);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(smoother.process(), 0.3f);
}

TEST_F(LinearSmootherTest, SnapsOnlyWithinTheThreshold)
{
  // Steps far below one unit in the last place never move the value; only the snap can.
  const struct {
    float target;
    float expected;
  } cases[] = {{1.0f + 5e-6f, 1.0f + 5e-6f}, {1.0f + 2e-5f, 1.0f}};
  context.timeInSamples = 1e6f;
  context.bufferSize = 1.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    smoother.reset(1.0f);
    smoother.push(c.target);
    EXPECT_EQ(smoother.process(), c.expected);
  }
}

TEST_F(LinearSmootherTest, NaNTargetLeavesValueUnchanged)
{
  context.timeInSamples = 200.0f;
  context.bufferSize = 64.0f;
  smoother.reset(0.5f);
  smoother.push(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(smoother.process(), 0.5f);
  EXPECT_EQ(smoother.process(), 0.5f);
}

TEST_F(LinearSmootherTest, NotProcessedMeansNotMoved)
{
  context.timeInSamples = 200.0f;
  context.bufferSize = 64.0f;
  smoother.push(1.0f);
  EXPECT_EQ(smoother.getValue(), 0.0f);
  smoother.repush(); // a new block without processing: still at the start
  EXPECT_EQ(smoother.getValue(), 0.0f);
  EXPECT_EQ(smoother.process(), 0.005f);
}

// A chunk of values at once is what as many calls of process return, one by one: standing still
// inside the limits or outside them, gliding, reaching the target within the chunk, NaN.
TEST(LinearSmoother, ValuesOfAChunkAreThoseOfProcessCallByCall)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float values[] = {0.0f, -0.0f, 0.25f, 0.2500001f, 1.0f, 2.0f, -1.0f, nan};
  SmoothingContext context{48000.0f, 3.0f, 1.0f};
  for (float blockLength : {1.0f, 8.0f}) {
    context.bufferSize = blockLength;
    for (float value : values)
      for (float target : values) {
        LinearSmoother oneByOne{context}, atOnce{context};
        for (LinearSmoother* smoother : {&oneByOne, &atOnce}) {
          smoother->reset(value);
          smoother->limit(0.0f, 1.0f);
          smoother->push(target);
        }
        float chunk[8];
        atOnce.process(chunk, 8);
        for (size_t m = 0; m < 8; ++m) {
          const float expected = oneByOne.process();
          ASSERT_EQ(std::memcmp(&chunk[m], &expected, sizeof expected), 0)
            << value << " to " << target << ", sample " << m << ", block " << blockLength;
        }
        const float last = atOnce.getValue(), expectedLast = oneByOne.getValue();
        ASSERT_EQ(std::memcmp(&last, &expectedLast, sizeof last), 0);
      }
  }
}

// The snap test compares a float distance with a float threshold; it must decide exactly as the
// comparison of that distance, widened to double, with 1e-5.
TEST(LinearSmoother, SnapDistanceIsTheFirstFloatReaching1e5InDouble)
{
  EXPECT_GE(double(snapDistance), 1e-5);
  EXPECT_LT(double(std::nextafter(snapDistance, 0.0f)), 1e-5);
}

// Lanes of smoothers and of delay read positions give the scalar bits, special values included.
TEST(Lanes, GlideMatchesTheScalarStepForSpecialValues)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-5f, snapDistance, 0.5f, 1e-38f, inf, -inf, nan};
  for (float value : values)
    for (float target : values)
      for (float step : {0.0f, 1e-6f, -0.25f, 0.5f, nan}) {
        SmootherLanes<Lanes::width> lanes;
        for (size_t i = 0; i < Lanes::width; ++i) {
          lanes.value[i] = value;
          lanes.target[i] = target;
          lanes.step[i] = step;
        }
        lanes.process();
        const float expected = glide(value, target, step);
        for (size_t i = 0; i < Lanes::width; ++i)
          ASSERT_EQ(std::memcmp(&lanes.value[i], &expected, sizeof expected), 0)
            << value << " " << target << " " << step;
      }
}

// A bank of limited smoothers steps each lane exactly as a LinearSmoother with the same limits:
// inside them, clamped at them (signed zeros and NaN included), and jumping for long blocks.
TEST(Lanes, LimitedSmoothersMatchLinearSmoothers)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float values[] = {0.0f, -0.0f, 0.25f, 1.0f, 2.0f, -1.0f, 1e-6f, nan};
  SmoothingContext context{48000.0f, 3.0f, 1.0f};
  for (float blockLength : {1.0f, 8.0f}) { // shorter and longer than the smoothing time
    context.bufferSize = blockLength;
    for (float value : values)
      for (float target : values) {
        LimitedSmootherLanes<Lanes::width> lanes;
        LinearSmoother smoother{context};
        smoother.reset(value);
        smoother.limit(0.0f, 1.0f);
        smoother.push(target);
        for (size_t i = 0; i < Lanes::width; ++i) {
          lanes.reset(i, value);
          lanes.limit(i, 0.0f, 1.0f);
          lanes.push(context, i, target);
        }
        for (int sample = 0; sample < 5; ++sample) {
          lanes.process();
          const float expected = smoother.process();
          for (size_t i = 0; i < Lanes::width; ++i)
            ASSERT_EQ(std::memcmp(&lanes.value[i], &expected, sizeof expected), 0)
              << value << " to " << target << ", sample " << sample << ", block " << blockLength;
        }
      }
  }
}

TEST(Lanes, ReadPositionsMatchDelaySetTime)
{
  // 1000 Hz with 0.01 s: 21 points per line; times below, inside and beyond the capacity.
  const float times[] = {-1.0f, 0.0f, 0.0004f, 0.0005f, 0.00075f, 0.003f, 0.0099f, 0.01f, 0.5f,
                         std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         1e-9f};
  constexpr size_t count = sizeof times / sizeof times[0];
  static_assert(count % Lanes::width == 0);
  std::vector<float> points(DelayLines<count>::pointsFor(1000.0, 0.01f));
  DelayLines<count> lines(1000.0, 0.01f, points.data());
  for (int step = 0; step < 30; ++step) { // every write position, wrap included
    int32_t older[count];
    float fraction[count];
    lines.locate(times, older, fraction);
    const auto at = lines.points();
    for (size_t i = 0; i < count; ++i) lines.write(i, at, float(step * 16 + int(i)));
    lines.advance();
    float grouped[count];
    for (size_t i = 0; i < count; i += Lanes::width)
      Lanes::store(&grouped[i], lines.read(i, Lanes::loadInt(&older[i]), Lanes::load(&fraction[i])));
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      Delay reference(1000.0, 0.01f, 0.01f);
      // Reach the same write position and contents as line i.
      for (int s = 0; s <= step; ++s) {
        reference.setTime(times[i]);
        const float out = reference.process(float(s * 16 + int(i)));
        if (s != step) continue;
        ASSERT_EQ(out, lines.read(i, older[i], fraction[i])) << step;
        ASSERT_EQ(out, grouped[i]) << step;
      }
    }
  }
}

} // namespace
} // namespace SomeDSP
