// The program-wide scale instances, shared by every parameter table, the host parameters and the
// editor's seed readout.
#pragma once

#include "scale.h"

namespace Steinberg::Synth::Scales {

// Parameter values and the host's scaled parameters keep references to these objects, not copies,
// so they have to live as long as the program runs.
extern const SomeDSP::IntScale<double> toggleScale;
extern const SomeDSP::IntScale<double> seedScale;
extern const SomeDSP::LinearScale<double> unitScale;

// Unlike the constexpr-constructed scales above, these may be filled in at load time, so
// namespace-scope objects in other source files must not use them while initializing.
extern const SomeDSP::LogScale<double> fdnTimeScale;
extern const SomeDSP::LogScale<double> fdnFeedbackScale;
extern const SomeDSP::LogScale<double> fdnCascadeMixScale;
extern const SomeDSP::LogScale<double> allpassTimeScale;
extern const SomeDSP::LogScale<double> allpassFeedbackScale;
extern const SomeDSP::LogScale<double> allpassHighpassCutoffScale;
extern const SomeDSP::LogScale<double> tremoloFrequencyScale;
extern const SomeDSP::LogScale<double> tremoloDelayTimeScale;
extern const SomeDSP::LogScale<double> stickDecayScale;
extern const SomeDSP::LogScale<double> stickToneMixScale;
extern const SomeDSP::LogScale<double> smoothnessScale;
extern const SomeDSP::LogScale<double> gainScale;

} // namespace Steinberg::Synth::Scales
