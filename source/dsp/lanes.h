// Four single-precision lanes, for the engine's independent control and delay lanes. Each
// operation is exactly the scalar operation applied lane by lane (no fused multiply-add, no
// reciprocal estimates), so lane code gives the bits of the scalar code it replaces. SSE2, which
// every x86-64 processor has; elsewhere (or with ZORVALITH_PLAIN_LANES) a plain fallback.
#pragma once

#include <cstdint>

#if defined(__SSE2__) && !defined(ZORVALITH_PLAIN_LANES)
#include <emmintrin.h>
#endif

namespace SomeDSP::Lanes {

constexpr size_t width = 4;

#if defined(__SSE2__) && !defined(ZORVALITH_PLAIN_LANES)

struct Float4 {
  __m128 v;
};
struct Int4 {
  __m128i v;
};

inline Float4 load(const float* p) { return {_mm_loadu_ps(p)}; }
inline void store(float* p, Float4 a) { _mm_storeu_ps(p, a.v); }
inline Float4 splat(float x) { return {_mm_set1_ps(x)}; }
inline Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }

// Comparisons give masks: all bits set where true; NaN compares false (unordered: true).
inline Float4 lessThan(Float4 a, Float4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline Float4 greaterThan(Float4 a, Float4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline Float4 atLeast(Float4 a, Float4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline Float4 equal(Float4 a, Float4 b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline Float4 eitherNaN(Float4 a, Float4 b) { return {_mm_cmpunord_ps(a.v, b.v)}; }
inline Float4 operator|(Float4 a, Float4 b) { return {_mm_or_ps(a.v, b.v)}; }
inline Float4 operator&(Float4 a, Float4 b) { return {_mm_and_ps(a.v, b.v)}; }
// Whether every lane of a mask is set.
inline bool allLanes(Float4 mask) { return _mm_movemask_ps(mask.v) == 0xf; }
inline Float4 select(Float4 mask, Float4 a, Float4 b)
{
  return {_mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v))};
}
inline Float4 zeroUnless(Float4 mask, Float4 a) { return {_mm_and_ps(mask.v, a.v)}; }
inline Float4 magnitude(Float4 a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }
// std::min(std::max(a, low), high) lane by lane: each keeps a unless its compare holds, so NaN stays.
inline Float4 clamp(Float4 a, Float4 low, Float4 high) { return {_mm_min_ps(high.v, _mm_max_ps(low.v, a.v))}; }

inline Int4 loadInt(const int32_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
inline void store(int32_t* p, Int4 a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v); }
inline Int4 splat(int32_t x) { return {_mm_set1_epi32(x)}; }
inline Int4 operator+(Int4 a, Int4 b) { return {_mm_add_epi32(a.v, b.v)}; }
inline Int4 operator-(Int4 a, Int4 b) { return {_mm_sub_epi32(a.v, b.v)}; }
// a - b where a >= b, else a (b > 0): brings [0, 2b) into [0, b).
inline Int4 wrapBelow(Int4 a, Int4 b)
{
  const __m128i below = _mm_cmpgt_epi32(b.v, a.v);
  return {_mm_sub_epi32(a.v, _mm_andnot_si128(below, b.v))};
}
// Truncation towards zero (exact below 2^31) and back.
inline Int4 truncate(Float4 a) { return {_mm_cvttps_epi32(a.v)}; }
inline Float4 toFloat(Int4 a) { return {_mm_cvtepi32_ps(a.v)}; }

// [a0, b0, a1, b1] and [a2, b2, a3, b3].
inline Float4 interleaveLow(Float4 a, Float4 b) { return {_mm_unpacklo_ps(a.v, b.v)}; }
inline Float4 interleaveHigh(Float4 a, Float4 b) { return {_mm_unpackhi_ps(a.v, b.v)}; }
// [a0, a2, b0, b2] and [a1, a3, b1, b3].
inline Float4 evenLanes(Float4 a, Float4 b) { return {_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(2, 0, 2, 0))}; }
inline Float4 oddLanes(Float4 a, Float4 b) { return {_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 1, 3, 1))}; }
// Every lane set to lane i of a (one instruction, keeping a).
template <int i> inline Float4 splatLane(Float4 a)
{
  return {_mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(a.v), _MM_SHUFFLE(i, i, i, i)))};
}
// Two adjacent points from p, then two from q.
inline Float4 loadPairs(const float* p, const float* q)
{
  const __m128 low = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
  return {_mm_loadh_pi(low, reinterpret_cast<const __m64*>(q))};
}
// Lanes 0 and 1 to p, lanes 2 and 3 to q.
inline void storePairs(float* p, float* q, Float4 a)
{
  _mm_storel_pi(reinterpret_cast<__m64*>(p), a.v);
  _mm_storeh_pi(reinterpret_cast<__m64*>(q), a.v);
}
// Whether any lane of a equals the same lane of b.
inline bool anyEqual(Int4 a, Int4 b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a.v, b.v)) != 0; }
inline float lane(Float4 a, size_t i)
{
  float v[width];
  store(v, a);
  return v[i];
}
// The sum of the lanes from 0, in lane order, as a loop over them would add them.
inline float sumInLaneOrder(Float4 a)
{
  float sum = 0.0f + _mm_cvtss_f32(a.v);
  sum = sum + _mm_cvtss_f32(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(1, 1, 1, 1)));
  sum = sum + _mm_cvtss_f32(_mm_movehl_ps(a.v, a.v));
  return sum + _mm_cvtss_f32(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 3, 3, 3)));
}
// Asks for the cache line holding p. As an instruction of its own: the compiler drops
// __builtin_prefetch in some branches.
inline void prefetch(const float* p) { asm volatile("prefetcht0 %0" : : "m"(*p)); }

#else

struct Float4 {
  float v[width];
};
struct Int4 {
  int32_t v[width];
};

template <typename T, typename F> inline T each(F f)
{
  T r;
  for (size_t i = 0; i < width; ++i) r.v[i] = f(i);
  return r;
}

inline Float4 load(const float* p) { return each<Float4>([&](size_t i) { return p[i]; }); }
inline void store(float* p, Float4 a)
{
  for (size_t i = 0; i < width; ++i) p[i] = a.v[i];
}
inline Float4 splat(float x) { return each<Float4>([&](size_t) { return x; }); }
inline Float4 operator+(Float4 a, Float4 b) { return each<Float4>([&](size_t i) { return a.v[i] + b.v[i]; }); }
inline Float4 operator-(Float4 a, Float4 b) { return each<Float4>([&](size_t i) { return a.v[i] - b.v[i]; }); }
inline Float4 operator*(Float4 a, Float4 b) { return each<Float4>([&](size_t i) { return a.v[i] * b.v[i]; }); }

// Masks hold 1 where true, 0 where false.
inline Float4 lessThan(Float4 a, Float4 b) { return each<Float4>([&](size_t i) { return float(a.v[i] < b.v[i]); }); }
inline Float4 greaterThan(Float4 a, Float4 b) { return each<Float4>([&](size_t i) { return float(a.v[i] > b.v[i]); }); }
inline Float4 atLeast(Float4 a, Float4 b) { return each<Float4>([&](size_t i) { return float(a.v[i] >= b.v[i]); }); }
inline Float4 equal(Float4 a, Float4 b) { return each<Float4>([&](size_t i) { return float(a.v[i] == b.v[i]); }); }
inline Float4 eitherNaN(Float4 a, Float4 b)
{
  return each<Float4>([&](size_t i) { return float(a.v[i] != a.v[i] || b.v[i] != b.v[i]); });
}
inline Float4 operator|(Float4 a, Float4 b)
{
  return each<Float4>([&](size_t i) { return float(a.v[i] != 0.0f || b.v[i] != 0.0f); });
}
inline Float4 operator&(Float4 a, Float4 b)
{
  return each<Float4>([&](size_t i) { return float(a.v[i] != 0.0f && b.v[i] != 0.0f); });
}
inline bool allLanes(Float4 mask)
{
  for (size_t i = 0; i < width; ++i)
    if (mask.v[i] == 0.0f) return false;
  return true;
}
inline Float4 select(Float4 mask, Float4 a, Float4 b)
{
  return each<Float4>([&](size_t i) { return mask.v[i] != 0.0f ? a.v[i] : b.v[i]; });
}
inline Float4 zeroUnless(Float4 mask, Float4 a) { return select(mask, a, splat(0.0f)); }
inline Float4 magnitude(Float4 a) { return each<Float4>([&](size_t i) { return __builtin_fabsf(a.v[i]); }); }
inline Float4 clamp(Float4 a, Float4 low, Float4 high)
{
  const Float4 raised = select(lessThan(a, low), low, a); // std::max(a, low)
  return select(lessThan(high, raised), high, raised);    // std::min(raised, high)
}

inline Int4 loadInt(const int32_t* p) { return each<Int4>([&](size_t i) { return p[i]; }); }
inline void store(int32_t* p, Int4 a)
{
  for (size_t i = 0; i < width; ++i) p[i] = a.v[i];
}
inline Int4 splat(int32_t x) { return each<Int4>([&](size_t) { return x; }); }
inline Int4 operator+(Int4 a, Int4 b) { return each<Int4>([&](size_t i) { return a.v[i] + b.v[i]; }); }
inline Int4 operator-(Int4 a, Int4 b) { return each<Int4>([&](size_t i) { return a.v[i] - b.v[i]; }); }
inline Int4 wrapBelow(Int4 a, Int4 b)
{
  return each<Int4>([&](size_t i) { return a.v[i] >= b.v[i] ? a.v[i] - b.v[i] : a.v[i]; });
}
inline Int4 truncate(Float4 a) { return each<Int4>([&](size_t i) { return int32_t(a.v[i]); }); }
inline Float4 toFloat(Int4 a) { return each<Float4>([&](size_t i) { return float(a.v[i]); }); }

inline Float4 interleaveLow(Float4 a, Float4 b) { return {{a.v[0], b.v[0], a.v[1], b.v[1]}}; }
inline Float4 interleaveHigh(Float4 a, Float4 b) { return {{a.v[2], b.v[2], a.v[3], b.v[3]}}; }
inline Float4 evenLanes(Float4 a, Float4 b) { return {{a.v[0], a.v[2], b.v[0], b.v[2]}}; }
inline Float4 oddLanes(Float4 a, Float4 b) { return {{a.v[1], a.v[3], b.v[1], b.v[3]}}; }
template <int i> inline Float4 splatLane(Float4 a) { return splat(a.v[i]); }
inline Float4 loadPairs(const float* p, const float* q) { return {{p[0], p[1], q[0], q[1]}}; }
inline void storePairs(float* p, float* q, Float4 a)
{
  p[0] = a.v[0];
  p[1] = a.v[1];
  q[0] = a.v[2];
  q[1] = a.v[3];
}
inline bool anyEqual(Int4 a, Int4 b)
{
  for (size_t i = 0; i < width; ++i)
    if (a.v[i] == b.v[i]) return true;
  return false;
}
inline float lane(Float4 a, size_t i) { return a.v[i]; }
inline float sumInLaneOrder(Float4 a)
{
  float sum = 0.0f;
  for (float v : a.v) sum += v;
  return sum;
}
inline void prefetch(const float*) {}

#endif

} // namespace SomeDSP::Lanes
