#include "synthengine.h"

#include <algorithm>
#include <cmath>

#include "allpass.h"
#include "delay.h"
#include "feedbackdelaynetwork.h"
#include "scales.h"
#include "sharedunits.h"

namespace Oracle {

using namespace SomeDSP::EngineConstants;
using ID = ParameterId::ID;
namespace Scales = Steinberg::Synth::Scales;

SynthEngine::SynthEngine() = default;
SynthEngine::~SynthEngine() = default;

void SynthEngine::setup(double hostSampleRate)
{
  const float fs = float(hostSampleRate);
  sampleRate = fs;
  smoothing.sampleRate = fs;
  smoothing.timeInSamples = fs * 0.01f;

  notes.reserve(maxHeldNotes);
  notes.clear();

  envelope = std::make_unique<DecayEnvelope>(fs);
  oscillators.assign(oscillatorCount, SineOscillator(fs));
  noise = std::make_unique<VelvetNoise>(fs, hostSampleRate);

  // Old buffers go before the new ones are made, so re-activation never holds two sets.
  fdn.clear();
  fdn.shrink_to_fit();
  fdn.reserve(fdnCount);
  for (size_t k = 0; k < fdnCount; ++k) fdn.emplace_back(smoothing, fs, fdnLineTime);

  chain1 = std::make_unique<AllpassChain>(smoothing, fs, allpassTime);
  chain2.clear();
  chain2.shrink_to_fit();
  chain2.reserve(chain2Count);
  for (size_t c = 0; c < chain2Count; ++c) chain2.emplace_back(smoothing, fs, allpassTime);

  highpass1 = std::make_unique<HighpassBiquad>(hostSampleRate);
  highpass2 = std::make_unique<HighpassBiquad>(hostSampleRate);

  tremoloDelay = std::make_unique<Delay>(hostSampleRate, tremoloTime, tremoloTime);

  // Smoothers start at their plain values, without velocity and random tremolo factors.
  fdnFeedback.reset(float(plain(ID::fdnFeedback)));
  fdnCascadeMix.reset(float(plain(ID::fdnCascadeMix)));
  allpassMix.reset(float(plain(ID::allpassMix)));
  allpass1Feedback.reset(float(plain(ID::allpass1Feedback)));
  allpass2Feedback.reset(float(plain(ID::allpass2Feedback)));
  tremoloMix.reset(float(plain(ID::tremoloMix)));
  tremoloDepth.reset(float(plain(ID::tremoloDepth)));
  tremoloFrequency.reset(float(plain(ID::tremoloFrequency)));
  tremoloDelayTime.reset(float(plain(ID::tremoloDelayTime)));
  stickToneMix.reset(float(plain(ID::stickToneMix)));
  gain.reset(float(plain(ID::gain)));

  // No target leaves [0, the parameter's largest value]: velocity and the random tremolo
  // factors are at most 1. Held there, no overshooting glide can turn a loop unstable.
  fdnFeedback.limit(0.0f, float(Scales::fdnFeedbackScale.max));
  fdnCascadeMix.limit(0.0f, float(Scales::fdnCascadeMixScale.max));
  allpassMix.limit(0.0f, float(Scales::unitScale.max));
  allpass1Feedback.limit(0.0f, float(Scales::allpassFeedbackScale.max));
  allpass2Feedback.limit(0.0f, float(Scales::allpassFeedbackScale.max));
  tremoloMix.limit(0.0f, float(Scales::unitScale.max));
  tremoloDepth.limit(0.0f, float(Scales::unitScale.max));
  tremoloFrequency.limit(0.0f, float(Scales::tremoloFrequencyScale.max));
  tremoloDelayTime.limit(0.0f, float(Scales::tremoloDelayTimeScale.max));
  stickToneMix.limit(0.0f, float(Scales::stickToneMixScale.max));
  gain.limit(0.0f, float(Scales::gainScale.max));

  reset();
  startup();
}

void SynthEngine::reset()
{
  stage1Output = 0.0f;
  chain1->clear();
  highpass1->clear();
  stage2State = 0.0f;
  for (auto& chain : chain2) chain.clear();
  highpass2->clear();
  fdnOutput = 0.0f;
  for (auto& network : fdn) network.reset();
  tremoloDelay->reset();
  rng.state = integer(ID::seed);
  tremoloPhase = 0.0f;
}

void SynthEngine::startup()
{
  rng.state = integer(ID::seed);
  tremoloPhase = 0.0f;
}

void SynthEngine::setParameters()
{
  smoothing.timeInSamples = smoothing.sampleRate * float(plain(ID::smoothness));

  if (!notes.empty()) velocity = notes.back().velocity;

  gain.push(float(plain(ID::gain) * double(velocity)));
  fdnFeedback.push(float(plain(ID::fdnFeedback)));
  fdnCascadeMix.push(float(plain(ID::fdnCascadeMix)));
  allpassMix.push(float(plain(ID::allpassMix)));
  allpass1Feedback.push(float(plain(ID::allpass1Feedback)));
  allpass2Feedback.push(float(plain(ID::allpass2Feedback)));
  tremoloMix.push(float(plain(ID::tremoloMix)));
  tremoloDepth.push(float(plain(ID::tremoloDepth) * double(randomDepthFactor)));
  tremoloFrequency.push(float(plain(ID::tremoloFrequency) * double(randomFrequencyFactor)));
  tremoloDelayTime.push(float(plain(ID::tremoloDelayTime) * double(randomDelayFactor)));
  stickToneMix.push(float(plain(ID::stickToneMix)));

  highpass1->setCutoff(plain(ID::allpass1HighpassCutoff), highpassQ);
  highpass2->setCutoff(plain(ID::allpass2HighpassCutoff), highpassQ);
}

void SynthEngine::noteOn(int32_t noteId, int16_t pitch, float tuning, float noteVelocity)
{
  const float semitones = (float(pitch) - 69.0f) * twelfth + tuning * twelveHundredth;
  const float frequency = ::powf(2.0f, semitones) * 440.0f;
  holdNote({noteId, frequency, noteVelocity});

  const uint32_t seed = integer(ID::seed);
  if (integer(ID::stick) != 0) strikeStick(pitch, frequency, seed);

  if (integer(ID::retriggerTime) != 0) rng.state = seed;
  randomizeNetwork();

  if (integer(ID::retriggerTremolo) != 0) tremoloRng.state = seed;
  drawTremoloFactors();
}

void SynthEngine::noteOff(int32_t noteId)
{
  for (auto it = notes.begin(); it != notes.end(); ++it) {
    if (it->noteId != noteId) continue;
    notes.erase(it);
    return;
  }
}

void SynthEngine::holdNote(const NoteInfo& note)
{
  // The list never grows past its reserved size, so a note-on never allocates.
  if (notes.size() >= maxHeldNotes) notes.erase(notes.begin());
  notes.push_back(note);
}

void SynthEngine::strikeStick(int16_t pitch, float frequency, uint32_t seed)
{
  if (integer(ID::retriggerStick) != 0) {
    stickRng.state = seed;
    noise->generator.state = seed;
  }
  pulse.trigger();
  envelope->trigger(float(plain(ID::stickDecay)));

  // Oscillator 0 sounds at the note; each next one up to twice the previous.
  float f = frequency;
  for (auto& oscillator : oscillators) {
    oscillator.setFrequency(f);
    f = f * (unitDraw(stickRng.next()) + 1.0f);
  }
  noise->trigger(pitch, sampleRate);
}

void SynthEngine::randomizeNetwork()
{
  const double fdnTime = plain(ID::fdnTime);
  for (uint32_t k = 0; k < fdnCount; ++k) fdn[k].randomize(rng, k, fdnTime);

  chain1->randomize(rng, float(plain(ID::allpass1Time)), chain1TimeRatio);

  float chainTime = float(plain(ID::allpass2Time));
  for (auto& chain : chain2) {
    chain.randomize(rng, chainTime, 1.0f);
    chainTime = chainTime * chain2TimeRatio;
  }
}

void SynthEngine::drawTremoloFactors()
{
  // Each factor lies in [1 - spread, 1]; the product is formed in double.
  auto factor = [&](ID spread) {
    const double u = double(unitDraw(tremoloRng.next()));
    return float(plain(spread) * (u - 1.0) + 1.0);
  };
  randomDepthFactor = factor(ID::randomTremoloDepth);
  randomFrequencyFactor = factor(ID::randomTremoloFrequency);
  randomDelayFactor = factor(ID::randomTremoloDelayTime);
}

void SynthEngine::process(size_t length, const float* in0, const float* in1, float* out0, float* out1)
{
  smoothing.bufferSize = float(length);
  for (auto& network : fdn) network.repushTimes();
  chain1->repushTimes();
  for (auto& chain : chain2) chain.repushTimes();

  const bool fdnOn = integer(ID::fdn) != 0;
  const bool saturate = integer(ID::allpass1Saturation) != 0;

  for (size_t i = 0; i < length; ++i) {
    // Excitation.
    float x = pulse.process();
    if (in0) x = x + hostInput(in0[i]);
    if (in1) x = x + hostInput(in1[i]);

    // Stick; it stands still once its envelope has terminated.
    if (!envelope->isTerminated()) {
      float tone = 0.0f;
      for (auto& oscillator : oscillators) tone += oscillator.process();
      const float toneMix = stickToneMix.process();
      const float impulse = noise->process();
      const float level = envelope->process();
      x = x + (toneMix * tone + impulse) * level;
    }

    // Feedback delay network cascade; switched off, it and its smoothers freeze.
    if (fdnOn) {
      const float feedbackGain = fdnFeedback.process();
      fdnOutput = fdn[0].process(padeTanh(feedbackGain * fdnOutput + x));
      const float cascadeMix = fdnCascadeMix.process();
      for (size_t j = 1; j < fdnCount; ++j)
        fdnOutput = fdnOutput + (fdn[j].process(2.0f * fdnOutput) - fdnOutput) * cascadeMix;
      x = fdnOutput * fdnOutputScale;
    }

    // Allpass stage 1. The feedback gain scales the fed-back output after the optional saturation.
    const float fedBack = saturate ? padeTanh(stage1Output) : stage1Output;
    stage1Output = fedBack;
    const float stage1Input = x + allpass1Feedback.process() * fedBack;
    stage1Output = chain1->process(stage1Input);
    const float h1 = float(highpass1->process(double(stage1Output)));

    // Allpass stage 2: four parallel chains on the same input.
    stage2State = allpass2Feedback.process() * stage2State + h1;
    float chainSum = 0.0f;
    for (auto& chain : chain2) chainSum += chain.process(stage2State);
    stage2State = chainSum * 0.25f;
    const double h2 = highpass2->process(double(chainSum * 0.25f));
    const float stagesSum = float(h2 * 4.0 + double(h1));
    x = x + (stagesSum - x) * allpassMix.process();

    // Tremolo: one sine moves both the amplitude and a short delay.
    const float lfoFrequency = tremoloFrequency.process();
    tremoloPhase = lfoFrequency * twoPi / sampleRate + tremoloPhase;
    if (tremoloPhase >= twoPi) tremoloPhase -= twoPi;
    const float lfo = (::sinf(tremoloPhase) + 1.0f) * 0.5f;
    tremoloDelay->setTime(tremoloDelayTime.process() * lfo);
    const float depth = tremoloDepth.process();
    const float mix = tremoloMix.process();
    const float delayed = tremoloDelay->process(x);
    const float amplitude = (depth * lfo + 1.0f) - depth;
    x = x + (delayed * amplitude - x) * mix;

    // Output, the same on both channels.
    const float outputGain = gain.process();
    out0[i] = outputGain * x;
    out1[i] = outputGain * x;
  }

  // A non-finite value in a loop would stay there for ever; within a line's length it reaches
  // one of the fed-back values, and clearing the chain lets the next sound start afresh.
  if (!std::isfinite(fdnOutput) || !std::isfinite(stage1Output) || !std::isfinite(stage2State)) reset();
}

} // namespace Oracle
