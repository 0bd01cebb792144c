// The synthesis engine: one continuously ringing chain of resonators, struck by note-ons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cpufeatures.h"
#include "largepages.h"
#include "lcg32.h"
#include "linearsmoother.h"
#include "parameter.h"
#include "pulse.h"
#include "widelanes.h"

namespace SomeDSP {
template <size_t chains> class AllpassChains;
template <size_t chains> class AllpassChainsChunks;
class DecayEnvelope;
class Delay;
class FeedbackDelayNetwork;
class FeedbackDelayNetworkChunks;
class HighpassBiquad;
template <size_t n> class SineOscillatorLanes;
template <size_t n> class SineOscillatorChunks;
class VelvetNoise;
} // namespace SomeDSP

namespace Steinberg::Synth {

using SomeDSP::LanePath;

// One held note: it only supplies the output velocity.
struct NoteInfo {
  int32_t noteId;
  float velocity; // 0 to 1
};

class SynthEngine {
public:
  ParameterTable param;

  SynthEngine();
  ~SynthEngine();
  SynthEngine(const SynthEngine&) = delete;
  SynthEngine& operator=(const SynthEngine&) = delete;

  // Builds every DSP object for the sample rate (Hz), clears all state and seeds the generators.
  // Blocks are rendered on path from here on where this processor can run it, else on four lanes.
  void setup(double sampleRate, LanePath path = SomeDSP::fastestLanePath());
  // The path that blocks are rendered on.
  LanePath lanePath() const
  {
    return renderBlock == &SynthEngine::renderOnEightLanes ? LanePath::eightLanes : LanePath::fourLanes;
  }
  // Clears all signal state and restarts the network generator from the seed.
  void reset();
  // Transport start: restarts the network generator and the tremolo phase.
  void startup();
  // Once per block: reads the table and pushes new smoother targets and filter cutoffs.
  void setParameters();
  // Strikes the chain; pitch is a note number (69 = A4), tuning in cents, velocity in [0, 1].
  void noteOn(int32_t noteId, int16_t pitch, float tuning, float velocity);
  // Forgets the oldest held note with this id; the sound rings on.
  void noteOff(int32_t noteId);
  // Renders length samples into both outputs; either input may be null.
  void process(size_t length, const float* in0, const float* in1, float* out0, float* out1);

private:
  static constexpr size_t maxHeldNotes = 128;
  static constexpr size_t oscillatorCount = 16;
  static constexpr size_t fdnCount = 8;
  static constexpr size_t chain2Count = 4;

  // Lanes of controls; tremoloFrequency in Hz, tremoloDelayTime in seconds.
  enum Control : size_t {
    allpassMix,
    allpass1Feedback,
    allpass2Feedback,
    tremoloMix,
    tremoloDepth,
    tremoloFrequency,
    tremoloDelayTime,
    gain,
    controlCount
  };

  double plain(ParameterId::ID id) const { return param.values[id]->getPlainValue(); }
  uint32_t integer(ParameterId::ID id) const { return param.values[id]->getPlainInt(); }
  void holdNote(const NoteInfo& note);
  void strikeStick(int16_t pitch, float frequency, uint32_t seed);
  void randomizeNetwork();
  void drawTremoloFactors();

  // One block's buffers and switches.
  struct Block {
    const float* in0; // either input may be null
    const float* in1;
    float* out0;
    float* out1;
    bool fdnOn;
    bool saturate; // stage 1's fed-back output through padeTanh
  };
  // The block's length samples, one at a time on four lanes.
  void renderOnFourLanes(const Block& block, size_t length);
  // The same on eight lanes, a chunk at a time where the block has chunks left.
  void renderOnEightLanes(const Block& block, size_t length);
  // chunkLength samples from start on eight lanes, the networks and chains a chunk at a time
  // where they can. networkChunked says which networks take this chunk at once (their beginChunk
  // has run); where chunkFollows, the networks begin the block's next chunk within this one, and
  // networkChunked then says it for that chunk.
  void renderChunk(const Block& block, size_t start, bool (&networkChunked)[fdnCount], bool chunkFollows);
  // renderChunk once the chains began the chunk, saying which take it at once; compiled apart for
  // chunks that both take, where it tests neither.
  template <bool bothChainsChunked>
  ZORVALITH_WIDE void renderChunkWith(const Block& block, size_t start, bool (&networkChunked)[fdnCount],
                                      bool chunkFollows, bool chain1Chunked, bool chain2Chunked);
  // Begins a chunk for every network, saying which take it at once (none when they are off).
  void beginNetworkChunks(const Block& block, bool (&networkChunked)[fdnCount]);
  // The networks' cascade over the chunk on its excitation x, which it replaces by the cascade's
  // output.
  void cascadeChunk(const bool (&networkChunked)[fdnCount], float (&x)[SomeDSP::chunkLength]);
  // The per-sample flow, stage by stage in signal order; stickTone(tone, n) gives the sums of the
  // stick oscillators' next n outputs (in tone, or where it has them already),
  // network(k, x), stage1Chain(v) and stage2Chains(v) run network k and the allpass chains one
  // sample.
  template <typename StickTone, typename Network, typename Chain1, typename Chain2>
  void renderSample(const Block& block, size_t i, StickTone&& stickTone, Network&& network, Chain1&& stage1Chain,
                    Chain2&& stage2Chains);
  // Its two parts: the excitation through the networks, then the rest on to the output.
  template <typename StickTone, typename Network>
  float resonate(const Block& block, size_t i, StickTone&& stickTone, Network&& network);
  template <typename Chain1, typename Chain2>
  void finish(const Block& block, size_t i, float x, Chain1&& stage1Chain, Chain2&& stage2Chains);
  // The sums of the stick oscillators' next samples outputs, into tone, which it returns.
  const float* stickTones(float* tone, size_t samples);
  // The excitation of samples samples from start on, into x; returns how many of them the stick
  // took (it stops where its envelope terminates).
  template <size_t samples, typename StickTone>
  size_t excitation(const Block& block, size_t start, float (&x)[samples], StickTone&& stickTone);
  template <typename Network> float fdnCascade(float x, Network&& network);
  // Allpass stage 1 on the stages' input x, returning its highpassed output h1; then stage 2 on
  // that, returning the stages' mix with x.
  template <typename Chain1> float allpassStage1(float x, bool saturate, const float* control, Chain1&& stage1Chain);
  template <typename Chain2> float allpassStage2(float x, float h1, const float* control, Chain2&& stage2Chains);
  // Their parts around the chains: each stage's chain input, and from the chains' outputs
  // (stage 1's in stage1Output) the stage's result.
  float allpassStage1Input(float x, bool saturate, const float* control);
  float allpassStage1Output();
  float allpassStage2Input(float h1, const float* control);
  float allpassStage2Output(float x, float h1, const float* control, SomeDSP::Lanes::Float4 chainOutputs);
  // Stage 2's output in its parts: the mean of the chains' outputs (fed back, and then
  // high-passed into h2), and the stages' outputs h1 and h2 mixed with x.
  float allpassStage2Sum(SomeDSP::Lanes::Float4 chainOutputs);
  static float allpassStagesMix(float x, float h1, double h2, const float* control);
  // The tremolo and the output gain on x, written to sample i of both outputs.
  void output(const Block& block, size_t i, const float* control, float x);
  // The same for the chunk's samples x from start on, each with its controls and its tremolo sine
  // lfo (from tremoloLfo).
  void outputChunk(const Block& block, size_t start, const float (*control)[controlCount],
                   const float (&lfo)[SomeDSP::chunkLength], const float (&x)[SomeDSP::chunkLength]);
  void writeOutput(const Block& block, size_t i, const float* control, float x);
  float tremolo(float x, const float* control);
  // The tremolo's sine one sample on at frequency (Hz), in [0, 1]; x with the tremolo's delayed
  // sample mixed in.
  float tremoloLfo(float frequency);
  // tremoloLfo in its parts: the sine, one sample on, and the lfo of it.
  float tremoloSine(float frequency);
  static float tremoloLfoOfSine(float sine);
  float withTremolo(float x, float delayed, float lfo, const float* control);

  float sampleRate = 44100.0f; // Hz
  float velocity = 0.0f;       // of the most recent held note
  std::vector<NoteInfo> notes; // held notes, oldest first
  SomeDSP::Lcg32 rng;          // network coefficients and times
  SomeDSP::Lcg32 stickRng;     // stick oscillator frequencies
  SomeDSP::Lcg32 tremoloRng;   // tremolo factors

  SomeDSP::Pulse pulse;
  std::unique_ptr<SomeDSP::DecayEnvelope> envelope;
  std::unique_ptr<SomeDSP::SineOscillatorLanes<oscillatorCount>> oscillators;
  std::unique_ptr<SomeDSP::VelvetNoise> noise;

  // The lane path that blocks are rendered on, chosen at setup.
  void (SynthEngine::*renderBlock)(const Block& block, size_t length) = &SynthEngine::renderOnFourLanes;
  // The eight-lane path's companions of the oscillators, networks and chains (empty on four).
  std::unique_ptr<SomeDSP::SineOscillatorChunks<oscillatorCount>> oscillatorChunks;
  std::vector<SomeDSP::FeedbackDelayNetworkChunks> fdnChunks;
  std::unique_ptr<SomeDSP::AllpassChainsChunks<1>> chain1Chunks;
  std::unique_ptr<SomeDSP::AllpassChainsChunks<chain2Count>> chain2Chunks;

  float fdnOutput = 0.0f;        // fed back into network 0
  SomeDSP::LineStorage fdnLines; // every network's line points
  std::vector<SomeDSP::FeedbackDelayNetwork> fdn;

  float stage1Output = 0.0f; // fed back into stage 1
  std::unique_ptr<SomeDSP::AllpassChains<1>> chain1;
  std::unique_ptr<SomeDSP::HighpassBiquad> highpass1;
  float stage2State = 0.0f;                                    // fed back into stage 2
  std::unique_ptr<SomeDSP::AllpassChains<chain2Count>> chain2; // one chain per lane
  std::unique_ptr<SomeDSP::HighpassBiquad> highpass2;

  std::unique_ptr<SomeDSP::Delay> tremoloDelay;
  float tremoloPhase = 0.0f; // radians, in [0, 2 pi)
  float randomDepthFactor = 0.0f;
  float randomFrequencyFactor = 0.0f;
  float randomDelayFactor = 0.0f;

  SomeDSP::SmoothingContext smoothing;
  SomeDSP::LinearSmoother fdnFeedback{smoothing};
  SomeDSP::LinearSmoother fdnCascadeMix{smoothing};
  SomeDSP::LinearSmoother stickToneMix{smoothing};
  // The smoothers that advance every sample, whatever the patch, as lanes of one bank.
  SomeDSP::LimitedSmootherLanes<controlCount> controls;
};

} // namespace Steinberg::Synth
