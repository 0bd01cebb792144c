// Seed packs through the renderer, as `zorvalith-render --seeds` makes them: 2-second one-shots at
// 48000 Hz, written as WAV files with the pack's index and contact sheet, on one thread and on
// every hardware thread. Reports seeds per second for each and, at the end, how many times faster
// all threads are than one.
#include "options.h"
#include "session.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Enough seeds per thread that the last ones to finish leave the others idle only briefly.
constexpr unsigned seedsPerThread = 16;

void packOfOneShots(benchmark::State& state)
{
  const auto jobs = static_cast<unsigned>(state.range(0));
  std::string pattern = (fs::temp_directory_path() / "zorvalith-pack-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const fs::path folder = pattern;

  Render::RenderOptions options;
  options.plugin = ZORVALITH_BUNDLE;
  options.output = folder / "pack";
  options.rate = 48000;
  options.length = 2;
  options.jobs = jobs;
  options.seeds = Render::SeedRange{1, seedsPerThread * jobs};
  const std::atomic<bool> stop{false};
  std::ostringstream unused;
  for (auto _ : state)
    Render::runSession(options, stop, unused);
  fs::remove_all(folder);

  const double seeds = static_cast<double>(seedsPerThread * jobs);
  state.counters["seeds_per_second"] =
    benchmark::Counter(seeds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The console report, and after it the ratio of the seeds per second of all threads to one.
class PackReporter : public benchmark::ConsoleReporter {
public:
  PackReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
        continue;
      auto counter = run.counters.find("seeds_per_second");
      if (counter != run.counters.end())
        seedsPerSecond[run.run_name.args] = counter->second.value;
    }
  }

  void Finalize() override
  {
    ConsoleReporter::Finalize();
    const unsigned all = Render::defaultJobs();
    const std::string one = "jobs:1";
    const std::string many = "jobs:" + std::to_string(all);
    if (!seedsPerSecond.count(one) || !seedsPerSecond.count(many))
      return;
    const double ratio = seedsPerSecond[many] / seedsPerSecond[one];
    std::printf("pack of 2 s one-shots at 48000 Hz: %.1f seeds/s on 1 thread, %.1f on %u; %.2f times as "
                "many (%.2f per thread)\n",
                seedsPerSecond[one], seedsPerSecond[many], all, ratio, ratio / all);
  }

private:
  std::map<std::string, double> seedsPerSecond;
};

} // namespace

BENCHMARK(packOfOneShots)
  ->ArgName("jobs")
  ->Arg(1)
  ->Arg(static_cast<int64_t>(Render::defaultJobs()))
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime()
  ->MinTime(2.0);

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  PackReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
