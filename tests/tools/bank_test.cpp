// The factory bank: its table checked as the build checks it, every built preset read back
// through the SDK's preset helper into the bundle, and the bank's measures.
#include "banksheet.h"
#include "banktable.h"

#include "module.h"
#include "parameter.h"
#include "parametercatalog.h"
#include "plugininstance.h"
#include "presetfile.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

// Reads in binary so that the bytes arrive unchanged for the comparison with the page. A file that
// cannot be opened gives an empty string, not an exception.
std::string readText(const fs::path& path)
{
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// One faulty table: what labels the case in a failure, text is the whole table, and message is how
// the error has to begin.
struct BadTable {
  const char* what;
  const char* text;
  const char* message;
};

TEST(BankTable, FaultsNameTheLineAndWhatIsAllowed)
{
  const BadTable cases[] = {
    {"unknown key", "[A]\ncategory = Bell\nvolume = 1\n", "t:3: unknown key 'volume' (allowed: category, bypass, seed,"},
    {"value above its range", "[A]\ncategory = Bell\n\nfdnFeedback = 4.5\n",
     "t:4: fdnFeedback = 4.5 is out of range (allowed: 0 to 4)"},
    {"value below its range", "[A]\ncategory = Bell\ntremoloFrequency = 0.05\n", "t:3: tremoloFrequency = 0.05 is out of range"},
    {"seed not whole", "[A]\ncategory = Bell\nseed = 2.5\n", "t:3: seed = 2.5 is out of range (allowed: whole numbers 0 to 16777215)"},
    {"switch not 0 or 1", "[A]\ncategory = Bell\nstick = 2\n", "t:3: stick = 2 is out of range (allowed: whole numbers 0 to 1)"},
    {"not a number", "[A]\ncategory = Bell\ngain = loud\n", "t:3: gain = loud is not a number"},
    {"unknown category", "[A]\ncategory = Snare\n", "t:2: unknown category 'Snare' (allowed: Ride, Crash, Splash,"},
    {"no category", "# bank\n[A]\nseed = 1\n", "t:2: preset 'A' has no category"},
    {"two categories", "[A]\ncategory = Bell\ncategory = Gong\n", "t:3: preset 'A' has two categories"},
    {"key set twice", "[A]\ncategory = Bell\nseed = 1\nseed = 2\n", "t:4: 'seed' is set twice in preset 'A' (first on line 3)"},
    {"name twice", "[A]\ncategory = Bell\n[A]\ncategory = Gong\n", "t:3: preset 'A' is named twice (first on line 1)"},
    {"name no file can have", "[A/B]\ncategory = Bell\n", "t:1: preset name 'A/B' cannot be a file name"},
    {"empty name", "[ ]\ncategory = Bell\n", "t:1: preset name '' cannot be a file name"},
    {"value before any name", "seed = 1\n", "t:1: a value before the first [Name]"},
    {"line of neither kind", "[A]\ncategory = Bell\nseed 1\n", "t:3: expected [Name] or KEY = VALUE"},
    {"unclosed name", "[A\n", "t:1: a preset's name line is [Name]"},
    {"no preset", "# nothing\n", "t: holds no preset"},
  };
  for (const auto& bad : cases) {
    // Some faults may show while parsing and others only when a preset is turned into a state, so
    // both run inside the try. The failure is reached only if neither throws; an exception of
    // another type leaves the test and fails it.
    try {
      for (const auto& preset : Bank::parseBankTable(bad.text, "t"))
        Bank::stateOf(preset, "t");
      ADD_FAILURE() << bad.what << ": accepted";
    } catch (const Bank::TableError& error) {
      // Only the beginning is compared, which lets a row stop in the middle of a long list of
      // allowed keys or categories.
      EXPECT_THAT(error.what(), StartsWith(bad.message)) << bad.what;
    }
  }
}

// The text also tries the loose forms the parser takes: a comment inside a preset, blanks around a
// line, and a setting without blanks around its equals sign.
TEST(BankTable, UnnamedParametersKeepTheirDefaults)
{
  auto presets = Bank::parseBankTable("[Quiet]\ncategory = FX\n# a comment\n  gain = 0.01  \nseed=5\n", "t");
  ASSERT_EQ(presets.size(), 1u);
  // Starts at the defaults and changes only the two named parameters, so equal bytes mean that
  // every other one kept its default.
  Steinberg::Synth::ParameterTable expected;
  expected.values[Steinberg::Synth::ParameterId::gain]->setPlainValue(0.01);
  expected.values[Steinberg::Synth::ParameterId::seed]->setPlainValue(5);
  Steinberg::MemoryStream stream;
  expected.writeState(&stream);
  EXPECT_EQ(Bank::stateOf(presets[0], "t"), std::vector<char>(stream.getData(), stream.getData() + stream.getSize()));
}

// Loaded and saved again, a state written from plain values may move by a last bit; the bank's
// state is the one that stays.
TEST(BankTable, StateIsTheOneAProcessorSavesAgain)
{
  auto presets = Bank::parseBankTable("[A]\ncategory = FX\nfdnTime = 0.037\nallpass1Feedback = 0.93\ngain = 0.1234\n", "t");
  auto state = Bank::stateOf(presets[0], "t");
  Steinberg::Synth::ParameterTable loaded;
  // This stream works directly on the vector's memory without owning it, so state has to outlive
  // it and keep its size.
  Steinberg::MemoryStream in(state.data(), static_cast<Steinberg::TSize>(state.size()));
  ASSERT_EQ(loaded.readState(&in), Steinberg::kResultOk);
  Steinberg::MemoryStream out;
  loaded.writeState(&out);
  // One more load and save has to give back the same bytes, so a host that saves an untouched
  // preset gets the state it loaded.
  EXPECT_EQ(std::vector<char>(out.getData(), out.getData() + out.getSize()), state);
}

// The built bank, played by the built bundle.
class FactoryBankTest : public testing::Test {
protected:
  // Runs once for the whole suite, so the tests share one parsed table and one loaded bundle. The
  // unique pointer gives up the module here, and TearDownTestSuite deletes it after the last test,
  // when the instances local to the tests are gone.
  static void SetUpTestSuite()
  {
    presets = new std::vector<Bank::BankPreset>(Bank::readBankTable(BANK_TABLE));
    module = VstHost::Module::load(ZORVALITH_BUNDLE).release();
  }
  static void TearDownTestSuite()
  {
    delete module;
    delete presets;
  }
  static fs::path fileOf(const Bank::BankPreset& preset) { return fs::path(BANK_DIR) / Bank::fileNameOf(preset); }

  static std::vector<Bank::BankPreset>* presets;
  static VstHost::Module* module;
  // Made anew for each test and declared in the fixture, so it outlives any instance a test body
  // creates with its address.
  Steinberg::Vst::HostApplication host;
};
std::vector<Bank::BankPreset>* FactoryBankTest::presets = nullptr;
VstHost::Module* FactoryBankTest::module = nullptr;

TEST_F(FactoryBankTest, HoldsAtLeastThirtyTwoPresetsAndOnlyThem)
{
  EXPECT_GE(presets->size(), 32u);
  size_t files = 0;
  // Counts the preset files directly in the folder, each comparison adding 0 or 1. A file left
  // behind by a preset since removed or renamed makes the count too high; files with other
  // extensions do not matter.
  for (const auto& entry : fs::directory_iterator(BANK_DIR))
    files += entry.path().extension() == ".vstpreset";
  EXPECT_EQ(files, presets->size());
}

// Each file, read through the SDK's helper and applied as a host does, leaves the processor with
// the table's state byte for byte and the controller with every parameter at the table's value.
TEST_F(FactoryBankTest, EveryPresetLoadsExactlyTheTablesState)
{
  for (const auto& preset : *presets) {
    SCOPED_TRACE(preset.name);
    // A new instance for each preset, so that a value left by the one before cannot hide one that
    // failed to load.
    VstHost::PluginInstance instance(*module, &host);
    auto file = VstHost::readPreset(fileOf(preset), {instance.processorClass().classId, 208});
    EXPECT_EQ(file.meta.name, preset.name);
    EXPECT_EQ(file.meta.category, preset.category);
    EXPECT_EQ(file.meta.pluginName, "Zorvalith");
    VstHost::applyPreset(instance, file);

    const auto state = Bank::stateOf(preset, BANK_TABLE);
    EXPECT_EQ(instance.getState(), state);
    // Reading the same state into a table gives the normalized values expected of the controller.
    // Both sides start from the same bytes, so they are compared exactly.
    Steinberg::Synth::ParameterTable table;
    // The stream's constructor takes a pointer to non-const memory, hence the cast on the const
    // state.
    Steinberg::MemoryStream stream(const_cast<char*>(state.data()), static_cast<Steinberg::TSize>(state.size()));
    ASSERT_EQ(table.readState(&stream), Steinberg::kResultOk);
    VstHost::ParameterCatalog catalog(instance.controller());
    for (size_t id = 0; id < Steinberg::Synth::parameterCount; ++id)
      EXPECT_EQ(instance.controller().getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id)),
                table.values[id]->getNormalizedValue())
        << catalog.all()[id].key;
    // Compares with the numbers written in the table, in plain units. The way through normalized
    // values can round, so the tolerance is 1e-12 up to a magnitude of 1 and grows with the value
    // above it: a setting of 200 may be off by 2e-10.
    for (const auto& setting : preset.settings) {
      const auto& parameter = *catalog.find(setting.key);
      double plain = catalog.toPlain(parameter, instance.controller().getParamNormalized(parameter.id));
      EXPECT_NEAR(plain, setting.value, 1e-12 * std::max(1.0, std::abs(setting.value))) << setting.key;
    }
  }
}

// The evidence that the bank spans the instrument: every preset sounds (finite, neither silent
// nor clipping at velocity 0.8), no two are near-duplicates, and the page of measures is current.
TEST_F(FactoryBankTest, PresetsAreDistinctAudibleAndMeasuredOnThePage)
{
  auto sounds = Bank::measureBank(*module, *presets, BANK_DIR);
  ASSERT_EQ(sounds.size(), presets->size());
  for (const auto& sound : sounds) {
    EXPECT_TRUE(sound.finite) << sound.name;
    EXPECT_GE(sound.measures.peakDb, -30) << sound.name;
    EXPECT_LE(sound.measures.peakDb, -0.5) << sound.name;
  }
  // Takes each pair once, since b starts after a: 32 presets make 496 comparisons.
  for (size_t a = 0; a < sounds.size(); ++a)
    for (size_t b = a + 1; b < sounds.size(); ++b)
      EXPECT_GE(Bank::soundDistance(sounds[a], sounds[b]), Bank::nearDuplicateDistance)
        << sounds[a].name << " and " << sounds[b].name << " are near-duplicates";
  // The page is compared whole with one made from the sounds just measured, so a change that moves
  // a printed measure also needs the page made again.
  EXPECT_EQ(readText(SHEET_PAGE), Bank::sheetPage(sounds)) << "doc/factory-presets.md is not current: make bank-sheet";
}

// Each difference is counted in steps of its own measure, and the steps combine as the root of the
// sum of their squares.
TEST(BankDistance, CountsEachMeasureInItsStep)
{
  Bank::PresetSound a;
  a.measures.peakDb = -10;
  a.measures.centroidHz = 4000;
  a.measures.decay60Seconds = 2;
  Bank::PresetSound b = a;
  EXPECT_EQ(Bank::soundDistance(a, b), 0);
  // A third of an octave in the centroid is one step.
  b.measures.centroidHz = 4000 * std::pow(2.0, 1.0 / 3.0);
  EXPECT_NEAR(Bank::soundDistance(a, b), 1, 1e-12);
  b = a;
  b.measures.decay60Seconds = 3;
  EXPECT_NEAR(Bank::soundDistance(a, b), 1, 1e-12);
  b = a;
  // Two differences at once: 6 dB of peak is one step and a tremolo against none is another, which
  // gives the square root of 1 + 1.
  b.measures.peakDb = -16;
  b.tremoloHz = 5;
  EXPECT_NEAR(Bank::soundDistance(a, b), std::sqrt(2.0), 1e-12);
  // With tremolo on both sides their ratio counts: a factor of the square root of two, half an
  // octave, is one step. The peaks still differ by 6 dB, so the total stays the same.
  a.tremoloHz = 5 * std::sqrt(2.0);
  EXPECT_NEAR(Bank::soundDistance(a, b), std::sqrt(2.0), 1e-12);
  // Two sounds that ring on differ by how far they fell by the end.
  a = Bank::PresetSound{};
  // No decay time is set on either side here, so the 20 dB between the two falls make up the one
  // step.
  a.measures.centroidHz = 4000;
  a.fallenByEndDb = 40;
  b = a;
  b.fallenByEndDb = 60;
  EXPECT_NEAR(Bank::soundDistance(a, b), 1, 1e-12);
}

} // namespace
