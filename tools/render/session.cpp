/*
 * Runs one command from checked options to finished files. It loads the module, uses a prototype
 * instance to check settings, seeds and state against the plug-in, and turns the options into a
 * render job and a list of targets. Each target then gets a new instance, a renderer and a
 * WavWriter, which commits only after a complete render. Failures travel as exceptions, and the
 * destructors of the writers remove what was not committed.
 */
#include "session.h"

#include "audiofiles.h"
#include "progress.h"

#include "error.h"
#include "module.h"
#include "offlinerenderer.h"
#include "parametercatalog.h"
#include "platform.h"
#include "plugininstance.h"
#include "version.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

namespace Render {
namespace {

using VstHost::ParameterCatalog;
using VstHost::ParameterChange;
using VstHost::ParameterDescription;

// The parameter that --seeds sweeps.
constexpr const char* seedKey = "seed";

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// An explicit --plugin wins; otherwise the bundle is expected in the folder of the running
// program, whatever the current directory is.
std::filesystem::path pluginPath(const RenderOptions& options)
{
  if (options.plugin)
    return *options.plugin;
  auto executable = VstHost::executablePath();
  if (executable.empty())
    throw UsageError("cannot tell where this program lives (allowed: --plugin PATH to a .vst3 bundle)");
  return executable.parent_path() / Steinberg::Synth::Product::moduleFileName;
}

// Describes the accepted values for messages and for the parameter list. A single step from 0 to 1
// is an on/off switch and reads "0 or 1"; other stepped parameters read like "whole numbers 0 to
// 7".
std::string allowedValues(const ParameterDescription& parameter)
{
  if (parameter.stepCount == 1 && parameter.minimum == 0 && parameter.maximum == 1)
    return "0 or 1";
  std::string range = formatNumber(parameter.minimum) + " to " + formatNumber(parameter.maximum);
  return parameter.stepped() ? "whole numbers " + range : range;
}

const ParameterDescription& findParameter(const ParameterCatalog& catalog, const std::string& key)
{
  const ParameterDescription* parameter = catalog.find(key);
  if (!parameter)
    throw UsageError("unknown parameter '" + key + "' (allowed: " + catalog.keyList() + ")");
  return *parameter;
}

// Turns plain values into normalized changes in the order of the command line. Giving a key twice
// adds two changes. The range is checked before the conversion, so the message can quote the
// user's own text.
std::vector<ParameterChange> resolveSettings(const ParameterCatalog& catalog, const std::vector<Setting>& settings)
{
  std::vector<ParameterChange> changes;
  for (const auto& setting : settings) {
    const ParameterDescription& parameter = findParameter(catalog, setting.key);
    if (!parameter.accepts(setting.value))
      throw UsageError("--set " + setting.key + "=" + setting.text + " is out of range (allowed: " +
                       allowedValues(parameter) + ")");
    changes.push_back(ParameterChange{parameter.id, catalog.toNormalized(parameter, setting.value)});
  }
  return changes;
}

// Needs options.seeds to be set. A --set seed is refused because a sweep supplies its own value
// for each file. Only the two ends are tested against the parameter, as the other seeds lie
// between them.
const ParameterDescription& seedParameter(const ParameterCatalog& catalog, const RenderOptions& options)
{
  const ParameterDescription* seed = catalog.find(seedKey);
  if (!seed)
    throw UsageError(std::string("--seeds: the plug-in has no parameter '") + seedKey + "'");
  for (const auto& setting : options.settings)
    if (setting.key == seedKey)
      throw UsageError("--seeds and --set seed both choose the seed (allowed: one of them)");
  for (double value : {static_cast<double>(options.seeds->first), static_cast<double>(options.seeds->last)})
    if (!seed->accepts(value))
      throw UsageError("--seeds: seed " + formatNumber(value) + " is out of range (allowed: " + allowedValues(*seed) +
                       ")");
  return *seed;
}

void listParameters(const ParameterCatalog& catalog, std::ostream& out)
{
  // The first pass finds the widest entry of both columns and the second prints, with two spaces
  // after the widest.
  size_t keyWidth = 0;
  size_t rangeWidth = 0;
  for (const auto& parameter : catalog.all()) {
    keyWidth = std::max(keyWidth, parameter.key.size());
    rangeWidth = std::max(rangeWidth, allowedValues(parameter).size());
  }
  auto padded = [](std::string text, size_t width) { return text + std::string(width - text.size() + 2, ' '); };
  out << padded("key", keyWidth) << padded("values", rangeWidth) << "default\n";
  for (const auto& parameter : catalog.all())
    out << padded(parameter.key, keyWidth) << padded(allowedValues(parameter), rangeWidth)
        << formatNumber(parameter.defaultPlain) << "\n";
}

std::vector<VstHost::Note> notesFor(const RenderOptions& options)
{
  std::vector<VstHost::Note> notes;
  auto toSample = [&](double seconds) { return static_cast<std::int64_t>(std::llround(seconds * options.rate)); };
  for (const auto& option : options.notes) {
    VstHost::Note note;
    note.pitch = static_cast<Steinberg::int16>(option.pitch);
    note.velocity = static_cast<float>(option.velocity);
    note.start = toSample(option.start);
    // The end is rounded from the sum, not from the length alone, so notes that touch in seconds
    // also touch in samples. At 48000 Hz, a start of 0.25 s and a length of 0.25 s end at 24000,
    // where a note at 0.5 s starts. Without a length, end keeps its default.
    if (option.length)
      note.end = toSample(option.start + *option.length);
    notes.push_back(note);
  }
  return notes;
}

// The size is compared before the bytes reach the plug-in, so a file of another kind usually fails
// here with a message that names both sizes.
std::vector<char> readState(const std::filesystem::path& path, size_t expectedSize)
{
  auto state = readBytes(path, "state file");
  if (state.size() != expectedSize)
    throw FileError("state file " + quoted(path) + " has " + std::to_string(state.size()) + " bytes (allowed: exactly " +
                    std::to_string(expectedSize) + ", the size of the processor's state)");
  return state;
}

// One output file: its path and, for a seed pack, the seed's change.
struct Target {
  std::filesystem::path path;
  std::optional<ParameterChange> seed;
};

// Without --seeds there is one target, the output path itself. With seeds 3 to 5 and the output
// "pack" there are three, pack/seed-3.wav to pack/seed-5.wav. The list is never empty, because
// parseOptions refuses a first seed above the last.
std::vector<Target> targetsFor(const RenderOptions& options, const ParameterCatalog& catalog)
{
  if (!options.seeds)
    return {Target{options.output, std::nullopt}};
  const ParameterDescription& seed = seedParameter(catalog, options);
  std::vector<Target> targets;
  // The counter is wider than the 32-bit seeds; at a last seed of 4294967295 a 32-bit counter
  // would wrap to 0 and the loop would not end.
  for (std::uint64_t value = options.seeds->first; value <= options.seeds->last; ++value)
    targets.push_back(Target{options.output / ("seed-" + std::to_string(value) + ".wav"),
                             ParameterChange{seed.id, catalog.toNormalized(seed, static_cast<double>(value))}});
  return targets;
}

// A folder that already exists is accepted, and missing parents are created too.
void createFolder(const std::filesystem::path& folder)
{
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed || !std::filesystem::is_directory(folder))
    throw FileError("cannot create folder " + quoted(folder) + (failed ? ": " + failed.message() : ": a file is in the way") +
                    " (allowed: a folder path for --seeds)");
}

} // namespace

void runSession(const RenderOptions& options, const std::atomic<bool>& stop, std::ostream& out)
{
  std::optional<StereoAudio> input;
  if (options.input) {
    input = readStereoAudio(*options.input);
    // The samples are passed on without resampling, so another rate would change the pitch and
    // speed of the input.
    if (input->rate != options.rate)
      throw UsageError("input " + quoted(*options.input) + " is at " + std::to_string(input->rate) +
                       " Hz, the render at " + std::to_string(options.rate) + " Hz (allowed: the same rate; set --rate " +
                       std::to_string(input->rate) + ")");
  }

  // Declaration order matters from here on: module and host come before the instances that use
  // them, so they are destroyed after them.
  auto module = VstHost::Module::load(pluginPath(options));
  // The host context is a plain object of ours: HostApplication counts no references.
  Steinberg::Vst::HostApplication host;
  // The first instance answers what the command line is checked against.
  VstHost::PluginInstance prototype(*module, &host);
  ParameterCatalog catalog(prototype.controller());
  if (options.listParameters) {
    listParameters(catalog, out);
    return;
  }

  VstHost::RenderJob job;
  // The length in samples: 4 s at 48000 Hz is 192000.
  job.length = static_cast<std::int64_t>(std::llround(options.length * options.rate));
  job.notes = notesFor(options);
  auto settings = resolveSettings(catalog, options.settings);
  if (input) {
    job.inputLeft = std::move(input->left);
    job.inputRight = std::move(input->right);
  }
  auto targets = targetsFor(options, catalog);
  std::optional<std::vector<char>> startState;
  // The prototype's own state supplies the size that the file must have.
  if (options.state)
    startState = readState(*options.state, prototype.getState().size());
  // Opened before the first render, so a bad path for the state is reported before time is spent.
  // If a later step throws, its destructor removes the temporary.
  std::optional<BytesWriter> stateWriter;
  if (options.saveState)
    stateWriter.emplace(*options.saveState);

  TerminalProgress progress;
  // Lives outside the loop because the state of the last instance is read after it.
  std::unique_ptr<VstHost::PluginInstance> instance;
  for (size_t index = 0; index < targets.size(); ++index) {
    const Target& target = targets[index];
    // A fresh processor for every file: some random streams run on from one render to the
    // next, and each file should sound as it does when rendered alone.
    instance = std::make_unique<VstHost::PluginInstance>(*module, &host);
    if (startState) {
      try {
        instance->setState(*startState);
      } catch (const VstHost::HostError& error) {
        // Thrown again as FileError so that the message names the state file.
        throw FileError("state file " + quoted(*options.state) + ": " + error.what());
      }
    }
    VstHost::OfflineRenderer renderer(*instance, options.rate, options.block);
    // Starts again from the common settings, or the seeds of earlier files would pile up in the
    // job.
    job.parameters = settings;
    if (target.seed)
      job.parameters.push_back(*target.seed);

    // Waits until the first instance has taken the state and the renderer exists, so a failure
    // there leaves no new folder behind. It must still precede the writer, whose temporary file
    // goes into that folder.
    if (index == 0 && options.seeds)
      createFolder(options.output);
    WavWriter writer(target.path, options.rate);
    std::string label = target.path.filename().string();
    if (targets.size() > 1)
      label += " (" + std::to_string(index + 1) + "/" + std::to_string(targets.size()) + ")";
    // Blocks go straight to the writer as they are rendered. The progress callback also carries
    // the stop request: returning false ends the render, which then reports that it did not
    // finish.
    bool finished = renderer.render(
      job, [&](const float* left, const float* right, int frames) { writer.write(left, right, frames); },
      [&](std::int64_t done, std::int64_t total) {
        progress.show(label, done, total);
        return !stop.load(std::memory_order_relaxed);
      });
    // The throw destroys the writer and so its partial file. Files committed earlier stay, which
    // is what the count in the message refers to, and a requested state file is not written.
    if (!finished)
      throw Interrupted(index == 0 ? "interrupted; nothing was written"
                                   : "interrupted after " + std::to_string(index) + " of " +
                                       std::to_string(targets.size()) + " files; the others were not written");
    writer.commit();
  }
  // Reached only when every target was committed. With --seeds, the saved state is that of the
  // last seed's instance.
  if (stateWriter)
    stateWriter->commit(instance->getState());
}

} // namespace Render
