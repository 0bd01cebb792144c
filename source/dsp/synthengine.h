// The synthesis engine: one continuously ringing chain of resonators, struck by note-ons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "parameter.h"

namespace Steinberg::Synth {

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
};

} // namespace Steinberg::Synth
