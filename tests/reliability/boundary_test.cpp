// Values that enter from the host out of range: notes, input samples and the floating-point
// mode. Each is handled where it enters, so a hostile value sounds exactly like the nearest one
// the engine can work with.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "processorhost.h"

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

using namespace Steinberg;
using namespace HostFakes;
using Reliability::ProcessorHost;

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr int32 blockLength = 256;
constexpr int blockCount = 24;

// The bits of both channels over a few blocks after one note-on.
struct Render {
  std::vector<float> out[2];
  bool finite = true;
};

// Noise in [-0.25, 0.25], with `hostile` written over every 37th sample of the left channel.
void fillInput(Block& block, int blockIndex, float hostile)
{
  for (int c = 0; c < 2; ++c)
    for (int32 i = 0; i < blockLength; ++i) {
      const int n = blockIndex * blockLength + i;
      block.in[c][size_t(i)] = float((n * 7919 + c * 104729) % 2001 - 1000) * 0.00025f;
    }
  for (int32 i = 0; i < blockLength; i += 37) block.in[0][size_t(i)] = hostile;
}

Render render(const Vst::Event& note, float inputSample = 0.0f, bool withInput = false)
{
  ProcessorHost host;
  Render result;
  for (int b = 0; b < blockCount; ++b) {
    Block block(blockLength);
    if (withInput)
      fillInput(block, b, inputSample);
    else
      for (auto& channel : block.in) std::fill(channel.begin(), channel.end(), 0.0f);
    if (b == 0) block.events.events = {note};
    host.process(block);
    for (int c = 0; c < 2; ++c) {
      for (float x : block.out[c]) result.finite = result.finite && std::isfinite(x);
      result.out[c].insert(result.out[c].end(), block.out[c].begin(), block.out[c].end());
    }
  }
  return result;
}

bool isSilent(const std::vector<float>& samples)
{
  for (float x : samples)
    if (x != 0.0f) return false;
  return true;
}

struct NoteCase {
  const char* name;
  int16 pitch;
  float tuning, velocity;               // as the host sends them
  int16 playedPitch;
  float playedTuning, playedVelocity;   // what the engine gets
};

// Pitches outside VST 3's 0..127 take the nearest end; tunings beyond +-12700 cents (the whole
// note range) hold there; velocities take the nearest end of 0..1; NaN counts as 0.
const NoteCase noteCases[] = {
  {"pitch 1400 plays 127", 1400, 0.0f, 0.8f, 127, 0.0f, 0.8f},
  {"the highest pitch plays 127", 32767, 0.0f, 0.8f, 127, 0.0f, 0.8f},
  {"pitch -1 plays 0", -1, 0.0f, 0.8f, 0, 0.0f, 0.8f},
  {"the lowest pitch plays 0", -32768, 0.0f, 0.8f, 0, 0.0f, 0.8f},
  {"NaN tuning plays untuned", 60, nan, 0.8f, 60, 0.0f, 0.8f},
  {"infinite tuning holds at +12700 cents", 60, infinity, 0.8f, 60, 12700.0f, 0.8f},
  {"minus infinite tuning holds at -12700 cents", 60, -infinity, 0.8f, 60, -12700.0f, 0.8f},
  {"an absurd tuning holds at +12700 cents", 100, 1e30f, 0.8f, 100, 12700.0f, 0.8f},
  {"NaN velocity plays at 0", 60, 0.0f, nan, 60, 0.0f, 0.0f},
  {"infinite velocity plays at 1", 60, 0.0f, infinity, 60, 0.0f, 1.0f},
  {"velocity 5 plays at 1", 60, 0.0f, 5.0f, 60, 0.0f, 1.0f},
  {"a negative velocity plays at 0", 60, 0.0f, -0.5f, 60, 0.0f, 0.0f},
};

struct InputCase {
  const char* name;
  float sample, heardAs;
};

// Input samples: NaN counts as silence, anything past +-1000 (+60 dBFS) holds there, and a
// subnormal one counts as 0 (the block runs with subnormals flushed).
const InputCase inputCases[] = {
  {"NaN is silence", nan, 0.0f},
  {"infinity holds at 1000", infinity, 1000.0f},
  {"minus infinity holds at -1000", -infinity, -1000.0f},
  {"1e30 holds at 1000", 1e30f, 1000.0f},
  {"the most negative float holds at -1000", -std::numeric_limits<float>::max(), -1000.0f},
  {"a subnormal sample is silence", std::numeric_limits<float>::denorm_min(), 0.0f},
};

} // namespace

TEST(Boundary, HostileNotesSoundLikeTheNearestPlayableNote)
{
  for (const auto& c : noteCases) {
    SCOPED_TRACE(c.name);
    const Render hostile = render(noteOn(1, c.pitch, c.tuning, c.velocity));
    const Render played = render(noteOn(1, c.playedPitch, c.playedTuning, c.playedVelocity));
    EXPECT_TRUE(hostile.finite);
    EXPECT_EQ(isSilent(hostile.out[0]), c.playedVelocity == 0.0f);
    EXPECT_EQ(hostile.out[0], played.out[0]);
    EXPECT_EQ(hostile.out[1], played.out[1]);
  }
}

TEST(Boundary, HostileInputSamplesSoundLikeTheNearestPlayableSample)
{
  const Vst::Event note = noteOn(1, 60, 0.0f, 1.0f);
  for (const auto& c : inputCases) {
    SCOPED_TRACE(c.name);
    const Render hostile = render(note, c.sample, true);
    const Render played = render(note, c.heardAs, true);
    EXPECT_TRUE(hostile.finite);
    EXPECT_EQ(hostile.out[0], played.out[0]);
  }
}

#if defined(__SSE__) || defined(_M_X64)
// The block runs rounding to nearest with every exception masked and subnormals flushed; the
// host's own mode, with its sticky flags, is back when process returns.
TEST(Boundary, ProcessRendersTheSameInAnyHostFloatingPointModeAndRestoresIt)
{
  constexpr unsigned defaultMode = 0x1f80;
  constexpr unsigned roundTowardZero = 0x6000;
  constexpr unsigned invalidMask = 0x0080;      // cleared: an invalid operation traps
  constexpr unsigned divideByZeroMask = 0x0200; // cleared: a division by zero traps
  constexpr unsigned stickyInexact = 0x0020;
  const unsigned hostModes[] = {
    defaultMode,
    defaultMode | 0x8040, // a host that flushes subnormals itself
    (defaultMode & ~(invalidMask | divideByZeroMask)) | roundTowardZero | stickyInexact,
  };

  const unsigned testMode = _mm_getcsr();
  std::vector<float> reference;
  for (unsigned hostMode : hostModes) {
    SCOPED_TRACE(hostMode);
    ProcessorHost host;
    std::vector<float> out;
    for (int b = 0; b < 8; ++b) {
      Block block(blockLength);
      fillInput(block, b, infinity); // hostile input makes infinities inside the clamp
      if (b == 0) block.events.events = {noteOn(1, 60, 0.0f, 1.0f)};
      _mm_setcsr(hostMode);
      host.process(block);
      const unsigned after = _mm_getcsr();
      _mm_setcsr(testMode);
      EXPECT_EQ(after, hostMode);
      out.insert(out.end(), block.out[0].begin(), block.out[0].end());
    }
    if (reference.empty()) reference = out;
    EXPECT_EQ(out, reference);
  }
}
#endif
