// The stick's sine oscillators side by side: each lane is exactly a SineOscillator, and their
// outputs are summed in lane order.
#pragma once

#include <cstddef>

#include "lanes.h"
#include "sineoscillator.h"

namespace SomeDSP {

template <size_t n> class SineOscillatorLanes {
  static_assert(n % 8 == 0);

public:
  // sampleRate in Hz; every oscillator starts tuned to 100 Hz.
  explicit SineOscillatorLanes(float sampleRate) : sampleRate(sampleRate)
  {
    for (size_t i = 0; i < n; ++i) {
      u1[i] = 0.0f;
      SineOscillator::tune(SineOscillator::initialOmega(sampleRate), u0[i], k[i]);
    }
  }

  // SineOscillator::setFrequency for oscillator i.
  void setFrequency(size_t i, float hz)
  {
    u1[i] = 0.0f;
    SineOscillator::tune(SineOscillator::omega(hz, sampleRate), u0[i], k[i]);
  }

  // Advances every oscillator one sample; returns the sum of their outputs, from 0 in lane order.
  float process()
  {
    using namespace Lanes;
    float y[n];
    for (size_t i = 0; i < n; i += width) {
      const Float4 next = load(&u1[i]) * load(&k[i]) - load(&u0[i]);
      store(&u0[i], load(&u1[i]));
      store(&u1[i], next);
      store(&y[i], next);
    }
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i) sum += y[i];
    return sum;
  }

private:
  float sampleRate; // Hz
  float u1[n];      // last outputs
  float u0[n];      // outputs before the last
  float k[n];       // 2 cos w

  // The chunks beside process (sineoscillatorchunks.h).
  template <size_t> friend class SineOscillatorChunks;
};

} // namespace SomeDSP
