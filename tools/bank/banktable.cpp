/*
 * Turns the text of a bank table into presets, and each preset into the bytes of a processor
 * state. Parsing walks the text once, line by line: a [Name] line opens a preset, and the lines
 * after it fill the one opened last. Keys are checked while parsing, ranges only when the state is
 * built, both against one list taken from the plug-in's own parameters. A position in that list is
 * also the index of the parameter in the plug-in's table, so its order must not change.
 */
#include "banktable.h"

#include "parameter.h"
#include "parametercatalog.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

namespace Bank {
namespace {

using namespace Steinberg;

// The result is a view into the caller's text and lives no longer than that text. '\r' is dropped
// from the end, so a table with CRLF line ends parses like one with LF.
std::string_view trimmed(std::string_view text)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::string at(const std::string& source, int line) { return source + ":" + std::to_string(line) + ": "; }

std::string categoryList()
{
  std::string list;
  for (auto category : categories)
    list += (list.empty() ? "" : ", ") + std::string(category);
  return list;
}

// A name that is a file name on every system the bank is installed on.
bool isFileNameSafe(const std::string& name)
{
  if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.back() == '.')
    return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Without the cast, the bytes of a non-ASCII UTF-8 letter would be negative where char is
    // signed, and would count as control characters.
    return static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
  });
}

// The whole text must be the number: from_chars stops at the first character that does not fit, so
// "1.2 dB" ends early and is refused, as is empty text. It also reads "inf" and "nan", hence the
// check for a finite value.
std::optional<double> parseNumber(std::string_view text)
{
  double value = 0;
  auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failed != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// The plug-in's parameters by key, with the plain range each takes.
struct ParameterRange {
  std::string key;
  double minimum = 0;
  double maximum = 0;
  bool whole = false;
};

// Built on the first call from a temporary parameter table and kept for the rest of the run.
const std::vector<ParameterRange>& parameterRanges()
{
  static const std::vector<ParameterRange> ranges = [] {
    std::vector<ParameterRange> result;
    Synth::ParameterTable table;
    Vst::ParameterContainer container;
    for (auto& value : table.values)
      value->registerParameter(container);
    // One id indexes both the container and table.values, which holds because the values were
    // registered in the table's order.
    for (size_t id = 0; id < Synth::parameterCount; ++id) {
      const Vst::ParameterInfo& info = container.getParameterByIndex(static_cast<int32>(id))->getInfo();
      ParameterRange range;
      range.key = VstHost::toUtf8(info.title, sizeof(info.title) / sizeof(info.title[0]));
      // A step count of 0 marks a continuous parameter.
      range.whole = info.stepCount > 0;
      // The plain range is read off the parameter itself, by setting it to both normalized ends,
      // so no scale has to be known here.
      table.values[id]->setNormalizedValue(0);
      range.minimum = table.values[id]->getPlainValue();
      table.values[id]->setNormalizedValue(1);
      range.maximum = table.values[id]->getPlainValue();
      result.push_back(range);
    }
    return result;
  }();
  return ranges;
}

std::string keyList()
{
  std::string list;
  for (const auto& range : parameterRanges())
    list += (list.empty() ? "" : ", ") + range.key;
  return list;
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// 1.2 gives "1.2". It adds no terminating zero, so the string is built from both pointers.
std::string format(double value)
{
  char text[32];
  auto end = std::to_chars(text, text + sizeof(text), value).ptr;
  return std::string(text, end);
}

constexpr int maximumSettlingRounds = 4;

// Copies the bytes out, because the stream's buffer goes away with the stream.
std::vector<char> writtenState(Synth::ParameterTable& table)
{
  Steinberg::MemoryStream stream;
  table.writeState(&stream);
  return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
}

} // namespace

std::vector<BankPreset> parseBankTable(const std::string& text, const std::string& source)
{
  std::vector<BankPreset> presets;
  int lineNumber = 0;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos)
      end = text.size();
    std::string_view line = trimmed(std::string_view(text).substr(begin, end - begin));
    begin = end + 1;
    // Counted before blank lines and comments are skipped, so messages give the line number an
    // editor shows.
    ++lineNumber;
    if (line.empty() || line.front() == '#')
      continue;

    if (line.front() == '[') {
      // A lone "[" fails here too, so the line has at least two characters below and size() - 2
      // cannot wrap. "[]" passes and is then refused as an empty name.
      if (line.back() != ']')
        throw TableError(at(source, lineNumber) + "a preset's name line is [Name]");
      BankPreset preset;
      preset.name = std::string(trimmed(line.substr(1, line.size() - 2)));
      preset.line = lineNumber;
      if (!isFileNameSafe(preset.name))
        throw TableError(at(source, lineNumber) + "preset name '" + preset.name +
                         "' cannot be a file name (allowed: no control characters, none of / \\ : * ? \" < > |, "
                         "no space or dot at its ends)");
      for (const auto& other : presets)
        if (other.name == preset.name)
          throw TableError(at(source, lineNumber) + "preset '" + preset.name + "' is named twice (first on line " +
                           std::to_string(other.line) + ")");
      presets.push_back(preset);
      continue;
    }

    size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      throw TableError(at(source, lineNumber) + "expected [Name] or KEY = VALUE");
    if (presets.empty())
      throw TableError(at(source, lineNumber) + "a value before the first [Name]");
    BankPreset& preset = presets.back();
    std::string key(trimmed(line.substr(0, equals)));
    std::string_view value = trimmed(line.substr(equals + 1));
    if (key == "category") {
      if (std::find(categories.begin(), categories.end(), value) == categories.end())
        throw TableError(at(source, lineNumber) + "unknown category '" + std::string(value) +
                         "' (allowed: " + categoryList() + ")");
      // An empty category means none was given yet; no allowed category is empty.
      if (!preset.category.empty())
        throw TableError(at(source, lineNumber) + "preset '" + preset.name + "' has two categories");
      preset.category = std::string(value);
      continue;
    }
    const auto& ranges = parameterRanges();
    if (std::none_of(ranges.begin(), ranges.end(), [&](const ParameterRange& range) { return range.key == key; }))
      throw TableError(at(source, lineNumber) + "unknown key '" + key + "' (allowed: category, " + keyList() + ")");
    for (const auto& setting : preset.settings)
      if (setting.key == key)
        throw TableError(at(source, lineNumber) + "'" + key + "' is set twice in preset '" + preset.name +
                         "' (first on line " + std::to_string(setting.line) + ")");
    auto number = parseNumber(value);
    if (!number)
      throw TableError(at(source, lineNumber) + key + " = " + std::string(value) + " is not a number");
    preset.settings.push_back(Setting{key, *number, lineNumber});
  }
  // Checked only after the last line, since a category may stand anywhere within its preset.
  for (const auto& preset : presets)
    if (preset.category.empty())
      throw TableError(at(source, preset.line) + "preset '" + preset.name + "' has no category (allowed: " +
                       categoryList() + ")");
  if (presets.empty())
    throw TableError(source + ": holds no preset");
  return presets;
}

std::vector<BankPreset> readBankTable(const std::string& path)
{
  std::ifstream stream(path, std::ios::binary);
  if (!stream)
    throw TableError("cannot read the bank table '" + path + "'");
  std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  return parseBankTable(text, path);
}

std::vector<char> stateOf(const BankPreset& preset, const std::string& source)
{
  Synth::ParameterTable table;
  const auto& ranges = parameterRanges();
  for (const auto& setting : preset.settings) {
    auto found = std::find_if(ranges.begin(), ranges.end(),
                              [&](const ParameterRange& range) { return range.key == setting.key; });
    if (found == ranges.end())
      throw TableError(at(source, setting.line) + "unknown key '" + setting.key + "' (allowed: " + keyList() + ")");
    // Both ends are allowed. A whole parameter takes 3 but not 3.5, whose floor is 3.
    const bool inRange = setting.value >= found->minimum && setting.value <= found->maximum &&
                         (!found->whole || setting.value == std::floor(setting.value));
    if (!inRange)
      throw TableError(at(source, setting.line) + setting.key + " = " + format(setting.value) +
                       " is out of range (allowed: " + (found->whole ? "whole numbers " : "") + format(found->minimum) +
                       " to " + format(found->maximum) + ")");
    table.values[static_cast<size_t>(found - ranges.begin())]->setPlainValue(setting.value);
  }
  // The state stores normalized values, and a log scale's way from plain to normalized and back
  // may move a value by its last bit. The bank stores the state as a processor holds it once
  // loaded, so that loading a preset and saving it again gives the same bytes.
  std::vector<char> state = writtenState(table);
  // Each round loads the state into a fresh table and writes it again; equal bytes mean that
  // loading no longer changes it. If A comes back as B, B becomes the candidate, and the next
  // round returns it if it comes back as B.
  for (int round = 0; round < maximumSettlingRounds; ++round) {
    Synth::ParameterTable loaded;
    Steinberg::MemoryStream stream(state.data(), static_cast<TSize>(state.size()));
    loaded.readState(&stream);
    std::vector<char> again = writtenState(loaded);
    if (again == state)
      return state;
    state = again;
  }
  throw TableError(at(source, preset.line) + "the state of preset '" + preset.name + "' does not settle");
}

// The name needs no escaping here, because parsing refuses names that cannot be file names.
std::string fileNameOf(const BankPreset& preset) { return preset.name + ".vstpreset"; }

} // namespace Bank
