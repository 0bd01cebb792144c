// Which lane width the processor running the engine offers, and the lane paths the engine can
// take through a block.
#pragma once

// 256-bit lanes exist as code only where the compiler targets x86-64.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(ZORVALITH_PLAIN_LANES)
#define ZORVALITH_WIDE_LANES 1
#else
#define ZORVALITH_WIDE_LANES 0
#endif

namespace SomeDSP {

// True where 256-bit integer and float lanes (AVX2) may be used.
inline bool hasWideLanes()
{
#if ZORVALITH_WIDE_LANES
  __builtin_cpu_init(); // also from static initializers, which may run before the library's own
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// The lanes a block is rendered on: four (SSE2, or the plain fallback where that is missing) one
// sample at a time, or eight (AVX2) a chunk at a time where a chunk allows it. Either gives the
// same bits.
enum class LanePath { fourLanes, eightLanes };

// Whether this build on this processor can run path.
inline bool canRun(LanePath path) { return path == LanePath::fourLanes || hasWideLanes(); }

// The fastest path this build on this processor can run.
inline LanePath fastestLanePath() { return canRun(LanePath::eightLanes) ? LanePath::eightLanes : LanePath::fourLanes; }

// A name for messages and test names.
inline const char* nameOf(LanePath path) { return path == LanePath::eightLanes ? "EightLanes" : "FourLanes"; }

} // namespace SomeDSP
