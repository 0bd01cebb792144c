// The command line of zorvalith-render, read into plain values. What depends on the plug-in
// (parameter keys and ranges, the state size) is checked once it is loaded.
#pragma once

#include "packselection.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Render {

// A command line that cannot run; the message says what was wrong and what is allowed.
struct UsageError : std::runtime_error {
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct NoteOption {
  int pitch = 60;
  double velocity = 0.8;
  double start = 0;                  // seconds
  std::optional<double> length;      // seconds; held to the end without one
};

struct Setting {
  std::string key;
  double value = 0;                  // plain, in the parameter's own units
  std::string text;                  // as written, for messages
};

struct SeedRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// The machine's hardware threads, at least 1.
unsigned defaultJobs();

struct RenderOptions {
  bool help = false;
  bool listParameters = false;
  bool listPresets = false;
  std::optional<std::filesystem::path> presetFolder;   // --list-presets FOLDER
  std::filesystem::path output;
  int rate = 48000;
  double length = 4;                 // seconds
  int block = 512;
  std::vector<NoteOption> notes{NoteOption{}};
  std::vector<Setting> settings;
  std::optional<std::filesystem::path> state;
  std::optional<std::filesystem::path> saveState;
  std::optional<std::filesystem::path> preset;
  std::optional<std::filesystem::path> savePreset;
  std::optional<std::string> presetName;               // --name of the saved preset
  std::optional<std::filesystem::path> input;
  std::optional<std::filesystem::path> plugin;
  std::optional<SeedRange> seeds;
  unsigned jobs = defaultJobs();     // threads that render the seeds of a pack
  std::optional<PackOrder> sort;
  std::vector<KeepCondition> keep;
  std::optional<std::filesystem::path> spectrogram;
};

// Reads argv[1..]. Throws UsageError.
RenderOptions parseOptions(int argc, const char* const* argv);

// The text of value with the fewest digits that reads back as a number sameValue accepts (it
// always accepts value itself): plain decimals from 0.000001 up to 1e15, exponent form beyond.
std::string formatNumber(double value, const std::function<bool(double)>& sameValue);
// The fewest digits that read back as value exactly, for messages.
std::string formatNumber(double value);

// The --help text.
std::string usage();

} // namespace Render
