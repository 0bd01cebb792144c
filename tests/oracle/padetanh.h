// Soft saturator of the feedback paths.
#pragma once

namespace Oracle {

// Pade approximant of tanh(x): close to tanh up to |x| of about 3, grows like x / 28 beyond; no clamp.
inline float padeTanh(float x)
{
  const float s = x * x;
  const float numerator = x * (((s + 378.0f) * s + 17325.0f) * s + 135135.0f);
  const float denominator = ((28.0f * s + 3150.0f) * s + 62370.0f) * s + 135135.0f;
  return numerator / denominator;
}

} // namespace Oracle
