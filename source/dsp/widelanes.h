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

// Delay times glide slowly, so lines that reach into their chunk are likely to do so for many
// chunks on: after a chunk is declined, the next few go sample by sample without a look first.
class ChunkDeclines {
public:
  // Whether this chunk goes sample by sample unlooked at, a decline being recent.
  bool skipping()
  {
    if (skipsLeft == 0) return false;
    --skipsLeft;
    return true;
  }
  // Declines the chunk and the next few; returns false, the chunk not being taken.
  bool decline()
  {
    skipsLeft = skippedAfterADecline;
    return false;
  }

private:
  static constexpr int skippedAfterADecline = 15;
  int skipsLeft = 0; // chunks still to go sample by sample unlooked at
};

} // namespace SomeDSP

#if ZORVALITH_WIDE_LANES
#include <immintrin.h>

#include "lanes.h"
#include "linearsmoother.h"

#define ZORVALITH_WIDE __attribute__((target("avx2")))
// The same, for the few steps that must be inlined into their wide callers to keep their values in
// registers.
#define ZORVALITH_WIDE_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace SomeDSP::WideLanes {

constexpr size_t width = 8;

// The four-lane vocabulary of lanes.h on eight lanes, each operation one instruction, so that the
// wide code reads (and diffs) line by line with the four-lane code it gives the bits of.
struct Float8 {
  __m256 v;
};
struct Int8 {
  __m256i v;
};

ZORVALITH_WIDE_INLINE Float8 load(const float* p) { return {_mm256_loadu_ps(p)}; }
// load from a 32-byte aligned address.
ZORVALITH_WIDE_INLINE Float8 loadAligned(const float* p) { return {_mm256_load_ps(p)}; }
// The four floats from p in either half.
ZORVALITH_WIDE_INLINE Float8 loadInBothHalves(const float* p)
{
  return {_mm256_broadcast_ps(reinterpret_cast<const __m128*>(p))};
}
ZORVALITH_WIDE_INLINE void store(float* p, Float8 a) { _mm256_storeu_ps(p, a.v); }
ZORVALITH_WIDE_INLINE Float8 splat(float x) { return {_mm256_set1_ps(x)}; }
ZORVALITH_WIDE_INLINE Float8 operator+(Float8 a, Float8 b) { return {_mm256_add_ps(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Float8 operator-(Float8 a, Float8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Float8 operator*(Float8 a, Float8 b) { return {_mm256_mul_ps(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Float8 operator/(Float8 a, Float8 b) { return {_mm256_div_ps(a.v, b.v)}; }

// Comparisons give masks: all bits set where true; NaN compares false (unordered: true), as with
// the four-lane predicates.
ZORVALITH_WIDE_INLINE Float8 lessThan(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)}; }
ZORVALITH_WIDE_INLINE Float8 greaterThan(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
ZORVALITH_WIDE_INLINE Float8 atLeast(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)}; }
ZORVALITH_WIDE_INLINE Float8 equal(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)}; }
ZORVALITH_WIDE_INLINE Float8 notEqual(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_NEQ_OQ)}; }
ZORVALITH_WIDE_INLINE Float8 eitherNaN(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_UNORD_Q)}; }
ZORVALITH_WIDE_INLINE Float8 operator|(Float8 a, Float8 b) { return {_mm256_or_ps(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Float8 operator&(Float8 a, Float8 b) { return {_mm256_and_ps(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Float8 operator^(Float8 a, Float8 b) { return {_mm256_xor_ps(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Float8 select(Float8 mask, Float8 a, Float8 b) { return {_mm256_blendv_ps(b.v, a.v, mask.v)}; }
ZORVALITH_WIDE_INLINE Float8 zeroUnless(Float8 mask, Float8 a) { return {_mm256_and_ps(mask.v, a.v)}; }
ZORVALITH_WIDE_INLINE Float8 magnitude(Float8 a) { return {_mm256_andnot_ps(_mm256_set1_ps(-0.0f), a.v)}; }
// std::min(std::max(a, low), high) lane by lane: each keeps a unless its compare holds, so NaN stays.
ZORVALITH_WIDE_INLINE Float8 clamp(Float8 a, Float8 low, Float8 high)
{
  return {_mm256_min_ps(high.v, _mm256_max_ps(low.v, a.v))};
}

ZORVALITH_WIDE_INLINE Int8 load(const int32_t* p) { return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))}; }
ZORVALITH_WIDE_INLINE void store(int32_t* p, Int8 a) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a.v); }
ZORVALITH_WIDE_INLINE Int8 splat(int32_t x) { return {_mm256_set1_epi32(x)}; }
ZORVALITH_WIDE_INLINE Int8 operator+(Int8 a, Int8 b) { return {_mm256_add_epi32(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Int8 operator-(Int8 a, Int8 b) { return {_mm256_sub_epi32(a.v, b.v)}; }
// a * b lane by lane, the low 32 bits of each product.
ZORVALITH_WIDE_INLINE Int8 operator*(Int8 a, Int8 b) { return {_mm256_mullo_epi32(a.v, b.v)}; }
// 0 to 7 in lanes 0 to 7.
ZORVALITH_WIDE_INLINE Int8 laneNumbers() { return {_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)}; }
// a - b where a >= b, else a (b > 0): brings [0, 2b) into [0, b).
ZORVALITH_WIDE_INLINE Int8 wrapBelow(Int8 a, Int8 b)
{
  const __m256i below = _mm256_cmpgt_epi32(b.v, a.v);
  return {_mm256_sub_epi32(a.v, _mm256_andnot_si256(below, b.v))};
}
ZORVALITH_WIDE_INLINE Int8 operator&(Int8 a, Int8 b) { return {_mm256_and_si256(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Int8 operator|(Int8 a, Int8 b) { return {_mm256_or_si256(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Int8 operator^(Int8 a, Int8 b) { return {_mm256_xor_si256(a.v, b.v)}; }
// Masks: all bits set where a < b, where a == b, and where a and b have the same bits (as integers:
// -0 is not 0).
ZORVALITH_WIDE_INLINE Int8 lessThan(Int8 a, Int8 b) { return {_mm256_cmpgt_epi32(b.v, a.v)}; }
ZORVALITH_WIDE_INLINE Int8 equal(Int8 a, Int8 b) { return {_mm256_cmpeq_epi32(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Int8 sameBits(Float8 a, Float8 b)
{
  return {_mm256_cmpeq_epi32(_mm256_castps_si256(a.v), _mm256_castps_si256(b.v))};
}
// The lesser of a and b, lane by lane.
ZORVALITH_WIDE_INLINE Int8 least(Int8 a, Int8 b) { return {_mm256_min_epi32(a.v, b.v)}; }
// Whether every lane of a lies from 0 to limit.
ZORVALITH_WIDE_INLINE bool allWithin(Int8 a, uint32_t limit)
{
  return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_min_epu32(a.v, _mm256_set1_epi32(int32_t(limit))), a.v)) == -1;
}
// Whether any lane of a mask is set.
ZORVALITH_WIDE_INLINE bool anyLane(Int8 mask) { return !_mm256_testz_si256(mask.v, mask.v); }
// Truncation towards zero (exact below 2^31) and back.
ZORVALITH_WIDE_INLINE Int8 truncate(Float8 a) { return {_mm256_cvttps_epi32(a.v)}; }
ZORVALITH_WIDE_INLINE Float8 toFloat(Int8 a) { return {_mm256_cvtepi32_ps(a.v)}; }
// toFloat(truncate(a)) in one step, for a from 0 to below 2^31 (the whole part as a float).
ZORVALITH_WIDE_INLINE Float8 wholePart(Float8 a)
{
  return {_mm256_round_ps(a.v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC)};
}
// [a0, b0, a1, b1 | a4, b4, a5, b5] and [a2, b2, a3, b3 | a6, b6, a7, b7]: the four-lane
// interleaves in either half.
ZORVALITH_WIDE_INLINE Float8 interleaveLow(Float8 a, Float8 b) { return {_mm256_unpacklo_ps(a.v, b.v)}; }
ZORVALITH_WIDE_INLINE Float8 interleaveHigh(Float8 a, Float8 b) { return {_mm256_unpackhi_ps(a.v, b.v)}; }
// [a0, a2, b0, b2 | a4, a6, b4, b6] and [a1, a3, b1, b3 | a5, a7, b5, b7]: the same in either half.
ZORVALITH_WIDE_INLINE Float8 evenLanes(Float8 a, Float8 b)
{
  return {_mm256_shuffle_ps(a.v, b.v, _MM_SHUFFLE(2, 0, 2, 0))};
}
ZORVALITH_WIDE_INLINE Float8 oddLanes(Float8 a, Float8 b)
{
  return {_mm256_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 1, 3, 1))};
}
// [a0, a1, b0, b1 | a4, a5, b4, b5] and [a2, a3, b2, b3 | a6, a7, b6, b7]: the pairs of lanes of
// either half.
ZORVALITH_WIDE_INLINE Float8 lowPairs(Float8 a, Float8 b)
{
  return {_mm256_shuffle_ps(a.v, b.v, _MM_SHUFFLE(1, 0, 1, 0))};
}
ZORVALITH_WIDE_INLINE Float8 highPairs(Float8 a, Float8 b)
{
  return {_mm256_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 2, 3, 2))};
}
// [a0 to a3, b0 to b3] and [a4 to a7, b4 to b7]: the low halves of a and b, and their high ones.
ZORVALITH_WIDE_INLINE Float8 lowHalves(Float8 a, Float8 b) { return {_mm256_permute2f128_ps(a.v, b.v, 0x20)}; }
ZORVALITH_WIDE_INLINE Float8 highHalves(Float8 a, Float8 b) { return {_mm256_permute2f128_ps(a.v, b.v, 0x31)}; }
// [a4 to a7, b0 to b3]: the high half of a, then the low half of b.
ZORVALITH_WIDE_INLINE Float8 highHalfThenLowHalf(Float8 a, Float8 b)
{
  return {_mm256_permute2f128_ps(a.v, b.v, 0x21)};
}
// The halves of eight lanes as four, and four and four as eight.
ZORVALITH_WIDE_INLINE Lanes::Float4 lowHalf(Float8 a) { return {_mm256_castps256_ps128(a.v)}; }
ZORVALITH_WIDE_INLINE Lanes::Float4 highHalf(Float8 a) { return {_mm256_extractf128_ps(a.v, 1)}; }
ZORVALITH_WIDE_INLINE Float8 halves(Lanes::Float4 low, Lanes::Float4 high)
{
  return {_mm256_insertf128_ps(_mm256_castps128_ps256(low.v), high.v, 1)};
}
// Makes the compiler take a as it stands here: the steps that form a stay before this point (so
// that it keeps a loop's order of steps rather than forming every later operand first).
ZORVALITH_WIDE_INLINE void formedHere(Float8& a) { asm volatile("" : "+x"(a.v)); }
// Whether any lane of a equals the same lane of b.
ZORVALITH_WIDE_INLINE bool anyEqual(Int8 a, Int8 b)
{
  const __m256i same = _mm256_cmpeq_epi32(a.v, b.v);
  return !_mm256_testz_si256(same, same);
}

// Whether every lane of a equals the same lane of b.
ZORVALITH_WIDE_INLINE bool allEqual(Int8 a, Int8 b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a.v, b.v)) == -1; }

// Whether no lane is set in both masks a and b.
ZORVALITH_WIDE_INLINE bool noneInBoth(Float8 a, Float8 b) { return _mm256_testz_ps(a.v, b.v); }

// One bit per lane of a mask, lane 0 lowest.
ZORVALITH_WIDE_INLINE uint32_t laneBits(Float8 mask) { return uint32_t(_mm256_movemask_ps(mask.v)); }

ZORVALITH_WIDE_INLINE uint32_t laneBits(Int8 mask) { return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(mask.v))); }

// The least of the lanes of a (a few steps: halves, then pairs, then lanes).
ZORVALITH_WIDE_INLINE int32_t leastLane(Int8 a)
{
  __m128i least = _mm_min_epi32(_mm256_castsi256_si128(a.v), _mm256_extracti128_si256(a.v, 1));
  least = _mm_min_epi32(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
  least = _mm_min_epi32(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(least);
}

// glide on eight lanes at once, as on four.
ZORVALITH_WIDE_INLINE Float8 glide(Float8 value, Float8 target, Float8 step)
{
  const Float8 moved = value + step;
  const Float8 snapped = select(atLeast(magnitude(moved - target), splat(snapDistance)), moved, target);
  const Float8 still = equal(value, target) | eitherNaN(value, target);
  return select(still, value, snapped);
}

// Whether glide, from value on, does nothing but add its step up to last, first being the value
// one step on: no lane stands still or snaps to target on the way. Adding a step moves every
// value one way (rounding keeps the order), and so does its distance from target: it is enough
// that first and last lie on one side of target, at least the snap distance away.
ZORVALITH_WIDE inline bool onlyMoves(Float8 value, Float8 target, Float8 first, Float8 last)
{
  const Float8 snap = splat(snapDistance);
  const Float8 toFirst = first - target, toLast = last - target;
  const Float8 moving = notEqual(value, target); // neither equal nor NaN
  const Float8 firstFar = atLeast(magnitude(toFirst), snap);
  const Float8 lastFar = atLeast(magnitude(toLast), snap);
  const Float8 sides = toFirst ^ toLast; // sign set where they lie on either side
  return laneBits(moving & (firstFar & lastFar)) == 0xff && laneBits(sides) == 0;
}

// onlyMoves for the lanes that do not stand still (still set): each of those, one step on (first)
// and at last, lies on one side of its target, at least the snap distance away.
ZORVALITH_WIDE inline bool onlyMovesOrStands(Float8 target, Float8 still, Float8 first, Float8 last)
{
  const Float8 snap = splat(snapDistance);
  const Float8 toFirst = first - target, toLast = last - target;
  const uint32_t far = laneBits(atLeast(magnitude(toFirst), snap) & atLeast(magnitude(toLast), snap));
  const uint32_t oneSide = ~laneBits(toFirst ^ toLast) & 0xffu;
  return ((far & oneSide) | laneBits(still)) == 0xffu;
}

// glide once per sample of a chunk, from value on: sample m's values go to bySample[m]. Returns
// whether every value went one way, if at all.
ZORVALITH_WIDE inline bool glideThrough(Float8 value, Float8 target, Float8 step, Float8 (&bySample)[chunkLength])
{
  // Far from its target all through the chunk, a value only moves by its step.
  const Float8 moved = value + step;
  bySample[0] = moved;
  for (size_t m = 1; m < chunkLength; ++m) bySample[m] = bySample[m - 1] + step;
  if (onlyMoves(value, target, moved, bySample[chunkLength - 1])) return true;
  // A value at its target (or NaN) stands all through the chunk: where the others only move,
  // those keep their value.
  const Float8 still = equal(value, target) | eitherNaN(value, target);
  if (onlyMovesOrStands(target, still, moved, bySample[chunkLength - 1])) {
    for (size_t m = 0; m < chunkLength; ++m) bySample[m] = select(still, value, bySample[m]);
    return true;
  }
  // Some value snaps to its target. Each should still go one way, if at all; as that costs
  // little to check, it is checked.
  Float8 rose = splat(0.0f), fell = rose;
  for (size_t m = 0; m < chunkLength; ++m) {
    const Float8 next = glide(value, target, step);
    rose = rose | greaterThan(next, value);
    fell = fell | lessThan(next, value);
    value = next;
    bySample[m] = value;
  }
  return noneInBoth(rose, fell);
}

// Advances smoothers first to first + 7 of SmootherLanes-like arrays one sample; returns the values.
ZORVALITH_WIDE inline __m256 glide(float* value, const float* target, const float* step)
{
  const Float8 v = glide(load(value), load(target), load(step));
  store(value, v);
  return v.v;
}

// LimitedSmootherLanes::process for samples samples, eight lanes at a time: sample m's values go
// to values[m], and the lanes keep the last ones.
template <size_t n>
ZORVALITH_WIDE inline void process(LimitedSmootherLanes<n>& lanes, float (*values)[n], size_t samples)
{
  static_assert(n % width == 0);
  for (size_t i = 0; i < n; i += width) {
    Float8 value = load(&lanes.value[i]);
    const Float8 target = load(&lanes.target[i]), step = load(&lanes.step[i]);
    const Float8 low = load(&lanes.lowest[i]), high = load(&lanes.highest[i]);
    // Lanes standing still within their limits keep their values: most of the time, all of them.
    if (laneBits(equal(value, target) & atLeast(value, low) & atLeast(high, value)) == 0xff) {
      for (size_t m = 0; m < samples; ++m) store(&values[m][i], value);
      continue;
    }
    for (size_t m = 0; m < samples; ++m) {
      value = clamp(glide(value, target, step), low, high);
      store(&values[m][i], value);
    }
    store(&lanes.value[i], value);
  }
}

// Eight rows of eight floats as columns: lane i of columns[j] is lane j of rows[i].
ZORVALITH_WIDE_INLINE void transposeEight(const Float8 (&rows)[8], Float8 (&columns)[8])
{
  Float8 r[8], t[8];
  // Unrolled, so that every step keeps its values in registers, at any optimisation level.
#pragma GCC unroll 4
  for (size_t m = 0; m < 8; m += 2) {
    t[m] = interleaveLow(rows[m], rows[m + 1]);
    t[m + 1] = interleaveHigh(rows[m], rows[m + 1]);
  }
#pragma GCC unroll 2
  for (size_t m = 0; m < 8; m += 4) {
    r[m] = lowPairs(t[m], t[m + 2]);
    r[m + 1] = highPairs(t[m], t[m + 2]);
    r[m + 2] = lowPairs(t[m + 1], t[m + 3]);
    r[m + 3] = highPairs(t[m + 1], t[m + 3]);
  }
#pragma GCC unroll 4
  for (size_t i = 0; i < 4; ++i) {
    columns[i] = lowHalves(r[i], r[i + 4]);
    columns[i + 4] = highHalves(r[i], r[i + 4]);
  }
}

// Eight rows of eight floats as columns into to (row stride toStride).
ZORVALITH_WIDE_INLINE void transposeEight(const Float8 (&rows)[8], float* to, size_t toStride)
{
  Float8 columns[8];
  transposeEight(rows, columns);
#pragma GCC unroll 8
  for (size_t j = 0; j < 8; ++j) store(to + j * toStride, columns[j]);
}
// Rows of eight floats, eight of them from from (row stride fromStride), as columns into to (row
// stride toStride).
ZORVALITH_WIDE inline void transposeEight(const float* from, size_t fromStride, float* to, size_t toStride)
{
  Float8 rows[8];
#pragma GCC unroll 8
  for (size_t m = 0; m < 8; ++m) rows[m] = load(from + m * fromStride);
  transposeEight(rows, to, toStride);
}

// The chunk's values one sample later: lane m holds sample m - 1, lane 0 the sample before it.
ZORVALITH_WIDE_INLINE Float8 oneSampleLater(Float8 chunk, float before)
{
  const __m256 rotated = _mm256_permutevar8x32_ps(chunk.v, _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6));
  return {_mm256_blend_ps(rotated, _mm256_set1_ps(before), 1)};
}

// The same with the middle pairs of lanes swapped (as middlePairsSwapped puts the chunk's samples):
// lane k holds the sample before the one that middlePairsSwapped puts in lane k.
ZORVALITH_WIDE_INLINE Float8 oneSampleLaterMiddlePairsSwapped(Float8 chunk, float before)
{
  const __m256 rotated = _mm256_permutevar8x32_ps(chunk.v, _mm256_setr_epi32(7, 0, 3, 4, 1, 2, 5, 6));
  return {_mm256_blend_ps(rotated, _mm256_set1_ps(before), 1)};
}

// oneSampleLaterMiddlePairsSwapped's low half in both halves, and its high half in both.
struct HalvesInBoth {
  Float8 low, high;
};
ZORVALITH_WIDE_INLINE HalvesInBoth oneSampleLaterMiddlePairsSwappedInBothHalves(Float8 chunk, float before)
{
  const __m256 low = _mm256_permutevar8x32_ps(chunk.v, _mm256_setr_epi32(7, 0, 3, 4, 7, 0, 3, 4));
  return {{_mm256_blend_ps(low, _mm256_set1_ps(before), 0x11)},
          {_mm256_permutevar8x32_ps(chunk.v, _mm256_setr_epi32(1, 2, 5, 6, 1, 2, 5, 6))}};
}

// The same for a chunk whose middle pairs of lanes are swapped already: lane k holds the sample
// before the one in lane k.
ZORVALITH_WIDE_INLINE Float8 oneSampleLaterWithMiddlePairsSwapped(Float8 chunk, float before)
{
  const __m256 rotated = _mm256_permutevar8x32_ps(chunk.v, _mm256_setr_epi32(7, 0, 5, 2, 1, 4, 3, 6));
  return {_mm256_blend_ps(rotated, _mm256_set1_ps(before), 1)};
}

// The same one sample earlier: lane k holds the sample after the one in lane k, the last lane
// after, the sample after the chunk.
ZORVALITH_WIDE_INLINE Float8 oneSampleEarlierWithMiddlePairsSwapped(Float8 chunk, float after)
{
  const __m256 rotated = _mm256_permutevar8x32_ps(chunk.v, _mm256_setr_epi32(1, 4, 3, 6, 5, 2, 7, 0));
  return {_mm256_blend_ps(rotated, _mm256_set1_ps(after), 0x80)};
}

// Lane index[k] (from 0 to 23) of a, b and c side by side in lane k: bit 3 of the index (moved
// to the sign bit) chooses between a and b, then bit 4 c.
ZORVALITH_WIDE_INLINE Float8 pick(Float8 a, Float8 b, Float8 c, Int8 index)
{
  const __m256 fromA = _mm256_permutevar8x32_ps(a.v, index.v), fromB = _mm256_permutevar8x32_ps(b.v, index.v);
  const __m256 fromC = _mm256_permutevar8x32_ps(c.v, index.v);
  const __m256 fromAOrB = _mm256_blendv_ps(fromA, fromB, _mm256_castsi256_ps(_mm256_slli_epi32(index.v, 28)));
  return {_mm256_blendv_ps(fromAOrB, fromC, _mm256_castsi256_ps(_mm256_slli_epi32(index.v, 27)))};
}

// p[index] in each lane (index in floats).
ZORVALITH_WIDE_INLINE Float8 gather(const float* p, Int8 index) { return {_mm256_i32gather_ps(p, index.v, 4)}; }

// &p[index] of each lane (index in floats) into at, lane k's in at[k]: in two steps of four.
ZORVALITH_WIDE_INLINE void addresses(const float* p, Int8 index, const float* (&at)[width])
{
  const __m256i base = _mm256_set1_epi64x(int64_t(reinterpret_cast<uintptr_t>(p)));
  const __m256i low = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(index.v));
  const __m256i high = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(index.v, 1));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(&at[0]), _mm256_add_epi64(base, _mm256_slli_epi64(low, 2)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(&at[4]), _mm256_add_epi64(base, _mm256_slli_epi64(high, 2)));
}

// The last lane of v.
ZORVALITH_WIDE inline float lastLane(__m256 v)
{
  return _mm_cvtss_f32(_mm_permute_ps(_mm256_extractf128_ps(v, 1), _MM_SHUFFLE(3, 3, 3, 3)));
}
ZORVALITH_WIDE_INLINE float lastLane(Float8 v) { return lastLane(v.v); }
ZORVALITH_WIDE inline int32_t lastLane(__m256i v) { return _mm256_extract_epi32(v, 7); }

// Every lane of v set to its first.
ZORVALITH_WIDE inline __m256i firstLane(__m256i v) { return _mm256_broadcastd_epi32(_mm256_castsi256_si128(v)); }

// The n masks (one per line) with some lane set, one bit each.
template <size_t n> ZORVALITH_WIDE inline uint32_t linesWithAny(const __m256i (&masks)[n])
{
  uint32_t lines = 0;
  for (size_t i = 0; i < n; ++i) lines |= uint32_t(!_mm256_testz_si256(masks[i], masks[i])) << i;
  return lines;
}

// [a0, a1, a4, a5 | a2, a3, a6, a7]: the middle pairs of lanes swapped (its own inverse).
ZORVALITH_WIDE_INLINE Float8 middlePairsSwapped(Float8 a)
{
  return {_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(a.v), _MM_SHUFFLE(3, 1, 2, 0)))};
}

// The lane where middlePairsSwapped puts lane m (its own inverse).
inline constexpr uint8_t middlePairsSwappedLanes[width] = {0, 1, 4, 5, 2, 3, 6, 7};
constexpr size_t middlePairsSwappedLane(size_t m) { return middlePairsSwappedLanes[m]; }

// [p0, p2, p8, p10 | p4, p6, p12, p14] to [p0, p2, p4, p6, p8, p10, p12, p14].
ZORVALITH_WIDE inline __m256 inSampleOrder(__m256 v) { return middlePairsSwapped({v}).v; }

// Point indices less than twice the ring's size, back inside the ring.
ZORVALITH_WIDE_INLINE __m256i wrapOnce(__m256i index, int32_t ringSize)
{
  return wrapBelow(Int8{index}, splat(ringSize)).v;
}

// The older point read whole points behind a write position plus the ring's size (behind).
ZORVALITH_WIDE_INLINE __m256i readPosition(__m256i behind, __m256i whole, int32_t ringSize)
{
  return wrapOnce(_mm256_sub_epi32(behind, whole), ringSize);
}

// DelayLines::locate on eight lanes, each with its own write position plus the ring's size
// (behind): the fraction and whole points of the delay, and the read positions returned.
template <typename Geometry>
ZORVALITH_WIDE inline __m256i locate(const Geometry& g, __m256 seconds, __m256i behind, __m256& fraction,
                                     __m256i& whole)
{
  const Float8 points = Float8{seconds} * splat(g.rate);
  const Float8 capped = select(lessThan(splat(g.longest), points), splat(g.longest), points);
  const Float8 s = zeroUnless(greaterThan(capped, splat(0.0f)), capped); // NaN too
  const Int8 wholePoints = truncate(s);
  fraction = (s - toFloat(wholePoints)).v;
  whole = wholePoints.v;
  return wrapBelow(Int8{behind} - wholePoints, splat(g.size)).v;
}

// DelayLines::locate on eight lanes: fraction stored, read positions returned.
template <typename Geometry> ZORVALITH_WIDE inline __m256i locate(const Geometry& g, __m256 seconds, float* fraction)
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

// The eight-lane path's own functions build as any other.
#define ZORVALITH_WIDE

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
