/*
 * Reads, checks, writes and applies VST 3 preset files. Reading goes from readPreset to
 * parsePreset, which checks the raw layout before the SDK's PresetFile sees the bytes, then the
 * class id, the chunk bounds, the state size and the meta-info text. Writing goes from
 * capturePreset through encodePreset, which adds the XML that metaInfoXml builds. Failures are
 * thrown as HostError, and readPreset puts the path in front of the messages from parsePreset. A
 * parsed preset keeps the whole file, because applyPreset loads from those bytes.
 */
#include "presetfile.h"

#include "error.h"
#include "utf8.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace VstHost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The helper's header: 'VST3', version, 32-character class id, offset of the chunk list; the
// list: 'List', entry count, then per entry its id, offset and size.
constexpr size_t headerSize = 48;
// The id, version and class id take 4 + 4 + 32 = 40 bytes, and the 8-byte list offset brings the
// header to 48. A list entry is likewise 4 + 8 + 8 = 20 bytes.
constexpr size_t listOffsetPosition = 40;
constexpr size_t listHeaderSize = 8;
constexpr size_t listEntrySize = 20;
constexpr int32 maximumChunks = 128;

// The meta-info attributes hosts read.
constexpr const char* nameAttribute = "Name";
constexpr const char* categoryAttribute = "MusicalInstrument";
constexpr const char* pluginNameAttribute = "PlugInName";
constexpr const char* pluginCategoryAttribute = "PlugInCategory";

// Builds the value byte by byte, so the machine's own byte order does not matter: 2C 01 00 00
// gives 300. The unsigned char cast keeps bytes from 0x80 up from being sign-extended. The caller
// must have checked that offset + sizeof(Integer) lies within bytes.
template <class Integer> Integer littleEndianAt(const std::vector<char>& bytes, size_t offset)
{
  Integer value = 0;
  for (size_t i = 0; i < sizeof(Integer); ++i)
    value |= static_cast<Integer>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return value;
}

// The id comes from the file and may hold any bytes, so unprintable ones are spelled out for the
// message: 0x0A becomes \x0a.
std::string chunkName(const ChunkID id)
{
  std::string name;
  for (int i = 0; i < 4; ++i) {
    unsigned char c = static_cast<unsigned char>(id[i]);
    if (c >= 0x20 && c < 0x7F) {
      name += static_cast<char>(c);
    } else {
      static const char digits[] = "0123456789abcdef";
      name += std::string("\\x") + digits[c >> 4] + digits[c & 15];
    }
  }
  return "'" + name + "'";
}

std::string classIdText(const FUID& id)
{
  char text[33] = {};
  id.toString(text);
  return text;
}

// A stream over bytes without copying them; the SDK helper only reads through it here.
struct ReadingStream : MemoryStream {
  // The stream keeps only the address, so bytes must outlive it and not be resized. The const_cast
  // holds only as long as nothing writes through the stream.
  explicit ReadingStream(const std::vector<char>& bytes)
    : MemoryStream(const_cast<char*>(bytes.data()), static_cast<TSize>(bytes.size()))
  {
  }
};

// The chunk list as the file declares it, checked against the file's size before the SDK
// helper walks it.
void checkLayout(const std::vector<char>& bytes)
{
  const size_t size = bytes.size();
  // Tested before the length, so that a short file of another kind is called no preset rather than
  // a truncated one. Below four bytes there is no id to compare.
  if (size >= sizeof(ChunkID) && std::memcmp(bytes.data(), getChunkID(kHeader), sizeof(ChunkID)) != 0)
    throw HostError("not a VST 3 preset (it does not begin with 'VST3')");
  if (size < headerSize)
    throw HostError("truncated: " + std::to_string(size) + " bytes, shorter than a preset's " +
                    std::to_string(headerSize) + "-byte header");
  const auto listOffset = littleEndianAt<std::uint64_t>(bytes, listOffsetPosition);
  // The offset is compared with size before the subtraction, which is unsigned and would wrap
  // around. In a file of 100 bytes, offset 96 leaves 4 bytes and is refused, as the list's own
  // header needs 8.
  if (listOffset < headerSize || listOffset > size || size - listOffset < listHeaderSize)
    throw HostError("its chunk list at offset " + std::to_string(static_cast<std::int64_t>(listOffset)) +
                    " lies outside the file (" + std::to_string(size) + " bytes; truncated?)");
  if (std::memcmp(bytes.data() + listOffset, getChunkID(kChunkList), sizeof(ChunkID)) != 0)
    throw HostError("no chunk list at offset " + std::to_string(listOffset) + " (truncated or damaged)");
  const auto count = littleEndianAt<std::int32_t>(bytes, listOffset + 4);
  if (count <= 0 || count > maximumChunks)
    throw HostError("its chunk list declares " + std::to_string(count) + " chunks (allowed: 1 to " +
                    std::to_string(maximumChunks) + ")");
  // The list has to end exactly where the file does: two chunks listed at offset 1000 need 1000 +
  // 8 + 40 = 1048 bytes. The limit on count keeps this sum from overflowing.
  const size_t listEnd = listOffset + listHeaderSize + static_cast<size_t>(count) * listEntrySize;
  if (listEnd > size)
    throw HostError("truncated: its chunk list of " + std::to_string(count) + " chunks ends at byte " +
                    std::to_string(listEnd) + ", the file at " + std::to_string(size));
  if (listEnd < size)
    throw HostError("over-long: " + std::to_string(size - listEnd) + " bytes after its chunk list");
}

// Every chunk inside the data area between the header and the list, each kind at most once.
void checkChunks(const PresetFile& file, std::uint64_t dataEnd)
{
  for (int32 i = 0; i < file.getEntryCount(); ++i) {
    const PresetFile::Entry& entry = file.at(i);
    // Negative values are refused first, so the casts to unsigned keep their meaning. The size is
    // compared with the room left instead of adding it to the offset, which could overflow: with
    // dataEnd 1000, offset 900 and size 200, 200 exceeds 100.
    if (entry.offset < static_cast<TSize>(headerSize) || entry.size < 0 ||
        static_cast<std::uint64_t>(entry.offset) > dataEnd ||
        static_cast<std::uint64_t>(entry.size) > dataEnd - static_cast<std::uint64_t>(entry.offset))
      throw HostError("chunk " + chunkName(entry.id) + " at offset " + std::to_string(entry.offset) + " of " +
                      std::to_string(entry.size) + " bytes lies outside the file's data (bytes " +
                      std::to_string(headerSize) + " to " + std::to_string(dataEnd) + ")");
    // Each entry is compared with the earlier ones only, which covers each pair once. A lookup by
    // id returns a single entry, so a second chunk of that kind would go unnoticed.
    for (int32 j = 0; j < i; ++j)
      if (isEqualID(file.at(j).id, entry.id))
        throw HostError("holds two " + chunkName(entry.id) + " chunks");
  }
}

// Does no bounds check of its own: the entry must have passed checkChunks. A null entry, for a
// chunk the file lacks, gives an empty vector.
std::vector<char> chunkBytes(const std::vector<char>& bytes, const PresetFile::Entry* entry)
{
  if (!entry)
    return {};
  auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(entry->offset);
  return std::vector<char>(begin, begin + static_cast<std::ptrdiff_t>(entry->size));
}

// Works on one character at a time, so the ampersands it adds are not escaped again. Escaping '>'
// matters to readMetaInfoXml, which ends an element at the first one; escaping the double quote
// keeps a value inside its attribute.
std::string escapeXml(const std::string& text)
{
  std::string escaped;
  for (char c : text) {
    switch (c) {
    case '&': escaped += "&amp;"; break;
    case '<': escaped += "&lt;"; break;
    case '>': escaped += "&gt;"; break;
    case '"': escaped += "&quot;"; break;
    case '\'': escaped += "&apos;"; break;
    default: escaped += c;
    }
  }
  return escaped;
}

// Replaces the five named entities and numeric character references; anything else stays.
std::string unescapeXml(const std::string& text)
{
  static const struct {
    const char* entity;
    char c;
  } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      // The scan moves past what it has replaced, so each reference is decoded once: &amp;lt;
      // becomes the text &lt; and not a '<'.
      for (const auto& entry : named)
        if (text.compare(i, std::strlen(entry.entity), entry.entity) == 0) {
          out += entry.c;
          i += std::strlen(entry.entity);
          replaced = true;
          break;
        }
      size_t end = text.find(';', i);
      // A distance of at least 3 guarantees that the two characters after the ampersand exist.
      // &#9; has 3 and &#x10FFFF; has 9, so the upper limit of 10 still admits the highest code
      // point.
      if (!replaced && end != std::string::npos && end - i >= 3 && end - i <= 10 && text[i + 1] == '#') {
        bool hex = text[i + 2] == 'x';
        std::string digits = text.substr(i + (hex ? 3 : 2), end - i - (hex ? 3 : 2));
        char* stop = nullptr;
        unsigned long code = digits.empty() ? 0 : std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
        // stop is null when there are no digits, so that test comes first. The reference must be a
        // number to its end, and zero, surrogates and values above 0x10FFFF stay as text.
        if (!digits.empty() && *stop == 0 && code > 0 && code < 0x110000 && (code < 0xD800 || code > 0xDFFF)) {
          appendUtf8(out, static_cast<char32_t>(code));
          i = end + 1;
          replaced = true;
        }
      }
    }
    if (!replaced)
      out += text[i++];
  }
  return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value of attribute name inside one element's text (between its name and its '>').
std::optional<std::string> attributeOf(const std::string& element, const std::string& name)
{
  // Walks the name="value" pairs from the left and returns the first match. A pair without '=' or
  // without a closing quote ends the search, so attributes after it are not found, while those
  // before it still are.
  size_t i = 0;
  while (i < element.size()) {
    while (i < element.size() && isSpace(element[i]))
      ++i;
    size_t nameBegin = i;
    while (i < element.size() && element[i] != '=' && !isSpace(element[i]))
      ++i;
    std::string key = element.substr(nameBegin, i - nameBegin);
    while (i < element.size() && isSpace(element[i]))
      ++i;
    if (i >= element.size() || element[i] != '=')
      return std::nullopt;
    ++i;
    while (i < element.size() && isSpace(element[i]))
      ++i;
    if (i >= element.size() || (element[i] != '"' && element[i] != '\''))
      return std::nullopt;
    // The value ends at the same kind of quote that opened it, so it may contain the other kind.
    char quote = element[i++];
    size_t end = element.find(quote, i);
    if (end == std::string::npos)
      return std::nullopt;
    if (key == name)
      return unescapeXml(element.substr(i, end - i));
    i = end + 1;
  }
  return std::nullopt;
}

bool hasControlCharacters(const std::string& text)
{
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count as
  // below 0x20. Tabs and line breaks do count as control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return true;
  return false;
}

} // namespace

// Measures the state by having the processor write it once. parsePreset accepts only that exact
// size, so the target suits a processor whose state does not vary in length.
PresetTarget presetTargetOf(const PluginInstance& instance)
{
  return PresetTarget{instance.processorClass().classId, instance.getState().size()};
}

bool isPresetText(const std::string& text) { return isUtf8(text) && !hasControlCharacters(text); }

// The name is written even when it is empty, the other fields only when they have text. Attributes
// that describe the plug-in are marked writeProtected; the preset's name and category are not.
std::string metaInfoXml(const PresetMetaInfo& meta)
{
  auto attribute = [](const char* id, const std::string& value, bool writeProtected) {
    return "\t<Attr id=\"" + std::string(id) + "\" value=\"" + escapeXml(value) + "\" type=\"string\"" +
           (writeProtected ? " flags=\"writeProtected\"" : "") + "/>\n";
  };
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n";
  xml += attribute("MediaType", "VstPreset", true);
  if (!meta.pluginName.empty())
    xml += attribute(pluginNameAttribute, meta.pluginName, true);
  if (!meta.pluginCategory.empty())
    xml += attribute(pluginCategoryAttribute, meta.pluginCategory, true);
  xml += attribute(nameAttribute, meta.name, false);
  if (!meta.category.empty())
    xml += attribute(categoryAttribute, meta.category, false);
  return xml + "</MetaInfo>\n";
}

PresetMetaInfo readMetaInfoXml(const std::string& xml, const std::string& fallbackName)
{
  if (xml.find("<MetaInfo") == std::string::npos)
    throw HostError("its meta-info is no <MetaInfo> element");
  PresetMetaInfo meta;
  bool named = false;
  // Scans for the tags instead of parsing the XML, so nesting and unknown elements are ignored. If
  // an id occurs twice, the later value replaces the earlier one.
  for (size_t at = xml.find("<Attr"); at != std::string::npos; at = xml.find("<Attr", at + 1)) {
    size_t begin = at + 5;
    // Requires a space after the tag name, so a longer name such as <Attribute is passed over.
    if (begin >= xml.size() || !isSpace(xml[begin]))
      continue;
    // An unescaped '>' inside a value cuts the element short: value="a>b" loses its closing quote,
    // attributeOf finds no value and the element is skipped.
    size_t end = xml.find('>', begin);
    if (end == std::string::npos)
      break;
    std::string element = xml.substr(begin, end - begin);
    if (!element.empty() && element.back() == '/')
      element.pop_back();
    auto id = attributeOf(element, "id");
    auto value = attributeOf(element, "value");
    if (!id || !value)
      continue;
    if (*id == nameAttribute) {
      meta.name = *value;
      named = true;
    } else if (*id == categoryAttribute) {
      meta.category = *value;
    } else if (*id == pluginNameAttribute) {
      meta.pluginName = *value;
    } else if (*id == pluginCategoryAttribute) {
      meta.pluginCategory = *value;
    }
  }
  if (!named || meta.name.empty())
    meta.name = fallbackName;
  if (meta.name.empty())
    throw HostError("its meta-info names no preset (no Name attribute)");
  // Checked after the entities are decoded, so a line break written as &#10; is caught too. A name
  // taken from fallbackName passes through the same check.
  if (hasControlCharacters(meta.name) || hasControlCharacters(meta.category))
    throw HostError("its meta-info has control characters in the preset's name or category");
  return meta;
}

// The order of the checks carries weight: checkLayout makes the list offset usable, readChunkList
// fills in the class id and entries, and checkChunks must pass before chunkBytes copies from any
// entry.
Preset parsePreset(const std::vector<char>& bytes, const PresetTarget& target, const std::string& fallbackName)
{
  if (bytes.size() > maximumPresetFileSize)
    throw HostError("over-long: " + std::to_string(bytes.size()) + " bytes (allowed: at most " +
                    std::to_string(maximumPresetFileSize) + ")");
  checkLayout(bytes);

  ReadingStream stream(bytes);
  PresetFile file(&stream);
  if (!file.readChunkList())
    throw HostError("its chunk list cannot be read");
  if (file.getClassID() != target.processorClassId)
    throw HostError("belongs to another plug-in (class id " + classIdText(file.getClassID()) +
                    "; allowed: " + classIdText(target.processorClassId) + ")");
  checkChunks(file, littleEndianAt<std::uint64_t>(bytes, listOffsetPosition));

  const PresetFile::Entry* component = file.getEntry(kComponentState);
  if (!component)
    throw HostError("holds no processor state (no 'Comp' chunk)");
  // checkChunks has already refused negative sizes, so the cast keeps the value.
  if (static_cast<size_t>(component->size) != target.componentStateSize)
    throw HostError("its processor state has " + std::to_string(component->size) + " bytes (allowed: exactly " +
                    std::to_string(target.componentStateSize) + ")");
  const PresetFile::Entry* info = file.getEntry(kMetaInfo);
  if (!info)
    throw HostError("holds no meta-info (no 'Info' chunk naming the preset)");
  auto xmlBytes = chunkBytes(bytes, info);
  std::string xml(xmlBytes.begin(), xmlBytes.end());
  if (!isUtf8(xml))
    throw HostError("its meta-info is not UTF-8 text");

  Preset preset;
  preset.meta = readMetaInfoXml(xml, fallbackName);
  preset.componentState = chunkBytes(bytes, component);
  preset.controllerState = chunkBytes(bytes, file.getEntry(kControllerState));
  // applyPreset hands these bytes to the SDK, so the preset stays usable without its file.
  preset.fileBytes = bytes;
  return preset;
}

Preset readPreset(const std::filesystem::path& path, const PresetTarget& target)
{
  const std::string prefix = "preset '" + path.string() + "': ";
  // Taking the error code keeps is_directory from throwing; a path that does not exist gives false
  // and is reported by the failed open below.
  std::error_code failed;
  if (std::filesystem::is_directory(path, failed))
    throw HostError(prefix + "it is a folder");
  std::ifstream stream(path, std::ios::binary);
  if (!stream)
    throw HostError(prefix + std::generic_category().message(errno));
  std::vector<char> bytes;
  char buffer[65536];
  // Reads at most one byte past the limit, so that a huge file is refused without being read whole.
  while (bytes.size() <= maximumPresetFileSize) {
    // The last read usually comes up short and sets the fail state, yet gcount still tells how
    // much arrived. The read after it yields nothing and ends the loop, so only bad() signals an
    // error.
    stream.read(buffer, sizeof(buffer));
    if (stream.gcount() <= 0)
      break;
    bytes.insert(bytes.end(), buffer, buffer + stream.gcount());
  }
  if (stream.bad())
    throw HostError(prefix + std::generic_category().message(errno));
  try {
    // The file name without its extension stands in for a missing preset name: Soft Pad.vstpreset
    // gives Soft Pad.
    return parsePreset(bytes, target, path.stem().string());
  } catch (const HostError& error) {
    throw HostError(prefix + error.what());
  }
}

// Uses only the class id of target; the state is written at whatever size it has.
std::vector<char> encodePreset(const PresetTarget& target, const std::vector<char>& componentState,
                               const std::vector<char>& controllerState, const PresetMetaInfo& meta)
{
  ReadingStream component(componentState);
  ReadingStream controller(controllerState);
  MemoryStream file;
  const std::string xml = metaInfoXml(meta);
  if (!PresetFile::savePreset(&file, target.processorClassId, &component, &controller, xml.c_str(),
                              static_cast<int32>(xml.size())))
    throw HostError("the preset '" + meta.name + "' could not be written");
  const char* data = file.getData();
  return std::vector<char>(data, data + file.getSize());
}

std::vector<char> capturePreset(const PluginInstance& instance, const PresetMetaInfo& meta)
{
  std::vector<char> controllerState;
  MemoryStream controllerStream;
  tresult result = instance.controller().getState(&controllerStream);
  // A controller that answers kNotImplemented has no state of its own, so the empty vector stands;
  // any other failure stops the capture.
  if (result == kResultOk)
    controllerState.assign(controllerStream.getData(), controllerStream.getData() + controllerStream.getSize());
  else if (result != kNotImplemented)
    throw HostError("the controller of \"" + instance.processorClass().name + "\" failed to write its state");
  PresetTarget target{instance.processorClass().classId, 0};
  return encodePreset(target, instance.getState(), controllerState, meta);
}

// Loads from fileBytes alone: changing componentState, controllerState or meta in a Preset does
// not change what the plug-in receives.
void applyPreset(const PluginInstance& instance, const Preset& preset)
{
  ReadingStream stream(preset.fileBytes);
  if (!PresetFile::loadPreset(&stream, instance.processorClass().classId, &instance.component(),
                              &instance.controller()))
    throw HostError("\"" + instance.processorClass().name + "\" refused the preset '" + preset.meta.name + "'");
}

} // namespace VstHost
