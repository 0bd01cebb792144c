// Sparse random +-1 impulses whose density is drawn at each strike.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "lcg32.h"

namespace SomeDSP {

class VelvetNoise {
public:
  // sampleRate in Hz, as the engine's single-precision rate and as the host's double rate.
  VelvetNoise(float sampleRate, double sampleRateDouble)
    : sampleRate(sampleRate), rate(float(sampleRateDouble * 0.004) * initialDensityFactor / sampleRate)
  {}

  // Draws a density (impulses per sample) in [0, (pitch + 1) / 8000].
  void trigger(int16_t pitch, float engineSampleRate)
  {
    const uint32_t u = generator.next();
    rate = float(pitch + 1) * engineSampleRate * float(u) * densityScale / sampleRate;
  }

  // Returns the next sample: 0, or an impulse of random sign at each phase wrap.
  float process()
  {
    phase = rate + phase;
    if (phase >= 1.0f) {
      phase -= 1.0f;
      return ::roundf(unitDraw(generator.next())) * 2.0f - 1.0f;
    }
    return 0.0f;
  }

  // As many calls of process as samples, into out; the phase and generator stay in locals meanwhile.
  void process(float* out, size_t samples)
  {
    // Adding the rate moves the phase one way (rounding keeps the order), so where the first and
    // last samples' phases stay below 1, all do, and no impulse comes.
    if (samples > 0) {
      const float perSample = rate;
      const float next = perSample + phase;
      float last = next;
      for (size_t m = 1; m < samples; ++m) last = perSample + last;
      if (next < 1.0f && last < 1.0f) {
        std::fill(out, out + samples, 0.0f);
        phase = last;
        return;
      }
    }
    VelvetNoise noise = *this;
    for (size_t m = 0; m < samples; ++m) out[m] = noise.process();
    *this = noise;
  }

  Lcg32 generator{1013904223u}; // the engine may reseed it directly

private:
  static constexpr float initialDensityFactor = 0.23606797f; // sqrt(5) - 2 rounded to single precision
  static constexpr float densityScale = 2.9103832e-14f;      // 0.000125 * 2^-32 rounded to single precision

  float sampleRate; // Hz
  float phase = 0.0f;
  float rate;
};

} // namespace SomeDSP
