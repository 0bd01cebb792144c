// The renderer's numbers as a user reads them: values in the fewest digits that still mean them,
// and times left.
#include "options.h"
#include "progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

struct Shortest {
  double value;
  const char* text;
};

TEST(FormatNumber, PrintsTheFewestDigitsThatReadBackExactly)
{
  const Shortest cases[] = {
    {4, "4"},
    {0.1, "0.1"},
    {0.0001, "0.0001"},
    {0.00003, "0.00003"},              // plain decimals, not 3e-05
    {16777215, "16777215"},            // a seed in full, not 1.6777215e+07
    {-2.5, "-2.5"},
    {-0.0, "0"},
    {0.1 + 0.2, "0.30000000000000004"}, // not 0.3, which is another double
    {3.9999999999999996, "3.9999999999999996"},
    {1e20, "1e+20"},                   // beyond plain decimals' reach
    {1.5e-7, "1.5e-07"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Render::formatNumber(c.value), c.text) << c.text;
}

TEST(FormatNumber, StopsAtTheFirstTextTheCallerTakesForTheSameValue)
{
  auto near = [](double target) { return [target](double x) { return std::abs(x - target) < 1e-12; }; };
  EXPECT_EQ(Render::formatNumber(3.9999999999999996, near(4)), "4");
  EXPECT_EQ(Render::formatNumber(0.09999999999999998, near(0.1)), "0.1");
  EXPECT_EQ(Render::formatNumber(0.00010000000000000005, near(0.0001)), "0.0001");
  // Taking nothing more than the value itself gives the exact text.
  EXPECT_EQ(Render::formatNumber(0.09999999999999998, [](double x) { return x == 0.09999999999999998; }),
            "0.09999999999999998");
}

TEST(DurationText, SaysTheTimeLeftToTheSecond)
{
  const std::pair<double, const char*> cases[] = {
    {0, "0 s"}, {0.2, "1 s"}, {59, "59 s"}, {60, "1 min 00 s"}, {125.5, "2 min 06 s"},
    {3599, "59 min 59 s"}, {3600, "1 h 00 min"}, {7830, "2 h 10 min"}, {-3, "0 s"},
  };
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(Render::durationText(seconds), text) << seconds;
}

} // namespace
