// libFuzzer target: any bytes as a .vstpreset file. The reader either refuses them with one line
// and leaves the plug-in as it was, or accepts a preset of this plug-in whose state the processor
// and the controller take through the SDK helper, and whose pieces write and read back alike.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error.h"
#include "public.sdk/source/common/memorystream.h"
#include "plugcontroller.h"
#include "plugids.h"
#include "plugprocessor.h"
#include "presetfile.h"
#include "utf8.h"

#include "public.sdk/source/vst/vstpresetfile.h"

using namespace Steinberg;

namespace {

// Aborting, unlike assert, also works in builds with NDEBUG, and libFuzzer keeps the input that
// caused the abort as a crash.
void check(bool condition, const char* what)
{
  if (condition) return;
  std::fprintf(stderr, "preset reader: %s\n", what);
  std::abort();
}

// Saves the state into a byte vector, so that two snapshots compare with ==.
std::vector<char> stateOf(Synth::PlugProcessor& processor)
{
  MemoryStream stream;
  check(processor.getState(&stream) == kResultOk, "getState failed");
  return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Built on the first input and kept for all later ones, so the state an accepted preset loads
  // carries over into the next input.
  static auto* processor = [] {
    auto* created = new Synth::PlugProcessor;
    created->initialize(nullptr);
    return created;
  }();
  static auto* controller = [] {
    auto* created = new Synth::PlugController;
    created->initialize(nullptr);
    return created;
  }();
  // 208 bytes is the full saved state: 8 integer entries of 4 bytes and 22 doubles of 8, 32 + 176.
  const VstHost::PresetTarget target{Synth::ProcessorClassId, 208};

  const std::vector<char> bytes(data, data + size);
  // Taken anew for each input, since an earlier accepted preset may have changed the state.
  const auto before = stateOf(*processor);
  VstHost::Preset preset;
  try {
    preset = VstHost::parsePreset(bytes, target);
  } catch (const VstHost::HostError& error) {
    const char* message = error.what();
    check(*message != 0 && std::strchr(message, '\n') == nullptr, "a refusal that is not one line");
    check(stateOf(*processor) == before, "a refused preset changed the state");
    return 0;
  }

  check(preset.componentState.size() == 208, "an accepted state of the wrong size");
  check(!preset.meta.name.empty() && VstHost::isUtf8(preset.meta.name), "an accepted name that is empty or not UTF-8");

  MemoryStream stream(const_cast<char*>(preset.fileBytes.data()), static_cast<TSize>(preset.fileBytes.size()));
  check(Vst::PresetFile::loadPreset(&stream, Synth::ProcessorClassId, processor, controller),
        "the plug-in refused an accepted preset");
  // A fresh table decodes the same state bytes as a reference, so the controller's values must
  // match it exactly, without tolerance.
  Synth::ParameterTable decoded;
  MemoryStream state(const_cast<char*>(preset.componentState.data()), 208);
  check(decoded.readState(&state) == kResultOk, "the accepted state does not decode");
  for (Vst::ParamID id = 0; id < Synth::parameterCount; ++id)
    check(controller->getParamNormalized(id) == decoded.values[id]->getNormalizedValue(),
          "the controller does not follow the preset");

  // Outside the try block, so a refusal of the re-encoded preset also fails the run. The pieces
  // are compared, not the file bytes, which may be laid out differently.
  auto again = VstHost::parsePreset(
    VstHost::encodePreset(target, preset.componentState, preset.controllerState, preset.meta), target);
  check(again.meta.name == preset.meta.name && again.meta.category == preset.meta.category &&
          again.componentState == preset.componentState && again.controllerState == preset.controllerState,
        "the pieces do not write and read back alike");
  return 0;
}
