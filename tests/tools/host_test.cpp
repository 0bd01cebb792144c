// The host library against a small fake module whose output shows what it was sent.
#include "fakesynth/fakesynth.h"

#include "error.h"
#include "module.h"
#include "offlinerenderer.h"
#include "parametercatalog.h"
#include "plugininstance.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

using namespace VstHost;
using Steinberg::int32;
using testing::HasSubstr;

// One render to split: length, cuts and the expected blocks are in samples, and each expected
// block is its start and its size.
struct PlanCase {
  const char* name;
  std::int64_t length;
  int32 maxBlock;
  std::vector<std::int64_t> cuts;
  std::vector<Block> expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
  // instead of the struct's raw bytes.
  friend void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.name; }
};

class PlanBlocksTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanBlocksTest, SplitsAtCutsAndBlockSize)
{
  const auto& c = GetParam();
  EXPECT_EQ(planBlocks(c.length, c.maxBlock, c.cuts), c.expected);
}

// A cut ends the running block early and the next one starts there at full size again. With 10
// samples, blocks of at most 4 and a cut at 5, the blocks are 0 to 4, one sample up to the cut,
// four from 5 and the last one at 9. Cuts at 0, at the end or past it add no empty block, and
// order and repeats do not matter. The lambda at the end turns each name into part of the test's
// name, so names have to be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
  Cases, PlanBlocksTest,
  testing::Values(PlanCase{"NoCutsFullBlocksAndRemainder", 10, 4, {}, {{0, 4}, {4, 4}, {8, 2}}},
                  PlanCase{"CutInsideBlock", 10, 4, {5}, {{0, 4}, {4, 1}, {5, 4}, {9, 1}}},
                  PlanCase{"CutOnBoundaryAddsNothing", 8, 4, {4}, {{0, 4}, {4, 4}}},
                  PlanCase{"CutAtStartAndEndIgnored", 6, 4, {0, 6, 9}, {{0, 4}, {4, 2}}},
                  PlanCase{"UnsortedDuplicateCuts", 10, 100, {7, 3, 7}, {{0, 3}, {3, 4}, {7, 3}}},
                  PlanCase{"OneSampleBlocks", 3, 1, {1}, {{0, 1}, {1, 1}, {2, 1}}},
                  PlanCase{"EmptyRender", 0, 4, {0}, {}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(HostModuleTest, LoadErrorsNameTheProblem)
{
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("host-test-" + std::to_string(getpid()));
  // Also creates the parent folder, which the next line needs for its file.
  std::filesystem::create_directories(folder / "Empty.vst3");
  // The temporary stream closes at the end of the statement, so the text is on disk before a load
  // is tried.
  std::ofstream(folder / "text.so") << "not a library";
  // The cases fail at successive stages: no such path, a bundle without a binary, a file the
  // loader refuses, and a real library that loads but lacks the entry point.
  struct Case {
    std::filesystem::path path;
    const char* message;
  } cases[] = {
    {folder / "Missing.vst3", "does not exist"},
    {folder / "Empty.vst3", "has no binary for this platform"},
    {folder / "text.so", "cannot load plug-in"},
    {NOT_A_PLUGIN, "exports no GetPluginFactory"},
  };
  for (const auto& c : cases) {
    try {
      Module::load(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const HostError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.path;
    }
  }
  std::filesystem::remove_all(folder);
}

// Load is given the bundle's folder, and binaryPath tells which file inside it was chosen. The
// class count is asserted first because the lines after it index the list.
TEST(HostModuleTest, BundleFolderResolvesToPlatformBinaryAndListsClasses)
{
  auto module = Module::load(FAKE_SYNTH_BUNDLE);
  EXPECT_EQ(module->binaryPath().filename(), "FakeSynth.so");
  ASSERT_EQ(module->classes().size(), 2u);
  EXPECT_EQ(module->classes()[0].category, kVstAudioEffectClass);
  EXPECT_EQ(module->classes()[0].name, "FakeSynth");
  EXPECT_EQ(module->classes()[0].subCategories, "Instrument");
  EXPECT_EQ(module->classes()[1].category, kVstComponentControllerClass);
  EXPECT_STREQ(module->factoryInfo().vendor, "Test Vendor");
}

// One loaded fake instance, rendered at 1000 Hz so that times are easy to read.
class FakeSynthTest : public testing::Test {
protected:
  static constexpr double rate = 1000;

  // The order of these members matters. The instance is built from the module and the host, and
  // the catalog from the instance's controller; destruction runs the other way, so the instance is
  // gone before the module's code is unloaded.
  std::unique_ptr<Module> module = Module::load(FAKE_SYNTH_BUNDLE);
  Steinberg::Vst::HostApplication host;
  PluginInstance instance{*module, &host};
  ParameterCatalog catalog{instance.controller()};

  struct Output {
    std::vector<float> left, right;
    std::vector<int32> blockSizes;
  };

  // Makes a new renderer for each call on the fixture's one instance. The blocks are joined into
  // one continuous signal per channel, and blockSizes keeps how the render was split.
  Output render(const RenderJob& job, int32 maxBlock = 64)
  {
    OfflineRenderer renderer(instance, rate, maxBlock);
    Output output;
    renderer.render(job, [&](const float* left, const float* right, int32 size) {
      output.left.insert(output.left.end(), left, left + size);
      output.right.insert(output.right.end(), right, right + size);
      output.blockSizes.push_back(size);
    });
    return output;
  }
};

TEST_F(FakeSynthTest, CatalogReadsKeysRangesAndSteps)
{
  ASSERT_EQ(catalog.all().size(), 4u);
  EXPECT_EQ(catalog.keyList(), "level, on, steps, shift");
  // For "steps" the module reports its plain value as the normalized one, so the catalog counts in
  // step indices, 0 to 10. "shift" has steps too, but its plain range of -2 to 2 is kept as
  // reported.
  struct Case {
    const char* key;
    double minimum, maximum, defaultPlain;
    int32 stepCount;
    bool stepIndex;
  } cases[] = {
    {"level", 0, 4, 1, 0, false},
    {"on", 0, 1, 0, 1, false},
    {"steps", 0, 10, 0, 10, true},
    {"shift", -2, 2, 0, 4, false},
  };
  for (const auto& c : cases) {
    const ParameterDescription* parameter = catalog.find(c.key);
    ASSERT_NE(parameter, nullptr) << c.key;
    EXPECT_EQ(parameter->minimum, c.minimum) << c.key;
    EXPECT_EQ(parameter->maximum, c.maximum) << c.key;
    EXPECT_EQ(parameter->defaultPlain, c.defaultPlain) << c.key;
    EXPECT_EQ(parameter->stepCount, c.stepCount) << c.key;
    EXPECT_EQ(parameter->plainIsStepIndex, c.stepIndex) << c.key;
  }
  // Keys are matched by case, and an unknown key gives a null pointer.
  EXPECT_EQ(catalog.find("Level"), nullptr);
}

TEST_F(FakeSynthTest, CatalogAcceptsOnlyValuesInRangeAndWholeSteps)
{
  // Normalized is the distance from the minimum over the range: 1 on "shift" is (1 + 2) / 4 =
  // 0.75. A stepped parameter refuses a value between its steps, such as 0.5 on "shift", and NaN
  // is refused as well. The 0 in the refused rows is not compared.
  struct Case {
    const char* key;
    double plain;
    bool accepted;
    double normalized;
  } cases[] = {
    {"level", 4, true, 1},         {"level", 1, true, 0.25},     {"level", 4.0001, false, 0},
    {"level", -0.0001, false, 0},  {"level", NAN, false, 0},     {"on", 1, true, 1},
    {"on", 0.5, false, 0},         {"steps", 3, true, 0.3},      {"steps", 10, true, 1},
    {"steps", 11, false, 0},       {"steps", 2.5, false, 0},     {"shift", -2, true, 0},
    {"shift", 1, true, 0.75},      {"shift", 0.5, false, 0},
  };
  for (const auto& c : cases) {
    const ParameterDescription& parameter = *catalog.find(c.key);
    EXPECT_EQ(parameter.accepts(c.plain), c.accepted) << c.key << "=" << c.plain;
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(catalog.toNormalized(parameter, c.plain), c.normalized) << c.key << "=" << c.plain;
    }
  }
}

TEST_F(FakeSynthTest, StateReachesProcessorAndController)
{
  std::vector<char> state(FakeSynth::stateSize);
  // One normalized value per parameter in the order of ParameterId, stored as 8-byte doubles that
  // fill the state exactly. A new parameter needs a value here too, since the loop below reads one
  // for each id.
  const double values[] = {0.5, 1, 0.3, 0.75};
  std::memcpy(state.data(), values, sizeof(values));
  instance.setState(state);
  EXPECT_EQ(instance.getState(), state);
  for (int id = 0; id < FakeSynth::parameterCount; ++id)
    EXPECT_EQ(instance.controller().getParamNormalized(id), values[id]) << id;
}

TEST_F(FakeSynthTest, StateOfWrongSizeIsRefused)
{
  EXPECT_THROW(instance.setState(std::vector<char>(FakeSynth::stateSize - 1)), HostError);
}

TEST_F(FakeSynthTest, NotesSoundFromTheirOwnSampleUntilTheirNoteOff)
{
  // The fake's left channel gives the pitch of the note sounding. Note 60 runs from sample 10 and
  // 72 takes over at 100; 72 has no note-off, so it lasts to the end, and the end of 60 at 150
  // leaves it sounding.
  RenderJob job;
  job.length = 200;
  job.notes = {Note{60, 1, 10, 150}, Note{72, 1, 100, std::nullopt}};
  auto output = render(job);
  for (std::int64_t i = 0; i < job.length; ++i) {
    float expected = i < 10 ? 0 : i < 100 ? 60 : 72;
    ASSERT_EQ(output.left[static_cast<size_t>(i)], expected) << "sample " << i;
  }
  // Blocks are cut at each note event, here 10, 100 and 150, and at 64 samples: 10, then 64 + 26
  // up to sample 100, then 50 and 50.
  EXPECT_EQ(output.blockSizes, (std::vector<int32>{10, 64, 26, 50, 50}));
}

TEST_F(FakeSynthTest, NoteOffAndNoteOnAtTheSameTimeRestrike)
{
  RenderJob job;
  job.length = 40;
  job.notes = {Note{50, 1, 0, 20}, Note{51, 1, 20, std::nullopt}};
  auto output = render(job);
  // The note-off's own sample no longer belongs to the old note: 19 is its last, and 20 already
  // has the new one, with no silent sample between them.
  EXPECT_EQ(output.left[19], 50);
  EXPECT_EQ(output.left[20], 51);
}

TEST_F(FakeSynthTest, InputArrivesAlignedAndSilenceFollowsIt)
{
  RenderJob job;
  job.length = 100;
  job.notes = {};
  auto input = std::make_shared<StereoInput>();
  // The input is shorter than the job and ends at sample 70, which is no multiple of the 32-sample
  // block. Each sample carries its own index, negated on the right, so a shift by even one sample
  // shows.
  for (int i = 0; i < 70; ++i) {
    input->left.push_back(static_cast<float>(i));
    input->right.push_back(static_cast<float>(-i));
  }
  job.input = input;
  auto output = render(job, 32);
  for (size_t i = 0; i < 100; ++i) {
    ASSERT_EQ(output.left[i], i < 70 ? static_cast<float>(i) : 0.0f) << i;
    // The right channel adds the plain level to the input, and level is 1 by default, so silence
    // reads as 1 here.
    ASSERT_EQ(output.right[i], (i < 70 ? -static_cast<float>(i) : 0.0f) + 1.0f) << i;
  }
}

TEST_F(FakeSynthTest, ParametersAreInPlaceWhenTheProcessorIsActivated)
{
  RenderJob job;
  job.length = 8;
  job.parameters = {ParameterChange{FakeSynth::level, 0.75}};
  auto output = render(job);
  // Normalized 0.75 on a range of 0 to 4 is 3. All eight samples have to show it, the first
  // included, so a change that arrived after the start would fail.
  EXPECT_EQ(output.right, std::vector<float>(8, 3.0f));
  // The controller follows what the processor was sent.
  EXPECT_EQ(instance.controller().getParamNormalized(FakeSynth::level), 0.75);
}

TEST_F(FakeSynthTest, ProgressCanStopTheRender)
{
  RenderJob job;
  job.length = 100;
  OfflineRenderer renderer(instance, rate, 10);
  int blocks = 0;
  // Returning false from the second callback ends the render early, and render then returns false
  // as well. In blocks of 10 the condition first fails at 30 samples done, so three blocks reach
  // the output.
  bool finished = renderer.render(
    job, [&](const float*, const float*, int32) { ++blocks; },
    [&](std::int64_t done, std::int64_t total) {
      EXPECT_EQ(total, 100);
      return done < 30;
    });
  EXPECT_FALSE(finished);
  EXPECT_EQ(blocks, 3);
}

} // namespace
