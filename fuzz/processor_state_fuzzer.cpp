// libFuzzer target: any bytes as the processor state a host hands to setState from a project
// file. setState must read exactly the entries the bytes hold (an entry cut short and every later
// one keep their values), keep every value inside its range, and leave a processor that saves
// the same values and renders only finite samples.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "processorhost.h"
#include "statelayout.h"

using namespace Steinberg;
using namespace HostFakes;

namespace {

void check(bool condition, const char* what)
{
  if (condition) return;
  std::fprintf(stderr, "processor state: %s\n", what);
  std::abort();
}

uint64_t bitsOf(double x)
{
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Applies the first `count` entries of a little-endian stream the way the state defines them.
void applyEntries(Synth::ParameterTable& table, const uint8_t* data, size_t count)
{
  for (size_t id = 0; id < count; ++id) {
    if (StateLayout::entries()[id].integer) {
      const uint32_t value = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16
        | uint32_t(data[3]) << 24;
      table.values[id]->setPlainInt(value);
      data += 4;
    } else {
      uint64_t bits = 0;
      for (int byte = 7; byte >= 0; --byte) bits = bits << 8 | data[byte];
      double normalized;
      std::memcpy(&normalized, &bits, sizeof normalized);
      table.values[id]->setNormalizedValue(normalized);
      data += 8;
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // One active processor serves every input, as one plug-in instance serves a session; the
  // expected table follows it through every load.
  static Reliability::ProcessorHost host(48000.0, 64);
  static Synth::ParameterTable expected;

  MemoryStream stream;
  fill(stream, Bytes(data, data + size));
  const size_t complete = StateLayout::entriesIn(size);
  const tresult result = host->setState(&stream);
  check(result == (complete == Synth::parameterCount ? kResultOk : kResultFalse), "result");

  applyEntries(expected, data, complete);
  Synth::ParameterTable& table = host->engine.param;
  for (size_t id = 0; id < Synth::parameterCount; ++id)
    check(bitsOf(table.values[id]->getPlainValue()) == bitsOf(expected.values[id]->getPlainValue()),
          "entries read");
  check(StateLayout::isInRange(table), "a value out of its range");

  const Bytes saved = bytesWrittenBy([&](IBStream* s) { check(host->getState(s) == kResultOk, "getState"); });
  const Bytes expectedSaved = bytesWrittenBy([&](IBStream* s) { expected.writeState(s); });
  check(saved.size() == StateLayout::stateSize && saved == expectedSaved, "saved state");

  for (int block = 0; block < 2; ++block) {
    Block b(64);
    if (block == 0) b.events.events = {noteOn(1, 60, 0.0f, 1.0f)};
    host.process(b);
    for (const auto& channel : b.out)
      for (float x : channel) check(std::isfinite(x), "a non-finite sample");
  }
  return 0;
}
