// .vstpreset files of the built bundle: written and read through the SDK's helper, and refused
// whole, with one line naming the file and the fault, when they come damaged or from elsewhere.
#include "error.h"
#include "module.h"
#include "plugininstance.h"
#include "presetfile.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;
using testing::HasSubstr;
using testing::StartsWith;
using VstHost::HostError;
using VstHost::PresetMetaInfo;

// Writes presets of the loaded plug-in, reads them back and applies them, then damages good files
// in many ways and checks that they are refused without touching the instance. Data runs from an
// instance's state into preset bytes, through parsePreset or readPreset, which check them against
// the target, and on to applyPreset, which sets processor and controller. The fixture supplies a
// live instance, the target and a folder of its own for each test. The damaging cases patch bytes
// at fixed offsets, so they depend on the container layout.
class PresetFileTest : public testing::Test {
protected:
  // The order of these members matters: the instance is built from the module and the host, the
  // target reads its class id from the instance, and destruction runs the other way round.
  std::unique_ptr<VstHost::Module> module = VstHost::Module::load(ZORVALITH_BUNDLE);
  HostApplication host;
  VstHost::PluginInstance instance{*module, &host};
  // A preset fits when it carries this class id and a processor state of exactly 208 bytes.
  VstHost::PresetTarget target{instance.processorClass().classId, 208};
  fs::path folder = fs::path(testing::TempDir()) /
                    ("preset-file-test-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));

  void SetUp() override
  {
    // An earlier run that was cut short may have left files behind, so the folder is cleared
    // before it is made.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Takes the instance's current state and replaces bytes 4 to 7, so the other fields follow
  // whatever the instance holds at the time of the call.
  std::vector<char> stateWithSeed(uint32 seed)
  {
    auto state = instance.getState();
    std::memcpy(state.data() + 4, &seed, sizeof(seed)); // little-endian at offset 4
    return state;
  }

  // The stream is a temporary and closes at the end of its statement, so the file is complete when
  // the path is returned. A file of the same name is overwritten.
  fs::path write(const std::string& name, const std::vector<char>& bytes)
  {
    auto path = folder / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
};

// A preset file written by the helper itself from the given pieces; null xml writes no meta-info.
std::vector<char> helperPreset(const FUID& classId, const std::vector<char>& state, const char* xml)
{
  // The stream wraps the caller's bytes without copying them. The constructor wants a writable
  // pointer, but saving just reads from it.
  MemoryStream component(const_cast<char*>(state.data()), static_cast<TSize>(state.size()));
  // Left empty on purpose: the file still gets a controller chunk, which one of the damaging cases
  // relies on as its second list entry.
  MemoryStream controller;
  MemoryStream file;
  EXPECT_TRUE(PresetFile::savePreset(&file, classId, &component, &controller, xml));
  return std::vector<char>(file.getData(), file.getData() + file.getSize());
}

// Writes the lowest byte first whatever the machine's own order. Negative values are sign-extended
// before the shifts, so -8 as a 64-bit field becomes F8 followed by seven FF bytes. The caller
// must make sure that the field lies inside the vector.
template <class Integer> void putLittleEndian(std::vector<char>& bytes, size_t offset, Integer value)
{
  for (size_t i = 0; i < sizeof(Integer); ++i)
    bytes[offset + i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

template <class Integer> Integer littleEndianAt(const std::vector<char>& bytes, size_t offset)
{
  std::uint64_t value = 0;
  // The cast to unsigned char matters: a byte such as 0x80 would otherwise be sign-extended and
  // set the bits above it.
  for (size_t i = 0; i < sizeof(Integer); ++i)
    value |= std::uint64_t(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return static_cast<Integer>(value);
}

TEST_F(PresetFileTest, CapturedPresetReadsBackWithItsStateNameAndCategory)
{
  instance.setState(stateWithSeed(4242));
  // The name holds characters that XML has to escape, and a letter outside ASCII, so it survives
  // only if writing and reading treat both alike.
  PresetMetaInfo meta{"Brass & \"Glass\" <Glöckchen>", "Bell", "Zorvalith", "Fx|Instrument"};
  auto path = write("bell.vstpreset", VstHost::capturePreset(instance, meta));

  auto preset = VstHost::readPreset(path, target);
  EXPECT_EQ(preset.meta.name, meta.name);
  EXPECT_EQ(preset.meta.category, "Bell");
  EXPECT_EQ(preset.meta.pluginName, "Zorvalith");
  EXPECT_EQ(preset.meta.pluginCategory, "Fx|Instrument");
  EXPECT_EQ(preset.componentState, stateWithSeed(4242));
  EXPECT_TRUE(preset.controllerState.empty()); // the controller keeps no state of its own
}

TEST_F(PresetFileTest, AppliedPresetReachesProcessorAndController)
{
  // A second instance makes the preset, so the seed can reach the first one only through the
  // preset's bytes.
  VstHost::PluginInstance other(*module, &host);
  other.setState(stateWithSeed(777));
  auto preset = VstHost::parsePreset(VstHost::capturePreset(other, {"Seven", "FX", "", ""}), target);

  VstHost::applyPreset(instance, preset);
  EXPECT_EQ(instance.getState(), stateWithSeed(777));
  // Parameter 1 is the seed. The controller has to follow along with the processor, or the host
  // would show stale values.
  EXPECT_EQ(instance.controller().getParamNormalized(1), 777.0 / 16777215.0);
}

TEST_F(PresetFileTest, EntitiesAndCharacterReferencesInMetaInfoAreDecoded)
{
  // Mixes both kinds of quotes with a named entity, a hexadecimal reference and a decimal one.
  // 263A becomes the three UTF-8 bytes E2 98 BA, and 65 becomes the letter A.
  const char* xml = "<?xml version=\"1.0\"?><MetaInfo><Attr id='Name' value='A &amp; B &#x263A; &#65;' "
                    "type='string'/><Attr id=\"MusicalInstrument\" value=\"Gong\"/></MetaInfo>";
  auto preset = VstHost::parsePreset(helperPreset(target.processorClassId, stateWithSeed(1), xml), target);
  EXPECT_EQ(preset.meta.name, "A & B \xE2\x98\xBA A");
  EXPECT_EQ(preset.meta.category, "Gong");
}

// Hosts may save a preset whose meta-info says no name: it is named after its file.
TEST_F(PresetFileTest, MetaInfoWithoutANameTakesTheFileName)
{
  // The name can be missing in two ways, with no attribute at all or with an empty one, and both
  // fall back alike.
  for (const char* xml : {"<MetaInfo><Attr id=\"PlugInName\" value=\"Zorvalith\"/></MetaInfo>",
                          "<MetaInfo><Attr id=\"Name\" value=\"\"/></MetaInfo>"}) {
    auto path = write("Low Hum.vstpreset", helperPreset(target.processorClassId, stateWithSeed(5), xml));
    EXPECT_EQ(VstHost::readPreset(path, target).meta.name, "Low Hum") << xml;
    // Parsing from memory has no file to take a name from, so here the missing name is an error.
    EXPECT_THROW(VstHost::parsePreset(helperPreset(target.processorClassId, stateWithSeed(5), xml), target), HostError)
      << xml << ": no file name to fall back on";
  }
}

// Each bad file: how it is made from a good one, and what the one-line message says.
struct BadFile {
  const char* what;
  // Gets the intact file, the valid state inside it and the right class id, and returns the bytes
  // to be refused; a case uses just the arguments it needs.
  std::function<std::vector<char>(const std::vector<char>& good, const std::vector<char>& state, const FUID& id)> make;
  const char* message;
};

TEST_F(PresetFileTest, BadFilesAreRefusedWithOneLineAndChangeNothing)
{
  const char* goodXml = "<MetaInfo><Attr id=\"Name\" value=\"Good\" type=\"string\"/></MetaInfo>";
  // The patches rely on this layout: a 48-byte header whose 64-bit field at 40 points to the chunk
  // list, the data from 48 on, and the list at the end. In the list the count is at 4 and the
  // first entry at 8, with its id at 8, its offset at 12 and its size at 20. An entry takes 20
  // bytes, so the second id is at 28.
  const std::vector<BadFile> cases = {
    {"empty file", [](auto&, auto&, auto&) { return std::vector<char>(); }, "truncated: 0 bytes"},
    {"a WAV file", [](auto&, auto&, auto&) {
       static const char riff[] = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\1\0\2\0\x80\xbb\0\0\0\xee\2\0\4\0\x10\0data\0\0\0\0";
       // Built from the array's size, since the zeros inside would end a C string early; the minus
       // one drops the terminator.
       return std::vector<char>(riff, riff + sizeof(riff) - 1); }, "not a VST 3 preset"},
    {"another plug-in's class id", [&](auto&, auto& state, auto&) {
       return helperPreset(FUID(1, 2, 3, 4), state, goodXml); }, "belongs to another plug-in (class id 00000001000000020000000300000004"},
    {"cut inside the header", [](auto& good, auto&, auto&) {
       // Fewer than the 48 bytes of the header, so the list's offset cannot be read at all.
       return std::vector<char>(good.begin(), good.begin() + 30); }, "truncated: 30 bytes"},
    {"cut inside the chunk list", [](auto& good, auto&, auto&) {
       // The last list entry loses 7 of its 20 bytes, while the header and the list's offset stay
       // valid.
       return std::vector<char>(good.begin(), good.end() - 7); }, "truncated: its chunk list"},
    {"cut before the chunk list", [](auto& good, auto&, auto&) {
       // The header is whole, but the 208 bytes of state alone reach to 256, so the list's offset
       // points past the end.
       return std::vector<char>(good.begin(), good.begin() + 100); }, "lies outside the file (100 bytes"},
    {"bytes after the chunk list", [](auto& good, auto&, auto&) {
       auto bytes = good; bytes.insert(bytes.end(), 5, 'x'); return bytes; }, "over-long: 5 bytes after its chunk list"},
    {"larger than any preset", [](auto& good, auto&, auto&) {
       // One byte over the limit, which is 1048576.
       auto bytes = good; bytes.resize(VstHost::maximumPresetFileSize + 1); return bytes; }, "over-long: 1048577 bytes"},
    {"list offset far outside", [](auto& good, auto&, auto&) {
       // The low 32 bits of this offset are zero, so the refusal has to name the offset as outside
       // the file even where a narrower integer would lose it.
       auto bytes = good; putLittleEndian<std::int64_t>(bytes, 40, std::int64_t(1) << 40); return bytes; }, "lies outside the file"},
    {"list offset negative", [](auto& good, auto&, auto&) {
       auto bytes = good; putLittleEndian<std::int64_t>(bytes, 40, -8); return bytes; }, "lies outside the file"},
    {"list offset into the header", [](auto& good, auto&, auto&) {
       // Offset 8 exists in the file but lies in the header, so a check against the file's size
       // alone would let it through.
       auto bytes = good; putLittleEndian<std::int64_t>(bytes, 40, 8); return bytes; }, "lies outside the file"},
    {"chunk list of no chunks", [](auto& good, auto&, auto&) {
       auto bytes = good; putLittleEndian<std::int32_t>(bytes, littleEndianAt<std::int64_t>(good, 40) + 4, 0); return bytes; },
     "declares 0 chunks"},
    {"chunk offset before the data", [](auto& good, auto&, auto&) {
       auto bytes = good; putLittleEndian<std::int64_t>(bytes, littleEndianAt<std::int64_t>(good, 40) + 12, -1000); return bytes; },
     "chunk 'Comp' at offset -1000 of 208 bytes lies outside the file's data"},
    {"chunk reaching into the list", [](auto& good, auto&, auto&) {
       // The chunk starts correctly at 48 but would run far beyond the start of the list, so
       // offset and size have to be checked together.
       auto bytes = good; putLittleEndian<std::int64_t>(bytes, littleEndianAt<std::int64_t>(good, 40) + 20, 100000); return bytes; },
     "chunk 'Comp' at offset 48 of 100000 bytes lies outside"},
    {"chunk of negative size", [](auto& good, auto&, auto&) {
       auto bytes = good; putLittleEndian<std::int64_t>(bytes, littleEndianAt<std::int64_t>(good, 40) + 20, -1); return bytes; },
     "of -1 bytes lies outside"},
    {"two component chunks", [](auto& good, auto&, auto&) {
       // Turns the id of the second entry into that of the first, leaving two component chunks and
       // no way to tell which one counts.
       auto bytes = good; std::memcpy(bytes.data() + littleEndianAt<std::int64_t>(good, 40) + 28, "Comp", 4); return bytes; },
     "holds two 'Comp' chunks"},
    {"no component chunk", [](auto& good, auto&, auto&) {
       // The list stays well formed and just the id is unknown, so what fails is the search for
       // the component chunk.
       auto bytes = good; std::memcpy(bytes.data() + littleEndianAt<std::int64_t>(good, 40) + 8, "Xomp", 4); return bytes; },
     "holds no processor state"},
    {"short component state", [&](auto&, auto& state, auto& id) {
       return helperPreset(id, std::vector<char>(state.begin(), state.end() - 1), goodXml); },
     "its processor state has 207 bytes (allowed: exactly 208)"},
    {"long component state", [&](auto&, auto& state, auto& id) {
       auto longer = state; longer.push_back(0); return helperPreset(id, longer, goodXml); },
     "its processor state has 209 bytes"},
    {"no meta-info", [](auto&, auto& state, auto& id) { return helperPreset(id, state, nullptr); }, "holds no meta-info"},
    {"meta-info not UTF-8", [](auto&, auto& state, auto& id) {
       // F6 is a Latin-1 letter and no valid UTF-8 here. The c after it is written as 63 because a
       // plain c is a hexadecimal digit and would be read as part of the escape.
       return helperPreset(id, state, "<MetaInfo><Attr id=\"Name\" value=\"Gl\xF6\x63kchen\"/></MetaInfo>"); },
     "its meta-info is not UTF-8 text"},
    {"meta-info with an overlong UTF-8 form", [](auto&, auto& state, auto& id) {
       // C0 AF is a two-byte spelling of the slash, which UTF-8 allows only as the single byte 2F.
       return helperPreset(id, state, "<MetaInfo><Attr id=\"Name\" value=\"\xC0\xAF\"/></MetaInfo>"); },
     "not UTF-8"},
    {"meta-info that is no XML", [](auto&, auto& state, auto& id) { return helperPreset(id, state, "Good"); },
     "no <MetaInfo> element"},
    {"name with a line break", [](auto&, auto& state, auto& id) {
       // The break is hidden in a character reference and appears only after decoding, so the name
       // has to be checked once it is decoded.
       return helperPreset(id, state, "<MetaInfo><Attr id=\"Name\" value=\"two&#10;lines\"/></MetaInfo>"); },
     "control characters"},
  };

  const auto state = stateWithSeed(99);
  const auto good = helperPreset(target.processorClassId, state, goodXml);
  // The undamaged file must parse, otherwise the refusals below would prove nothing about the
  // damage.
  ASSERT_NO_THROW(VstHost::parsePreset(good, target));
  // Both sides are recorded before the first case and compared after each one, so a half-applied
  // preset shows up.
  const auto before = instance.getState();
  const double seedBefore = instance.controller().getParamNormalized(1);
  for (const auto& bad : cases) {
    auto path = write("bad.vstpreset", bad.make(good, state, target.processorClassId));
    try {
      // Reading and applying are joined as in real use: if a bad file were accepted, its state
      // would reach the instance and the comparisons below would notice.
      VstHost::applyPreset(instance, VstHost::readPreset(path, target));
      ADD_FAILURE() << bad.what << ": accepted";
    } catch (const HostError& error) {
      std::string message = error.what();
      EXPECT_THAT(message, StartsWith("preset '" + path.string() + "': ")) << bad.what;
      EXPECT_THAT(message, HasSubstr(bad.message)) << bad.what;
      EXPECT_EQ(message.find('\n'), std::string::npos) << bad.what;
    }
    EXPECT_EQ(instance.getState(), before) << bad.what;
    EXPECT_EQ(instance.controller().getParamNormalized(1), seedBefore) << bad.what;
  }
}

TEST_F(PresetFileTest, MissingFileAndFolderAreNamed)
{
  auto missing = folder / "missing.vstpreset";
  // The inner handler checks the wording and throws again, so that the outer macro can still check
  // the type.
  EXPECT_THROW(
    {
      try {
        VstHost::readPreset(missing, target);
      } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()), "preset '" + missing.string() + "': No such file or directory");
        throw;
      }
    },
    HostError);
  // A folder can be opened on some platforms but not read as a file, so it has to end in the same
  // kind of error.
  EXPECT_THROW(VstHost::readPreset(folder, target), HostError);
}

} // namespace
