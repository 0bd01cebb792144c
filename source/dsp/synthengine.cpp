/*
 * Runs one resonating chain that notes excite but never restart: stick and host input pass through
 * a cascade of delay networks, two allpass stages, then a tremolo delay and the output gain. setup
 * comes first, as it creates the objects the other methods dereference. In each block
 * setParameters sets the smoothers' targets and process then glides towards them, while note-ons
 * redraw delay times and tremolo factors. The four-lane and eight-lane paths share the signal
 * state, and one sample's feedback values live here, outside the networks and chains.
 */
#include "synthengine.h"

#include <cmath>

#include "allpass.h"
#include "allpasschunks.h"
#include "cpufeatures.h"
#include "decayenvelope.h"
#include "delay.h"
#include "engineconstants.h"
#include "feedbackdelaynetwork.h"
#include "feedbackdelaynetworkchunks.h"
#include "highpassbiquad.h"
#include "networkcascade.h"
#include "scales.h"
#include "sineoscillatorchunks.h"
#include "sineoscillatorlanes.h"
#include "synthenginesteps.h"
#include "velvetnoise.h"
#include "widelanes.h"

namespace Steinberg::Synth {

using namespace SomeDSP;
using namespace SomeDSP::EngineConstants;
using ID = ParameterId::ID;

SynthEngine::SynthEngine() = default;
SynthEngine::~SynthEngine() = default;

void SynthEngine::setup(double hostSampleRate, LanePath path)
{
  const float fs = float(hostSampleRate);
  sampleRate = fs;
  smoothing.sampleRate = fs;
  // A 10 ms glide, about 441 samples at 44100 Hz, which holds until setParameters puts the
  // smoothness parameter in its place.
  smoothing.timeInSamples = fs * 0.01f;

  notes.reserve(maxHeldNotes);
  notes.clear();

  // The eight-lane companions refer to the units they run, so they go first.
  oscillatorChunks.reset();
  fdnChunks.clear();
  fdnChunks.shrink_to_fit();
  chain1Chunks.reset();
  chain2Chunks.reset();

  envelope = std::make_unique<DecayEnvelope>(fs);
  oscillators = std::make_unique<SineOscillatorLanes<oscillatorCount>>(fs);
  noise = std::make_unique<VelvetNoise>(fs, hostSampleRate);

  // A request for eight lanes on a processor that cannot run them falls back to four. The choice
  // is kept only in this member pointer, which lanePath compares to report it.
  const bool eightLanes = path == LanePath::eightLanes && canRun(path);
  renderBlock = eightLanes ? &SynthEngine::renderOnEightLanes : &SynthEngine::renderOnFourLanes;

  // Old buffers go before the new ones are made, so re-activation never holds two sets.
  // The networks' lines lie in one block, for the fewest large pages (see LineStorage).
  fdn.clear();
  fdn.shrink_to_fit();
  // The networks that were given pointers into this block are already destroyed, so it can be
  // freed here, before the larger or smaller new one is allocated.
  fdnLines = LineStorage();
  const size_t linePoints = FeedbackDelayNetwork::storageFor(fs, fdnLineTime);
  fdnLines = LineStorage(fdnCount * linePoints, 0.0f);
  // Once filled, this vector must not grow or be reordered: the companions made below are built on
  // its elements, and a reallocation would leave them dangling.
  fdn.reserve(fdnCount);
  for (size_t k = 0; k < fdnCount; ++k) fdn.emplace_back(fs, fdnLineTime, &fdnLines[k * linePoints]);

  chain1.reset();
  chain1 = std::make_unique<AllpassChain>(fs, allpassTime);
  chain2.reset();
  chain2 = std::make_unique<AllpassChains<chain2Count>>(fs, allpassTime);

  highpass1 = std::make_unique<HighpassBiquad>(hostSampleRate);
  highpass2 = std::make_unique<HighpassBiquad>(hostSampleRate);

  tremoloDelay = std::make_unique<Delay>(hostSampleRate, tremoloTime, tremoloTime);

  // Companions come last because each is built on a finished object. On four lanes they stay
  // empty, and renderOnFourLanes never touches them.
  if (eightLanes) {
    oscillatorChunks = std::make_unique<SineOscillatorChunks<oscillatorCount>>(*oscillators);
    fdnChunks.reserve(fdnCount);
    for (auto& network : fdn) fdnChunks.emplace_back(network);
    chain1Chunks = std::make_unique<AllpassChainsChunks<1>>(*chain1);
    chain2Chunks = std::make_unique<AllpassChainsChunks<chain2Count>>(*chain2);
  }

  // Smoothers start at their plain values, without velocity and random tremolo factors.
  fdnFeedback.reset(float(plain(ID::fdnFeedback)));
  fdnCascadeMix.reset(float(plain(ID::fdnCascadeMix)));
  controls.reset(allpassMix, float(plain(ID::allpassMix)));
  controls.reset(allpass1Feedback, float(plain(ID::allpass1Feedback)));
  controls.reset(allpass2Feedback, float(plain(ID::allpass2Feedback)));
  controls.reset(tremoloMix, float(plain(ID::tremoloMix)));
  controls.reset(tremoloDepth, float(plain(ID::tremoloDepth)));
  controls.reset(tremoloFrequency, float(plain(ID::tremoloFrequency)));
  controls.reset(tremoloDelayTime, float(plain(ID::tremoloDelayTime)));
  stickToneMix.reset(float(plain(ID::stickToneMix)));
  controls.reset(gain, float(plain(ID::gain)));

  // No target leaves [0, the parameter's largest value]: velocity and the random tremolo
  // factors are at most 1. Held there, no overshooting glide can turn a loop unstable.
  fdnFeedback.limit(0.0f, float(Scales::fdnFeedbackScale.max));
  fdnCascadeMix.limit(0.0f, float(Scales::fdnCascadeMixScale.max));
  controls.limit(allpassMix, 0.0f, float(Scales::unitScale.max));
  controls.limit(allpass1Feedback, 0.0f, float(Scales::allpassFeedbackScale.max));
  controls.limit(allpass2Feedback, 0.0f, float(Scales::allpassFeedbackScale.max));
  controls.limit(tremoloMix, 0.0f, float(Scales::unitScale.max));
  controls.limit(tremoloDepth, 0.0f, float(Scales::unitScale.max));
  controls.limit(tremoloFrequency, 0.0f, float(Scales::tremoloFrequencyScale.max));
  controls.limit(tremoloDelayTime, 0.0f, float(Scales::tremoloDelayTimeScale.max));
  stickToneMix.limit(0.0f, float(Scales::stickToneMixScale.max));
  controls.limit(gain, 0.0f, float(Scales::gainScale.max));

  reset();
  startup();
}

// Clears what rings, but leaves the held notes, smoothers, tremolo factors and stick parts alone.
// process also calls this while rendering, so it has to stay fit for the audio thread.
void SynthEngine::reset()
{
  // This value and the two like it below carry feedback outside the chains and networks. Clearing
  // only those would feed the old sound, or a non-finite value, straight back in.
  stage1Output = 0.0f;
  chain1->clear();
  highpass1->clear();
  stage2State = 0.0f;
  chain2->clear();
  highpass2->clear();
  fdnOutput = 0.0f;
  for (auto& network : fdn) network.reset();
  tremoloDelay->reset();
  rng.state = integer(ID::seed);
  tremoloPhase = 0.0f;
}

// Ringing tails carry on. The stick and tremolo generators are not reseeded here; their own
// retrigger switches do that at note-on.
void SynthEngine::startup()
{
  rng.state = integer(ID::seed);
  tremoloPhase = 0.0f;
}

void SynthEngine::setParameters()
{
  // Seconds to samples: 0.1 at 48000 Hz gives 4800. It is set before the pushes because they are
  // handed this context.
  smoothing.timeInSamples = smoothing.sampleRate * float(plain(ID::smoothness));

  // With no note held the last velocity stays, so a released sound keeps its level while it rings
  // out. If notes of velocity 0.5 and then 1.0 are held and the second is released, the gain
  // glides back to the level for 0.5.
  if (!notes.empty()) velocity = notes.back().velocity;

  auto push = [&](Control lane, float target) { controls.push(smoothing, lane, target); };
  push(gain, float(plain(ID::gain) * double(velocity)));
  fdnFeedback.push(float(plain(ID::fdnFeedback)));
  fdnCascadeMix.push(float(plain(ID::fdnCascadeMix)));
  push(allpassMix, float(plain(ID::allpassMix)));
  push(allpass1Feedback, float(plain(ID::allpass1Feedback)));
  push(allpass2Feedback, float(plain(ID::allpass2Feedback)));
  push(tremoloMix, float(plain(ID::tremoloMix)));
  // The three random factors are 0 until the first note-on, so these targets are 0 until then.
  // Factors drawn later take effect at the next call of this method.
  push(tremoloDepth, float(plain(ID::tremoloDepth) * double(randomDepthFactor)));
  push(tremoloFrequency, float(plain(ID::tremoloFrequency) * double(randomFrequencyFactor)));
  push(tremoloDelayTime, float(plain(ID::tremoloDelayTime) * double(randomDelayFactor)));
  stickToneMix.push(float(plain(ID::stickToneMix)));

  highpass1->setCutoff(plain(ID::allpass1HighpassCutoff), highpassQ);
  highpass2->setCutoff(plain(ID::allpass2HighpassCutoff), highpassQ);
}

// The velocity is only stored here; the gain follows at the next setParameters. With the stick
// off, a note still redraws the network and the tremolo factors.
void SynthEngine::noteOn(int32_t noteId, int16_t pitch, float tuning, float noteVelocity)
{
  // The exponent is in octaves despite its name: pitch 81 with no tuning gives (81 - 69) / 12 = 1,
  // hence 880 Hz.
  const float semitones = (float(pitch) - 69.0f) * twelfth + tuning * twelveHundredth;
  const float frequency = ::powf(2.0f, semitones) * 440.0f;
  holdNote({noteId, noteVelocity});

  const uint32_t seed = integer(ID::seed);
  if (integer(ID::stick) != 0) strikeStick(pitch, frequency, seed);

  // Reseeding makes each note draw the same network; otherwise the sequence runs on and successive
  // notes differ.
  if (integer(ID::retriggerTime) != 0) rng.state = seed;
  randomizeNetwork();

  if (integer(ID::retriggerTremolo) != 0) tremoloRng.state = seed;
  drawTremoloFactors();
}

void SynthEngine::noteOff(int32_t noteId)
{
  // Erasing keeps the order, so the back of the list is still the newest note. The loop must end
  // after the erase, which invalidates the iterator; an unknown id changes nothing.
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
  // The newest note goes last, where setParameters looks for the velocity. A 129th note pushes out
  // the oldest, whose later note-off then finds nothing.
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
  for (size_t k = 0; k < oscillatorCount; ++k) {
    oscillators->setFrequency(k, f);
    // From 440 Hz, draws of 0.5 and 0.25 give 660 and then 825 Hz. The last oscillator also makes
    // a draw, so each strike advances the generator by oscillatorCount.
    f = f * (unitDraw(stickRng.next()) + 1.0f);
  }
  noise->trigger(pitch, sampleRate);
}

// All draws come from one generator, so their order is part of the sound: moving a call would
// change what a given seed yields.
void SynthEngine::randomizeNetwork()
{
  const double fdnTime = plain(ID::fdnTime);
  for (uint32_t k = 0; k < fdnCount; ++k) fdn[k].randomize(smoothing, rng, k, fdnTime);

  chain1->randomize(smoothing, rng, float(plain(ID::allpass1Time)), chain1TimeRatio);

  float chainTime = float(plain(ID::allpass2Time));
  for (size_t c = 0; c < chain2Count; ++c) {
    chain2->randomize(smoothing, rng, chainTime, 1.0f, c);
    // With ratio r and first time t, the four chains get t, t r, t r² and t r³.
    chainTime = chainTime * chain2TimeRatio;
  }
}

void SynthEngine::drawTremoloFactors()
{
  // Each factor lies in [1 - spread, 1]; the product is formed in double.
  auto factor = [&](ID spread) {
    const double u = double(unitDraw(tremoloRng.next()));
    // A spread of 0.4 and a draw of 0.25 give 0.4 * (0.25 - 1) + 1 = 0.7; a spread of 0 gives
    // exactly 1. The draw is made either way, so one spread never shifts the other factors' draws.
    return float(plain(spread) * (u - 1.0) + 1.0);
  };
  randomDepthFactor = factor(ID::randomTremoloDepth);
  randomFrequencyFactor = factor(ID::randomTremoloFrequency);
  randomDelayFactor = factor(ID::randomTremoloDelayTime);
}

void SynthEngine::process(size_t length, const float* in0, const float* in1, float* out0, float* out1)
{
  // The block size must be in the context before the repushes below, which receive it.
  smoothing.bufferSize = float(length);
  for (auto& network : fdn) network.repushTimes(smoothing);
  chain1->repushTimes(smoothing);
  chain2->repushTimes(smoothing);

  const Block block{in0, in1, out0, out1, integer(ID::fdn) != 0, integer(ID::allpass1Saturation) != 0};
  (this->*renderBlock)(block, length);

  // A non-finite value in a loop would stay there for ever; within a line's length it reaches
  // one of the fed-back values, and clearing the chain lets the next sound start afresh.
  if (!std::isfinite(fdnOutput) || !std::isfinite(stage1Output) || !std::isfinite(stage2State)) reset();
}

void SynthEngine::renderOnFourLanes(const Block& block, size_t length)
{
  for (size_t i = 0; i < length; ++i)
    renderSample(
      block, i, [&](float* tone, size_t n) { return stickTones(tone, n); },
      [&](size_t k, float x) { return fdn[k].process(x); }, [&](float v) { return chain1->process(v); },
      [&](float v) { return chain2->process(v); });
}

void SynthEngine::renderOnEightLanes(const Block& block, size_t length)
{
  size_t i = 0;
  bool networkChunked[fdnCount] = {};
  // Only the first chunk's networks begin here; each later chunk is begun inside the one before
  // it. As the last chunk begins none, no network is left mid-chunk when the single samples start.
  if (length >= chunkLength) beginNetworkChunks(block, networkChunked);
  // With chunks of 8 and a length of 20, chunks start at 0 and 8. The first is told another
  // follows (0 + 16 <= 20), the second is not (8 + 16 > 20), and 4 samples remain.
  for (; i + chunkLength <= length; i += chunkLength)
    renderChunk(block, i, networkChunked, i + 2 * chunkLength <= length);
  for (; i < length; ++i) // the block's last samples, short of a chunk
    renderSample(
      block, i, [&](float* tone, size_t n) { return stickTones(tone, n); },
      [&](size_t k, float x) { return fdnChunks[k].process(x); }, [&](float v) { return chain1Chunks->process(v); },
      [&](float v) { return chain2Chunks->process(v); });
}

void SynthEngine::beginNetworkChunks(const Block& block, bool (&networkChunked)[fdnCount])
{
  // With the networks off, beginChunk is not called and every flag is false, so no endChunk
  // follows either.
  for (size_t k = 0; k < fdnCount; ++k) networkChunked[k] = block.fdnOn && fdnChunks[k].beginChunk();
}

template <typename StickTone, typename Network, typename Chain1, typename Chain2>
void SynthEngine::renderSample(const Block& block, size_t i, StickTone&& stickTone, Network&& network,
                               Chain1&& stage1Chain, Chain2&& stage2Chains)
{
  finish(block, i, resonate(block, i, stickTone, network), stage1Chain, stage2Chains);
}

template <typename StickTone, typename Network>
float SynthEngine::resonate(const Block& block, size_t i, StickTone&& stickTone, Network&& network)
{
  // An array of one, since excitation takes its sample count from the array's size.
  float x[1];
  excitation(block, i, x, stickTone);
  return block.fdnOn ? fdnCascade(x[0], network) : x[0]; // switched off, it and its smoothers freeze
}

template <typename Chain1, typename Chain2>
void SynthEngine::finish(const Block& block, size_t i, float x, Chain1&& stage1Chain, Chain2&& stage2Chains)
{
  // The bank advances exactly once a sample, before any stage reads it, so all stages see the same
  // instant's values.
  controls.process();
  const float* control = controls.value;
  const float h1 = allpassStage1(x, block.saturate, control, stage1Chain);
  output(block, i, control, allpassStage2(x, h1, control, stage2Chains));
}

void SynthEngine::output(const Block& block, size_t i, const float* control, float x)
{
  // The gain comes after the tremolo, so the delay line holds the signal without gain and a gain
  // change also acts on sound already delayed.
  writeOutput(block, i, control, tremolo(x, control));
}

template <typename Network> float SynthEngine::fdnCascade(float x, Network&& network)
{
  const float feedbackGain = fdnFeedback.process();
  const float cascadeMix = fdnCascadeMix.process();
  // The unscaled value is stored for feedback and only the returned one is scaled; storing the
  // scaled one would change the loop's gain.
  fdnOutput = cascadeSample<fdnCount>(fdnOutput, x, feedbackGain, cascadeMix, network);
  return fdnOutput * fdnOutputScale;
}

// The stages of one sample, their parts around the chains from synthenginesteps.h (the chunk's
// loop takes those parts in turns itself); inlined into finish.
template <typename Chain1>
[[gnu::always_inline]] inline float SynthEngine::allpassStage1(float x, bool saturate, const float* control,
                                                               Chain1&& stage1Chain)
{
  // The chain's input is formed from the previous sample's stage1Output before this assignment
  // replaces it.
  stage1Output = stage1Chain(allpassStage1Input(x, saturate, control));
  return allpassStage1Output();
}

template <typename Chain2>
[[gnu::always_inline]] inline float SynthEngine::allpassStage2(float x, float h1, const float* control,
                                                               Chain2&& stage2Chains)
{
  return allpassStage2Output(x, h1, control, stage2Chains(allpassStage2Input(h1, control)));
}

float SynthEngine::tremolo(float x, const float* control)
{
  const float lfo = tremoloLfo(control[tremoloFrequency]);
  // The time is set before the delay runs so that this sample uses it. As the sine lies in [0, 1],
  // a control of 0.004 s and a sine of 0.5 give 0.002 s, and the control's own value is the
  // longest delay.
  tremoloDelay->setTime(control[tremoloDelayTime] * lfo);
  return withTremolo(x, tremoloDelay->process(x), lfo, control);
}

} // namespace Steinberg::Synth
