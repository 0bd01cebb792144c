// 32-bit linear congruential generator behind every random choice of the engine.
#pragma once

#include <cstdint>

namespace Oracle {

constexpr float twoToMinus32 = 0x1p-32f;

// A drawn word as the nearest single-precision number times a single-precision scale.
inline float scaledDraw(uint32_t u, float scale) { return float(u) * scale; }

// A drawn word scaled into [0, 1]; the 128 largest words give exactly 1.
inline float unitDraw(uint32_t u) { return scaledDraw(u, twoToMinus32); }

struct Lcg32 {
  uint32_t state = 0;

  // Advances the state (modulo 2^32) and returns it.
  uint32_t next()
  {
    state = state * 1664525u + 1013904223u;
    return state;
  }
};

} // namespace Oracle
