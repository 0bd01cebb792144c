// Second-order high-pass filter in double precision that keeps the feedback loops free of DC.
#pragma once

#include <cmath>
#include <cstddef>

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
    Coefficients& k = coefficients;
    k.b0 = (cosOmega + 1.0) * 0.5 * r;
    k.b1 = -((cosOmega + 1.0) * r);
    k.b2 = k.b0;
    k.a1 = (-2.0 * cosOmega) * r;
    k.a2 = (1.0 - alpha) * r;
  }

  // Filters one sample; a non-finite result is returned once and silences the filter.
  double process(double x)
  {
    const double y = step(coefficients, state, x);
    if (!std::isfinite(y)) clear();
    return y;
  }

  // process on each of the samples x in order, in place; meanwhile the coefficients and state
  // stay in registers.
  template <size_t samples> void process(double (&x)[samples])
  {
    const Coefficients k = coefficients; // locals, which no store can alias
    State s = state;
#pragma GCC unroll 8
    for (size_t i = 0; i < samples; ++i) {
      x[i] = step(k, s, x[i]);
      if (!std::isfinite(x[i])) return silenced(x, i);
    }
    state = s;
  }

  // Zeroes coefficients and state: silence until the next setCutoff.
  void clear()
  {
    coefficients = {};
    state = {};
  }

private:
  static constexpr double twoPi = 6.283185307179586;
  static constexpr double minimumQ = 1e-5;

  struct Coefficients {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0; // normalized by a0
  };
  struct State {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };

  // The filter's output for x, its state moved on.
  static double step(const Coefficients& k, State& s, double x)
  {
    const double y = k.b0 * x + k.b1 * s.x1 + k.b2 * s.x2 - k.a1 * s.y1 - k.a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
  }

  // The chunk's process from sample i on, whose output was not finite: silent from there on.
  template <size_t samples> [[gnu::cold, gnu::noinline]] void silenced(double (&x)[samples], size_t i)
  {
    clear();
    for (size_t j = i + 1; j < samples; ++j) x[j] = process(x[j]);
  }

  double sampleRate;
  Coefficients coefficients;
  State state;
};

} // namespace SomeDSP
