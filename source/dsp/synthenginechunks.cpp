// The eight-lane path's chunks: built at -O3 with the other chunk units (see CMakeLists.txt), apart
// from the rest of the engine, whose four-lane path runs slower at -O3.
#include <cmath>

#include "allpass.h"
#include "allpasschunks.h"
#include "cpufeatures.h"
#include "delay.h"
#include "engineconstants.h"
#include "feedbackdelaynetwork.h"
#include "feedbackdelaynetworkchunks.h"
#include "networkcascade.h"
#include "sineoscillatorchunks.h"
#include "synthengine.h"
#include "synthenginesteps.h"
#include "widelanes.h"

namespace Steinberg::Synth {

using namespace SomeDSP;
using namespace SomeDSP::EngineConstants;

// Built for the processors that take this path: their three-operand instructions spare the register
// copies of every arithmetic step. The arithmetic itself is the same.
ZORVALITH_WIDE void SynthEngine::renderChunk(const Block& block, size_t start, bool (&networkChunked)[fdnCount],
                                             bool chunkFollows)
{
  // Each network and chain whose delays reach back before the chunk takes it at once (256-bit
  // lanes); the others go sample by sample. Either way the samples pass in order.
  const bool chain1Chunked = chain1Chunks->beginChunk();
  const bool chain2Chunked = chain2Chunks->beginChunk();
  if (chain1Chunked && chain2Chunked)
    renderChunkWith<true>(block, start, networkChunked, chunkFollows, true, true);
  else
    renderChunkWith<false>(block, start, networkChunked, chunkFollows, chain1Chunked, chain2Chunked);
}

// Built for the processors that take this path, as renderChunk.
template <bool bothChainsChunked>
ZORVALITH_WIDE void SynthEngine::renderChunkWith(const Block& block, size_t start, bool (&networkChunked)[fdnCount],
                                                 bool chunkFollows, bool chain1Chunked, bool chain2Chunked)
{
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
  // Stage 2's high-pass feeds nothing back: it takes the chunk's samples after the loop, in one go.
  float stage2Means[chunkLength];   // of the chains' outputs
  float stage1Results[chunkLength]; // stage 1's high-passed outputs
  const bool chunked1 = bothChainsChunked || chain1Chunked;
  const bool chunked2 = bothChainsChunked || chain2Chunked;
  const bool saturate = block.saturate;
  const bool beginNext = chunkFollows && block.fdnOn;
  float stage1Signal = 0.0f;     // between stage 1's parts
  Lanes::Float4 stage2Signals{}; // between stage 2's parts, one chain a lane
  // A stage's chain on sample m, input v: where the chain takes the chunk, its first sections into
  // between (once the sample before is complete); else the whole chain into output. lastSections
  // then takes between through the other sections into output.
  auto firstSections = [&](auto& chain, bool chunked, size_t m, float v, auto& output, auto& between) {
    if (!chunked) {
      output = chain.process(v);
      return;
    }
    if (m > 0) chain.completeSample(m - 1);
    between = chain.template chunkSections<0, sectionsBeforeEnd>(m, chain.entering(v));
  };
  auto lastSections = [&](auto& chain, bool chunked, size_t m, auto& output, auto between) {
    if (chunked) output = chain.template chunkSections<sectionsBeforeEnd, sectionCount>(m, between);
  };
  auto stage1Begin = [&](size_t m) {
    firstSections(*chain1Chunks, chunked1, m, allpassStage1Input(resonated[m], saturate, control[m]), stage1Output,
                  stage1Signal);
  };
  auto stage1End = [&](size_t m) {
    lastSections(*chain1Chunks, chunked1, m, stage1Output, stage1Signal);
    stage1Results[m] = allpassStage1Output();
  };
  auto stage2Begin = [&](size_t m) {
    firstSections(*chain2Chunks, chunked2, m, allpassStage2Input(stage1Results[m], control[m]), stage2Signals,
                  stage2Signals);
  };
  auto stage2End = [&](size_t m) {
    lastSections(*chain2Chunks, chunked2, m, stage2Signals, stage2Signals);
    stage2Means[m] = allpassStage2Sum(stage2Signals);
  };
  float tremoloSines[chunkLength]; // their lfos formed after the loop, side by side
  // Sample m; stage 1 has passed it. The first and last samples go apart from the loop, which
  // then tests neither.
  auto sample = [&](size_t m) __attribute__((always_inline))
  {
    const bool stage1Ahead = m + 1 < chunkLength;
    if (stage1Ahead) stage1Begin(m + 1);
    stage2Begin(m);
    if (networkChunked[m]) fdnChunks[m].endChunk();
    if (stage1Ahead) stage1End(m + 1);
    stage2End(m);
    // The networks do not hear the stages, so each begins the next chunk here, where its work
    // fills the waits of the stages' serial computations.
    if (beginNext) networkChunked[m] = fdnChunks[m].beginChunk();
    // Nor does the tremolo's sine, whose phase steps on here in the same order.
    tremoloSines[m] = tremoloSine(control[m][tremoloFrequency]);
  };
  stage1Begin(0);
  stage1End(0);
  sample(0);
  static_assert(fdnCount == chunkLength); // one network's end a sample
  for (size_t m = 1; m + 1 < chunkLength; ++m) sample(m);
  sample(chunkLength - 1);
  if (chunked1) chain1Chunks->completeSample(chunkLength - 1);
  if (chunked2) chain2Chunks->completeSample(chunkLength - 1);
  if (chunked1) chain1Chunks->endChunk();
  if (chunked2) chain2Chunks->endChunk();
  if (stickChunked) oscillatorChunks->endChunk(stickSamples);
  double highpassed[chunkLength];
  for (size_t m = 0; m < chunkLength; ++m) highpassed[m] = double(stage2Means[m]);
  highpass2->process(highpassed);
  float mixed[chunkLength], lfo[chunkLength];
  for (size_t m = 0; m < chunkLength; ++m) {
    mixed[m] = allpassStagesMix(resonated[m], stage1Results[m], highpassed[m], control[m]);
    lfo[m] = tremoloLfoOfSine(tremoloSines[m]);
  }

  outputChunk(block, start, control, lfo, mixed);
}

// Built for the processors that take this path, as renderChunk.
ZORVALITH_WIDE void SynthEngine::cascadeChunk(const bool (&networkChunked)[fdnCount], float (&x)[chunkLength])
{
  float feedbackGain[chunkLength];
  float cascadeMix[chunkLength];
  fdnFeedback.process(feedbackGain, chunkLength);
  fdnCascadeMix.process(cascadeMix, chunkLength);

  // Where every network's outputs came ahead, no sample but through network 0's input waits for
  // the one before, and the chunk goes at once on 256-bit lanes. Each network takes its inputs as
  // they are formed, those of samples that then go one by one again later.
  FeedbackDelayNetworkChunks* const networks = fdnChunks.data(); // a local, which no store can alias
  // Network 0, whose short lines go by sample in most chunks where any do, is asked first; the
  // others then all at once, without a branch each.
  bool allAhead = networkChunked[0] && networks[0].sumsAhead();
  bool anyInputs = networks[0].takesAnyInput(); // taken by every network
  if (allAhead)
#pragma GCC unroll 8
    for (size_t k = 1; k < fdnCount; ++k) {
      allAhead &= networkChunked[k] & networks[k].sumsAhead();
      anyInputs &= networks[k].takesAnyInput();
    }
  float output[chunkLength];
  const auto endCascade = [&](const float* cascadeOutput) {
    fdnOutput = cascadeOutput[chunkLength - 1];
    for (size_t m = 0; m < chunkLength; ++m) x[m] = cascadeOutput[m] * fdnOutputScale;
  };
#if ZORVALITH_WIDE_LANES
  using WideLanes::Float8;
  if (allAhead && anyInputs) {
    const auto takingAfter = [&](size_t k, Float8 inputs) ZORVALITH_WIDE {
      networks[k].takeChunkInputs(inputs);
      return networks[k].chunkSums();
    };
    networks[0].takeChunkInputs(
      cascadeByNetwork<fdnCount>(networks[0].chunkSums(), fdnOutput, x, feedbackGain, cascadeMix, output, takingAfter));
    endCascade(output);
    return;
  }
#endif
  if (allAhead) { // some network at full capacity takes only bounded inputs
    const float* sums[fdnCount];
    for (size_t k = 0; k < fdnCount; ++k) sums[k] = networks[k].chunkSums();
    CascadeChunk<fdnCount> chunk;
    bool atOnce = cascadeOnWideLanes(sums, fdnOutput, x, feedbackGain, cascadeMix, chunk);
    for (size_t k = 0; atOnce && k < fdnCount; ++k) atOnce = networks[k].takesInputs(chunk.inputs[k]);
    if (atOnce) {
      for (size_t k = 0; k < fdnCount; ++k) networks[k].takeChunkInputs(chunk.inputs[k]);
      endCascade(chunk.output);
      return;
    }
  }

  // Where network 0's outputs came ahead for the chunk's first samples whatever its inputs, those
  // samples go through the cascade network by network (each network's samples in order), and the
  // rest one after the other.
  size_t m = 0;
  float level = fdnOutput;
  float firstInputs[chunkLength]; // network 0's, where its first samples went network by network
#if ZORVALITH_WIDE_LANES
  FeedbackDelayNetworkChunks& first = networks[0];
  const size_t samplesAhead = networkChunked[0] && first.takesAnyInput() ? first.samplesAhead() : 0;
  if (samplesAhead > 0) {
    // Each network takes those samples' inputs at once where its outputs came ahead as far (most
    // do: so hinted, the cascade's level stays in a register past the calls of the others), else
    // goes through them one by one.
    float in[chunkLength];
    float out[chunkLength] = {}; // of a network going by sample there
    const auto firstSamples = [&](size_t k, Float8 inputs) ZORVALITH_WIDE {
      FeedbackDelayNetworkChunks& network = networks[k];
      if (__builtin_expect(networkChunked[k] && network.takesAnyInput() && network.samplesAhead() >= samplesAhead, 1)) {
        network.takeChunkInputs(inputs); // those of the later samples come again with them
        return network.chunkSums();
      }
      WideLanes::store(in, inputs);
      if (networkChunked[k])
        network.chunkSamples(0, samplesAhead, in, out);
      else
        for (size_t n = 0; n < samplesAhead; ++n) out[n] = network.process(in[n]);
      return static_cast<const float*>(out);
    };
    WideLanes::store(
      firstInputs,
      cascadeByNetwork<fdnCount>(first.chunkSums(), fdnOutput, x, feedbackGain, cascadeMix, output, firstSamples));
    first.takeChunkInputs(firstInputs);
    m = samplesAhead;
    level = output[m - 1];
  }
#else
  constexpr size_t samplesAhead = 0; // no network takes a chunk at once
#endif
  for (; m < chunkLength; ++m) {
    // Network 0's input of the first sample after those came with theirs.
    const float input0 = m != 0 && m == samplesAhead ? firstInputs[m] : padeTanh(feedbackGain[m] * level + x[m]);
    level = cascadeFrom<fdnCount>(input0, cascadeMix[m], [&](size_t k, float input) {
      return networkChunked[k] ? networks[k].chunkSample(m, input) : networks[k].process(input);
    });
    output[m] = level;
  }
  endCascade(output);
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

} // namespace Steinberg::Synth
