#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "delay.h"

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

} // namespace
} // namespace SomeDSP
