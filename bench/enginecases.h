// The cases the engine benchmarks render (patches and sample rates), and the host-like render they
// all measure: blocks of 512 samples with a new note every second of audio.
#pragma once

#include <cstring>
#include <ctime>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "synthengine.h"

namespace EngineCases {

using ID = Steinberg::Synth::ParameterId::ID;
using Patch = std::vector<std::pair<ID, double>>;

constexpr size_t blockSize = 512;

inline const Patch defaultPatch{};

// Every stage runs all the time: networks and saturation on, a stick that rings for 4 s, the
// longest smoothing, and audio at both inputs. Each note draws the same delay times again (the
// seed restarts with it), so they stand still once reached: at 48000 Hz from the first block on
// (before it the block length is unknown and the first times jump), at 96000 Hz after the first
// glide, which a lead-in of 8 s covers.
inline const Patch heaviestPatch{
  {ID::fdn, 1.0}, {ID::allpass1Saturation, 1.0}, {ID::stick, 1.0}, {ID::stickDecay, 1.0}, {ID::smoothness, 1.0}};

// The same with new delay times at every note, so that they glide all the time: the costliest
// case for the shipped engine, whose delay lines run fastest with their times standing.
inline const Patch glidingPatch{{ID::fdn, 1.0},        {ID::allpass1Saturation, 1.0}, {ID::stick, 1.0},
                                {ID::stickDecay, 1.0}, {ID::smoothness, 1.0},         {ID::retriggerTime, 0.0}};

struct Case {
  const char* patchName;
  const Patch* patch;
  double sampleRate;
};

inline const Case cases[] = {
  {"default", &defaultPatch, 48000}, {"heaviest", &heaviestPatch, 48000}, {"gliding", &glidingPatch, 48000},
  {"default", &defaultPatch, 96000}, {"heaviest", &heaviestPatch, 96000}, {"gliding", &glidingPatch, 96000},
};

// The patch of that name, or null.
inline const Patch* patchNamed(const char* name)
{
  for (const auto& c : cases)
    if (std::strcmp(c.patchName, name) == 0) return c.patch;
  return nullptr;
}

// An engine set up with the patch at the sample rate; the shipped engine on the lane path given.
template <typename Engine>
std::unique_ptr<Engine> makeEngine(const Patch& patch, double sampleRate, SomeDSP::LanePath path)
{
  auto engine = std::make_unique<Engine>();
  for (const auto& [id, value] : patch) engine->param.values[id]->setNormalizedValue(value);
  if constexpr (std::is_same_v<Engine, Steinberg::Synth::SynthEngine>)
    engine->setup(sampleRate, path);
  else
    engine->setup(sampleRate);
  return engine;
}

// Renders like a host would, with a new note every second of audio; audio at both inputs except
// in the default patch.
template <typename Engine> class Renderer {
public:
  Renderer(const Patch& patch, double sampleRate, SomeDSP::LanePath path)
    : engine(makeEngine<Engine>(patch, sampleRate, path))
    , sampleRate(sampleRate)
    , input(&patch != &defaultPatch)
    , in0(blockSize)
    , in1(blockSize)
    , out0(blockSize)
    , out1(blockSize)
  {
    for (size_t i = 0; i < blockSize; ++i) {
      in0[i] = float(i % 31) * 0.001f - 0.015f;
      in1[i] = float(i % 17) * 0.001f - 0.008f;
    }
  }

  // Renders the next seconds of audio (whole blocks); returns the CPU seconds they took.
  double render(double seconds)
  {
    const size_t samplesPerNote = size_t(sampleRate);
    const double start = cpuSeconds();
    for (size_t done = 0; done < size_t(seconds * sampleRate); done += blockSize) {
      engine->setParameters();
      if (sinceNote >= samplesPerNote) {
        engine->noteOff(noteId);
        ++noteId;
        engine->noteOn(noteId, int16_t(48 + noteId % 24), 0.0f, 0.8f);
        sinceNote = 0;
      }
      engine->process(blockSize, input ? in0.data() : nullptr, input ? in1.data() : nullptr, out0.data(), out1.data());
      benchmark::DoNotOptimize(out0.data());
      sinceNote += blockSize;
      rendered += blockSize;
    }
    return cpuSeconds() - start;
  }

  // Samples rendered so far.
  size_t samplesRendered() const { return rendered; }

private:
  static double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

  std::unique_ptr<Engine> engine;
  double sampleRate;
  bool input;
  std::vector<float> in0, in1, out0, out1;
  int32_t noteId = 0;
  size_t sinceNote = size_t(-1); // a note at once
  size_t rendered = 0;
};

} // namespace EngineCases
