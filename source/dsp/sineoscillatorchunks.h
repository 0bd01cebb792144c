// SineOscillatorLanes a chunk of samples at a time on 256-bit lanes (AVX2), beside their own
// process, giving the same bits.
#pragma once

#include <cstddef>

#include "sineoscillatorlanes.h"
#include "widelanes.h"

namespace SomeDSP {

template <size_t n> class SineOscillatorChunks {
public:
  // Runs oscillators, which outlive this.
  explicit SineOscillatorChunks(SineOscillatorLanes<n>& oscillators) : theOscillators(oscillators) {}

  // A chunk of chunkLength samples at once (AVX2 only; beginChunk returns false without it):
  // beginChunk sums the outputs of every sample of the chunk into sums; endChunk(samples) leaves
  // the oscillators as that many calls of process would, for the first samples of the chunk.
  bool beginChunk(float* sums);
  void endChunk(size_t samples);

private:
  // The methods take it into a local reference first: the lanes' stores may alias any member,
  // and a local stays in its register.
  SineOscillatorLanes<n>& theOscillators;
  float chunkOutputs[chunkLength][n]; // every oscillator's output at every sample of the chunk
};

} // namespace SomeDSP
