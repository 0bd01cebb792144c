// setState and getState on the host's main thread while its audio thread renders: every block
// sees each parameter value whole, as it was either before or after a load, and the thread
// sanitizer build finds no data race.
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "parameter.h"
#include "processorhost.h"

using namespace Steinberg;
using namespace HostFakes;
using Reliability::ProcessorHost;

namespace {

constexpr size_t blocksToRender = 5000;

using Plain = std::array<uint64_t, Synth::parameterCount>; // bit patterns of the plain values

uint64_t bitsOf(double x)
{
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

Plain plainOf(Synth::ParameterTable& table)
{
  Plain plain;
  for (size_t id = 0; id < plain.size(); ++id) plain[id] = bitsOf(table.values[id]->getPlainValue());
  return plain;
}

// A state whose values differ from the defaults and from the other state's in as many bytes as
// their ranges allow, so that half of one and half of another would match neither.
Bytes distinctState(double shift, Plain& plain)
{
  Synth::ParameterTable table;
  for (size_t id = 0; id < table.values.size(); ++id)
    table.values[id]->setNormalizedValue(std::fmod(0.1234567890123 * double(id + 1) + shift, 1.0));
  table.values[Synth::ParameterId::bypass]->setNormalizedValue(0.0); // keep rendering
  table.values[Synth::ParameterId::seed]->setPlainInt(shift < 0.5 ? 0xa5a5a5 : 0x5a5a5a);
  const Bytes state = bytesWrittenBy([&](IBStream* stream) { table.writeState(stream); });

  // What a table holds after reading the state (the round trip through normalized values may
  // move a plain value by a rounding).
  Synth::ParameterTable loaded;
  MemoryStream stream;
  fill(stream, state);
  loaded.readState(&stream);
  plain = plainOf(loaded);
  return state;
}

} // namespace

TEST(StateRace, SetStateDuringProcessShowsEveryValueWhole)
{
  ProcessorHost host;
  Plain defaults = plainOf(host->engine.param), plainA, plainB;
  const Bytes stateA = distinctState(0.0, plainA), stateB = distinctState(0.5, plainB);

  std::atomic<bool> rendering{true};
  size_t tornValues = 0, nonFiniteSamples = 0;
  std::thread audio([&] {
    for (size_t block = 0; block < blocksToRender; ++block) {
      Block b(64);
      if (block % 50 == 0) b.events.events = {noteOn(int32(block), int16(40 + block % 40), 0.0f, 0.9f)};
      host.process(b);
      for (const auto& channel : b.out)
        for (float x : channel) nonFiniteSamples += std::isfinite(x) ? 0 : 1;
      const Plain seen = plainOf(host->engine.param);
      for (size_t id = 0; id < seen.size(); ++id)
        if (seen[id] != defaults[id] && seen[id] != plainA[id] && seen[id] != plainB[id]) ++tornValues;
    }
    rendering = false;
  });

  size_t loads = 0;
  while (rendering) {
    MemoryStream stream;
    fill(stream, loads++ % 2 == 0 ? stateA : stateB);
    EXPECT_EQ(host->setState(&stream), kResultOk);
    MemoryStream saved;
    EXPECT_EQ(host->getState(&saved), kResultOk);
  }
  audio.join();

  EXPECT_GT(loads, blocksToRender / 10); // the two threads did overlap
  EXPECT_EQ(tornValues, 0u);
  EXPECT_EQ(nonFiniteSamples, 0u);
}
