// The networks' cascade over a chunk on 256-bit lanes (AVX2, no FMA): eight samples per register,
// network by network. Lane by lane the arithmetic is that of cascadeSample, so the bits are too.
#include "networkcascade.h"

namespace SomeDSP {

template <size_t networks>
bool cascadeOnWideLanes(const float* const (&sums)[networks], float previous, const float* x, const float* feedbackGain,
                        const float* cascadeMix, CascadeChunk<networks>& chunk)
{
  return cascadeByNetwork(sums[0], previous, x, feedbackGain, cascadeMix, chunk,
                          [&](size_t j, const float*) { return sums[j]; });
}

template bool cascadeOnWideLanes<8>(const float* const (&)[8], float, const float*, const float*, const float*,
                                    CascadeChunk<8>&);

} // namespace SomeDSP
