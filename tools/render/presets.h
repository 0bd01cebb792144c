// What zorvalith-render does with .vstpreset files and saved states: the starting point of each
// instance, saving a preset after the render, and listing a folder of presets.
#pragma once

#include "options.h"

#include "plugininstance.h"
#include "presetfile.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

namespace Render {

// Where each instance starts before the render's own --set values: a saved processor state or a
// preset, or else the plug-in's defaults.
struct StartingPoint {
  std::optional<std::vector<char>> state;
  std::optional<VstHost::Preset> preset;
  std::optional<std::filesystem::path> source;   // the file it came from, for messages
};

// Reads --state or --preset, checked against prototype. Throws UsageError or FileError.
StartingPoint readStartingPoint(const RenderOptions& options, const VstHost::PluginInstance& prototype);

// Brings a fresh instance to the starting point, as a host loads a project or a preset.
// Throws FileError.
void applyStartingPoint(const VstHost::PluginInstance& instance, const StartingPoint& start);

// The meta-info of the preset --save-preset writes: --name, or else the file's stem; the category
// of the starting preset, if any; this plug-in's name and categories.
VstHost::PresetMetaInfo savedPresetMetaInfo(const RenderOptions& options, const StartingPoint& start);

// The folder --list-presets reads without one given: the user's VST 3 preset folder of this
// plug-in. Throws UsageError when no home folder is known.
std::filesystem::path installedPresetFolder();

// Prints the name and category of every .vstpreset file in folder, sorted by name. Returns
// false when any of them could not be read; each such file gets one line on errors.
bool listPresets(const std::filesystem::path& folder, const VstHost::PresetTarget& target, std::ostream& out,
                 std::ostream& errors);

} // namespace Render
