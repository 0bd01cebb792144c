// Eight single-precision lanes (AVX2, no FMA) for the engine's wide code paths, included only by
// the units built for them. Each operation is the scalar one lane by lane, with the compare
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

// Advances smoothers first to first + 7 of SmootherLanes-like arrays one sample; returns the values.
ZORVALITH_WIDE inline __m256 glide(float* value, const float* target, const float* step)
{
  const __m256 v = glide(_mm256_loadu_ps(value), _mm256_loadu_ps(target), _mm256_loadu_ps(step));
  _mm256_storeu_ps(value, v);
  return v;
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
  const __m256i size = _mm256_set1_epi32(g.size);
  const __m256i back = _mm256_sub_epi32(behind, whole);
  const __m256i below = _mm256_cmpgt_epi32(size, back);
  return _mm256_sub_epi32(back, _mm256_andnot_si256(below, size));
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

#endif
