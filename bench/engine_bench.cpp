// Rendering speed of the engine, in seconds of audio per second of CPU time.
#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "synthengine.h"

namespace {

using Steinberg::Synth::SynthEngine;
using ID = Steinberg::Synth::ParameterId::ID;

constexpr double sampleRate = 48000;
constexpr size_t blockSize = 512;
constexpr double secondsPerIteration = 10;

// Renders 10 s per iteration like a host would, with a new note every second.
void renderNotesEverySecond(benchmark::State& state,
                            const std::vector<std::pair<ID, double>>& parameters, bool input)
{
  auto engine = std::make_unique<SynthEngine>();
  for (const auto& [id, value] : parameters) engine->param.values[id]->setNormalizedValue(value);
  engine->setup(sampleRate);

  std::vector<float> in0(blockSize), in1(blockSize), out0(blockSize), out1(blockSize);
  for (size_t i = 0; i < blockSize; ++i) {
    in0[i] = float(i % 31) * 0.001f - 0.015f;
    in1[i] = float(i % 17) * 0.001f - 0.008f;
  }

  const size_t samplesPerIteration = size_t(secondsPerIteration * sampleRate);
  const size_t samplesPerNote = size_t(sampleRate);
  int32_t noteId = 0;
  for (auto _ : state) {
    size_t sinceNote = samplesPerNote;
    for (size_t done = 0; done < samplesPerIteration; done += blockSize) {
      engine->setParameters();
      if (sinceNote >= samplesPerNote) {
        engine->noteOff(noteId);
        ++noteId;
        engine->noteOn(noteId, int16_t(48 + noteId % 24), 0.0f, 0.8f);
        sinceNote = 0;
      }
      engine->process(blockSize, input ? in0.data() : nullptr, input ? in1.data() : nullptr,
                      out0.data(), out1.data());
      benchmark::DoNotOptimize(out0.data());
      sinceNote += blockSize;
    }
  }
  const double audioSeconds = double(samplesPerIteration) / sampleRate;
  state.counters["audio_s_per_cpu_s"]
    = benchmark::Counter(audioSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void DefaultPatch(benchmark::State& state) { renderNotesEverySecond(state, {}, false); }

// Every stage runs all the time: networks and saturation on, and a stick that rings for 4 s.
void HeaviestCase(benchmark::State& state)
{
  renderNotesEverySecond(state,
                         {{ID::fdn, 1.0}, {ID::allpass1Saturation, 1.0}, {ID::stick, 1.0},
                          {ID::stickDecay, 1.0}, {ID::smoothness, 1.0}},
                         true);
}

BENCHMARK(DefaultPatch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HeaviestCase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
