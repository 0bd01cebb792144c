// .vstpreset files, read and written through the SDK's PresetFile helper: a header with the
// processor's class id, the processor's state, the controller's state and an XML meta-info chunk
// with the preset's name and category.
//
// Preset files come from anywhere, so reading checks the whole file before anything reaches a
// plug-in: the class id, every chunk inside the file, the processor state's size, and meta-info
// that is UTF-8 and names the preset. A preset that passes is applied as a host applies one.
#pragma once

#include "plugininstance.h"

#include "pluginterfaces/base/funknown.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace VstHost {

// What a preset must match to be one of this plug-in's.
struct PresetTarget {
  Steinberg::FUID processorClassId;
  size_t componentStateSize = 0;        // bytes of the processor's state
};

// What this instance's presets must match: its processor class and its state's size.
PresetTarget presetTargetOf(const PluginInstance& instance);

// Whether text may stand in a preset's meta-info as a name or category: UTF-8 without control
// characters, as reading requires.
bool isPresetText(const std::string& text);

// What a preset file describes itself with.
struct PresetMetaInfo {
  std::string name;                     // the sound's name
  std::string category;                 // its kind ("Ride", "Bell", ...); may be empty
  std::string pluginName;               // the plug-in that wrote it; may be empty
  std::string pluginCategory;           // that plug-in's categories; may be empty
};

// A preset file that passed every check.
struct Preset {
  PresetMetaInfo meta;
  std::vector<char> componentState;
  std::vector<char> controllerState;
  std::vector<char> fileBytes;          // the whole file, for the SDK helper to apply
};

// Larger files are no preset of ours: three small chunks and their list.
constexpr size_t maximumPresetFileSize = 1 << 20;

// Checks bytes as a preset for target. Meta-info that names no preset takes fallbackName, when
// there is one. Throws HostError whose message says what is wrong.
Preset parsePreset(const std::vector<char>& bytes, const PresetTarget& target, const std::string& fallbackName = {});

// Reads and checks a preset file; a preset whose meta-info names none (as some hosts save them)
// is named after the file. Throws HostError: "preset 'PATH': what is wrong".
Preset readPreset(const std::filesystem::path& path, const PresetTarget& target);

// The bytes of a preset file holding the given states and meta-info. Throws HostError.
std::vector<char> encodePreset(const PresetTarget& target, const std::vector<char>& componentState,
                               const std::vector<char>& controllerState, const PresetMetaInfo& meta);

// The instance's current state as a preset file: the processor's and the controller's getState.
std::vector<char> capturePreset(const PluginInstance& instance, const PresetMetaInfo& meta);

// Hands a checked preset to the instance as a host does: the processor's setState, then the
// controller's setComponentState and setState. Throws HostError if the plug-in refuses it.
void applyPreset(const PluginInstance& instance, const Preset& preset);

// The meta-info chunk's XML for meta, and meta read back from such XML (UTF-8 text already
// checked); without a name in the XML it is fallbackName. readMetaInfoXml throws HostError when
// the XML is no meta-info or names no preset and there is no fallbackName.
std::string metaInfoXml(const PresetMetaInfo& meta);
PresetMetaInfo readMetaInfoXml(const std::string& xml, const std::string& fallbackName = {});

} // namespace VstHost
