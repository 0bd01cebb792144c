#include "synthengine.h"

namespace Steinberg::Synth {

SynthEngine::SynthEngine() = default;
SynthEngine::~SynthEngine() = default;

void SynthEngine::setup(double) {}
void SynthEngine::reset() {}
void SynthEngine::startup() {}
void SynthEngine::setParameters() {}
void SynthEngine::noteOn(int32_t, int16_t, float, float) {}
void SynthEngine::noteOff(int32_t) {}

void SynthEngine::process(size_t length, const float*, const float*, float* out0, float* out1)
{
  for (size_t i = 0; i < length; ++i) out0[i] = out1[i] = 0.0f;
}

} // namespace Steinberg::Synth
