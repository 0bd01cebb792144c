#include "synthengine.h"

#include <algorithm>
#include <cmath>

#include "allpass.h"
#include "allpasschunks.h"
#include "chunkedlines.h"
#include "cpufeatures.h"
#include "decayenvelope.h"
#include "delay.h"
#include "engineconstants.h"
#include "feedbackdelaynetwork.h"
#include "feedbackdelaynetworkchunks.h"
#include "highpassbiquad.h"
#include "networkcascade.h"
#include "padetanh.h"
#include "scales.h"
#include "sineoscillatorchunks.h"
#include "sineoscillatorlanes.h"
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

  const bool eightLanes = path == LanePath::eightLanes && canRun(path);
  renderBlock = eightLanes ? &SynthEngine::renderOnEightLanes : &SynthEngine::renderOnFourLanes;

  // Old buffers go before the new ones are made, so re-activation never holds two sets.
  // The networks' lines lie in one block, for the fewest large pages (see LineStorage).
  fdn.clear();
  fdn.shrink_to_fit();
  fdnLines = LineStorage();
  const size_t linePoints = FeedbackDelayNetwork::storageFor(fs, fdnLineTime);
  fdnLines = LineStorage(fdnCount * linePoints, 0.0f);
  fdn.reserve(fdnCount);
  for (size_t k = 0; k < fdnCount; ++k) fdn.emplace_back(fs, fdnLineTime, &fdnLines[k * linePoints]);

  chain1.reset();
  chain1 = std::make_unique<AllpassChain>(fs, allpassTime);
  chain2.reset();
  chain2 = std::make_unique<AllpassChains<chain2Count>>(fs, allpassTime);

  highpass1 = std::make_unique<HighpassBiquad>(hostSampleRate);
  highpass2 = std::make_unique<HighpassBiquad>(hostSampleRate);

  tremoloDelay = std::make_unique<Delay>(hostSampleRate, tremoloTime, tremoloTime);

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

void SynthEngine::reset()
{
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

void SynthEngine::startup()
{
  rng.state = integer(ID::seed);
  tremoloPhase = 0.0f;
}

void SynthEngine::setParameters()
{
  smoothing.timeInSamples = smoothing.sampleRate * float(plain(ID::smoothness));

  if (!notes.empty()) velocity = notes.back().velocity;

  auto push = [&](Control lane, float target) { controls.push(smoothing, lane, target); };
  push(gain, float(plain(ID::gain) * double(velocity)));
  fdnFeedback.push(float(plain(ID::fdnFeedback)));
  fdnCascadeMix.push(float(plain(ID::fdnCascadeMix)));
  push(allpassMix, float(plain(ID::allpassMix)));
  push(allpass1Feedback, float(plain(ID::allpass1Feedback)));
  push(allpass2Feedback, float(plain(ID::allpass2Feedback)));
  push(tremoloMix, float(plain(ID::tremoloMix)));
  push(tremoloDepth, float(plain(ID::tremoloDepth) * double(randomDepthFactor)));
  push(tremoloFrequency, float(plain(ID::tremoloFrequency) * double(randomFrequencyFactor)));
  push(tremoloDelayTime, float(plain(ID::tremoloDelayTime) * double(randomDelayFactor)));
  stickToneMix.push(float(plain(ID::stickToneMix)));

  highpass1->setCutoff(plain(ID::allpass1HighpassCutoff), highpassQ);
  highpass2->setCutoff(plain(ID::allpass2HighpassCutoff), highpassQ);
}

void SynthEngine::noteOn(int32_t noteId, int16_t pitch, float tuning, float noteVelocity)
{
  const float semitones = (float(pitch) - 69.0f) * twelfth + tuning * twelveHundredth;
  const float frequency = ::powf(2.0f, semitones) * 440.0f;
  holdNote({noteId, noteVelocity});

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
  for (size_t k = 0; k < oscillatorCount; ++k) {
    oscillators->setFrequency(k, f);
    f = f * (unitDraw(stickRng.next()) + 1.0f);
  }
  noise->trigger(pitch, sampleRate);
}

void SynthEngine::randomizeNetwork()
{
  const double fdnTime = plain(ID::fdnTime);
  for (uint32_t k = 0; k < fdnCount; ++k) fdn[k].randomize(smoothing, rng, k, fdnTime);

  chain1->randomize(smoothing, rng, float(plain(ID::allpass1Time)), chain1TimeRatio);

  float chainTime = float(plain(ID::allpass2Time));
  for (size_t c = 0; c < chain2Count; ++c) {
    chain2->randomize(smoothing, rng, chainTime, 1.0f, c);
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
  for (auto& network : fdn) network.repushTimes(smoothing);
  chain1->repushTimes(smoothing);
  chain2->repushTimes(smoothing);

  const Block block{in0, in1, out0, out1, integer(ID::fdn) != 0, integer(ID::allpass1Saturation) != 0};
  (this->*renderBlock)(block, length);

  // A non-finite value in a loop would stay there for ever; within a line's length it reaches
  // one of the fed-back values, and clearing the chain lets the next sound start afresh.
  if (!std::isfinite(fdnOutput) || !std::isfinite(stage1Output) || !std::isfinite(stage2State)) reset();
}

// Inlined where a sample at a time calls it, as the oscillators' process was before.
[[gnu::always_inline]] inline const float* SynthEngine::stickTones(float* tone, size_t samples)
{
  for (size_t m = 0; m < samples; ++m) tone[m] = oscillators->process();
  return tone;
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
  if (length >= chunkLength) beginNetworkChunks(block, networkChunked);
  for (; i + chunkLength <= length; i += chunkLength)
    renderChunk(block, i, networkChunked, i + 2 * chunkLength <= length);
  for (; i < length; ++i) // the block's last samples, short of a chunk
    renderSample(
      block, i, [&](float* tone, size_t n) { return stickTones(tone, n); },
      [&](size_t k, float x) { return fdnChunks[k].process(x); }, [&](float v) { return chain1Chunks->process(v); },
      [&](float v) { return chain2Chunks->process(v); });
}

// Built for the processors that take this path: their three-operand instructions spare the register
// copies of every arithmetic step. The arithmetic itself is the same.
ZORVALITH_WIDE void SynthEngine::renderChunk(const Block& block, size_t start, bool (&networkChunked)[fdnCount],
                                             bool chunkFollows)
{
  // Each network and chain whose delays reach back before the chunk takes it at once (256-bit
  // lanes); the others go sample by sample. Either way the samples pass in order.
  const bool chain1Chunked = chain1Chunks->beginChunk();
  const bool chain2Chunked = chain2Chunks->beginChunk();
  float stickTone[chunkLength];
  const bool stickChunked = !envelope->isTerminated() && oscillatorChunks->beginChunk(stickTone);

  // The excitation and the networks of every sample first, then the allpass stages and the rest:
  // the stages feed back only into themselves, so the samples pass each part in order either way,
  // and the long serial computations of consecutive samples can overlap. For that, stage 1 also
  // runs a sample ahead of stage 2, and the networks' ends come between them, all independent of
  // each other; the controls of every sample come first.
  float resonated[chunkLength];
  const size_t stickSamples = excitation(block, start, resonated, [&](float* tone, size_t n) {
    return stickChunked ? static_cast<const float*>(stickTone) : stickTones(tone, n);
  });
  if (block.fdnOn) cascadeChunk(networkChunked, resonated); // switched off, it and its smoothers freeze

  float control[chunkLength][controlCount];
  WideLanes::process(controls, control, chunkLength); // the controls side by side, on 256-bit lanes

  // Each stage's sections of a sample go in two parts, one before a network's end and one
  // before its next beginning, and stage 1 runs a sample ahead of stage 2: so the serial
  // computations of both stages come in short pieces between the networks' work, which fills
  // their waits. A chunked sample's sections are completed only after the next network call,
  // when the stores they read have long left.
  constexpr size_t sectionsBeforeEnd = 4;
  constexpr size_t sectionCount = AllpassChain::sectionCount;
  using Chain1 = AllpassChainsChunks<1>;
  using Chain2 = AllpassChainsChunks<chain2Count>;
  float stage1Signal = 0.0f;     // between stage 1's parts
  Lanes::Float4 stage2Signals{}; // between stage 2's parts, one chain a lane
  auto stage1Begin = [&](size_t m) {
    const float v = allpassStage1Input(resonated[m], block.saturate, control[m]);
    if (!chain1Chunked) {
      stage1Output = chain1Chunks->process(v);
      return;
    }
    if (m > 0) chain1Chunks->completeSample(m - 1);
    stage1Signal = chain1Chunks->chunkSections<0, sectionsBeforeEnd>(m, Chain1::entering(v));
  };
  auto stage1End = [&](size_t m) {
    if (chain1Chunked) stage1Output = chain1Chunks->chunkSections<sectionsBeforeEnd, sectionCount>(m, stage1Signal);
    return allpassStage1Output();
  };
  auto stage2Begin = [&](size_t m, float h1) {
    const float v = allpassStage2Input(h1, control[m]);
    if (!chain2Chunked) {
      stage2Signals = chain2Chunks->process(v);
      return;
    }
    if (m > 0) chain2Chunks->completeSample(m - 1);
    stage2Signals = chain2Chunks->chunkSections<0, sectionsBeforeEnd>(m, Chain2::entering(v));
  };
  auto stage2End = [&](size_t m, float h1) {
    if (chain2Chunked) stage2Signals = chain2Chunks->chunkSections<sectionsBeforeEnd, sectionCount>(m, stage2Signals);
    return allpassStage2Output(resonated[m], h1, control[m], stage2Signals);
  };
  stage1Begin(0);
  float h1 = stage1End(0);
  float mixed[chunkLength];
  float lfo[chunkLength];
  static_assert(fdnCount == chunkLength); // one network's end a sample
  for (size_t m = 0; m < chunkLength; ++m) {
    const bool stage1Ahead = m + 1 < chunkLength;
    if (stage1Ahead) stage1Begin(m + 1);
    stage2Begin(m, h1);
    if (networkChunked[m]) fdnChunks[m].endChunk();
    const float nextH1 = stage1Ahead ? stage1End(m + 1) : 0.0f;
    mixed[m] = stage2End(m, h1);
    h1 = nextH1;
    // The networks do not hear the stages, so each begins the next chunk here, where its work
    // fills the waits of the stages' serial computations.
    if (chunkFollows && block.fdnOn) networkChunked[m] = fdnChunks[m].beginChunk();
    // Nor does the tremolo's sine, whose phase steps on here in the same order.
    lfo[m] = tremoloLfo(control[m][tremoloFrequency]);
  }
  if (chain1Chunked) chain1Chunks->completeSample(chunkLength - 1);
  if (chain2Chunked) chain2Chunks->completeSample(chunkLength - 1);
  if (chain1Chunked) chain1Chunks->endChunk();
  if (chain2Chunked) chain2Chunks->endChunk();
  if (stickChunked) oscillatorChunks->endChunk(stickSamples);

  outputChunk(block, start, control, lfo, mixed);
}

void SynthEngine::beginNetworkChunks(const Block& block, bool (&networkChunked)[fdnCount])
{
  for (size_t k = 0; k < fdnCount; ++k) networkChunked[k] = block.fdnOn && fdnChunks[k].beginChunk();
}

// Built for the processors that take this path, as renderChunk.
ZORVALITH_WIDE void SynthEngine::cascadeChunk(const bool (&networkChunked)[fdnCount], float (&x)[chunkLength])
{
  float feedbackGain[chunkLength];
  float cascadeMix[chunkLength];
  fdnFeedback.process(feedbackGain, chunkLength);
  fdnCascadeMix.process(cascadeMix, chunkLength);

  // Networks whose outputs all came ahead whatever their inputs take those after the chunk, at
  // once (one bit each in ahead). Where every network's outputs came ahead, no sample but through
  // network 0's input waits for the one before, and the chunk goes at once on 256-bit lanes.
  FeedbackDelayNetworkChunks* const networks = fdnChunks.data(); // a local, which no store can alias
  uint32_t ahead = 0;
  bool allAhead = true;
  const float* sums[fdnCount];
  for (size_t k = 0; k < fdnCount; ++k) {
    const FeedbackDelayNetworkChunks& network = networks[k];
    const bool sumsAhead = networkChunked[k] && network.sumsAhead();
    ahead |= uint32_t(sumsAhead && network.takesAnyInput()) << k;
    allAhead = allAhead && sumsAhead;
    sums[k] = network.chunkSums();
  }
  const auto isAhead = [&](size_t k) { return (ahead >> k & 1u) != 0; };
  CascadeChunk<fdnCount> chunk;
  bool atOnce = allAhead && cascadeOnWideLanes(sums, fdnOutput, x, feedbackGain, cascadeMix, chunk);
  constexpr uint32_t everyNetwork = (1u << fdnCount) - 1;
  if (atOnce && ahead != everyNetwork) // some network at full capacity takes only bounded inputs
    for (size_t k = 0; atOnce && k < fdnCount; ++k) atOnce = isAhead(k) || networks[k].takesInputs(chunk.inputs[k]);
  if (!atOnce) {
    // Where network 0's outputs came ahead for the chunk's first samples whatever its inputs,
    // those samples go through the cascade network by network (each network's samples in order),
    // and the rest one after the other.
    size_t m = 0;
    float level = fdnOutput;
    FeedbackDelayNetworkChunks& first = networks[0];
    const size_t samplesAhead = networkChunked[0] && first.takesAnyInput() ? first.samplesAhead() : 0;
    float outputs[chunkLength] = {}; // of a network going by sample there
    if (samplesAhead > 0
        && cascadeByNetwork(sums[0], fdnOutput, x, feedbackGain, cascadeMix, chunk, [&](size_t k, const float* inputs) {
             FeedbackDelayNetworkChunks& network = networks[k];
             if (isAhead(k)) return sums[k]; // takes its inputs after the chunk
             if (networkChunked[k] && network.takesAnyInput() && network.samplesAhead() >= samplesAhead) {
               network.takeChunkInputs(inputs); // those of the later samples come with them
               return sums[k];
             }
             if (networkChunked[k])
               network.chunkSamples(0, samplesAhead, inputs, outputs);
             else
               for (size_t n = 0; n < samplesAhead; ++n) outputs[n] = network.process(inputs[n]);
             return static_cast<const float*>(outputs);
           })) {
      first.takeChunkInputs(chunk.inputs[0]);
      m = samplesAhead;
      level = chunk.output[m - 1];
    }
    for (; m < chunkLength; ++m) {
      level = cascadeSample<fdnCount>(level, x[m], feedbackGain[m], cascadeMix[m], [&](size_t k, float input) {
        if (isAhead(k)) {
          chunk.inputs[k][m] = input; // taken after the chunk
          return sums[k][m];
        }
        return networkChunked[k] ? networks[k].chunkSample(m, input) : networks[k].process(input);
      });
      chunk.output[m] = level;
    }
  }
  if (atOnce)
    for (size_t k = 0; k < fdnCount; ++k) networks[k].takeChunkInputs(chunk.inputs[k]);
  else
    for (uint32_t taking = ahead; taking != 0; taking &= taking - 1) {
      const size_t k = size_t(__builtin_ctz(taking));
      networks[k].takeChunkInputs(chunk.inputs[k]);
    }

  fdnOutput = chunk.output[chunkLength - 1];
  for (size_t m = 0; m < chunkLength; ++m) x[m] = chunk.output[m] * fdnOutputScale;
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
  float x[1];
  excitation(block, i, x, stickTone);
  return block.fdnOn ? fdnCascade(x[0], network) : x[0]; // switched off, it and its smoothers freeze
}

template <typename Chain1, typename Chain2>
void SynthEngine::finish(const Block& block, size_t i, float x, Chain1&& stage1Chain, Chain2&& stage2Chains)
{
  controls.process();
  const float* control = controls.value;
  const float h1 = allpassStage1(x, block.saturate, control, stage1Chain);
  output(block, i, control, allpassStage2(x, h1, control, stage2Chains));
}

void SynthEngine::output(const Block& block, size_t i, const float* control, float x)
{
  writeOutput(block, i, control, tremolo(x, control));
}

ZORVALITH_WIDE void SynthEngine::outputChunk(const Block& block, size_t start, const float (*control)[controlCount],
                                             const float (&lfo)[chunkLength], const float (&x)[chunkLength])
{
#if ZORVALITH_WIDE_LANES
  // The chunk's samples side by side, as withTremolo and writeOutput take each, the controls turned
  // from the samples' rows into their own.
  using namespace WideLanes;
  static_assert(controlCount == width);
  Float8 bySample[chunkLength], byControl[controlCount];
#pragma GCC unroll 8
  for (size_t m = 0; m < chunkLength; ++m) bySample[m] = load(control[m]);
  transposeEight(bySample, byControl);
  const Float8 sine = load(lfo);
  float delayTime[chunkLength];
  store(delayTime, byControl[tremoloDelayTime] * sine);
  float delayed[chunkLength];
  if (!tremoloDelay->processChunk(x, delayTime, delayed)) tremoloDelay->process(x, delayTime, delayed, chunkLength);
  const Float8 in = load(x), depth = byControl[tremoloDepth];
  const Float8 amplitude = (depth * sine + splat(1.0f)) - depth;
  const Float8 out = byControl[gain] * (in + (load(delayed) * amplitude - in) * byControl[tremoloMix]);
  store(block.out0 + start, out);
  store(block.out1 + start, out);
#else
  // The tremolo's parts take the chunk's samples in one go each, the delay with its positions in
  // registers.
  float delayTime[chunkLength];
  for (size_t m = 0; m < chunkLength; ++m) delayTime[m] = control[m][tremoloDelayTime] * lfo[m];
  float delayed[chunkLength];
  tremoloDelay->process(x, delayTime, delayed, chunkLength);
  for (size_t m = 0; m < chunkLength; ++m)
    writeOutput(block, start + m, control[m], withTremolo(x[m], delayed[m], lfo[m], control[m]));
#endif
}

[[gnu::always_inline]] inline void SynthEngine::writeOutput(const Block& block, size_t i, const float* control, float x)
{
  // The same on both channels.
  const float outputGain = control[gain];
  block.out0[i] = outputGain * x;
  block.out1[i] = outputGain * x;
}

// hostInput four samples at a time, lane by lane.
static Lanes::Float4 hostInputs(const float* in)
{
  using namespace Lanes;
  const Float4 sample = load(in), low = splat(-inputLimit), high = splat(inputLimit);
  const Float4 raised = select(lessThan(sample, low), low, sample); // std::max(sample, low)
  const Float4 held = select(lessThan(high, raised), high, raised); // std::min(raised, high)
  return zeroUnless(equal(sample, sample), held);                   // NaN counts as silence
}

template <size_t samples, typename StickTone>
size_t SynthEngine::excitation(const Block& block, size_t start, float (&x)[samples], StickTone&& stickTone)
{
  pulse.process(x, samples);
  auto addInput = [&](const float* in) {
    if constexpr (samples % Lanes::width == 0) {
      for (size_t m = 0; m < samples; m += Lanes::width)
        Lanes::store(&x[m], Lanes::load(&x[m]) + hostInputs(&in[start + m]));
    } else {
      for (size_t m = 0; m < samples; ++m) x[m] = x[m] + hostInput(in[start + m]);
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
  if constexpr (samples % Lanes::width == 0)
    for (; stickSamples == samples && m < samples; m += Lanes::width) {
      using namespace Lanes;
      const Float4 stick = (load(&toneMix[m]) * load(&tone[m]) + load(&impulse[m])) * load(&level[m]);
      store(&x[m], load(&x[m]) + stick);
    }
  for (; m < stickSamples; ++m) x[m] = x[m] + (toneMix[m] * tone[m] + impulse[m]) * level[m];
  return stickSamples;
}

template <typename Network> float SynthEngine::fdnCascade(float x, Network&& network)
{
  const float feedbackGain = fdnFeedback.process();
  const float cascadeMix = fdnCascadeMix.process();
  fdnOutput = cascadeSample<fdnCount>(fdnOutput, x, feedbackGain, cascadeMix, network);
  return fdnOutput * fdnOutputScale;
}

// The stages are inlined into the chunk's loop, where they take turns; left to itself the compiler calls them.
template <typename Chain1>
[[gnu::always_inline]] inline float SynthEngine::allpassStage1(float x, bool saturate, const float* control,
                                                               Chain1&& stage1Chain)
{
  stage1Output = stage1Chain(allpassStage1Input(x, saturate, control));
  return allpassStage1Output();
}

[[gnu::always_inline]] inline float SynthEngine::allpassStage1Input(float x, bool saturate, const float* control)
{
  // The feedback gain scales the fed-back output after the optional saturation.
  const float fedBack = saturate ? padeTanh(stage1Output) : stage1Output;
  return x + control[allpass1Feedback] * fedBack;
}

[[gnu::always_inline]] inline float SynthEngine::allpassStage1Output()
{
  return float(highpass1->process(double(stage1Output)));
}

template <typename Chain2>
[[gnu::always_inline]] inline float SynthEngine::allpassStage2(float x, float h1, const float* control,
                                                               Chain2&& stage2Chains)
{
  return allpassStage2Output(x, h1, control, stage2Chains(allpassStage2Input(h1, control)));
}

[[gnu::always_inline]] inline float SynthEngine::allpassStage2Input(float h1, const float* control)
{
  // Four parallel chains on the same input, stage 1's output h1.
  stage2State = control[allpass2Feedback] * stage2State + h1;
  return stage2State;
}

[[gnu::always_inline]] inline float SynthEngine::allpassStage2Output(float x, float h1, const float* control,
                                                                     Lanes::Float4 chainOutputs)
{
  static_assert(chain2Count == Lanes::width);
  const float chainSum = Lanes::sumInLaneOrder(chainOutputs);
  stage2State = chainSum * 0.25f;
  const double h2 = highpass2->process(double(chainSum * 0.25f));
  const float stagesSum = float(h2 * 4.0 + double(h1));
  return x + (stagesSum - x) * control[allpassMix];
}

float SynthEngine::tremolo(float x, const float* control)
{
  const float lfo = tremoloLfo(control[tremoloFrequency]);
  tremoloDelay->setTime(control[tremoloDelayTime] * lfo);
  return withTremolo(x, tremoloDelay->process(x), lfo, control);
}

[[gnu::always_inline]] inline float SynthEngine::tremoloLfo(float frequency)
{
  // One sine moves both the amplitude and a short delay.
  tremoloPhase = frequency * twoPi / sampleRate + tremoloPhase;
  if (tremoloPhase >= twoPi) tremoloPhase -= twoPi;
  return (::sinf(tremoloPhase) + 1.0f) * 0.5f;
}

[[gnu::always_inline]] inline float SynthEngine::withTremolo(float x, float delayed, float lfo, const float* control)
{
  const float depth = control[tremoloDepth];
  const float amplitude = (depth * lfo + 1.0f) - depth;
  return x + (delayed * amplitude - x) * control[tremoloMix];
}

} // namespace Steinberg::Synth
