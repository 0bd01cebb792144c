// The factory bank measured: every preset rendered as a host plays it (one note, 60 at velocity
// 0.8, 6 s at 48000 Hz), its level, ring, brightness and tremolo measured, and the table of them
// that shows how far the bank spreads over what the instrument can do.
#pragma once

#include "banktable.h"

#include "module.h"
#include "soundmeasures.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Bank {

constexpr double sheetSampleRate = 48000;
constexpr double sheetSeconds = 6;
constexpr float sheetVelocity = 0.8f;
constexpr short sheetPitch = 60;

struct PresetSound {
  std::string name;
  std::string category;
  Analysis::SoundMeasures measures;
  std::optional<double> tremoloHz;
  double fallenByEndDb = 0;          // how far the last 0.5 s lie below the loudest 10 ms, in dB
  double loudestSeconds = 0;         // where the loudest 10 ms are
  bool finite = true;                // every sample a finite number

  // The time to fall 60 dB; for a sound that rings on, extrapolated from how far it has
  // fallen by the end (at the most a minute).
  double ringSeconds() const;
};

// Renders the preset file in a fresh instance of module and measures its left channel (both
// are the same). Throws VstHost::HostError.
PresetSound measurePreset(const VstHost::Module& module, const BankPreset& preset, const std::filesystem::path& file);

// Every preset of the table from its file in folder, in the table's order, on a few threads.
std::vector<PresetSound> measureBank(const VstHost::Module& module, const std::vector<BankPreset>& presets,
                                     const std::filesystem::path& folder);

// How far apart two presets sound by their measures; below 1 they are near-duplicates. Each
// measure counts in steps of a change that a listener choosing between two presets hears as
// another sound, not the same one a little changed: a third of an octave of spectral centroid
// (the width of the ear's critical bands up there), a factor of 1.5 in the time to fall 60 dB
// (ringSeconds, so that two sounds that ring on still differ by how fast they fade; reverberation
// times are told apart at some 5 to 10 %), 6 dB of peak, half an octave of tremolo rate, and a
// tremolo against none as one step. The distance is the Euclidean length of those steps: sounds
// that differ a little in each of several ways count as different as ones that differ more in one.
constexpr double centroidStepOctaves = 1.0 / 3.0;
constexpr double ringStepRatio = 1.5;
constexpr double peakStepDb = 6;
constexpr double tremoloStepOctaves = 0.5;
constexpr double nearDuplicateDistance = 1;
double soundDistance(const PresetSound& a, const PresetSound& b);

// The measures as a Markdown table, one row per preset.
std::string sheetMarkdown(const std::vector<PresetSound>& sounds);

// The page of the bank's measures: what was rendered and measured, and the table.
std::string sheetPage(const std::vector<PresetSound>& sounds);

} // namespace Bank
