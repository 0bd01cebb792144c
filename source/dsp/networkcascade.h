// The cascade of feedback delay networks between the excitation and the allpass stages, one sample
// at a time, or a chunk at once on 256-bit lanes where every network's outputs came ahead.
#pragma once

#include <cstddef>

#include "padetanh.h"
#include "widelanes.h"

namespace SomeDSP {

// One sample of the cascade, returning its output: network 0 takes the saturated sum of the
// excitation x and the output of the sample before (previous) scaled by feedbackGain; each next
// network takes twice the cascade's level so far, and the level moves towards that network's
// output by cascadeMix. network(j, input) runs network j one sample.
template <size_t networks, typename Network>
float cascadeSample(float previous, float x, float feedbackGain, float cascadeMix, Network&& network)
{
  float level = network(0, padeTanh(feedbackGain * previous + x));
#pragma GCC unroll 8
  for (size_t j = 1; j < networks; ++j) level = level + (network(j, 2.0f * level) - level) * cascadeMix;
  return level;
}

// The cascade over one chunk: inputs[j][m] is network j's input in sample m, output[m] the
// cascade's output.
template <size_t networks> struct CascadeChunk {
  ChunkOf<networks> inputs;
  float output[chunkLength];
};

// The chunk's cascade (as cascadeSample for each sample in order, from previous on), where network
// j's output in sample m is sums[j][m] whatever its input: then no sample waits for the one before
// but through network 0's input, which is formed last. The chunk's excitation x and smoothed gains
// sample by sample. Returns false without AVX2, writing nothing.
template <size_t networks>
bool cascadeOnWideLanes(const float* const (&sums)[networks], float previous, const float* x, const float* feedbackGain,
                        const float* cascadeMix, CascadeChunk<networks>& chunk);

} // namespace SomeDSP
