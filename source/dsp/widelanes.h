// Eight single-precision lanes (AVX2, no FMA) for the engine's wide code paths, which run only where
// the processor reports AVX2. Each operation is the scalar one lane by lane, with the compare
// predicates of the four-lane code, so wide paths give the bits of the four-lane ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpufeatures.h"

namespace SomeDSP {

// Samples per chunk, the wide code's unit of work: one 256-bit lane each.
constexpr size_t chunkLength = 8;

// Values of n lines over one chunk, line by line, sample by sample.
template <size_t n> using ChunkOf = float[n][chunkLength];

} // namespace SomeDSP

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

// Rows of eight floats, eight of them from from (row stride fromStride), as columns into to (row
// stride toStride).
ZORVALITH_WIDE inline void transposeEight(const float* from, size_t fromStride, float* to, size_t toStride)
{
  __m256 r[8], t[8];
  for (size_t m = 0; m < 8; ++m) r[m] = _mm256_loadu_ps(from + m * fromStride);
  for (size_t m = 0; m < 8; m += 2) {
    t[m] = _mm256_unpacklo_ps(r[m], r[m + 1]);
    t[m + 1] = _mm256_unpackhi_ps(r[m], r[m + 1]);
  }
  for (size_t m = 0; m < 8; m += 4) {
    r[m] = _mm256_shuffle_ps(t[m], t[m + 2], _MM_SHUFFLE(1, 0, 1, 0));
    r[m + 1] = _mm256_shuffle_ps(t[m], t[m + 2], _MM_SHUFFLE(3, 2, 3, 2));
    r[m + 2] = _mm256_shuffle_ps(t[m + 1], t[m + 3], _MM_SHUFFLE(1, 0, 1, 0));
    r[m + 3] = _mm256_shuffle_ps(t[m + 1], t[m + 3], _MM_SHUFFLE(3, 2, 3, 2));
  }
  for (size_t i = 0; i < 4; ++i) {
    _mm256_storeu_ps(to + i * toStride, _mm256_permute2f128_ps(r[i], r[i + 4], 0x20));
    _mm256_storeu_ps(to + (i + 4) * toStride, _mm256_permute2f128_ps(r[i], r[i + 4], 0x31));
  }
}

// The chunk's values one sample later: lane m holds sample m - 1, lane 0 the sample before it.
ZORVALITH_WIDE inline __m256 oneSampleLater(__m256 chunk, float before)
{
  const __m256 rotated = _mm256_permutevar8x32_ps(chunk, _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6));
  return _mm256_blend_ps(rotated, _mm256_set1_ps(before), 1);
}

// The last lane of v.
ZORVALITH_WIDE inline float lastLane(__m256 v)
{
  return _mm_cvtss_f32(_mm_permute_ps(_mm256_extractf128_ps(v, 1), _MM_SHUFFLE(3, 3, 3, 3)));
}
ZORVALITH_WIDE inline int32_t lastLane(__m256i v) { return _mm256_extract_epi32(v, 7); }

// Every lane of v set to its first.
ZORVALITH_WIDE inline __m256i firstLane(__m256i v) { return _mm256_broadcastd_epi32(_mm256_castsi256_si128(v)); }

// One bit per lane of a mask, lane 0 lowest.
ZORVALITH_WIDE inline uint32_t laneBits(__m256i mask) { return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(mask))); }

// The n masks (one per line) with some lane set, one bit each.
template <size_t n> ZORVALITH_WIDE inline uint32_t linesWithAny(const __m256i (&masks)[n])
{
  uint32_t lines = 0;
  for (size_t i = 0; i < n; ++i) lines |= uint32_t(!_mm256_testz_si256(masks[i], masks[i])) << i;
  return lines;
}

// [p0, p2, p8, p10 | p4, p6, p12, p14] to [p0, p2, p4, p6, p8, p10, p12, p14].
ZORVALITH_WIDE inline __m256 inSampleOrder(__m256 v)
{
  return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), _MM_SHUFFLE(3, 1, 2, 0)));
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
