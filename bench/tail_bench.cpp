// Cost of a decaying tail: time per block over a minute after one strike, loud part against
// tail. Through the processor, whose blocks flush subnormal numbers to zero, and through the bare
// engine in the host's default floating-point mode, which keeps them.
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "hostfakes.h"
#include "plugprocessor.h"

namespace {

using namespace Steinberg;
using ID = Synth::ParameterId::ID;

constexpr double sampleRate = 48000;
constexpr int32 blockSize = 512;
constexpr int tailSeconds = 60;

// Opens the processor's engine, to render the same blocks without the processor's mode.
struct Processor : Synth::PlugProcessor {
  using PlugProcessor::engine;
};

enum class Path { processor, bareEngine };

// Renders the minute after one strike and reports microseconds per block in its first second
// (loud) and its last ten (tail); three repetitions, of which the median counts.
void tailAfterOneStrike(benchmark::State& state, Path path,
                        const std::vector<std::pair<ID, double>>& patch)
{
  using Clock = std::chrono::steady_clock;
  const int blocksPerSecond = int(sampleRate) / blockSize;
  double loud = 0.0, tail = 0.0;
  for (auto _ : state) {
    IPtr<Processor> processor = owned(new Processor);
    processor->initialize(nullptr);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, blockSize, sampleRate};
    processor->setupProcessing(setup);
    for (const auto& [id, value] : patch) processor->engine.param.values[id]->setNormalizedValue(value);
    processor->setActive(true);

    HostFakes::Block block(blockSize);
    for (auto& channel : block.in) std::fill(channel.begin(), channel.end(), 0.0f);
    std::vector<double> seconds(tailSeconds, 0.0);
    for (int b = 0; b < tailSeconds * blocksPerSecond; ++b) {
      block.events.events.clear();
      if (b == 0) block.events.events.push_back(HostFakes::noteOn(1, 60, 0.0f, 1.0f));
      const auto start = Clock::now();
      if (path == Path::processor) {
        processor->process(block.data);
      } else {
        processor->engine.setParameters();
        if (b == 0) processor->engine.noteOn(1, 60, 0.0f, 1.0f);
        processor->engine.process(size_t(blockSize), nullptr, nullptr, block.outChannels[0],
                                  block.outChannels[1]);
      }
      seconds[size_t(b / blocksPerSecond)] += std::chrono::duration<double>(Clock::now() - start).count();
      benchmark::DoNotOptimize(block.out[0].data());
    }
    processor->terminate();

    loud = seconds.front() / blocksPerSecond * 1e6;
    tail = 0.0;
    for (int s = tailSeconds - 10; s < tailSeconds; ++s) tail += seconds[size_t(s)];
    tail = tail / (10.0 * blocksPerSecond) * 1e6;
  }
  state.counters["loud_us_per_block"] = loud;
  state.counters["tail_us_per_block"] = tail;
  state.counters["tail_over_loud"] = tail / loud;
}

// The default patch rings for minutes; with the networks off and no allpass feedback the sound
// decays into subnormal numbers within the minute.
const std::vector<std::pair<ID, double>> defaultPatch;
const std::vector<std::pair<ID, double>> shortDecay = {
  {ID::fdn, 0.0}, {ID::allpass1Feedback, 0.0}, {ID::allpass2Feedback, 0.0},
  {ID::allpass1HighpassCutoff, 1.0}, {ID::allpass2HighpassCutoff, 1.0}};

void DefaultPatchThroughProcessor(benchmark::State& s) { tailAfterOneStrike(s, Path::processor, defaultPatch); }
void DefaultPatchBareEngine(benchmark::State& s) { tailAfterOneStrike(s, Path::bareEngine, defaultPatch); }
void ShortDecayThroughProcessor(benchmark::State& s) { tailAfterOneStrike(s, Path::processor, shortDecay); }
void ShortDecayBareEngine(benchmark::State& s) { tailAfterOneStrike(s, Path::bareEngine, shortDecay); }

BENCHMARK(DefaultPatchBareEngine)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(DefaultPatchThroughProcessor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(ShortDecayBareEngine)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(ShortDecayThroughProcessor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
