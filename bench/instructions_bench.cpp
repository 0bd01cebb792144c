// One engine case rendered as engine_bench renders it, for counting instructions with callgrind:
// 8 s of audio first, then 3 s with collection on (valgrind --tool=callgrind --collect-atstart=no),
// so that the count is the engine's steady state, repeatable whatever else the machine is doing.
// scripts/instructions-per-sample.sh runs every case and divides by the samples.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <valgrind/callgrind.h>

#include "enginecases.h"
#include "oracle/synthengine.h"
#include "synthengine.h"

namespace {

constexpr double leadInSeconds = 8;
constexpr double countedSeconds = 3;

// Returns the samples counted.
template <typename Engine>
size_t renderCounted(const EngineCases::Patch& patch, double sampleRate, SomeDSP::LanePath path)
{
  EngineCases::Renderer<Engine> renderer(patch, sampleRate, path);
  renderer.render(leadInSeconds);
  const size_t before = renderer.samplesRendered();
  CALLGRIND_TOGGLE_COLLECT;
  renderer.render(countedSeconds);
  CALLGRIND_TOGGLE_COLLECT;
  return renderer.samplesRendered() - before;
}

int usage(const char* why)
{
  std::fprintf(stderr,
               "zorvalith-instructions-bench: %s\n"
               "usage: zorvalith-instructions-bench default|heaviest|gliding RATE four|eight|oracle\n",
               why);
  return 2;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 4) return usage("three arguments expected");
  const EngineCases::Patch* patch = EngineCases::patchNamed(argv[1]);
  if (!patch) return usage("unknown patch");
  char* end = nullptr;
  const double sampleRate = std::strtod(argv[2], &end);
  if (*end != '\0' || !(sampleRate >= 8000 && sampleRate <= 384000)) return usage("RATE must be 8000 to 384000 Hz");
  const char* engine = argv[3];

  size_t samples = 0;
  if (std::strcmp(engine, "oracle") == 0)
    samples = renderCounted<Oracle::SynthEngine>(*patch, sampleRate, SomeDSP::LanePath::fourLanes);
  else if (std::strcmp(engine, "four") == 0)
    samples = renderCounted<Steinberg::Synth::SynthEngine>(*patch, sampleRate, SomeDSP::LanePath::fourLanes);
  else if (std::strcmp(engine, "eight") == 0 && SomeDSP::canRun(SomeDSP::LanePath::eightLanes))
    samples = renderCounted<Steinberg::Synth::SynthEngine>(*patch, sampleRate, SomeDSP::LanePath::eightLanes);
  else
    return usage("the engine must be four, oracle, or eight where the processor has AVX2");
  std::printf("samples counted: %zu\n", samples);
  return 0;
}
