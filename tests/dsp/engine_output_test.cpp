// The engine's output, pinned bit for bit over varied scenarios: any change to the arithmetic of
// the signal path shows up here.
#include <cinttypes>
#include <cstdio>

#include <gtest/gtest.h>

#include "scenarios.h"
#include "synthengine.h"

namespace Steinberg::Synth {
namespace {

using Scenarios::Fingerprint;

// One expected result. The hash covers every sample of both channels, while the probes are raw
// float bits of the first channel at 1/5, 2/5, 3/5 and 4/5 of the run and at its last sample:
// 5292, 10584, 15876, 21168 and 26459 for a run of 26460.
struct PinnedOutput {
  const char* name;
  uint64_t hash;
  std::array<uint32_t, Fingerprint::probeCount> probes;
};

// Rows are matched to scenarios by name, so their order is free, but renaming a scenario means
// renaming its row.
const PinnedOutput pinnedOutputs[] = {
  {"DefaultsNotesAt44100Block512", 0xef6f4dd43c74b5fdull, {0x3b957eba, 0xbb25f346, 0x3a04a5ab, 0xbc1fc31b, 0xbbdc1139}},
  {"DefaultsInputAt48000Block64", 0x1003470abed08b61ull, {0x3f1ac8cd, 0xbe31ea47, 0xbd3a1d70, 0x3e941e6f, 0x3e5ddc80}},
  {"EveryParameterMaxAt22050Block4096",
   0x5bb6004419855e25ull,
   {0x00000000, 0x375d82c2, 0xbc3a706e, 0x3bd99319, 0x3e66ac3d}},
  {"EveryLevelMinWithSwitchesOnAt96000Block7",
   0x2dc7b37ac5b662d1ull,
   {0xc36a8adf, 0xc1c51afb, 0xc33a321e, 0x43772207, 0xc3110dec}},
  {"EveryLevelMaxWithSwitchesOffAt192000Block1",
   0x525782911f7ab7cdull,
   {0xba0f23ef, 0xbb8a979b, 0x3a8755c9, 0xb9c5c1e6, 0xbbc07f0c}},
  {"AlternatingExtremesAutomatedAt48000MixedBlocks",
   0xda39c0c51c6ae249ull,
   {0xbc14ea6f, 0x39086f4b, 0xba801f94, 0x3a07b74e, 0x3b69ab07}},
  {"PitchAndVelocityExtremesAt88200Block333",
   0x97eaf8d5b41af401ull,
   {0xb8cc077f, 0x378a9f2d, 0x3ba9b029, 0xbc58eb06, 0xbbdbba85}},
  {"GlidingAutomationAt44100Block64",
   0x0f5d897de2f7ef3dull,
   {0xbb79babe, 0x3f78e17c, 0x4186f36b, 0x44191910, 0x42e24b5d}},
  {"GlidesStuckShortOfTheirTargetsAt22050Block256",
   0x88a4edc3da6a1539ull,
   {0x3eabb929, 0xbe517a04, 0xbd0bc656, 0xbe5d1e9e, 0xbda09de2}},
};

// Null when no row has the name; otherwise a pointer into the static table, which stays valid.
const PinnedOutput* pinnedFor(const std::string& name)
{
  for (const auto& pinned : pinnedOutputs)
    if (name == pinned.name) return &pinned;
  return nullptr;
}

// Writes the values in the table's own initializer syntax, so a failure message can be pasted into
// a row. The five probes are spelled out and must follow probeCount.
std::string describe(const Fingerprint& f)
{
  // Fixed-width fields make the text 83 characters plus the terminator.
  char text[256];
  std::snprintf(text, sizeof text,
                "0x%016" PRIx64 "ull, {0x%08" PRIx32 ", 0x%08" PRIx32 ", 0x%08" PRIx32 ", 0x%08" PRIx32 ", 0x%08" PRIx32
                "}",
                f.hash, f.probes[0], f.probes[1], f.probes[2], f.probes[3], f.probes[4]);
  return text;
}

// The same pinned bits on every lane path this processor can run.
class EngineOutput : public ::testing::TestWithParam<LanePath> {};

TEST_P(EngineOutput, MatchesPinnedBitsInEveryScenario)
{
  if (!SomeDSP::canRun(GetParam()))
    GTEST_SKIP() << "this build on this processor cannot run " << SomeDSP::nameOf(GetParam());
  for (const auto& scenario : Scenarios::pinnedScenarios()) {
    SCOPED_TRACE(scenario.name);
    // Each scenario gets a fresh engine, and the path also applies to setups in mid-run.
    const Fingerprint actual = Scenarios::fingerprint<SynthEngine>(scenario, Scenarios::SetupOnPath{GetParam()});
    const PinnedOutput* pinned = pinnedFor(scenario.name);
    if (!pinned) {
      // Not fatal, so the remaining scenarios still run; continue avoids dereferencing null below.
      ADD_FAILURE() << "no pinned output; actual: " << describe(actual);
      continue;
    }
    EXPECT_EQ(actual.hash, pinned->hash) << "actual: " << describe(actual);
    // Checked even when the hash differs: the first differing probe helps locate the change.
    EXPECT_EQ(actual.probes, pinned->probes) << "actual: " << describe(actual);
  }
}

// GoogleTest needs these suffixes unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(LanePaths, EngineOutput, ::testing::ValuesIn(Scenarios::everyLanePath),
                         [](const auto& info) { return std::string(SomeDSP::nameOf(info.param)); });

} // namespace
} // namespace Steinberg::Synth
