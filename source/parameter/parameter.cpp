/*
 * Defines the shared scales, turns parameter values into host parameters and builds the table that
 * both the processor and the controller use. A ParameterTable holds one value object per id; each
 * object refers to a scale defined here, converts through it and can register itself with the
 * host. State passes through the table in array order, with no ids or lengths in the stream, so
 * that order is the saved format. For real-valued parameters, the host's text goes through the
 * same scales by way of the two plain-number functions.
 */
#include "parameter.h"

#include <cstdio>

#include "scaledparameter.h"
#include "scales.h"

namespace Steinberg::Synth::Scales {

using SomeDSP::IntScale;
using SomeDSP::LinearScale;
using SomeDSP::LogScale;

// Exponents as the anchor formula gives them, written out to full precision (see scale.h).
const IntScale<double> toggleScale(1);
// Seeds run over 0..2^24-1. The default 6583421 normalizes to about 0.3924, and 16777216 times
// that is about 6583421.39, which truncates to 6583421 again.
const IntScale<double> seedScale(16777215);
const LinearScale<double> unitScale(0.0, 1.0);
// With this power a knob at 0.5 gives 0.5^2.323 * 0.4999 + 0.0001, about 0.1, so half the travel
// covers the lowest fifth of the range.
const LogScale<double> fdnTimeScale = LogScale<double>::withPower(0.0001, 0.5, 2.3230829438911047);
const LogScale<double> fdnFeedbackScale = LogScale<double>::withPower(0.0, 4.0, 4.818841679306418);
const LogScale<double> fdnCascadeMixScale = LogScale<double>::withPower(0.0, 1.0, 2.321928094887362);
const LogScale<double> allpassTimeScale = LogScale<double>::withPower(0.0, 0.005, 2.321928094887362);
// An exponent below 1 bends the curve the other way: 0.5 already gives about 0.9, leaving the
// upper half of the travel for 0.9 to 0.9999.
const LogScale<double> allpassFeedbackScale
  = LogScale<double>::withPower(0.0, 0.9999, 0.15185881672700496);
const LogScale<double> allpassHighpassCutoffScale
  = LogScale<double>::withPower(1.0, 40.0, 2.115477217419936);
const LogScale<double> tremoloFrequencyScale
  = LogScale<double>::withPower(0.1, 20.0, 2.3512224016814005);
const LogScale<double> tremoloDelayTimeScale
  = LogScale<double>::withPower(0.00003, 0.001, 3.792557920129524);
const LogScale<double> stickDecayScale = LogScale<double>::withPower(0.01, 4.0, 5.470319934780034);
const LogScale<double> stickToneMixScale = LogScale<double>::withPower(0.0, 0.002, 4.321928094887362);
const LogScale<double> smoothnessScale = LogScale<double>::withPower(0.0, 0.5, 2.0);
// The steepest curve here: 0.5 gives about 0.027, 0.75 gives 0.5, and plain 1.0 sits near 0.825.
const LogScale<double> gainScale = LogScale<double>::withPower(0.0, 4.0, 7.228262518959627);

} // namespace Steinberg::Synth::Scales

namespace Steinberg {

// Null gives an empty title. The loop writes index 126 at the latest, which leaves the last of the
// 128 characters for the terminator.
void widenAscii(const char* ascii, Vst::String128 out)
{
  size_t i = 0;
  // Where char is signed, going through unsigned char prevents sign extension: byte 0xE9 becomes
  // 0x00E9, not 0xFFE9.
  for (; ascii && ascii[i] && i < 127; ++i) out[i] = Vst::TChar(static_cast<unsigned char>(ascii[i]));
  out[i] = 0;
}

tresult IntValue::registerParameter(Vst::ParameterContainer& container)
{
  Vst::String128 title;
  widenAscii(name, title);
  // The step count is the top integer, so a toggle gets 1 and the host sees max + 1 discrete
  // positions, matching IntScale's equal shares.
  auto parameter = container.addParameter(title, nullptr, int32(scale.getMax()), defaultNormalized,
                                          flags, id, Vst::kRootUnitId, nullptr);
  return parameter ? kResultOk : kResultFalse;
}

template <typename Scale>
tresult FloatValue<Scale>::registerParameter(Vst::ParameterContainer& container)
{
  Vst::String128 title;
  widenAscii(name, title);
  // The container takes ownership of the new parameter, which keeps a reference to the scale but
  // none to this value. That is why the controller can drop its table after registering.
  auto parameter = container.addParameter(
    new Vst::ScaledParameter<Scale>(title, Vst::ParamID(id), nullptr, defaultNormalized, flags, scale));
  return parameter ? kResultOk : kResultFalse;
}

// registerParameter is defined in this file, so these lines emit it for other files to link
// against. They must follow its definition, and a further scale type needs a line of its own.
template struct FloatValue<SomeDSP::LinearScale<double>>;
template struct FloatValue<SomeDSP::LogScale<double>>;

namespace Vst {

bool scanPlainNumber(const TChar* text, double& value)
{
  if (!text) return false;
  char narrow[128];
  size_t n = 0;
  for (; text[n] && n < sizeof(narrow) - 1; ++n) {
    if (text[n] > 0x7f) break; // a number is plain ASCII; the scan stops where it would
    narrow[n] = char(text[n]);
  }
  narrow[n] = 0;
  double scanned;
  // Empty text makes sscanf return EOF, not 0, hence the test against 1. The local keeps the
  // caller's value unchanged when nothing was read.
  if (std::sscanf(narrow, "%lf", &scanned) != 1) return false;
  value = scanned;
  return true;
}

void formatPlainNumber(double plain, int32 precision, String128 text)
{
  char narrow[128] = {};
  // The size bound cuts very long numbers short instead of overrunning the buffer. At a precision
  // of 16, 0.75 comes out as 0.7500000000000000.
  std::snprintf(narrow, sizeof(narrow), "%.*f", int(precision), plain);
  widenAscii(narrow, text);
}

} // namespace Vst
} // namespace Steinberg

namespace Steinberg::Synth {

using namespace Scales;
using Float = FloatValue<SomeDSP::LogScale<double>>;
using Linear = FloatValue<SomeDSP::LinearScale<double>>;

// Fills every slot, which the loops over values rely on, since they dereference without a check.
// Index and id must be equal, because the processor finds an entry by host id while the controller
// asks the entry for its id. Integer entries take a plain default, the others a normalized one.
ParameterTable::ParameterTable()
{
  using ID = ParameterId::ID;
  constexpr int32 automate = Vst::ParameterInfo::kCanAutomate;
  constexpr int32 bypassFlags = Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass;

  values[ID::bypass] = std::make_unique<IntValue>(0, toggleScale, "bypass", bypassFlags, ID::bypass);
  values[ID::seed] = std::make_unique<IntValue>(6583421, seedScale, "seed", automate, ID::seed);
  values[ID::retriggerTime]
    = std::make_unique<IntValue>(1, toggleScale, "retriggerTime", automate, ID::retriggerTime);
  values[ID::retriggerStick]
    = std::make_unique<IntValue>(0, toggleScale, "retriggerStick", automate, ID::retriggerStick);
  values[ID::retriggerTremolo]
    = std::make_unique<IntValue>(0, toggleScale, "retriggerTremolo", automate, ID::retriggerTremolo);
  values[ID::fdn] = std::make_unique<IntValue>(1, toggleScale, "fdn", automate, ID::fdn);
  // 0.2 is a knob position, not a time: fdnTimeScale maps it to about 0.012.
  values[ID::fdnTime] = std::make_unique<Float>(0.2, fdnTimeScale, "fdnTime", automate, ID::fdnTime);
  values[ID::fdnFeedback]
    = std::make_unique<Float>(0.5, fdnFeedbackScale, "fdnFeedback", automate, ID::fdnFeedback);
  values[ID::fdnCascadeMix]
    = std::make_unique<Float>(0.5, fdnCascadeMixScale, "fdnCascadeMix", automate, ID::fdnCascadeMix);
  values[ID::allpassMix]
    = std::make_unique<Linear>(0.75, unitScale, "allpassMix", automate, ID::allpassMix);
  values[ID::allpass1Saturation] = std::make_unique<IntValue>(
    1, toggleScale, "allpass1Saturation", automate, ID::allpass1Saturation);
  values[ID::allpass1Time]
    = std::make_unique<Float>(0.5, allpassTimeScale, "allpass1Time", automate, ID::allpass1Time);
  values[ID::allpass1Feedback] = std::make_unique<Float>(
    0.75, allpassFeedbackScale, "allpass1Feedback", automate, ID::allpass1Feedback);
  values[ID::allpass1HighpassCutoff] = std::make_unique<Float>(
    0.5, allpassHighpassCutoffScale, "allpass1HighpassCutoff", automate, ID::allpass1HighpassCutoff);
  values[ID::allpass2Time]
    = std::make_unique<Float>(0.5, allpassTimeScale, "allpass2Time", automate, ID::allpass2Time);
  values[ID::allpass2Feedback] = std::make_unique<Float>(
    0.5, allpassFeedbackScale, "allpass2Feedback", automate, ID::allpass2Feedback);
  values[ID::allpass2HighpassCutoff] = std::make_unique<Float>(
    0.5, allpassHighpassCutoffScale, "allpass2HighpassCutoff", automate, ID::allpass2HighpassCutoff);
  values[ID::tremoloMix]
    = std::make_unique<Linear>(0.2, unitScale, "tremoloMix", automate, ID::tremoloMix);
  values[ID::tremoloDepth]
    = std::make_unique<Linear>(0.8, unitScale, "tremoloDepth", automate, ID::tremoloDepth);
  values[ID::tremoloFrequency] = std::make_unique<Float>(
    0.5, tremoloFrequencyScale, "tremoloFrequency", automate, ID::tremoloFrequency);
  values[ID::tremoloDelayTime] = std::make_unique<Float>(
    0.25, tremoloDelayTimeScale, "tremoloDelayTime", automate, ID::tremoloDelayTime);
  values[ID::randomTremoloDepth] = std::make_unique<Linear>(
    0.35, unitScale, "randomTremoloDepth", automate, ID::randomTremoloDepth);
  values[ID::randomTremoloFrequency] = std::make_unique<Linear>(
    0.35, unitScale, "randomTremoloFrequency", automate, ID::randomTremoloFrequency);
  values[ID::randomTremoloDelayTime] = std::make_unique<Linear>(
    0.35, unitScale, "randomTremoloDelayTime", automate, ID::randomTremoloDelayTime);
  values[ID::stick] = std::make_unique<IntValue>(1, toggleScale, "stick", automate, ID::stick);
  values[ID::stickDecay]
    = std::make_unique<Float>(0.5, stickDecayScale, "stickDecay", automate, ID::stickDecay);
  values[ID::stickToneMix]
    = std::make_unique<Float>(0.5, stickToneMixScale, "stickToneMix", automate, ID::stickToneMix);
  values[ID::smoothness]
    = std::make_unique<Float>(0.1, smoothnessScale, "smoothness", automate, ID::smoothness);
  values[ID::gain] = std::make_unique<Float>(0.5, gainScale, "gain", automate, ID::gain);
  // The controller routes the MIDI pitch wheel here; 0.5 is the middle of its travel.
  values[ID::pitchBend]
    = std::make_unique<Linear>(0.5, unitScale, "pitchBend", automate, ID::pitchBend);
}

// The fixed byte order makes the state portable between platforms. Entries are applied as they are
// read, so a 4-byte stream sets bypass and then fails at seed. A caller that needs all or nothing
// reads into a spare table first, as the controller does.
tresult ParameterTable::readState(IBStream* stream)
{
  if (!stream) return kResultFalse;
  IBStreamer streamer(stream, kLittleEndian);
  for (auto& value : values)
    if (value->readState(streamer) != kResultOk) return kResultFalse;
  return kResultOk;
}

// Eight integers of 4 bytes and 22 doubles of 8 make up the 208 bytes. Adding, removing or
// reordering ids changes this layout and how existing states are read.
tresult ParameterTable::writeState(IBStream* stream)
{
  if (!stream) return kResultFalse;
  IBStreamer streamer(stream, kLittleEndian);
  for (auto& value : values)
    if (value->writeState(streamer) != kResultOk) return kResultFalse;
  return kResultOk;
}

} // namespace Steinberg::Synth
