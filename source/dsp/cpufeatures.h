// Which lane width the processor running the engine offers.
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
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

} // namespace SomeDSP
