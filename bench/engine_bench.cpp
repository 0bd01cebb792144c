// Rendering speed of the engine, in seconds of audio per second of CPU time, for the shipped
// engine and the reference transcription side by side, and the memory each instance holds.
// --lanes=four measures the shipped engine on its four-lane path (processors without AVX2)
// instead of the fastest one this processor runs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "enginecases.h"
#include "oracle/synthengine.h"
#include "synthengine.h"

// Every heap block carries its size in front, so that live bytes can be counted. (The compiler
// cannot see that these blocks come from malloc, hence the pragma.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
size_t liveBytes = 0;
constexpr size_t header = alignof(std::max_align_t);
} // namespace

void* operator new(size_t size)
{
  auto* block = static_cast<unsigned char*>(std::malloc(size + header));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(block) = size;
  liveBytes += size;
  return block + header;
}

void operator delete(void* pointer) noexcept
{
  if (!pointer) return;
  auto* block = static_cast<unsigned char*>(pointer) - header;
  liveBytes -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}

void operator delete(void* pointer, size_t) noexcept { operator delete(pointer); }

// Over-aligned blocks (the large delay-line buffers) keep their size in a map instead.
namespace {
std::map<void*, size_t>& alignedBlocks()
{
  static auto* blocks = new std::map<void*, size_t>; // counted too, but only once and never freed
  return *blocks;
}
} // namespace

void* operator new(size_t size, std::align_val_t alignment)
{
  void* block = std::aligned_alloc(size_t(alignment),
                                   (size + size_t(alignment) - 1) / size_t(alignment) * size_t(alignment));
  if (!block) throw std::bad_alloc();
  alignedBlocks()[block] = size;
  liveBytes += size;
  return block;
}

void operator delete(void* pointer, std::align_val_t) noexcept
{
  if (!pointer) return;
  auto& blocks = alignedBlocks();
  const auto found = blocks.find(pointer);
  liveBytes -= found->second;
  blocks.erase(found);
  std::free(pointer);
}

void operator delete(void* pointer, size_t, std::align_val_t alignment) noexcept
{
  operator delete(pointer, alignment);
}

namespace {

using namespace EngineCases;

constexpr double secondsPerIteration = 5;
constexpr int repetitions = 5;
// Audio rendered untimed before the first run: the runs measure the engines as they go on, not
// as they set out (at 96000 Hz the heaviest case's first glide takes about 6 s).
constexpr double leadInSeconds = 8;

// The lane path the shipped engine renders on.
SomeDSP::LanePath shippedPath = SomeDSP::fastestLanePath();

// The reference and the shipped engine, rendering one case on and on through its runs.
struct SideBySide {
  SideBySide(const Patch& patch, double sampleRate)
    : oracle(patch, sampleRate, shippedPath), shipped(patch, sampleRate, shippedPath)
  {
    oracle.render(leadInSeconds);
    shipped.render(leadInSeconds);
  }
  Renderer<Oracle::SynthEngine> oracle;
  Renderer<Steinberg::Synth::SynthEngine> shipped;
};

// The engines of the case being run; the case before gives its memory back.
SideBySide& enginesFor(const Patch& patch, double sampleRate)
{
  static std::unique_ptr<SideBySide> engines;
  static std::pair<const Patch*, double> running;
  if (!engines || running != std::make_pair(&patch, sampleRate)) {
    engines.reset();
    engines = std::make_unique<SideBySide>(patch, sampleRate);
    running = {&patch, sampleRate};
  }
  return *engines;
}

// The reference and the shipped engine render the same 5 s in turns of a tenth of it, the one
// that starts each turn alternating, so that the machine's changes of speed (from other load, its
// clock, its caches) meet both alike; each run's ratio compares them over the same turns.
void renderSideBySide(benchmark::State& state, const Patch& patch, double sampleRate)
{
  auto& [oracle, shipped] = enginesFor(patch, sampleRate);
  constexpr int turns = 10;
  constexpr double turnSeconds = secondsPerIteration / turns;
  for (auto _ : state) {
    double oracleSeconds = 0, shippedSeconds = 0;
    for (int turn = 0; turn < turns; ++turn) {
      if (turn % 2 == 0) oracleSeconds += oracle.render(turnSeconds);
      shippedSeconds += shipped.render(turnSeconds);
      if (turn % 2 == 1) oracleSeconds += oracle.render(turnSeconds);
    }
    state.SetIterationTime(oracleSeconds + shippedSeconds);
    state.counters["oracle"] = secondsPerIteration / oracleSeconds;
    state.counters["shipped"] = secondsPerIteration / shippedSeconds;
    state.counters["ratio"] = oracleSeconds / shippedSeconds;
  }
}

// Bytes an instance holds after setup at the sample rate.
template <typename Engine> size_t bytesPerInstance(double sampleRate)
{
  const size_t before = liveBytes;
  auto engine = makeEngine<Engine>(defaultPatch, sampleRate, shippedPath);
  return liveBytes - before;
}

std::string caseName(const Case& c) { return std::string(c.patchName) + "/" + std::to_string(int(c.sampleRate)); }

// Prints the usual per-run lines, then the medians side by side.
class SideBySideReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      auto& figures = medians[run.run_name.function_name];
      for (const char* name : {"oracle", "shipped", "ratio"}) {
        const auto counter = run.counters.find(name);
        if (counter != run.counters.end()) figures[name] = counter->second.value;
      }
    }
  }

  void Finalize() override
  {
    ConsoleReporter::Finalize();
    std::printf("\nSeconds of audio per CPU second, block %zu, median of %d runs; the engines take turns within\n"
                "each run, and the ratio is the median of the runs' own; the shipped engine on %s\n",
                blockSize, repetitions, SomeDSP::nameOf(shippedPath));
    std::printf("%-10s %8s %10s %10s %8s\n", "patch", "rate", "oracle", "shipped", "ratio");
    for (const auto& c : cases) {
      auto& figures = medians[caseName(c)];
      std::printf("%-10s %8d %10.2f %10.2f %7.2fx\n", c.patchName, int(c.sampleRate), figures["oracle"],
                  figures["shipped"], figures["ratio"]);
    }
    std::printf("\nMemory per instance after setup (bytes)\n");
    std::printf("%8s %12s %12s\n", "rate", "oracle", "shipped");
    for (double rate : {48000.0, 96000.0})
      std::printf("%8d %12zu %12zu\n", int(rate), bytesPerInstance<Oracle::SynthEngine>(rate),
                  bytesPerInstance<Steinberg::Synth::SynthEngine>(rate));
  }

private:
  std::map<std::string, std::map<std::string, double>> medians;
};

void registerCases()
{
  for (const auto& c : cases) {
    benchmark::RegisterBenchmark(caseName(c).c_str(),
                                 [c](benchmark::State& state) { renderSideBySide(state, *c.patch, c.sampleRate); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->ReportAggregatesOnly(true)
      ->UseManualTime();
  }
}

} // namespace

// Takes --lanes=four or --lanes=eight out of the arguments; false where the path named is unknown
// or this processor cannot run it.
bool takeLanePath(int& argc, char** argv)
{
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* option = "--lanes=";
    if (std::strncmp(argv[i], option, std::strlen(option)) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const char* lanes = argv[i] + std::strlen(option);
    if (std::strcmp(lanes, "four") == 0)
      shippedPath = SomeDSP::LanePath::fourLanes;
    else if (std::strcmp(lanes, "eight") == 0 && SomeDSP::canRun(SomeDSP::LanePath::eightLanes))
      shippedPath = SomeDSP::LanePath::eightLanes;
    else {
      std::fprintf(stderr, "zorvalith-bench: --lanes=%s: allowed are four, and eight where the processor has AVX2\n",
                   lanes);
      return false;
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return true;
}

int main(int argc, char** argv)
{
  if (!takeLanePath(argc, argv)) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerCases();
  SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
