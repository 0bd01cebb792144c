// Soft saturator of the feedback paths.
#pragma once

#include <algorithm>

namespace SomeDSP {

// Pade approximant of tanh(x): close to tanh up to |x| of about 3, grows like x / 28 beyond.
// Past the largest input whose seventh power still fits single precision the result would turn
// into infinity and then NaN; the input holds there instead, so every finite result stays as it
// was and a feedback loop driven that far stays bounded (by padeTanh(finiteLimit) = 11412.755).
inline float padeTanh(float x)
{
  constexpr float finiteLimit = 319557.094f;
  x = std::min(std::max(x, -finiteLimit), finiteLimit);
  const float s = x * x;
  const float numerator = x * (((s + 378.0f) * s + 17325.0f) * s + 135135.0f);
  const float denominator = ((28.0f * s + 3150.0f) * s + 62370.0f) * s + 135135.0f;
  return numerator / denominator;
}

} // namespace SomeDSP
