/*
 * Turns the command line into a RenderOptions, or throws a UsageError that says what is wrong.
 * parseOptions walks the arguments once and hands values to small parsers for notes, settings,
 * seeds and numbers; these rest on parseNumber, which accepts only text that it consumes whole.
 * Rules that tie options together are checked after the walk, so they do not depend on the order
 * in which the options were given. formatNumber goes the other way, looking for a short text that
 * reads back as the same value, and the messages use it for their numbers.
 */
#include "options.h"

#include "presetfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <thread>

namespace Render {
namespace {

// usage() spells out these limits and the ones below as plain text, so a change here needs the
// same change there.
constexpr int minimumRate = 8000;
constexpr int maximumRate = 384000;
constexpr double maximumLength = 3600; // seconds
constexpr int maximumBlock = 65536;
constexpr int maximumJobs = 1024;

// from_chars ignores the locale and skips no spaces, and the end check refuses leftovers: 12x and
// an empty text give nullopt, as does 1.5 for a whole-number type. An unsigned type also refuses a
// minus sign, and a number too large for the type fails instead of wrapping.
template <class Number> std::optional<Number> parseNumber(std::string_view text)
{
  Number value{};
  auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failed != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  // from_chars reads inf and nan as floating-point values. They are stopped here, because a NaN
  // would slip through both comparisons in requireRange.
  if constexpr (std::is_floating_point_v<Number>)
    if (!std::isfinite(value))
      return std::nullopt;
  return value;
}

// Checks only that the text is a number. The allowed range is just wording for the message here,
// so the caller has to test it afterwards.
double parseReal(std::string_view what, std::string_view text, const std::string& allowed)
{
  auto value = parseNumber<double>(text);
  if (!value)
    throw UsageError(std::string(what) + " '" + std::string(text) + "' is not a number (allowed: " + allowed + ")");
  return *value;
}

std::string rangeText(double low, double high, std::string_view unit = "")
{
  return formatNumber(low) + " to " + formatNumber(high) + std::string(unit);
}

// Parses as long long, wider than the options it fills, so that 3000000000 reaches requireRange
// and is reported as out of range rather than as no number.
long long parseInteger(std::string_view what, std::string_view text, const std::string& allowed)
{
  auto value = parseNumber<long long>(text);
  if (!value)
    throw UsageError(std::string(what) + " '" + std::string(text) + "' is not a whole number (allowed: " + allowed + ")");
  return *value;
}

// Both ends are allowed. Integer callers run this before they narrow the value to int or unsigned,
// so the cast cannot lose anything. For --note 60:2 the message reads "--note 60:2: velocity 2 is
// out of range (allowed: 0 to 1)".
void requireRange(std::string_view what, double value, double low, double high, std::string_view unit = "")
{
  if (value < low || value > high)
    throw UsageError(std::string(what) + " " + formatNumber(value) + std::string(unit) + " is out of range (allowed: " +
                     rangeText(low, high, unit) + ")");
}

NoteOption parseNote(std::string_view text)
{
  const std::string context = "--note " + std::string(text) + ":";
  std::vector<std::string_view> fields;
  // The text after the last colon is a field too, so 60:0.5 gives two fields and an empty text
  // gives one empty field. fields[0] therefore exists, and a field left empty in the middle, as in
  // 60::1, is refused by the number parser instead of taking its default.
  for (size_t begin = 0;;) {
    size_t colon = text.find(':', begin);
    fields.push_back(text.substr(begin, colon == std::string_view::npos ? std::string_view::npos : colon - begin));
    if (colon == std::string_view::npos)
      break;
    begin = colon + 1;
  }
  if (fields.size() > 4)
    throw UsageError(context + " too many fields (allowed: PITCH[:VELOCITY[:START[:LENGTH]]])");

  // Fields left off at the end keep the values that NoteOption starts with.
  NoteOption note;
  long long pitch = parseInteger(context + " pitch", fields[0], rangeText(0, 127));
  requireRange(context + " pitch", static_cast<double>(pitch), 0, 127);
  note.pitch = static_cast<int>(pitch);
  if (fields.size() > 1) {
    note.velocity = parseReal(context + " velocity", fields[1], rangeText(0, 1));
    requireRange(context + " velocity", note.velocity, 0, 1);
  }
  if (fields.size() > 2) {
    note.start = parseReal(context + " start", fields[2], rangeText(0, maximumLength, " s"));
    requireRange(context + " start", note.start, 0, maximumLength, " s");
  }
  if (fields.size() > 3) {
    // The length has no upper limit, so a note may run past the end of the render; only its start
    // is compared with --length, in parseOptions.
    double length = parseReal(context + " length", fields[3], "more than 0 s");
    if (length <= 0)
      throw UsageError(context + " length " + formatNumber(length) + " s is out of range (allowed: more than 0 s)");
    note.length = length;
  }
  return note;
}

Setting parseSetting(std::string_view text)
{
  // Splits at the first equals sign and needs at least one character before it. Only the value is
  // checked here; the key is taken as it stands.
  size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0)
    throw UsageError("--set " + std::string(text) + ": expected KEY=VALUE");
  Setting setting;
  setting.key = std::string(text.substr(0, equals));
  setting.text = std::string(text.substr(equals + 1));
  setting.value = parseReal("--set " + setting.key + ": value", setting.text,
                            "a number in the parameter's own units; --list-parameters shows them");
  return setting;
}

SeedRange parseSeeds(std::string_view text)
{
  // Without a dash both ends are the whole text, so 7 means the single seed 7. A second dash stays
  // in the last part and makes it fail: 1-2-3 leaves 2-3, which is no number. Parsing as 32-bit
  // unsigned limits seeds to 4294967295.
  size_t dash = text.find('-');
  std::string_view first = text.substr(0, dash);
  std::string_view last = dash == std::string_view::npos ? first : text.substr(dash + 1);
  auto from = parseNumber<std::uint32_t>(first);
  auto to = parseNumber<std::uint32_t>(last);
  if (!from || !to)
    throw UsageError("--seeds '" + std::string(text) + "' is not a range (allowed: FIRST-LAST, whole numbers from 0)");
  if (*from > *to)
    throw UsageError("--seeds " + std::string(text) + ": the first seed is above the last (allowed: FIRST <= LAST)");
  return SeedRange{*from, *to};
}

} // namespace

// hardware_concurrency may return 0 when the number is unknown; the result is then one thread.
unsigned defaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

std::string formatNumber(double value, const std::function<bool(double)>& sameValue)
{
  // The longest fixed form, with a sign, 15 digits, a point and 24 decimals, comes to 41
  // characters, so the buffer holds it.
  char text[64];
  auto readsBack = [&](const char* end) {
    auto candidate = parseNumber<double>(std::string_view(text, static_cast<size_t>(end - text)));
    return candidate && sameValue(*candidate);
  };
  // A seed reads better as 16777215 than as 1.6777215e+07, a time as 0.00003 than as 3e-05.
  const double magnitude = std::abs(value);
  if (std::isfinite(value) && (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e15))) {
    for (int decimals = 0; decimals <= 24; ++decimals) {
      char* end = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, decimals).ptr;
      if (readsBack(end)) {
        std::string fixed(text, end);
        // Negative zero, or a small negative value that sameValue lets round to it, is shown
        // without its sign.
        return fixed == "-0" ? "0" : fixed;
      }
    }
  }
  // Very large or very small values, and those that no fixed text matched, get up to 16
  // significant digits, with an exponent where the general format picks one: 1e20 passes with one
  // digit as 1e+20.
  for (int digits = 1; digits < 17; ++digits) {
    char* end = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, digits).ptr;
    if (readsBack(end))
      return std::string(text, end);
  }
  // Without a precision, to_chars gives the shortest text that reads back as exactly this double.
  // This ends the search even when sameValue accepts no candidate, and it is where a NaN arrives,
  // since readsBack refuses it.
  return std::string(text, std::to_chars(text, text + sizeof(text), value).ptr);
}

std::string formatNumber(double value)
{
  return formatNumber(value, [value](double candidate) { return candidate == value; });
}

std::string usage()
{
  return "usage: zorvalith-render -o OUT.wav [options]\n"
         "Plays the plug-in offline through its VST 3 interfaces and writes a 32-bit float stereo WAV.\n"
         "\n"
         "  -o, --output PATH       the WAV file to write; with --seeds, a folder that receives seed-N.wav\n"
         "  --rate HZ               sample rate, 8000 to 384000 (default 48000)\n"
         "  --length SECONDS        length of the render, up to 3600 (default 4)\n"
         "  --note PITCH[:VELOCITY[:START[:LENGTH]]]\n"
         "                          a note: pitch 0..127, velocity 0..1 (default 0.8), start and length\n"
         "                          in seconds (default: at 0 s, held to the end); repeatable;\n"
         "                          without any, one note 60 at 0 s\n"
         "  --set KEY=VALUE         a parameter in its own plain units (on/off parameters take 0 or 1);\n"
         "                          repeatable; --list-parameters shows the keys and ranges\n"
         "  --state FILE            start from a saved processor state\n"
         "  --save-state FILE       save the processor state after the (last) render\n"
         "  --preset FILE           start from a .vstpreset file (processor and controller, as a host\n"
         "                          loads one); --set values apply on top, --seeds sweeps its seed\n"
         "  --save-preset FILE      save a .vstpreset file after the (last) render\n"
         "  --name NAME             the saved preset's name (default: the file's name without .vstpreset)\n"
         "  --input FILE            audio file fed into the stereo input (mono goes to both channels)\n"
         "  --seeds FIRST-LAST      render one file per seed into the folder -o names, with index.csv\n"
         "                          (the measures of each seed) and sheet.png (a picture of each)\n"
         "  --jobs N                threads that render and measure the seeds, 1 to 1024 (default:\n"
         "                          one per hardware thread, here " + std::to_string(defaultJobs()) + ")\n"
         "  --sort [-]COLUMN        order the index and sheet by seed, peak, rms, decay, centroid or\n"
         "                          rolloff; a leading - for high to low (default: by seed)\n"
         "  --keep \"CONDITIONS\"     keep only the seeds whose measures pass, such as\n"
         "                          \"centroid<4000 decay>2\" (COLUMN <, <=, > or >= NUMBER, all must\n"
         "                          hold); the others' files are removed\n"
         "  --spectrogram FILE.png  draw the single render's spectrogram and waveform\n"
         "  --block N               largest block in samples, 1 to 65536 (default 512)\n"
         "  --plugin PATH           the .vst3 bundle to play (default: the one built next to this program)\n"
         "  --list-parameters       print every parameter's key, range and default, then exit\n"
         "  --list-presets [FOLDER] print the name and category of every preset in FOLDER (default: the\n"
         "                          installed bank, ~/.vst3/presets/Vurdle/Zorvalith), then exit\n"
         "  -h, --help              print this help and exit\n"
         "\n"
         "Exit status: 0 on success, 1 when the render fails, 2 for a bad command line, 130 when\n"
         "interrupted. A file is written completely or not at all.\n";
}

RenderOptions parseOptions(int argc, const char* const* argv)
{
  RenderOptions options;
  bool notesGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    std::string_view name = argument;
    std::optional<std::string_view> attached;
    // Only long options split at an equals sign, and at the first one: --set=gain=3 gives the name
    // --set and the value gain=3, while -o=a.wav is reported as an unknown option.
    if (argument.rfind("--", 0) == 0 && argument.find('=') != std::string_view::npos) {
      name = argument.substr(0, argument.find('='));
      attached = argument.substr(argument.find('=') + 1);
    }
    // Without an attached value, a call moves i on to the next argument, so a branch must call
    // this just once. That argument is taken even if it begins with a dash, as --sort -peak needs.
    auto value = [&]() -> std::string_view {
      if (attached)
        return *attached;
      if (i + 1 >= argc)
        throw UsageError("option " + std::string(name) + " needs a value (see --help)");
      return argv[++i];
    };

    if (name == "-h" || name == "--help") {
      options.help = true;
    } else if (name == "--list-parameters") {
      options.listParameters = true;
    } else if (name == "--list-presets") {
      options.listPresets = true;
      // The folder is optional: the next argument is it unless it is another option.
      if (attached)
        options.presetFolder = std::string(*attached);
      else if (i + 1 < argc && argv[i + 1][0] != '-')
        options.presetFolder = std::string(argv[++i]);
    } else if (name == "-o" || name == "--output") {
      options.output = std::string(value());
    } else if (name == "--rate") {
      long long rate = parseInteger("--rate", value(), rangeText(minimumRate, maximumRate, " Hz"));
      requireRange("--rate", static_cast<double>(rate), minimumRate, maximumRate, " Hz");
      options.rate = static_cast<int>(rate);
    } else if (name == "--length") {
      const std::string allowed = "more than 0 s, up to " + formatNumber(maximumLength) + " s";
      options.length = parseReal("--length", value(), allowed);
      if (options.length <= 0 || options.length > maximumLength)
        throw UsageError("--length " + formatNumber(options.length) + " s is out of range (allowed: " + allowed + ")");
    } else if (name == "--block") {
      long long block = parseInteger("--block", value(), rangeText(1, maximumBlock));
      requireRange("--block", static_cast<double>(block), 1, maximumBlock);
      options.block = static_cast<int>(block);
    } else if (name == "--note") {
      // The first --note drops the notes that the options start with, so that a default note does
      // not sound beside the given ones; later ones are added.
      if (!notesGiven)
        options.notes.clear();
      notesGiven = true;
      options.notes.push_back(parseNote(value()));
    } else if (name == "--set") {
      options.settings.push_back(parseSetting(value()));
    } else if (name == "--state") {
      options.state = std::string(value());
    } else if (name == "--save-state") {
      options.saveState = std::string(value());
    } else if (name == "--preset") {
      options.preset = std::string(value());
    } else if (name == "--save-preset") {
      options.savePreset = std::string(value());
    } else if (name == "--name") {
      std::string_view presetName = value();
      if (presetName.empty())
        throw UsageError("--name is empty (allowed: the preset's name, one line of text)");
      // This is the rule that reading a preset applies. Testing it now refuses a bad name before
      // any rendering rather than when the preset is saved.
      if (!VstHost::isPresetText(std::string(presetName)))
        throw UsageError("--name has a control character or is not UTF-8 (allowed: the preset's name, one line "
                         "of UTF-8 text)");
      options.presetName = std::string(presetName);
    } else if (name == "--input") {
      options.input = std::string(value());
    } else if (name == "--seeds") {
      options.seeds = parseSeeds(value());
    } else if (name == "--jobs") {
      long long jobs = parseInteger("--jobs", value(), rangeText(1, maximumJobs));
      requireRange("--jobs", static_cast<double>(jobs), 1, maximumJobs);
      options.jobs = static_cast<unsigned>(jobs);
    } else if (name == "--sort") {
      options.sort = parseSortOption(value());
    } else if (name == "--keep") {
      auto conditions = parseKeepOption(value());
      // Conditions from repeated --keep options add up, whereas a repeated --sort replaces the
      // earlier one.
      options.keep.insert(options.keep.end(), conditions.begin(), conditions.end());
    } else if (name == "--spectrogram") {
      options.spectrogram = std::string(value());
    } else if (name == "--plugin") {
      options.plugin = std::string(value());
    } else {
      throw UsageError("unknown option '" + std::string(argument) + "' (see --help)");
    }
  }
  // Help and the listings need no output path, so they skip the checks below. Unknown options and
  // bad values have already been refused in the loop, even beside --help.
  if (options.help || options.listParameters || options.listPresets)
    return options;
  if (options.presetName && !options.savePreset)
    throw UsageError("--name names the preset that --save-preset writes (allowed: with --save-preset FILE)");

  if (options.output.empty())
    throw UsageError("no output given (allowed: -o OUT.wav, or -o FOLDER with --seeds)");
  if ((options.sort || !options.keep.empty()) && !options.seeds)
    throw UsageError("--sort and --keep choose among the seeds of a pack (allowed: with --seeds)");
  if (options.spectrogram && options.seeds)
    throw UsageError("--spectrogram draws a single render; a pack gets sheet.png (allowed: without --seeds)");
  // Checked here and not in parseNote because --length may come after --note: --note 60:0.8:5
  // --length 10 is valid, though 5 s lies beyond the default length of 4 s. A start equal to the
  // length is refused, since none of the render would be left for the note.
  for (const auto& note : options.notes)
    if (note.start >= options.length)
      throw UsageError("--note " + std::to_string(note.pitch) + " starts at " + formatNumber(note.start) +
                       " s, not inside the render (allowed: 0 s up to --length " + formatNumber(options.length) + " s)");
  return options;
}

} // namespace Render
