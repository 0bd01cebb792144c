// The networks' cascade over a chunk on 256-bit lanes (AVX2, no FMA): eight samples per register,
// network by network. Lane by lane the arithmetic is that of cascadeSample, so the bits are too.
#include "networkcascade.h"

namespace SomeDSP {

#if ZORVALITH_WIDE_LANES

namespace {

template <size_t networks>
ZORVALITH_WIDE void cascadeAtOnce(const float* const (&sums)[networks], float previous, const float* x,
                                  const float* feedbackGain, const float* cascadeMix, CascadeChunk<networks>& chunk)
{
  using namespace WideLanes;
  const Float8 mix = load(cascadeMix);
  Float8 level = load(sums[0]);
  for (size_t j = 1; j < networks; ++j) {
    const Float8 input = splat(2.0f) * level;
    store(chunk.inputs[j], input);
    level = level + (load(sums[j]) - level) * mix;
  }
  store(chunk.output, level);
  store(chunk.inputs[0], padeTanh(load(feedbackGain) * oneSampleLater(level, previous) + load(x)));
}

} // namespace

template <size_t networks>
bool cascadeOnWideLanes(const float* const (&sums)[networks], float previous, const float* x, const float* feedbackGain,
                        const float* cascadeMix, CascadeChunk<networks>& chunk)
{
  cascadeAtOnce(sums, previous, x, feedbackGain, cascadeMix, chunk);
  return true;
}

#else

template <size_t networks>
bool cascadeOnWideLanes(const float* const (&)[networks], float, const float*, const float*, const float*,
                        CascadeChunk<networks>&)
{
  return false;
}

#endif

template bool cascadeOnWideLanes<8>(const float* const (&)[8], float, const float*, const float*, const float*,
                                    CascadeChunk<8>&);

} // namespace SomeDSP
