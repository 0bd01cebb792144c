// The factory bank's source: a text table of named presets, each a category and the values of
// the parameters it sets, in their plain units (unnamed parameters keep their defaults):
//
//   [Dark Ride]
//   category = Ride
//   seed = 1201
//   fdnFeedback = 1.2
//
// Lines starting with '#' and blank lines are comments. The table is checked against the
// plug-in's own parameter table: an unknown key or a value outside its range is an error that
// names the line.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Bank {

// A table that cannot be built; the message names the file's line and says what is allowed.
struct TableError : std::runtime_error {
  explicit TableError(const std::string& message) : std::runtime_error(message) {}
};

// The kinds of sound a preset may be filed under.
constexpr std::array<std::string_view, 10> categories = {"Ride",  "Crash",  "Splash", "China",   "Bell",
                                                         "Gong",  "Short",  "Drone",  "Shimmer", "FX"};

struct Setting {
  std::string key;
  double value = 0;      // plain
  int line = 0;
};

struct BankPreset {
  std::string name;
  std::string category;
  std::vector<Setting> settings;
  int line = 0;          // of its [Name]
};

// Reads the table's text; source names it in messages. Checks names, categories and keys, but
// not the values: that is stateOf's. Throws TableError.
std::vector<BankPreset> parseBankTable(const std::string& text, const std::string& source);

// Reads the table file. Throws TableError.
std::vector<BankPreset> readBankTable(const std::string& path);

// The processor state of a preset: the plug-in's defaults with the preset's plain values set,
// as a processor holds it once it has loaded it. Throws TableError for an unknown key or a value
// outside its parameter's range.
std::vector<char> stateOf(const BankPreset& preset, const std::string& source);

// The file name of a preset in the bank's folder: its name and ".vstpreset".
std::string fileNameOf(const BankPreset& preset);

} // namespace Bank
