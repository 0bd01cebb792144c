// zorvalith-bank: builds the factory bank's .vstpreset files from its text table.
#include "banktable.h"

#include "audiofiles.h"

#include "error.h"
#include "plugids.h"
#include "presetfile.h"
#include "version.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char* usage =
  "usage: zorvalith-bank TABLE FOLDER\n"
  "Builds one .vstpreset file per preset of the bank table TABLE into FOLDER (created if missing)\n"
  "and removes the .vstpreset files there that the table no longer names. Each file is written\n"
  "completely or not at all. Exit status: 0 on success, 1 for a table that cannot be built, 2 for\n"
  "a bad command line.\n";

// Returns the status it is given, so that main can report and leave in one statement.
int fail(int status, const std::string& message)
{
  std::fprintf(stderr, "zorvalith-bank: %s\n", message.c_str());
  return status;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << usage;
    return 0;
  }
  if (argc != 3)
    return fail(2, "expected TABLE and FOLDER (see --help)");
  const std::string table = argv[1];
  const fs::path folder = argv[2];
  try {
    auto presets = Bank::readBankTable(table);
    std::vector<std::vector<char>> files;
    const VstHost::PresetTarget target{Steinberg::Synth::ProcessorClassId, 0};
    // Encodes the whole bank in memory, files[i] belonging to presets[i]. An exception from any
    // preset goes to the handler below while the folder is still untouched.
    for (const auto& preset : presets) {
      VstHost::PresetMetaInfo meta{preset.name, preset.category, Steinberg::Synth::Product::name,
                                   Steinberg::Synth::Product::subCategories};
      files.push_back(VstHost::encodePreset(target, Bank::stateOf(preset, table), {}, meta));
    }
    // Every preset is checked before the first file is written.
    std::error_code failed;
    // A folder that already exists is no error here; failed is set only when there is no usable
    // folder afterwards.
    fs::create_directories(folder, failed);
    if (failed)
      return fail(1, "cannot create folder " + Render::quoted(folder) + ": " + failed.message());
    // Collects the names just written; whatever .vstpreset file is not among them counts as left
    // over from an earlier table.
    std::set<std::string> names;
    for (size_t i = 0; i < presets.size(); ++i) {
      names.insert(Bank::fileNameOf(presets[i]));
      Render::BytesWriter(folder / Bank::fileNameOf(presets[i])).commit(files[i]);
    }
    // Runs after every write has succeeded, so a failed build removes nothing. Only the folder
    // itself is searched, not its subfolders, and files with other extensions stay.
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".vstpreset" && !names.count(entry.path().filename().string()))
        fs::remove(entry.path());
    return 0;
  } catch (const std::exception& error) {
    // Errors from reading, encoding, writing and removing all end here with status 1.
    return fail(1, error.what());
  }
}
