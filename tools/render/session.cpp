#include "session.h"

#include "audiofiles.h"
#include "parallel.h"
#include "presets.h"
#include "packsummary.h"
#include "progress.h"

#include "error.h"
#include "module.h"
#include "offlinerenderer.h"
#include "parametercatalog.h"
#include "platform.h"
#include "plugininstance.h"
#include "presetfile.h"
#include "version.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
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

// Whether two normalized values (0..1) lie at most steps doubles apart.
bool nearlyEqual(double a, double b, std::int64_t steps)
{
  std::int64_t aBits;
  std::int64_t bBits;
  std::memcpy(&aBits, &a, sizeof(a));
  std::memcpy(&bBits, &b, sizeof(b));
  return a >= 0 && b >= 0 && std::abs(aBits - bBits) <= steps;
}

// A plain value of parameter with the fewest digits that still name the same normalized value
// through its scale: the scales' arithmetic gives 3.9999999999999996 where 4 means the same.
// A scale's power curve rounds on its way there and back, so that normalized values a double or
// two apart are one value to it (0.0001 is 0.49999999999999994 of stickToneMix, its default
// 0.00010000000000000005 is 0.5); they make the same sound.
std::string plainText(const ParameterCatalog& catalog, const ParameterDescription& parameter, double plain)
{
  constexpr std::int64_t roundingSteps = 2;
  if (!parameter.accepts(plain))
    return formatNumber(plain);
  const double normalized = catalog.toNormalized(parameter, plain);
  return formatNumber(plain, [&](double candidate) {
    return candidate == plain || (parameter.accepts(candidate) &&
                                  nearlyEqual(catalog.toNormalized(parameter, candidate), normalized, roundingSteps));
  });
}

std::string allowedValues(const ParameterCatalog& catalog, const ParameterDescription& parameter)
{
  if (parameter.stepCount == 1 && parameter.minimum == 0 && parameter.maximum == 1)
    return "0 or 1";
  std::string range =
    plainText(catalog, parameter, parameter.minimum) + " to " + plainText(catalog, parameter, parameter.maximum);
  return parameter.stepped() ? "whole numbers " + range : range;
}

const ParameterDescription& findParameter(const ParameterCatalog& catalog, const std::string& key)
{
  const ParameterDescription* parameter = catalog.find(key);
  if (!parameter)
    throw UsageError("unknown parameter '" + key + "' (allowed: " + catalog.keyList() + ")");
  return *parameter;
}

std::vector<ParameterChange> resolveSettings(const ParameterCatalog& catalog, const std::vector<Setting>& settings)
{
  std::vector<ParameterChange> changes;
  for (const auto& setting : settings) {
    const ParameterDescription& parameter = findParameter(catalog, setting.key);
    if (!parameter.accepts(setting.value))
      throw UsageError("--set " + setting.key + "=" + setting.text + " is out of range (allowed: " +
                       allowedValues(catalog, parameter) + ")");
    changes.push_back(ParameterChange{parameter.id, catalog.toNormalized(parameter, setting.value)});
  }
  return changes;
}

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
      throw UsageError("--seeds: seed " + plainText(catalog, *seed, value) + " is out of range (allowed: " +
                       allowedValues(catalog, *seed) + ")");
  return *seed;
}

void listParameters(const ParameterCatalog& catalog, std::ostream& out)
{
  size_t keyWidth = 0;
  size_t rangeWidth = 0;
  for (const auto& parameter : catalog.all()) {
    keyWidth = std::max(keyWidth, parameter.key.size());
    rangeWidth = std::max(rangeWidth, allowedValues(catalog, parameter).size());
  }
  auto padded = [](std::string text, size_t width) { return text + std::string(width - text.size() + 2, ' '); };
  out << padded("key", keyWidth) << padded("values", rangeWidth) << "default\n";
  for (const auto& parameter : catalog.all())
    out << padded(parameter.key, keyWidth) << padded(allowedValues(catalog, parameter), rangeWidth)
        << plainText(catalog, parameter, parameter.defaultPlain) << "\n";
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

// One output file: its path and, for a seed pack, the seed's change.
struct Target {
  std::filesystem::path path;
  std::optional<ParameterChange> seedChange;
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

// What every render of a run starts from: made once, then only read, by every thread.
struct RenderPlan {
  const VstHost::Module& module;
  const RenderOptions& options;
  VstHost::RenderJob job;                      // the --set changes; each file adds its seed's
  StartingPoint start;                         // --state or --preset
};

// What a run keeps of its last render's instance: its state, and a preset of it when asked for.
struct KeptInstance {
  std::optional<VstHost::PresetMetaInfo> presetMeta;
  std::vector<char> state;
  std::vector<char> preset;
};

// A fresh instance for every file: some random streams run on from one render to the next, and
// each file should sound as it does when rendered alone. host must outlive the instance.
std::unique_ptr<VstHost::PluginInstance> prepareInstance(const RenderPlan& plan, Steinberg::FUnknown* host)
{
  auto instance = std::make_unique<VstHost::PluginInstance>(plan.module, host);
  applyStartingPoint(*instance, plan.start);
  return instance;
}

// Renders target into its file in an instance of its own; returns false, leaving no file, when
// progress stops it. kept, when given, receives the instance's state after the render.
bool renderTarget(const RenderPlan& plan, const Target& target, const VstHost::OfflineRenderer::Progress& progress,
                  KeptInstance* kept)
{
  // The host context is a plain object of ours: HostApplication counts no references.
  Steinberg::Vst::HostApplication host;
  auto instance = prepareInstance(plan, &host);
  VstHost::OfflineRenderer renderer(*instance, plan.options.rate, plan.options.block);
  VstHost::RenderJob job = plan.job;
  if (target.seedChange)
    job.parameters.push_back(*target.seedChange);

  WavWriter writer(target.path, plan.options.rate);
  bool finished = renderer.render(
    job, [&](const float* left, const float* right, int frames) { writer.write(left, right, frames); }, progress);
  if (!finished)
    return false;
  writer.commit();
  if (kept) {
    kept->state = instance->getState();
    if (kept->presetMeta)
      kept->preset = VstHost::capturePreset(*instance, *kept->presetMeta);
  }
  return true;
}

std::string interruptedAfter(size_t written, size_t total)
{
  if (written == 0)
    return "interrupted; nothing was written";
  return "interrupted after " + std::to_string(written) + " of " + std::to_string(total) +
         " files; the others were not written";
}

// Each seed's fresh instance allocates its delay lines (some 17 MB at 48000 Hz) and frees them at
// the end. By default the C library hands such blocks back to the system and the next instance faults
// them in afresh, which costs as much system time as a short render and serializes the threads in
// the kernel; kept in the allocator, the next instance on the thread reuses them.
void keepFreedMemoryForReuse()
{
#ifdef __GLIBC__
  constexpr int largestBlockFromTheHeap = 32 * 1024 * 1024; // glibc's own upper limit
  mallopt(M_MMAP_THRESHOLD, largestBlockFromTheHeap);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
#endif
}

// Renders every seed of a pack, each on the next free one of the option's threads. Files appear
// as their seeds finish; the first failure stops the other seeds where they are, and they leave
// nothing behind.
void renderPack(const RenderPlan& plan, const std::vector<Target>& targets, const std::atomic<bool>& stop,
                KeptInstance* kept)
{
  keepFreedMemoryForReuse();
  TerminalProgress progress;
  const size_t last = targets.size() - 1;
  size_t written = runInParallel(
    targets.size(), plan.options.jobs, stop,
    [&](size_t index, const KeepGoing& keepGoing) {
      return renderTarget(plan, targets[index], [&](std::int64_t, std::int64_t) { return keepGoing(); },
                          index == last ? kept : nullptr);
    },
    [&](size_t done) { progress.showSeeds(static_cast<std::int64_t>(done), static_cast<std::int64_t>(targets.size())); });
  if (written < targets.size())
    throw Interrupted(interruptedAfter(written, targets.size()));
}

} // namespace

void runSession(const RenderOptions& options, const std::atomic<bool>& stop, std::ostream& out)
{
  std::optional<StereoAudio> input;
  if (options.input) {
    input = readStereoAudio(*options.input);
    if (input->rate != options.rate)
      throw UsageError("input " + quoted(*options.input) + " is at " + std::to_string(input->rate) +
                       " Hz, the render at " + std::to_string(options.rate) + " Hz (allowed: the same rate; set --rate " +
                       std::to_string(input->rate) + ")");
  }

  // The module is loaded once; every render makes its own instances of it.
  auto module = VstHost::Module::load(pluginPath(options));
  Steinberg::Vst::HostApplication host;
  // The first instance answers what the command line is checked against.
  VstHost::PluginInstance prototype(*module, &host);
  ParameterCatalog catalog(prototype.controller());
  if (options.listParameters) {
    listParameters(catalog, out);
    return;
  }
  if (options.listPresets) {
    auto folder = options.presetFolder ? *options.presetFolder : installedPresetFolder();
    if (!listPresets(folder, presetTargetOf(prototype), out, std::cerr))
      throw FileError("some presets in '" + folder.string() + "' could not be read");
    return;
  }

  RenderPlan plan{*module, options, {}, readStartingPoint(options, prototype)};
  plan.job.length = static_cast<std::int64_t>(std::llround(options.length * options.rate));
  plan.job.notes = notesFor(options);
  plan.job.parameters = resolveSettings(catalog, options.settings);
  if (input)
    plan.job.input = std::make_shared<VstHost::StereoInput>(
      VstHost::StereoInput{std::move(input->left), std::move(input->right)});
  auto targets = targetsFor(options, catalog);
  std::optional<BytesWriter> stateWriter;
  if (options.saveState)
    stateWriter.emplace(*options.saveState);
  std::optional<BytesWriter> presetWriter;
  KeptInstance lastRender;
  if (options.savePreset) {
    presetWriter.emplace(*options.savePreset);
    lastRender.presetMeta = savedPresetMetaInfo(options, plan.start);
  }
  KeptInstance* keptState = stateWriter || presetWriter ? &lastRender : nullptr;
  SoundSummary summary(options);

  if (options.seeds) {
    // Every seed's instance is prepared alike: one made here first refuses what they all would,
    // before the folder exists.
    prepareInstance(plan, &host);
    createFolder(options.output);
    renderPack(plan, targets, stop, keptState);
    // The pack is complete: every seed's file is in place (targets, in seed order).
  } else {
    TerminalProgress progress;
    const std::string label = targets[0].path.filename().string();
    bool finished = renderTarget(plan, targets[0],
                                 [&](std::int64_t done, std::int64_t total) {
                                   progress.show(label, done, total);
                                   return !stop.load(std::memory_order_relaxed);
                                 },
                                 keptState);
    if (!finished)
      throw Interrupted(interruptedAfter(0, 1));
  }
  std::vector<std::filesystem::path> files;
  for (const auto& target : targets)
    files.push_back(target.path);
  summary.finish(files, stop);
  if (stateWriter)
    stateWriter->commit(lastRender.state);
  if (presetWriter)
    presetWriter->commit(lastRender.preset);
}

} // namespace Render
