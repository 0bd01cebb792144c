/*
 * Measures each preset as a rendered sound, compares sounds and writes the results as a Markdown
 * page. measureBank spreads the presets over threads; each call of measurePreset loads one preset
 * file into its own plug-in instance, renders one note and fills a PresetSound from the left
 * channel. soundDistance and the sheet functions work on those results alone and render nothing.
 * Ring time has two sources: the measured decay where there is one, otherwise an estimate from the
 * fields that measureFall sets.
 */
#include "banksheet.h"

#include "offlinerenderer.h"
#include "plugininstance.h"
#include "presetfile.h"
#include "tremolorate.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <thread>

namespace Bank {

namespace {

constexpr double endSeconds = 0.5;
constexpr double longestRingSeconds = 60;

// Where the loudest 10 ms window lies, and how far below it the last 0.5 s are.
void measureFall(const std::vector<float>& samples, PresetSound& sound)
{
  const auto window = static_cast<size_t>(std::lround(Analysis::decayWindowSeconds * sheetSampleRate));
  double loudest = 0;
  size_t loudestStart = 0;
  std::vector<double> powers = Analysis::windowPowers(samples, window);
  for (size_t i = 0; i < powers.size(); ++i) {
    // The strict comparison keeps the first of equally loud windows, and leaves the start at 0 for
    // silence.
    if (powers[i] > loudest) {
      loudest = powers[i];
      loudestStart = i * window;
    }
  }
  const auto tail = std::min(samples.size(), static_cast<size_t>(std::lround(endSeconds * sheetSampleRate)));
  const double end = Analysis::meanPower(std::span<const float>(samples).last(tail));
  // Time of the window's centre, not its start: at 48000 Hz window 3 starts at sample 1440, and
  // its centre at 1680 gives 0.035 s.
  sound.loudestSeconds = (static_cast<double>(loudestStart) + 0.5 * static_cast<double>(window)) / sheetSampleRate;
  // A ratio of powers, so 10 * log10: 0.01 against 0.0001 is 20 dB. A sound whose tail is exactly
  // zero gets 300 instead of infinity, and a silent render gets 0.
  sound.fallenByEndDb = loudest > 0 && end > 0 ? 10 * std::log10(loudest / end) : loudest > 0 ? 300 : 0;
}

} // namespace

double PresetSound::ringSeconds() const
{
  if (measures.decay60Seconds)
    return *measures.decay60Seconds;
  // From the centre of the loudest window to the centre of the closing 0.5 s, the two points
  // between which fallenByEndDb was measured.
  const double span = sheetSeconds - 0.5 * endSeconds - loudestSeconds;
  // Without a fall there is no slope to extend, so the longest time stands in; a silent render
  // ends up here too.
  if (fallenByEndDb <= 0)
    return longestRingSeconds;
  // Extends the average slope in a straight line to 60 dB. In a 6 s render with the loudest window
  // at 0.05 s, the span is 5.7 s: a fall of 30 dB gives 11.4 s, while 5 dB would give 68.4 s and
  // is cut to 60.
  return std::min(longestRingSeconds, 60 * span / fallenByEndDb);
}

PresetSound measurePreset(const VstHost::Module& module, const BankPreset& preset, const std::filesystem::path& file)
{
  // Declared before the instance that is given its address, so that it is destroyed after it.
  Steinberg::Vst::HostApplication host;
  VstHost::PluginInstance instance(module, &host);
  VstHost::applyPreset(instance, VstHost::readPreset(file, VstHost::presetTargetOf(instance)));
  VstHost::OfflineRenderer renderer(instance, sheetSampleRate, 512);
  VstHost::RenderJob job;
  job.length = static_cast<std::int64_t>(std::llround(sheetSeconds * sheetSampleRate));
  job.notes = {VstHost::Note{sheetPitch, sheetVelocity, 0, std::nullopt}};
  std::vector<float> left;
  left.reserve(static_cast<size_t>(job.length));
  renderer.render(job, [&](const float* l, const float*, Steinberg::int32 size) { left.insert(left.end(), l, l + size); });

  PresetSound sound;
  sound.name = preset.name;
  sound.category = preset.category;
  // The measures below are taken even when this is false, and a single NaN or infinity can spoil
  // them, so they mean something only when it is true.
  sound.finite = std::all_of(left.begin(), left.end(), [](float x) { return std::isfinite(x); });
  sound.measures = Analysis::measureSound(left, sheetSampleRate);
  sound.tremoloHz = Analysis::tremoloRateHz(left, sheetSampleRate);
  measureFall(left, sound);
  return sound;
}

std::vector<PresetSound> measureBank(const VstHost::Module& module, const std::vector<BankPreset>& presets,
                                     const std::filesystem::path& folder)
{
  std::vector<PresetSound> sounds(presets.size());
  // hardware_concurrency may return 0 when the count is unknown; the outer max then still gives
  // one thread.
  const size_t threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::future<void>> running;
  // Thread first takes every threads-th preset: with 4 threads, thread 1 measures presets 1, 5, 9
  // and so on. Each element of sounds is written by one thread and the vector never grows, so no
  // lock is needed and the results keep the order of the presets. first is captured by value
  // because the loop goes on changing it.
  for (size_t first = 0; first < threads; ++first)
    running.push_back(std::async(std::launch::async, [&, first] {
      for (size_t i = first; i < presets.size(); i += threads)
        sounds[i] = measurePreset(module, presets[i], folder / fileNameOf(presets[i]));
    }));
  // get rethrows an exception from its thread. The remaining futures then wait for their threads
  // when running is destroyed, which happens before sounds goes.
  for (auto& thread : running)
    thread.get();
  return sounds;
}

double soundDistance(const PresetSound& a, const PresetSound& b)
{
  // The floor keeps the logarithm finite for the 0 Hz centroid of a silent sound.
  auto octaves = [](double x, double y) { return std::log2(std::max(x, 1e-9) / std::max(y, 1e-9)); };
  const double centroid = octaves(a.measures.centroidHz, b.measures.centroidHz) / centroidStepOctaves;
  // Dividing by the logarithm of the ratio makes one factor of it one step: with a ratio of 1.5,
  // ring times of 3 s and 2 s are 1 apart.
  const double decay = octaves(a.ringSeconds(), b.ringSeconds()) / std::log2(ringStepRatio);
  const double peak = (a.measures.peakDb - b.measures.peakDb) / peakStepDb;
  double tremolo = 0;
  if (a.tremoloHz && b.tremoloHz)
    tremolo = octaves(*a.tremoloHz, *b.tremoloHz) / tremoloStepOctaves;
  else if (a.tremoloHz || b.tremoloHz)
    tremolo = 1;
  // Squaring drops the signs, so the order of a and b does not matter. Differences of 0.6 steps in
  // centroid and 0.8 in peak add up to a distance of 1.
  return std::sqrt(centroid * centroid + decay * decay + peak * peak + tremolo * tremolo);
}

std::string sheetMarkdown(const std::vector<PresetSound>& sounds)
{
  auto format = [](const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), pattern, value);
    return std::string(text);
  };
  std::string table = "| preset | category | peak | falls 60 dB in | centroid, first second | tremolo |\n"
                      "|---|---|---:|---:|---:|---:|\n";
  for (const auto& sound : sounds) {
    // The 6 s in the rings-on text is a literal and does not follow sheetSeconds.
    table += "| " + sound.name + " | " + sound.category + " | " + format("%.1f dBFS", sound.measures.peakDb) + " | " +
             (sound.measures.decay60Seconds ? format("%.2f s", *sound.measures.decay60Seconds)
                                             : "rings on (" + format("%.0f", sound.fallenByEndDb) + " dB down at 6 s)") + " | " +
             format("%.0f Hz", sound.measures.centroidHz) + " | " +
             (sound.tremoloHz ? format("%.1f Hz", *sound.tremoloHz) : "none") + " |\n";
  }
  return table;
}

std::string sheetPage(const std::vector<PresetSound>& sounds)
{
  // The note, velocity, length, rate and step sizes in this text are typed out, so a change to the
  // constants behind them has to be repeated here.
  return "# The factory presets, measured\n"
         "\n"
         "Made by `make bank-sheet` from `presets/factory-bank.txt`; a test fails when it is not current.\n"
         "Each preset is rendered from its `.vstpreset` file through the plug-in's VST 3 interfaces, as a\n"
         "host plays it: one note 60 at velocity 0.8, held, 6 s at 48000 Hz.\n"
         "\n"
         "- **peak**: the largest sample, in dB below full scale.\n"
         "- **falls 60 dB in**: from the loudest 10 ms until the level (RMS over 10 ms windows) stays\n"
         "  60 dB below it; a sound still within 60 dB at the end rings on, and the table says how far\n"
         "  below its loudest 10 ms its last 0.5 s lie.\n"
         "- **centroid**: the power-weighted mean frequency of the first second's spectrum (FFTW, Hann\n"
         "  window): how bright the strike sounds.\n"
         "- **tremolo**: the rate of a steady periodic swell of the level, at least 1 dB RMS around its\n"
         "  own 0.5 s average and with most of the swell's power in one peak from 1 to 25 Hz: the\n"
         "  tremolo where it is set, or two partials beating as steadily.\n"
         "\n"
         "No two presets are near-duplicates: by the distance of `tools/bank/banksheet.h` (a third of an\n"
         "octave of centroid, a factor of 1.5 in ring time, 6 dB of peak, half an octave of tremolo\n"
         "rate, a tremolo against none: each one step, added as a Euclidean length) every pair lies at\n"
         "least 1 apart.\n"
         "\n" +
         sheetMarkdown(sounds);
}

} // namespace Bank
