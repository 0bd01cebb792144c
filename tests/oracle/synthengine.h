// The reference engine: a line-by-line transcription of the synthesis algorithm, kept as the
// oracle that the shipped engine must match bit for bit. Keep it plain: it is read, not tuned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sharedunits.h"
#include "linearsmoother.h"
#include "parameter.h"

namespace Oracle {
class AllpassChain;
class Delay;
class FeedbackDelayNetwork;

using Steinberg::Synth::ParameterTable;
namespace ParameterId = Steinberg::Synth::ParameterId;

// One held note: it only supplies the output velocity.
struct NoteInfo {
  int32_t noteId;
  float frequency; // Hz
  float velocity;  // 0 to 1
};

class SynthEngine {
public:
  ParameterTable param;

  SynthEngine();
  ~SynthEngine();
  SynthEngine(const SynthEngine&) = delete;
  SynthEngine& operator=(const SynthEngine&) = delete;

  // Builds every DSP object for the sample rate (Hz), clears all state and seeds the generators.
  void setup(double sampleRate);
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

  double plain(ParameterId::ID id) const { return param.values[id]->getPlainValue(); }
  uint32_t integer(ParameterId::ID id) const { return param.values[id]->getPlainInt(); }
  void holdNote(const NoteInfo& note);
  void strikeStick(int16_t pitch, float frequency, uint32_t seed);
  void randomizeNetwork();
  void drawTremoloFactors();

  float sampleRate = 44100.0f; // Hz
  float velocity = 0.0f;       // of the most recent held note
  std::vector<NoteInfo> notes; // held notes, oldest first
  Lcg32 rng;          // network coefficients and times
  Lcg32 stickRng;     // stick oscillator frequencies
  Lcg32 tremoloRng;   // tremolo factors

  Pulse pulse;
  std::unique_ptr<DecayEnvelope> envelope;
  std::vector<SineOscillator> oscillators;
  std::unique_ptr<VelvetNoise> noise;

  float fdnOutput = 0.0f; // fed back into network 0
  std::vector<FeedbackDelayNetwork> fdn;

  float stage1Output = 0.0f; // fed back into stage 1
  std::unique_ptr<AllpassChain> chain1;
  std::unique_ptr<HighpassBiquad> highpass1;
  float stage2State = 0.0f; // fed back into stage 2
  std::vector<AllpassChain> chain2;
  std::unique_ptr<HighpassBiquad> highpass2;

  std::unique_ptr<Delay> tremoloDelay;
  float tremoloPhase = 0.0f; // radians, in [0, 2 pi)
  float randomDepthFactor = 0.0f;
  float randomFrequencyFactor = 0.0f;
  float randomDelayFactor = 0.0f;

  SmoothingContext smoothing;
  LinearSmoother fdnFeedback{smoothing};
  LinearSmoother fdnCascadeMix{smoothing};
  LinearSmoother allpassMix{smoothing};
  LinearSmoother allpass1Feedback{smoothing};
  LinearSmoother allpass2Feedback{smoothing};
  LinearSmoother tremoloMix{smoothing};
  LinearSmoother tremoloDepth{smoothing};
  LinearSmoother tremoloFrequency{smoothing}; // Hz
  LinearSmoother tremoloDelayTime{smoothing}; // seconds
  LinearSmoother stickToneMix{smoothing};
  LinearSmoother gain{smoothing};
};

} // namespace Oracle
