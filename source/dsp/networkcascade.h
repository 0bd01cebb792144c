// The cascade of feedback delay networks between the excitation and the allpass stages, one sample
// at a time, or network by network over a chunk on 256-bit lanes where network 0's outputs came
// ahead.
#pragma once

#include <cstddef>

#include "padetanh.h"
#include "widelanes.h"

namespace SomeDSP {

// One sample of the cascade, returning its output: network 0 takes input0, and each next network
// twice the cascade's level so far, and the level moves towards that network's output by
// cascadeMix. network(j, input) runs network j one sample.
template <size_t networks, typename Network> float cascadeFrom(float input0, float cascadeMix, Network&& network)
{
  float level = network(0, input0);
#pragma GCC unroll 8
  for (size_t j = 1; j < networks; ++j) level = level + (network(j, 2.0f * level) - level) * cascadeMix;
  return level;
}

// The same where network 0 takes the saturated sum of the excitation x and the output of the
// sample before (previous) scaled by feedbackGain.
template <size_t networks, typename Network>
float cascadeSample(float previous, float x, float feedbackGain, float cascadeMix, Network&& network)
{
  return cascadeFrom<networks>(padeTanh(feedbackGain * previous + x), cascadeMix, network);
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
ZORVALITH_WIDE bool cascadeOnWideLanes(const float* const (&sums)[networks], float previous, const float* x,
                                       const float* feedbackGain, const float* cascadeMix,
                                       CascadeChunk<networks>& chunk);

#if ZORVALITH_WIDE_LANES

// The chunk's cascade lane by lane (as cascadeSample for each sample in order, from previous on),
// network by network, where network 0's output in sample m is sums0[m] whatever its input: then no
// sample waits for the one before but through network 0's input, which is formed last.
// network(j, inputs) runs network j (from 1) over the chunk's inputs (a register of them) and
// returns where its outputs are. Stores the cascade's outputs into output and returns network 0's inputs.
// The samples come out right as far as sums0 and every network's outputs do, network 0's inputs
// one sample further.
template <size_t networks, typename Network>
ZORVALITH_WIDE_INLINE WideLanes::Float8 cascadeByNetwork(const float* sums0, float previous, const float* x,
                                                         const float* feedbackGain, const float* cascadeMix,
                                                         float* output, Network&& network)
{
  using namespace WideLanes;
  const Float8 mix = load(cascadeMix);
  Float8 level = load(sums0);
  for (size_t j = 1; j < networks; ++j) level = level + (load(network(j, splat(2.0f) * level)) - level) * mix;
  store(output, level);
  return padeTanh(load(feedbackGain) * oneSampleLater(level, previous) + load(x));
}

#endif

} // namespace SomeDSP
