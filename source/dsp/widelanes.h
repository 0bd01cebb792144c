// Eight single-precision lanes (AVX2, no FMA) for the engine's wide code paths, which run only where
// the processor reports AVX2. Each operation is the scalar one lane by lane, with the compare
// predicates of the four-lane code, so wide paths give the bits of the four-lane ones.
#pragma once

#include "cpufeatures.h"

#if ZORVALITH_WIDE_LANES
#include <immintrin.h>

#include "linearsmoother.h"

#define ZORVALITH_WIDE __attribute__((target("avx2")))
// The same, for the few steps that must be inlined into their wide callers to keep their values in
// registers.
#define ZORVALITH_WIDE_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace SomeDSP::WideLanes {

// glide on eight lanes at once.
ZORVALITH_WIDE inline __m256 glide(__m256 value, __m256 target, __m256 step)
{
  const __m256 moved = _mm256_add_ps(value, step);
  const __m256 distance = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(moved, target));
  const __m256 far = _mm256_cmp_ps(distance, _mm256_set1_ps(snapDistance), _CMP_GE_OQ);
  const __m256 snapped = _mm256_blendv_ps(target, moved, far);
  const __m256 still = _mm256_or_ps(_mm256_cmp_ps(value, target, _CMP_EQ_OQ),
                                    _mm256_cmp_ps(value, target, _CMP_UNORD_Q));
  return _mm256_blendv_ps(snapped, value, still);
}

// Whether glide, from value on, does nothing but add its step up to last, first being the value
// one step on: no lane stands still or snaps to target on the way. Adding a step moves every
// value one way (rounding keeps the order), and so does its distance from target: it is enough
// that first and last lie on one side of target, at least the snap distance away.
ZORVALITH_WIDE inline bool onlyMoves(__m256 value, __m256 target, __m256 first, __m256 last)
{
  const __m256 sign = _mm256_set1_ps(-0.0f);
  const __m256 snap = _mm256_set1_ps(snapDistance);
  const __m256 toFirst = _mm256_sub_ps(first, target), toLast = _mm256_sub_ps(last, target);
  const __m256 moving = _mm256_cmp_ps(value, target, _CMP_NEQ_OQ); // neither equal nor NaN
  const __m256 firstFar = _mm256_cmp_ps(_mm256_andnot_ps(sign, toFirst), snap, _CMP_GE_OQ);
  const __m256 lastFar = _mm256_cmp_ps(_mm256_andnot_ps(sign, toLast), snap, _CMP_GE_OQ);
  const __m256 sides = _mm256_xor_ps(toFirst, toLast); // sign set where they lie on either side
  return _mm256_movemask_ps(_mm256_and_ps(moving, _mm256_and_ps(firstFar, lastFar))) == 0xff
         && _mm256_movemask_ps(sides) == 0;
}

// Advances smoothers first to first + 7 of SmootherLanes-like arrays one sample; returns the values.
ZORVALITH_WIDE inline __m256 glide(float* value, const float* target, const float* step)
{
  const __m256 v = glide(_mm256_loadu_ps(value), _mm256_loadu_ps(target), _mm256_loadu_ps(step));
  _mm256_storeu_ps(value, v);
  return v;
}

// LimitedSmootherLanes::process for samples samples, eight lanes at a time: sample m's values go
// to values[m], and the lanes keep the last ones.
template <size_t n>
ZORVALITH_WIDE inline void process(LimitedSmootherLanes<n>& lanes, float (*values)[n], size_t samples)
{
  static_assert(n % 8 == 0);
  for (size_t i = 0; i < n; i += 8) {
    __m256 value = _mm256_loadu_ps(&lanes.value[i]);
    const __m256 target = _mm256_loadu_ps(&lanes.target[i]), step = _mm256_loadu_ps(&lanes.step[i]);
    const __m256 low = _mm256_loadu_ps(&lanes.lowest[i]), high = _mm256_loadu_ps(&lanes.highest[i]);
    for (size_t m = 0; m < samples; ++m) {
      const __m256 moved = glide(value, target, step);
      const __m256 raised = _mm256_blendv_ps(moved, low, _mm256_cmp_ps(moved, low, _CMP_LT_OQ));
      value = _mm256_blendv_ps(raised, high, _mm256_cmp_ps(high, raised, _CMP_LT_OQ));
      _mm256_storeu_ps(&values[m][i], value);
    }
    _mm256_storeu_ps(&lanes.value[i], value);
  }
}

// Point indices less than twice the ring's size, back inside the ring.
ZORVALITH_WIDE inline __m256i wrapOnce(__m256i index, int32_t ringSize)
{
  const __m256i size = _mm256_set1_epi32(ringSize);
  return _mm256_sub_epi32(index, _mm256_andnot_si256(_mm256_cmpgt_epi32(size, index), size));
}

// The older point read whole points behind a write position plus the ring's size (behind).
ZORVALITH_WIDE inline __m256i readPosition(__m256i behind, __m256i whole, int32_t ringSize)
{
  return wrapOnce(_mm256_sub_epi32(behind, whole), ringSize);
}

// DelayLines::locate on eight lanes, each with its own write position plus the ring's size
// (behind): the fraction and whole points of the delay, and the read positions returned.
template <typename Geometry>
ZORVALITH_WIDE inline __m256i locate(const Geometry& g, __m256 seconds, __m256i behind, __m256& fraction,
                                     __m256i& whole)
{
  const __m256 points = _mm256_mul_ps(seconds, _mm256_set1_ps(g.rate));
  const __m256 longest = _mm256_set1_ps(g.longest);
  const __m256 capped = _mm256_blendv_ps(points, longest, _mm256_cmp_ps(longest, points, _CMP_LT_OQ));
  const __m256 s = _mm256_and_ps(_mm256_cmp_ps(capped, _mm256_setzero_ps(), _CMP_GT_OQ), capped);
  whole = _mm256_cvttps_epi32(s);
  fraction = _mm256_sub_ps(s, _mm256_cvtepi32_ps(whole));
  return readPosition(behind, whole, g.size);
}

// DelayLines::locate on eight lanes: fraction stored, read positions returned.
template <typename Geometry>
ZORVALITH_WIDE inline __m256i locate(const Geometry& g, __m256 seconds, float* fraction)
{
  __m256 f;
  __m256i whole;
  const __m256i older = locate(g, seconds, _mm256_set1_epi32(g.writeIndex + g.size), f, whole);
  _mm256_storeu_ps(fraction, f);
  return older;
}

} // namespace SomeDSP::WideLanes

#else

#include "linearsmoother.h"

namespace SomeDSP::WideLanes {

// Where no 256-bit code is built the eight-lane path never runs; its helpers fall back to four
// lanes, so that it still compiles.
template <size_t n> inline void process(LimitedSmootherLanes<n>& lanes, float (*values)[n], size_t samples)
{
  for (size_t m = 0; m < samples; ++m) {
    lanes.process();
    for (size_t i = 0; i < n; ++i) values[m][i] = lanes.value[i];
  }
}

} // namespace SomeDSP::WideLanes

#endif
