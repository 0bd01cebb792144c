/*
 * Turns a saved state or preset file into the StartingPoint that each instance is brought to,
 * builds the meta-info of a preset to save, and lists folders of presets. The chosen file is read
 * once and checked against a prototype instance; applyStartingPoint then only reads the result, so
 * one StartingPoint can serve many instances. Host errors about the chosen file leave here as
 * FileError, while in a listing each becomes a line on the error stream and the remaining files
 * are still read.
 */
#include "presets.h"

#include "audiofiles.h"

#include "error.h"
#include "version.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <system_error>

namespace Render {
namespace {


std::vector<char> readState(const std::filesystem::path& path, size_t expectedSize)
{
  auto state = readBytes(path, "state file");
  if (state.size() != expectedSize)
    throw FileError("state file " + quoted(path) + " has " + std::to_string(state.size()) + " bytes (allowed: exactly " +
                    std::to_string(expectedSize) + ", the size of the processor's state)");
  return state;
}

} // namespace

StartingPoint readStartingPoint(const RenderOptions& options, const VstHost::PluginInstance& prototype)
{
  if (options.state && options.preset)
    throw UsageError("--state and --preset both choose where the render starts (allowed: one of them)");
  StartingPoint start;
  if (options.state) {
    // The prototype's own state supplies the length to expect, so this relies on the processor's
    // state having one fixed length whatever its values.
    start.state = readState(*options.state, prototype.getState().size());
    start.source = *options.state;
  } else if (options.preset) {
    try {
      start.preset = VstHost::readPreset(*options.preset, presetTargetOf(prototype));
    } catch (const VstHost::HostError& error) {
      throw FileError(error.what());
    }
    start.source = *options.preset;
  }
  return start;
}

void applyStartingPoint(const VstHost::PluginInstance& instance, const StartingPoint& start)
{
  try {
    if (start.state)
      instance.setState(*start.state);
    if (start.preset)
      VstHost::applyPreset(instance, *start.preset);
  } catch (const VstHost::HostError& error) {
    // At most one of state and preset is set, so testing preset is enough to pick the word; source
    // is set together with either, so it can be dereferenced here.
    throw FileError((start.preset ? "preset " : "state file ") + quoted(*start.source) + ": " + error.what());
  }
}

VstHost::PresetMetaInfo savedPresetMetaInfo(const RenderOptions& options, const StartingPoint& start)
{
  VstHost::PresetMetaInfo meta;
  // Without presetName, savePreset must be set: a path ending in bass.vstpreset gives the name
  // bass.
  meta.name = options.presetName ? *options.presetName : options.savePreset->stem().string();
  if (start.preset)
    meta.category = start.preset->meta.category;
  meta.pluginName = Steinberg::Synth::Product::name;
  meta.pluginCategory = Steinberg::Synth::Product::subCategories;
  return meta;
}

std::filesystem::path installedPresetFolder()
{
#ifdef _WIN32
  const char* home = std::getenv("USERPROFILE");
  const std::filesystem::path presets = "Documents/VST3 Presets";
#else
  const char* home = std::getenv("HOME");
  const std::filesystem::path presets = ".vst3/presets";
#endif
  // An empty variable counts as unset, since joining it with the rest would give a path relative
  // to the working directory.
  if (!home || !*home)
    throw UsageError("--list-presets: no home folder is known (allowed: --list-presets FOLDER)");
  return std::filesystem::path(home) / presets / Steinberg::Synth::Product::vendor / Steinberg::Synth::Product::name;
}

bool listPresets(const std::filesystem::path& folder, const VstHost::PresetTarget& target, std::ostream& out,
                 std::ostream& errors)
{
  std::error_code failed;
  if (!std::filesystem::exists(folder, failed))
    throw FileError("cannot list presets in " + quoted(folder) + ": no such folder");
  if (!std::filesystem::is_directory(folder, failed))
    throw FileError("cannot list presets in " + quoted(folder) + ": it is not a folder");
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed))
    if (entry.path().extension() == ".vstpreset")
      files.push_back(entry.path());
  // A folder that cannot be opened gives an iterator equal to the end, so the loop runs zero times
  // and the failure shows only here.
  if (failed)
    throw FileError("cannot list presets in " + quoted(folder) + ": " + failed.message());

  struct Row {
    std::string name;
    std::string category;
    std::string file;
  };
  std::vector<Row> rows;
  bool allRead = true;
  for (const auto& file : files) {
    try {
      auto preset = VstHost::readPreset(file, target);
      rows.push_back(Row{preset.meta.name, preset.meta.category, file.filename().string()});
    } catch (const VstHost::HostError& error) {
      errors << "zorvalith-render: " << error.what() << "\n";
      allRead = false;
    }
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  // The widths start at the lengths of the headings name and category and only grow, so the
  // unsigned subtraction in padded cannot wrap. In a width of 10, name gets 8 spaces, two of them
  // the gap.
  size_t nameWidth = 4;
  size_t categoryWidth = 8;
  for (const auto& row : rows) {
    nameWidth = std::max(nameWidth, row.name.size());
    categoryWidth = std::max(categoryWidth, row.category.size());
  }
  auto padded = [](const std::string& text, size_t width) { return text + std::string(width - text.size() + 2, ' '); };
  out << padded("name", nameWidth) << padded("category", categoryWidth) << "file\n";
  for (const auto& row : rows)
    out << padded(row.name, nameWidth) << padded(row.category, categoryWidth) << row.file << "\n";
  return allRead;
}

} // namespace Render
