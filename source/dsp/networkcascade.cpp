// The networks' cascade over a chunk on 256-bit lanes (AVX2, no FMA): eight samples per register,
// network by network. Lane by lane the arithmetic is that of cascadeSample, so the bits are too.
#include "networkcascade.h"

namespace SomeDSP {

#if ZORVALITH_WIDE_LANES

template <size_t networks>
ZORVALITH_WIDE bool cascadeOnWideLanes(const float* const (&sums)[networks], float previous, const float* x,
                                       const float* feedbackGain, const float* cascadeMix,
                                       CascadeChunk<networks>& chunk)
{
  using namespace WideLanes;
  const auto takingAfter = [&](size_t j, Float8 input) ZORVALITH_WIDE {
    store(chunk.inputs[j], input);
    return sums[j];
  };
  store(chunk.inputs[0],
        cascadeByNetwork<networks>(sums[0], previous, x, feedbackGain, cascadeMix, chunk.output, takingAfter));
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
