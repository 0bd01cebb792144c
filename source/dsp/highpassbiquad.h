// Second-order high-pass filter in double precision that keeps the feedback loops free of DC.
#pragma once

#include <cmath>

namespace SomeDSP {

class HighpassBiquad {
public:
  // sampleRate in Hz; the filter stays silent until the first setCutoff.
  explicit HighpassBiquad(double sampleRate) : sampleRate(sampleRate) {}

  // Recomputes the coefficients for a cutoff in Hz (below 0 or NaN: 0) and q (at least 1e-5).
  void setCutoff(double hz, double quality)
  {
    const double cutoff = hz < 0.0 || std::isnan(hz) ? 0.0 : hz;
    const double q = quality < minimumQ || std::isnan(quality) ? minimumQ : quality;

    const double omega = cutoff * twoPi / sampleRate;
    const double sinOmega = std::sin(omega);
    const double cosOmega = std::cos(omega);
    const double alpha = sinOmega * (0.5 / q);

    const double a0 = 1.0 + alpha; // unnormalized
    const double r = 1.0 / a0;
    b0 = (cosOmega + 1.0) * 0.5 * r;
    b1 = -((cosOmega + 1.0) * r);
    b2 = b0;
    a1 = (-2.0 * cosOmega) * r;
    a2 = (1.0 - alpha) * r;
  }

  // Filters one sample; a non-finite result is returned once and silences the filter.
  double process(double x)
  {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    if (!std::isfinite(y)) clear();
    return y;
  }

  // Zeroes coefficients and state: silence until the next setCutoff.
  void clear()
  {
    b0 = b1 = b2 = a1 = a2 = 0.0;
    x1 = x2 = y1 = y2 = 0.0;
  }

private:
  static constexpr double twoPi = 6.283185307179586;
  static constexpr double minimumQ = 1e-5;

  double sampleRate;
  double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0; // normalized by a0
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

} // namespace SomeDSP
