// The shipped engine against the reference transcription: over varied material the two must
// produce the same output bits, sample by sample.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "oracle/synthengine.h"
#include "scenarios.h"
#include "synthengine.h"

namespace Steinberg::Synth {
namespace {

using ID = ParameterId::ID;
using Scenarios::Input;
using Scenarios::Scenario;

// Both channels of a whole run, as bit patterns.
template <typename Engine, typename Setup>
std::vector<uint32_t> renderBits(Engine& engine, const Scenario& scenario, const Setup& setup)
{
  // The channels are interleaved, two entries per sample, which expectSameBits relies on to turn
  // an index back into a sample and a channel.
  std::vector<uint32_t> bits;
  bits.reserve(2 * scenario.length);
  Scenarios::render(
    engine, scenario,
    [&](const float* out0, const float* out1, size_t length) {
      for (size_t i = 0; i < length; ++i) {
        bits.push_back(Scenarios::bitsOf(out0[i]));
        bits.push_back(Scenarios::bitsOf(out1[i]));
      }
    },
    setup);
  return bits;
}

// The shipped engine on path against the reference.
void expectSameBits(const Scenario& scenario, LanePath path)
{
  SCOPED_TRACE(scenario.name);
  auto reference = std::make_unique<Oracle::SynthEngine>();
  auto shipped = std::make_unique<SynthEngine>();
  const auto expected = renderBits(*reference, scenario, Scenarios::SetupAtRate{});
  const auto actual = renderBits(*shipped, scenario, Scenarios::SetupOnPath{path});
  // Must hold before the loop, which indexes actual by the length of expected.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    // Only the first difference is reported, since FAIL returns from this function. Index 7, for
    // example, is sample 3 of channel 1.
    char text[128];
    std::snprintf(text, sizeof text, "sample %zu, channel %zu: 0x%08" PRIx32 " instead of 0x%08" PRIx32, i / 2, i % 2,
                  actual[i], expected[i]);
    FAIL() << text;
  }
}

// Each test on every lane path this processor can run.
class EngineAgainstOracle : public ::testing::TestWithParam<LanePath> {
protected:
  void SetUp() override
  {
    // Skipping in SetUp keeps the test body from running, so an unsupported path shows as skipped
    // rather than passed.
    if (!SomeDSP::canRun(GetParam()))
      GTEST_SKIP() << "this build on this processor cannot run " << SomeDSP::nameOf(GetParam());
  }
};

TEST_P(EngineAgainstOracle, SameBitsInEveryPinnedScenario)
{
  // A failed ASSERT or FAIL leaves only expectSameBits, so the remaining scenarios still run.
  for (const auto& scenario : Scenarios::pinnedScenarios()) expectSameBits(scenario, GetParam());
}

// Random scenarios from fixed seeds: every parameter anywhere in its range (extremes often),
// sample rates from 22050 to 192000 Hz, block sizes from 1 to 4096, notes, transport starts,
// re-activation and automation between blocks.
class RandomScenario {
public:
  // The multiplication wraps modulo 2^32 and spreads neighbouring seeds far apart: 1 gives
  // 2654435762 and 2 gives 1013904227.
  explicit RandomScenario(uint32_t seed) : random{seed * 2654435761u + 1u} {}

  // Every choice draws from the one generator, so adding or moving a draw changes all that follows
  // it in the scenario.
  Scenario make(const std::string& name)
  {
    Scenario s;
    s.name = name;
    s.sampleRate = sampleRate();
    const size_t sizeCount = 1 + below(3);
    for (size_t k = 0; k < sizeCount; ++k) s.blockSizes.push_back(blockSize());
    s.input = Input(below(4));
    for (uint32_t id = ID::seed; id < parameterCount; ++id) s.initial.emplace_back(ID(id), normalized());

    // Mostly short runs; some outlast the network lines' 0.5 s, so that their write position wraps.
    size_t blocks = 0;
    size_t length = 0;
    // At 48000 Hz this is 28800 or 3840 samples. The loop adds whole blocks, cycling through the
    // sizes, until that is reached and there are at least six, so blocks of 4096 give 24576
    // samples even for the short run.
    const size_t wanted = size_t(s.sampleRate * (below(3) == 0 ? 0.6 : 0.08));
    while (length < wanted || blocks < 6) length += s.blockSizes[blocks++ % s.blockSizes.size()];
    s.length = length;

    int32_t noteId = 0;
    std::vector<int32_t> held;
    s.actions.push_back(Scenarios::noteOnAt(0, ++noteId, pitch(), tuning(), velocity()));
    held.push_back(noteId);
    for (size_t block = 1; block < blocks; ++block) {
      // Of 100 rolls, 12 start a note, 6 release one, 3 call startup and 1 calls setup. With no
      // note held, a release roll falls through to startup.
      const uint32_t roll = below(100);
      if (roll < 12) {
        s.actions.push_back(Scenarios::noteOnAt(block, ++noteId, pitch(), tuning(), velocity()));
        held.push_back(noteId);
      } else if (roll < 18 && !held.empty()) {
        // Any held note may go, not just the newest, and it leaves the list so that it is not
        // released twice.
        const size_t which = below(uint32_t(held.size()));
        s.actions.push_back(Scenarios::noteOffAt(block, held[which]));
        held.erase(held.begin() + long(which));
      } else if (roll < 21) {
        s.actions.push_back(Scenarios::startupAt(block));
      } else if (roll < 22) {
        // The rate may change here, but the length in samples stays as computed from the first
        // rate, and notes held before remain candidates for release.
        s.actions.push_back(Scenarios::setupAt(block, sampleRate()));
      }
      const size_t changes = below(100) < 30 ? 1 + below(4) : 0;
      for (size_t c = 0; c < changes; ++c)
        s.actions.push_back(Scenarios::parameterAt(block, ID(ID::seed + below(parameterCount - 1)), normalized()));
    }
    return s;
  }

private:
  // Scales a 32-bit draw to 0 to n - 1 by keeping the high half of the product: a draw of 2^31
  // with n = 100 gives 50.
  uint32_t below(uint32_t n) { return uint32_t((uint64_t(random.next()) * n) >> 32); }
  // Stays below 1, as the largest draw is 2^32 - 1; normalized adds the exact 1.0 itself.
  double unit() { return double(random.next()) * 0x1p-32; }

  double sampleRate()
  {
    static constexpr double common[] = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
    // One draw in four takes a whole-number rate from 22050 to 191999 Hz.
    if (below(4) == 0) return 22050 + std::floor(unit() * (192000 - 22050));
    return common[below(8)];
  }

  size_t blockSize()
  {
    switch (below(4)) {
    case 0: return 1 + below(8);
    case 1: return 1 + below(600);
    case 2: return size_t(1) << below(13); // powers of two up to 4096
    default: return 1 + below(4096);
    }
  }

  double normalized()
  {
    switch (below(6)) {
    case 0: return 0.0;
    case 1: return 1.0;
    default: return unit();
    }
  }

  int16_t pitch() { return int16_t(below(128)); }
  // Steps of 0.5 from -100 to 100, both ends included.
  float tuning() { return float(int32_t(below(401)) - 200) * 0.5f; }
  // Full velocity one time in eight, otherwise a multiple of 1/1024 from 0 to 1023/1024, which a
  // float holds exactly.
  float velocity() { return below(8) == 0 ? 1.0f : float(below(1024)) / 1024.0f; }

  SomeDSP::Lcg32 random;
};

TEST_P(EngineAgainstOracle, SameBitsInRandomScenarios)
{
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    // A new generator for each seed makes a scenario independent of those before it.
    RandomScenario generator(seed);
    expectSameBits(generator.make("Random" + std::to_string(seed)), GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(LanePaths, EngineAgainstOracle, ::testing::ValuesIn(Scenarios::everyLanePath),
                         [](const auto& info) { return std::string(SomeDSP::nameOf(info.param)); });

} // namespace
} // namespace Steinberg::Synth
