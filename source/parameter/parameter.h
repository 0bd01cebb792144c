// The 30 parameters of the plug-in, in host id order.
#pragma once

#include <array>
#include <memory>

#include "value.h"

namespace Steinberg::Synth {

namespace ParameterId {
enum ID : Vst::ParamID {
  bypass,
  seed,
  retriggerTime,
  retriggerStick,
  retriggerTremolo,
  fdn,
  fdnTime,
  fdnFeedback,
  fdnCascadeMix,
  allpassMix,
  allpass1Saturation,
  allpass1Time,
  allpass1Feedback,
  allpass1HighpassCutoff,
  allpass2Time,
  allpass2Feedback,
  allpass2HighpassCutoff,
  tremoloMix,
  tremoloDepth,
  tremoloFrequency,
  tremoloDelayTime,
  randomTremoloDepth,
  randomTremoloFrequency,
  randomTremoloDelayTime,
  stick,
  stickDecay,
  stickToneMix,
  smoothness,
  gain,
  pitchBend,

  ID_ENUM_LENGTH,
};
} // namespace ParameterId

constexpr size_t parameterCount = ParameterId::ID_ENUM_LENGTH;

// True for the ids that name a table entry; ids that come from a host are checked with it.
constexpr bool isParameterId(Vst::ParamID id) { return id < parameterCount; }

struct ParameterTable {
  std::array<std::unique_ptr<ValueInterface>, parameterCount> values;

  ParameterTable();

  // Reads the 208-byte state into this table; entries read before a failure keep their values.
  tresult readState(IBStream* stream);
  // Writes the 208-byte state.
  tresult writeState(IBStream* stream);
};

} // namespace Steinberg::Synth
