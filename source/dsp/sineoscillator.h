// Two-state recursive sine oscillator.
#pragma once

#include <cmath>

namespace SomeDSP {

class SineOscillator {
public:
  // sampleRate in Hz; starts tuned to 100 Hz.
  explicit SineOscillator(float sampleRate) : sampleRate(sampleRate)
  {
    tune(initialOmega(sampleRate));
  }

  // Restarts at phase 0 with a frequency in Hz; the next outputs are sin w, sin 2w, ...
  void setFrequency(float hz)
  {
    u1 = 0.0f;
    tune(omega(hz, sampleRate));
  }

  // Returns the next sample.
  float process()
  {
    const float y = u1 * k - u0;
    u0 = u1;
    u1 = y;
    return y;
  }

  // Radians per sample of hz at sampleRate, and of the 100 Hz every oscillator starts at.
  static float omega(float hz, float sampleRate) { return hz * twoPi / sampleRate; }
  static float initialOmega(float sampleRate) { return initialOmegaTimesRate / sampleRate; }

  // The state that starts the outputs sin w, sin 2w, ... after an output of 0.
  static void tune(float omega, float& u0, float& k)
  {
    u0 = -::sinf(omega);
    k = 2.0f * ::cosf(omega);
  }

private:
  static constexpr float twoPi = 6.2831855f;                // 2 pi rounded to single precision
  static constexpr float initialOmegaTimesRate = 628.31854f; // 2 pi * 100 Hz rounded to single precision

  void tune(float omega) { tune(omega, u0, k); }

  float sampleRate; // Hz
  float u1 = 0.0f;  // last output
  float u0 = 0.0f;  // output before the last
  float k = 0.0f;   // 2 cos w
};

} // namespace SomeDSP
