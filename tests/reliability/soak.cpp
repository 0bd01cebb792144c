// zorvalith-soak: renders a long random session through the processor, the way a careless host
// and a busy musician would drive it, and checks every sample that leaves process.
#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "parameter.h"
#include "processorhost.h"

using namespace Steinberg;
using namespace HostFakes;
using Reliability::ProcessorHost;

namespace {

// Runs a whole session from one random generator on the calling thread. main reads the options and
// calls renderBlock until enough audio time has passed. Each call draws a block's length,
// automation, notes, transport and input in that order, has the host process it, and scans the
// output into running totals. report and isClean read those totals at the end. As every choice
// takes its numbers from the same stream, adding or reordering a draw changes the session a seed
// gives.
constexpr double sampleRate = 48000.0;
constexpr int32 maxBlock = 4096;

// SplitMix64: the same stream on every platform, so a seed replays a session anywhere.
class Random {
public:
  explicit Random(uint64_t seed) : state(seed) {}

  uint64_t next()
  {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and rounding cannot
  // reach 1.
  double uniform() { return double(next() >> 11) * 0x1p-53; } // [0, 1)
  double uniform(double low, double high) { return low + (high - low) * uniform(); }
  // n must not be 0; the result lies in 0 to n - 1.
  uint64_t below(uint64_t n) { return next() % n; }
  bool chance(double p) { return uniform() < p; }

private:
  uint64_t state;
};

// What the musician plugs into the input for a while.
enum class InputMode { silence, noise, loudNoise, hostile };

class Session {
public:
  explicit Session(uint64_t seed) : random(seed) {}

  // Renders one block of random length with random automation, notes and input.
  void renderBlock()
  {
    const int32 length = blockLength();
    Block block(length);
    // Comes before fillInput, which reads the bypassed flag that a change here may flip.
    automate(block.changes);
    playNotes(block.events);
    if (random.chance(0.01)) playing = !playing; // transport starts and stops
    block.context.state = playing ? Vst::ProcessContext::kPlaying : 0;
    // below(4) covers the four InputMode values, so a new mode needs a larger bound.
    if (random.chance(0.005)) inputMode = InputMode(random.below(4));
    fillInput(block);

    if (random.chance(0.0002)) { // the host re-activates, as after a change of device
      host->setActive(false);
      host->setActive(true);
    }
    host.process(block);
    check(block, length);
    // Counted after check, so the block number kept for a bad sample starts at 0.
    ++blocks;
  }

  // Audio time, not elapsed time: 96000 samples are 2 s however long they took to render.
  double seconds() const { return double(samples) / sampleRate; }

  // Peak level, non-finite count and where the first one was.
  void report(uint64_t seed) const
  {
    std::printf("seed %" PRIu64 ": %.0f s at %.0f Hz in %zu blocks, peak %.6g (%.1f dBFS), "
                "%zu non-finite samples",
                seed, seconds(), sampleRate, blocks, double(peak),
                peak > 0.0f ? 20.0 * std::log10(double(peak)) : -INFINITY, nonFinite);
    if (nonFinite != 0)
      std::printf(", the first in block %zu at %.3f s", firstBadBlock,
                  double(firstBadSample) / sampleRate);
    std::printf("\n");
  }

  bool isClean() const { return nonFinite == 0; }

private:
  // Stays within 1 to maxBlock, the limit the host was set up with: 70% usual sizes, 20% any
  // length, 10% at most 16 samples.
  int32 blockLength()
  {
    static constexpr int32 usual[] = {32, 64, 128, 256, 512, 1024};
    const double kind = random.uniform();
    if (kind < 0.7) return usual[random.below(std::size(usual))];
    if (kind < 0.9) return int32(1 + random.below(maxBlock));
    return int32(1 + random.below(16));
  }

  // A normalized value anywhere in the range, often at its ends, now and then outside it.
  double normalizedValue()
  {
    const double kind = random.uniform();
    if (kind < 0.2) return 0.0;
    if (kind < 0.4) return 1.0;
    if (kind < 0.95) return random.uniform();
    static constexpr double odd[] = {-1.0, 2.0, std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(), 1e300};
    return odd[random.below(std::size(odd))];
  }

  // Queues two values, a random one and then the chosen one; bypassed follows the second.
  void change(ParameterChanges& changes, Vst::ParamID id)
  {
    const double value = normalizedValue();
    changes.add(id, {random.uniform(), value});
    if (id == Synth::ParameterId::bypass) bypassed = value >= 0.5; // NaN counts as 0
  }

  void automate(ParameterChanges& changes)
  {
    if (random.chance(0.002)) { // a new patch: every parameter at once
      // Starts at 1, as does the single draw below, so neither picks id 0.
      for (Vst::ParamID id = 1; id < Synth::parameterCount; ++id) change(changes, id);
      return;
    }
    if (!random.chance(0.25)) return;
    // The count, 1 to 4, is drawn once; the same id may come up twice in a block.
    for (uint64_t n = 1 + random.below(4); n > 0; --n) {
      const auto id = Vst::ParamID(1 + random.below(Synth::parameterCount - 1));
      change(changes, id);
    }
    // Reached only in the quarter of blocks that automate, so about once in 400 blocks.
    if (random.chance(0.01)) change(changes, Synth::ParameterId::bypass);
    if (random.chance(0.01)) changes.add(Vst::ParamID(30 + random.below(1000)), {random.uniform()});
  }

  int16 pitch()
  {
    if (random.chance(0.95)) return int16(random.below(128));
    // Spans all of int16: a draw of 0 gives -32768, 65535 gives 32767.
    return int16(int32(random.below(65536)) - 32768);
  }

  float tuning()
  {
    const double kind = random.uniform();
    if (kind < 0.8) return 0.0f;
    if (kind < 0.95) return float(random.uniform(-100.0, 100.0));
    static constexpr float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(), -1e30f, 1e30f, 5e4f};
    return odd[random.below(std::size(odd))];
  }

  float velocity()
  {
    if (random.chance(0.9)) return float(random.uniform());
    static constexpr float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(), -1.0f, 1e9f, 0.0f};
    return odd[random.below(std::size(odd))];
  }

  void playNotes(EventList& events)
  {
    const uint64_t burst = random.chance(0.001) ? 150 : 0; // a fist on the keyboard
    // 150 exceeds the 128 held notes the engine keeps, so a burst alone overfills its list.
    for (uint64_t n = burst; n > 0; --n) events.events.push_back(noteOn(nextNoteId++, pitch(), tuning(), velocity()));
    if (random.chance(0.03)) events.events.push_back(noteOn(nextNoteId++, pitch(), tuning(), velocity()));
    if (random.chance(0.03)) { // mostly a recent note, sometimes one that was never played
      // With nextNoteId at 500 this picks 300 to 499, with 3 it picks 0 to 2. The test for more
      // than 0 keeps below from dividing by zero before the first note.
      const int32 id = random.chance(0.8) && nextNoteId > 0
                         ? nextNoteId - 1 - int32(random.below(uint64_t(std::min(nextNoteId, 200))))
                         : int32(random.next());
      events.events.push_back(noteOff(id));
    }
    // Releases the newest 150 ids in the same block that started them.
    if (burst != 0)
      for (int32 id = nextNoteId - int32(burst); id < nextNoteId; ++id) events.events.push_back(noteOff(id));
  }

  float hostileSample()
  {
    static constexpr float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::max(), -1e30f,
                                    std::numeric_limits<float>::denorm_min()};
    return odd[random.below(std::size(odd))];
  }

  void fillInput(Block& block)
  {
    for (auto& channel : block.in) {
      for (float& x : channel) {
        // The mode holds for the whole block, but noise is drawn anew for each sample of each
        // channel.
        switch (inputMode) {
        case InputMode::silence: x = 0.0f; break;
        case InputMode::noise: x = float(random.uniform(-1.0, 1.0)); break;
        case InputMode::loudNoise: x = float(random.uniform(-1000.0, 1000.0)); break;
        case InputMode::hostile:
          // Bypass hands the input on untouched, so only a rendered block gets the worst.
          x = !bypassed && random.chance(0.001) ? hostileSample() : float(random.uniform(-1.0, 1.0));
          break;
        }
      }
    }
  }

  void check(const Block& block, int32 length)
  {
    // Goes sample by sample across the channels, so the first bad sample found is the earliest in
    // time. Bypassed blocks still count towards nonFinite, though not towards the peak.
    for (int32 i = 0; i < length; ++i) {
      for (const auto& channel : block.out) {
        const float x = channel[size_t(i)];
        if (!std::isfinite(x)) {
          if (nonFinite++ == 0) {
            firstBadBlock = blocks;
            // samples still holds the total before this block: after 4096 samples, i = 10 gives
            // position 4106.
            firstBadSample = samples + size_t(i);
          }
        } else if (!bypassed) {
          peak = std::max(peak, std::fabs(x));
        }
      }
    }
    samples += size_t(length);
  }

  Random random;
  ProcessorHost host{sampleRate, maxBlock};
  InputMode inputMode = InputMode::silence;
  bool playing = false;
  // The session's own copy of the last bypass value it sent.
  bool bypassed = false;
  // Only ever counts up, so no two note-ons share an id.
  int32 nextNoteId = 0;

  size_t blocks = 0;
  size_t samples = 0;
  float peak = 0.0f; // of the rendered blocks; bypassed blocks only copy the input
  size_t nonFinite = 0;
  // This and firstBadSample mean something only once nonFinite is above 0.
  size_t firstBadBlock = 0;
  size_t firstBadSample = 0;
};

void usage(FILE* to)
{
  std::fprintf(to,
               "usage: zorvalith-soak [--seed N] [--minutes M]\n"
               "Renders M minutes (default 60) of a random session at 48000 Hz through the\n"
               "processor: random notes, automation of every parameter across its range, block\n"
               "sizes, transport starts and input, all drawn from seed N (default 1), so that a\n"
               "failure replays. Prints the peak level and the count of non-finite samples.\n"
               "Exit status: 0 if every sample was finite, 1 if not, 2 on a usage error.\n");
}

// Takes the whole text or fails: "10x" leaves characters over, an empty text converts nothing, and
// "nan" or "inf", which strtod accepts, fail the finite test. value is overwritten even on
// failure.
bool parseNumber(const char* text, double& value)
{
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == 0 && std::isfinite(value) && value >= 0.0;
}

} // namespace

int main(int argc, char** argv)
{
  double seed = 1.0, minutes = 60.0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help") {
      usage(stdout);
      return 0;
    }
    double* target = option == "--seed" ? &seed : option == "--minutes" ? &minutes : nullptr;
    if (!target) {
      std::fprintf(stderr, "zorvalith-soak: unknown option %s (allowed: --seed, --minutes, --help)\n",
                   argv[i]);
      return 2;
    }
    // The count is tested first, so argv[++i] is read only if a value follows; the increment also
    // makes the loop skip that value.
    if (i + 1 >= argc || !parseNumber(argv[++i], *target)) {
      std::fprintf(stderr, "zorvalith-soak: %s needs a number of at least 0\n", option.c_str());
      return 2;
    }
  }

  // The fraction is dropped, so a seed of 1.9 replays seed 1.
  Session session{uint64_t(seed)};
  // The progress line rewrites itself with a carriage return, which would clutter a redirected
  // log.
  const bool showProgress = isatty(STDERR_FILENO);
  double nextProgress = 60.0;
  // Whole blocks only, so the session may overrun by less than one block; 0 minutes renders
  // nothing and exits with 0.
  while (session.seconds() < minutes * 60.0) {
    session.renderBlock();
    if (showProgress && session.seconds() >= nextProgress) {
      std::fprintf(stderr, "\r%.0f of %.0f s", session.seconds(), minutes * 60.0);
      // One step is enough, since a block of at most 4096 samples lasts under 0.1 s and cannot
      // skip a minute.
      nextProgress += 60.0;
    }
  }
  if (showProgress) std::fprintf(stderr, "\n");
  session.report(uint64_t(seed));
  return session.isClean() ? 0 : 1;
}
