#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "lcg32.h"
#include "networkcascade.h"

namespace SomeDSP {
namespace {

constexpr size_t networks = 8;

// The same bits, or both NaN: which NaN a sum of two of them keeps depends on the order the compiler
// gives the operands, in the scalar code as in the wide.
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// The cascade of a chunk at once gives the bits of its samples one by one, for ordinary levels and
// for the values a saturating loop meets at its edges: signed zeros, huge, infinite and NaN.
TEST(NetworkCascade, ChunkAtOnceMatchesItsSamplesOneByOne)
{
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float specials[] = {0.0f, -0.0f, 1e30f, -4e5f, 4e5f, inf, -inf, nan};
  Lcg32 random{7u};
  auto draw = [&] {
    const uint32_t u = random.next();
    if (u % 5 == 0) return specials[(u >> 8) % 8];
    return (float(u >> 8) * 0x1p-24f - 0.5f) * 8.0f;
  };
  for (int trial = 0; trial < 2000; ++trial) {
    float sums[networks][chunkLength], x[chunkLength], gain[chunkLength], mix[chunkLength];
    for (auto& network : sums)
      for (float& sum : network) sum = draw();
    for (size_t m = 0; m < chunkLength; ++m) {
      x[m] = draw();
      gain[m] = draw();
      mix[m] = draw();
    }
    const float previous = draw();
    const float* sumsOf[networks];
    for (size_t j = 0; j < networks; ++j) sumsOf[j] = sums[j];

    CascadeChunk<networks> atOnce;
    if (!cascadeOnWideLanes(sumsOf, previous, x, gain, mix, atOnce)) GTEST_SKIP() << "no 256-bit lanes in this build";

    float level = previous;
    for (size_t m = 0; m < chunkLength; ++m) {
      level = cascadeSample<networks>(level, x[m], gain[m], mix[m], [&](size_t j, float input) {
        EXPECT_TRUE(same(atOnce.inputs[j][m], input)) << "network " << j << ", sample " << m << ", trial " << trial;
        return sums[j][m];
      });
      ASSERT_TRUE(same(atOnce.output[m], level)) << "sample " << m << ", trial " << trial;
    }
  }
}

} // namespace
} // namespace SomeDSP
