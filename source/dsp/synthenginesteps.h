// The engine's steps of a sample that both lane paths inline (synthengine.cpp and, for the chunks
// of eight lanes, synthenginechunks.cpp), defined once for both.
#pragma once

#include "decayenvelope.h"
#include "engineconstants.h"
#include "highpassbiquad.h"
#include "lanes.h"
#include "padetanh.h"
#include "sineoscillatorlanes.h"
#include "synthengine.h"
#include "velvetnoise.h"

namespace Steinberg::Synth {

// Inlined where a sample at a time calls it, as the oscillators' process was before.
[[gnu::always_inline]] inline const float* SynthEngine::stickTones(float* tone, size_t samples)
{
  for (size_t m = 0; m < samples; ++m) tone[m] = oscillators->process();
  return tone;
}

[[gnu::always_inline]] inline void SynthEngine::writeOutput(const Block& block, size_t i, const float* control, float x)
{
  // The same on both channels.
  const float outputGain = control[gain];
  block.out0[i] = outputGain * x;
  block.out1[i] = outputGain * x;
}

// hostInput four samples at a time, lane by lane.
inline SomeDSP::Lanes::Float4 hostInputs(const float* in)
{
  using namespace SomeDSP::Lanes;
  using SomeDSP::EngineConstants::inputLimit;
  const Float4 sample = load(in), low = splat(-inputLimit), high = splat(inputLimit);
  return zeroUnless(equal(sample, sample), clamp(sample, low, high)); // NaN counts as silence
}

// Inlined into each of the chunk's renderings, as into the sample's.
template <size_t samples, typename StickTone>
[[gnu::always_inline]] inline size_t SynthEngine::excitation(const Block& block, size_t start, float (&x)[samples],
                                                             StickTone&& stickTone)
{
  pulse.process(x, samples);
  auto addInput = [&](const float* in) {
    if constexpr (samples % SomeDSP::Lanes::width == 0) {
      for (size_t m = 0; m < samples; m += SomeDSP::Lanes::width)
        SomeDSP::Lanes::store(&x[m], SomeDSP::Lanes::load(&x[m]) + hostInputs(&in[start + m]));
    } else {
      for (size_t m = 0; m < samples; ++m) x[m] = x[m] + SomeDSP::EngineConstants::hostInput(in[start + m]);
    }
  };
  if (block.in0) addInput(block.in0);
  if (block.in1) addInput(block.in1);

  // The stick runs up to the sample its envelope terminates in, and then stands still. Its parts
  // are independent of each other, so each takes its samples in one go.
  if (envelope->isTerminated()) return 0;
  float level[samples];
  const size_t stickSamples = envelope->process(level, samples);
  float impulse[samples];
  noise->process(impulse, stickSamples);
  float toneMix[samples];
  stickToneMix.process(toneMix, stickSamples);
  float toneSamples[samples];
  const float* tone = stickTone(toneSamples, stickSamples);
  // Through the whole chunk (mostly), four samples at a time, lane by lane.
  size_t m = 0;
  if constexpr (samples % SomeDSP::Lanes::width == 0)
    for (; stickSamples == samples && m < samples; m += SomeDSP::Lanes::width) {
      using namespace SomeDSP::Lanes;
      const Float4 stick = (load(&toneMix[m]) * load(&tone[m]) + load(&impulse[m])) * load(&level[m]);
      store(&x[m], load(&x[m]) + stick);
    }
  for (; m < stickSamples; ++m) x[m] = x[m] + (toneMix[m] * tone[m] + impulse[m]) * level[m];
  return stickSamples;
}

// Inlined into the chunk's loop, where the stages take turns; left to itself the compiler calls them.
[[gnu::always_inline]] inline float SynthEngine::allpassStage1Input(float x, bool saturate, const float* control)
{
  // The feedback gain scales the fed-back output after the optional saturation.
  const float fedBack = saturate ? SomeDSP::padeTanh(stage1Output) : stage1Output;
  return x + control[allpass1Feedback] * fedBack;
}

[[gnu::always_inline]] inline float SynthEngine::allpassStage1Output()
{
  return float(highpass1->process(double(stage1Output)));
}

[[gnu::always_inline]] inline float SynthEngine::allpassStage2Input(float h1, const float* control)
{
  // Four parallel chains on the same input, stage 1's output h1.
  stage2State = control[allpass2Feedback] * stage2State + h1;
  return stage2State;
}

[[gnu::always_inline]] inline float SynthEngine::allpassStage2Output(float x, float h1, const float* control,
                                                                     SomeDSP::Lanes::Float4 chainOutputs)
{
  return allpassStagesMix(x, h1, highpass2->process(double(allpassStage2Sum(chainOutputs))), control);
}

[[gnu::always_inline]] inline float SynthEngine::allpassStage2Sum(SomeDSP::Lanes::Float4 chainOutputs)
{
  static_assert(chain2Count == SomeDSP::Lanes::width);
  const float chainSum = SomeDSP::Lanes::sumInLaneOrder(chainOutputs);
  stage2State = chainSum * 0.25f;
  return stage2State;
}

[[gnu::always_inline]] inline float SynthEngine::allpassStagesMix(float x, float h1, double h2, const float* control)
{
  const float stagesSum = float(h2 * 4.0 + double(h1));
  return x + (stagesSum - x) * control[allpassMix];
}

[[gnu::always_inline]] inline float SynthEngine::tremoloLfo(float frequency)
{
  return tremoloLfoOfSine(tremoloSine(frequency));
}

[[gnu::always_inline]] inline float SynthEngine::tremoloSine(float frequency)
{
  // One sine moves both the amplitude and a short delay.
  tremoloPhase = frequency * SomeDSP::EngineConstants::twoPi / sampleRate + tremoloPhase;
  if (tremoloPhase >= SomeDSP::EngineConstants::twoPi) tremoloPhase -= SomeDSP::EngineConstants::twoPi;
  return ::sinf(tremoloPhase);
}

[[gnu::always_inline]] inline float SynthEngine::tremoloLfoOfSine(float sine) { return (sine + 1.0f) * 0.5f; }

[[gnu::always_inline]] inline float SynthEngine::withTremolo(float x, float delayed, float lfo, const float* control)
{
  const float depth = control[tremoloDepth];
  const float amplitude = (depth * lfo + 1.0f) - depth;
  return x + (delayed * amplitude - x) * control[tremoloMix];
}

} // namespace Steinberg::Synth
