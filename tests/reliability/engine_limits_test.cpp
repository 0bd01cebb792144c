// The engine at the edges of its numbers: a saturator and smoothers that stay bounded, settings
// that used to run away to infinity, and a chain that recovers from a non-finite value.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "linearsmoother.h"
#include "padetanh.h"
#include "synthengine.h"

using namespace Steinberg::Synth;
using SomeDSP::padeTanh;
using ID = ParameterId::ID;

namespace {

uint32_t bitsOf(float x)
{
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float lastFiniteInput = 319557.094f; // 0x489c08a3

} // namespace

// Up to the largest input whose result is finite the curve is as it was; past it, the result
// holds at padeTanh(319557.094) = 11412.755 (0x46325305) instead of overflowing.
TEST(EngineLimits, SaturatorHoldsAtItsLastFiniteValue)
{
  struct Case {
    float x;
    uint32_t bits;
  };
  const Case cases[] = {
    {1.0f, 0x3f42f7d6},              // 0.7615942, the curve itself
    {lastFiniteInput, 0x46325305},   // 11412.755
    {std::nextafter(lastFiniteInput, infinity), 0x46325305},
    {1e6f, 0x46325305},
    {3.4e38f, 0x46325305},
    {infinity, 0x46325305},
    {-infinity, 0xc6325305},
    {-1e20f, 0xc6325305},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(bitsOf(padeTanh(c.x)), c.bits);
  }
  EXPECT_TRUE(std::isnan(padeTanh(std::numeric_limits<float>::quiet_NaN())));
}

// A push before the block's length is known glides as if the block were no longer than the
// previous one: here a 4096-sample block after a 32-sample one, with 100 samples of smoothing.
// Without limits the glide runs on past its target; with them it stops at the range's end.
TEST(EngineLimits, SmootherGlidesPastItsTargetOnlyWithinItsLimits)
{
  SomeDSP::SmoothingContext context;
  context.timeInSamples = 100.5f;
  context.bufferSize = 32.0f;
  SomeDSP::LinearSmoother free(context, 0.25f), limited(context, 0.25f);
  limited.limit(0.0f, 0.9999f);
  free.push(0.9999f);
  limited.push(0.9999f);

  context.bufferSize = 4096.0f;
  float freeValue = 0.0f, limitedValue = 0.0f;
  for (int i = 0; i < 4096; ++i) {
    freeValue = free.process();
    limitedValue = limited.process();
    if (freeValue <= 0.9999f) {
      ASSERT_EQ(bitsOf(limitedValue), bitsOf(freeValue)) << i;
    }
  }
  EXPECT_GT(freeValue, 30.0f);
  EXPECT_EQ(limitedValue, 0.9999f);
}

namespace {

struct Rendered {
  size_t nonFinite = 0;
  size_t firstFinite = 0; // of the samples after which every sample was finite
  float peak = 0.0f;
  std::vector<float> out;
};

// Renders blocks of the given lengths, in turn, calling `before(block)` ahead of each.
template <typename Before>
Rendered render(SynthEngine& engine, std::vector<size_t> lengths, size_t blocks, Before before)
{
  Rendered run;
  size_t done = 0;
  std::vector<float> out0(4096), out1(4096);
  for (size_t block = 0; block < blocks; ++block) {
    const size_t length = lengths[block % lengths.size()];
    engine.setParameters();
    before(block);
    engine.process(length, nullptr, nullptr, out0.data(), out1.data());
    for (size_t i = 0; i < length; ++i) {
      if (!std::isfinite(out0[i])) {
        ++run.nonFinite;
        run.firstFinite = done + i + 1;
      } else {
        run.peak = std::max(run.peak, std::fabs(out0[i]));
      }
    }
    run.out.insert(run.out.end(), out0.begin(), out0.begin() + long(length));
    done += length;
  }
  return run;
}

} // namespace

// Every feedback and mix control jumps between its ends while short and long blocks alternate
// around a smoothing time of 110 samples: each long block used to carry the glides far past
// their targets (allpass feedback above 3, network feedback below -70) and the chain to NaN.
TEST(EngineLimits, FeedbackAutomationAtChangingBlockLengthsStaysFinite)
{
  SynthEngine engine;
  engine.param.values[ID::smoothness]->setNormalizedValue(0.0678); // 0.0023 s
  engine.param.values[ID::allpass1Saturation]->setNormalizedValue(0.0);
  engine.setup(48000.0);
  const ID automated[] = {ID::fdnFeedback, ID::fdnCascadeMix, ID::allpass1Feedback,
                          ID::allpass2Feedback, ID::allpassMix};
  const Rendered run = render(engine, {32, 4096}, 120, [&](size_t block) {
    if (block == 0) engine.noteOn(1, 60, 0.0f, 1.0f);
    for (size_t k = 0; k < std::size(automated); ++k)
      engine.param.values[automated[k]]->setNormalizedValue(((block / 2 + k) % 2) == 0 ? 1.0 : 0.2);
  });
  EXPECT_EQ(run.nonFinite, 0u);
  EXPECT_GT(run.peak, 0.0f);
}

// A note far above the note range (the processor would not let it through) overflows the stick's
// oscillator frequencies and feeds NaN into every loop while the stick sounds. Once the stick has
// ended, the chain is cleared and the next note sounds as it should.
TEST(EngineLimits, PoisonedChainRecoversOnceTheStickEnds)
{
  SynthEngine engine;
  engine.setup(48000.0);
  const size_t blocks = 200; // 2.1 s of 512-sample blocks; the stick lasts 0.1 s
  const Rendered run = render(engine, {512}, blocks, [&](size_t block) {
    if (block == 0) engine.noteOn(1, 1400, 0.0f, 1.0f);
    if (block == 100) engine.noteOn(2, 60, 0.0f, 1.0f);
  });
  EXPECT_GT(run.nonFinite, 0u);           // the poison got in
  EXPECT_LT(run.firstFinite, 512u * 20u); // and was gone within 0.2 s
  const std::vector<float> afterSecondNote(run.out.begin() + 512 * 101, run.out.end());
  EXPECT_TRUE(std::any_of(afterSecondNote.begin(), afterSecondNote.end(),
                          [](float x) { return x != 0.0f; }));
}
