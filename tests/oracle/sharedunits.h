// Building blocks that the shipped engine keeps in their plain, one-sample-at-a-time form, and the
// engine's constants. The reference uses them as they are; their exact values are held by the
// unit tests of their own (README.md: what is shared, what is not).
#pragma once

#include "decayenvelope.h"
#include "engineconstants.h"
#include "highpassbiquad.h"
#include "lcg32.h"
#include "padetanh.h"
#include "pulse.h"
#include "sineoscillator.h"
#include "velvetnoise.h"

namespace Oracle {

using SomeDSP::DecayEnvelope;
using SomeDSP::HighpassBiquad;
using SomeDSP::Lcg32;
using SomeDSP::padeTanh;
using SomeDSP::Pulse;
using SomeDSP::scaledDraw;
using SomeDSP::SineOscillator;
using SomeDSP::twoToMinus32;
using SomeDSP::unitDraw;
using SomeDSP::VelvetNoise;

} // namespace Oracle
