// Soft saturator of the feedback paths.
#pragma once

#include <algorithm>

#include "widelanes.h"

namespace SomeDSP {

// Past the largest input whose seventh power still fits single precision padeTanh would turn into
// infinity and then NaN; the input holds there instead, so every finite result stays as it was and
// a feedback loop driven that far stays bounded (by padeTanh(padeTanhInputLimit) = 11412.755).
constexpr float padeTanhInputLimit = 319557.094f;

// Pade approximant of tanh(x): close to tanh up to |x| of about 3, grows like x / 28 beyond.
inline float padeTanh(float x)
{
  x = std::min(std::max(x, -padeTanhInputLimit), padeTanhInputLimit);
  const float s = x * x;
  const float numerator = x * (((s + 378.0f) * s + 17325.0f) * s + 135135.0f);
  const float denominator = ((28.0f * s + 3150.0f) * s + 62370.0f) * s + 135135.0f;
  return numerator / denominator;
}

#if ZORVALITH_WIDE_LANES
// padeTanh on eight lanes: lane by lane the same operations in the same order, so the same bits.
ZORVALITH_WIDE_INLINE WideLanes::Float8 padeTanh(WideLanes::Float8 x)
{
  using namespace WideLanes;
  x = clamp(x, splat(-padeTanhInputLimit), splat(padeTanhInputLimit));
  const Float8 s = x * x;
  const Float8 numerator = x * (((s + splat(378.0f)) * s + splat(17325.0f)) * s + splat(135135.0f));
  const Float8 denominator = ((splat(28.0f) * s + splat(3150.0f)) * s + splat(62370.0f)) * s + splat(135135.0f);
  return numerator / denominator;
}
#endif

} // namespace SomeDSP
