// The engine's constants and the one helper of its own that has no fast path: shared, as they
// are, by the shipped engine and the reference it is tested against.
#pragma once

#include <algorithm>

namespace SomeDSP::EngineConstants {

constexpr float twoPi = 6.2831855f;               // 2 pi rounded to single precision
constexpr float twelfth = 0.083333336f;           // 1/12 rounded to single precision
constexpr float twelveHundredth = 0.00083333335f; // 1/1200 rounded to single precision
constexpr float fdnOutputScale = 1024.0f;         // the cascade runs far below unit level
constexpr float fdnLineTime = 0.5f;               // seconds of delay per network line
constexpr float allpassTime = 0.01f;              // seconds of delay per allpass section
constexpr float tremoloTime = 0.001f;             // seconds, the tremolo delay's capacity
constexpr double highpassQ = 0.01;
constexpr float inputLimit = 1000.0f;   // +60 dBFS: beyond it lies no signal, only a fault
constexpr float chain1TimeRatio = 1.5f; // from one section of stage 1 to the next
constexpr float chain2TimeRatio = 1.5f; // from one chain of stage 2 to the next

// A network's draws: off-diagonal weights, and its lines' input gains.
constexpr float minusTwoToMinus33 = -0x1p-33f;
constexpr float sixtieth = 0.016666668f;    // 1/60 rounded to single precision
constexpr float gainScale = 3.8805108e-11f; // 2^-32 / 6 rounded to single precision

// An allpass section's coefficient draw.
constexpr float coefficientScale = 2.3259782e-10f; // 0.999 * 2^-32 rounded to single precision
constexpr float minimumCoefficient = 0.001f;

// The host's input samples come unchecked: NaN counts as silence, anything past the limit
// (infinity too) holds at it.
inline float hostInput(float sample)
{
  return sample == sample ? std::min(std::max(sample, -inputLimit), inputLimit) : 0.0f;
}

} // namespace SomeDSP::EngineConstants
