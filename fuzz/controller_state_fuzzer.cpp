// libFuzzer target: any bytes as the processor state a host hands to the controller's
// setComponentState. A stream that ends early changes no parameter; a complete one sets each to
// the value decoded from it, inside [0, 1]; every value then still shows as text.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hostfakes.h"
#include "plugcontroller.h"
#include "statelayout.h"

using namespace Steinberg;
using namespace HostFakes;

namespace {

void check(bool condition, const char* what)
{
  if (condition) return;
  std::fprintf(stderr, "controller state: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static Synth::PlugController* controller = [] {
    auto* created = new Synth::PlugController;
    created->initialize(nullptr);
    return created;
  }();

  double before[Synth::parameterCount];
  for (Vst::ParamID id = 0; id < Synth::parameterCount; ++id) before[id] = controller->getParamNormalized(id);

  MemoryStream stream;
  fill(stream, Bytes(data, data + size));
  const bool complete = StateLayout::entriesIn(size) == Synth::parameterCount;
  check(controller->setComponentState(&stream) == (complete ? kResultOk : kResultFalse), "result");

  Synth::ParameterTable decoded;
  MemoryStream again;
  fill(again, Bytes(data, data + size));
  decoded.readState(&again);
  check(StateLayout::isInRange(decoded), "a decoded value out of its range");

  for (Vst::ParamID id = 0; id < Synth::parameterCount; ++id) {
    const double value = controller->getParamNormalized(id);
    check(value >= 0.0 && value <= 1.0, "a normalized value outside [0, 1]");
    const double expected = complete ? decoded.values[id]->getNormalizedValue() : before[id];
    check(value == expected, complete ? "a value not taken from the stream" : "a parameter changed");

    Vst::String128 text{};
    check(controller->getParamStringByValue(id, value, text) == kResultOk, "a value without text");
  }
  return 0;
}
