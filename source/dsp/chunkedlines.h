// Delay lines run a chunk of samples at a time on 256-bit lanes (AVX2, no FMA), for the wide units
// only. Over a chunk in which no line reads a point written during the chunk, every read may come
// before every write: the reads of all its samples then run along time (a line's points of
// consecutive samples lie side by side), and the writes after them. Per line and sample the
// arithmetic is exactly that of DelayLines::locate, write and read, so the bits are the same.
#pragma once

#include <cstddef>

#include "widelanes.h"

namespace SomeDSP {

// Samples per chunk: one 256-bit lane each.
constexpr size_t chunkLength = 8;

// Values of n lines over one chunk, line by line, sample by sample.
template <size_t n> using ChunkOf = float[n][chunkLength];

} // namespace SomeDSP

#if ZORVALITH_WIDE_LANES

#include <cstring>

#include "delay.h"
#include "linearsmoother.h"

namespace SomeDSP {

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

// Read positions of n lines over one chunk, from their time smoothers, and their reads and writes.
template <size_t n> class LineChunk {
  static_assert(n >= 8 && n % 4 == 0 && n <= 32);
  // Lanes in registers of eight; with n not a multiple of eight the last register overlaps the
  // one before it, whose lanes it computes once more, alike.
  static constexpr size_t registers = (n + 7) / 8;
  static constexpr size_t first(size_t k) { return 8 * k + 8 <= n ? 8 * k : n - 8; }

public:
  // Glides the times (seconds) through the chunk and locates every sample's reads, leaving the
  // smoothers as they are. Returns whether no read of the chunk touches a point that the chunk
  // writes up to that sample; only then may read run before write, and commit take the glide.
  ZORVALITH_WIDE bool plan(const DelayLines<n>& lines, const SmootherLanes<n>& times)
  {
    __m256 value[registers], target[registers], step[registers];
    __m256i start[registers], reach[registers], stray[registers];
    for (size_t k = 0; k < registers; ++k) {
      value[k] = _mm256_loadu_ps(&times.value[first(k)]);
      target[k] = _mm256_loadu_ps(&times.target[first(k)]);
      step[k] = _mm256_loadu_ps(&times.step[first(k)]);
      reach[k] = stray[k] = _mm256_setzero_si256();
    }
    auto g = lines.geometry();
    chunkWrite = g.writeIndex;
    for (size_t m = 0; m < chunkLength; ++m) {
      // Sample m must keep clear of the 2m + 2 points written so far and, with its older point at
      // full capacity, of the input it has just written; along time it reads 2m points on.
      const __m256i nearest = _mm256_set1_epi32(int32_t(2 * m + 2));
      const __m256i farthest = _mm256_set1_epi32(g.size - 2);
      const __m256i along = _mm256_set1_epi32(int32_t(2 * m));
      for (size_t k = 0; k < registers; ++k) {
        value[k] = WideLanes::glide(value[k], target[k], step[k]);
        __m256i whole;
        const __m256i at = WideLanes::locate(g, value[k], &fraction[m][first(k)], whole);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&older[m][first(k)]), at);
        if (m == 0) start[k] = at;
        reach[k] = _mm256_or_si256(reach[k], _mm256_or_si256(_mm256_cmpgt_epi32(nearest, whole),
                                                             _mm256_cmpgt_epi32(whole, farthest)));
        stray[k] = _mm256_or_si256(stray[k], _mm256_xor_si256(_mm256_sub_epi32(at, start[k]), along));
      }
      g.writeIndex = lines.after(g.writeIndex);
    }

    // Reads along time need the chunk's 2 * chunkLength points before the ring's end.
    const __m256i lastStart = _mm256_set1_epi32(g.size - int32_t(2 * chunkLength) + 1);
    uint32_t reaching = 0;
    alongTime = 0;
    for (size_t k = 0; k < registers; ++k) {
      _mm256_storeu_ps(&planned[first(k)], value[k]);
      reaching |= laneBits(reach[k]) << first(k);
      const __m256i inRing = _mm256_cmpgt_epi32(lastStart, start[k]);
      alongTime |= laneBits(_mm256_and_si256(_mm256_cmpeq_epi32(stray[k], _mm256_setzero_si256()), inRing))
                   << first(k);
    }
    return reaching == 0;
  }

  // Takes the planned glide over into the smoothers.
  void commit(SmootherLanes<n>& times) const { std::memcpy(times.value, planned, sizeof times.value); }

  // Every line's outputs over the chunk, after plan returned true and before write.
  ZORVALITH_WIDE void read(const DelayLines<n>& lines, ChunkOf<n>& outputs) const
  {
    ChunkOf<n> weight; // fraction, line by line
    for (size_t k = 0; k < registers; ++k)
      transposeEight(&fraction[0][first(k)], n, weight[first(k)], chunkLength);

    lines.prefetchAhead(older[0]);
    const float* line = lines.storage();
    const size_t stride = lines.lineSize();
    for (size_t i = 0; i < n; ++i, line += stride) {
      if (!(alongTime >> i & 1u)) {
        for (size_t m = 0; m < chunkLength; ++m) outputs[i][m] = lines.read(i, older[m][i], fraction[m][i]);
        continue;
      }
      // Sample m reads p[2m] and p[2m + 1].
      const float* p = line + older[0][i];
      const __m256 a = _mm256_loadu_ps(p), b = _mm256_loadu_ps(p + 8);
      const __m256 olderPoints = inSampleOrder(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
      const __m256 newerPoints = inSampleOrder(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
      const __m256 f = _mm256_loadu_ps(weight[i]);
      _mm256_storeu_ps(outputs[i],
                       _mm256_sub_ps(newerPoints, _mm256_mul_ps(_mm256_sub_ps(newerPoints, olderPoints), f)));
    }
  }

  // Writes every line's inputs over the chunk (midpoints, then the inputs) and moves the lines'
  // write position past it.
  ZORVALITH_WIDE void write(DelayLines<n>& lines, const ChunkOf<n>& inputs) const
  {
    float* line = lines.storage();
    float* last = lines.lastInputs();
    const size_t stride = lines.lineSize();
    const bool withinRing = chunkWrite + int32_t(2 * chunkLength) <= int32_t(stride);
    for (size_t i = 0; i < n; ++i, line += stride) {
      const __m256 in = _mm256_loadu_ps(inputs[i]);
      const __m256 previous = oneSampleLater(in, last[i]);
      const __m256 mid = _mm256_sub_ps(in, _mm256_mul_ps(_mm256_sub_ps(in, previous), _mm256_set1_ps(0.5f)));
      last[i] = inputs[i][chunkLength - 1];
      if (withinRing) {
        const __m256 low = _mm256_unpacklo_ps(mid, in);  // samples 0, 1 | 4, 5
        const __m256 high = _mm256_unpackhi_ps(mid, in); // samples 2, 3 | 6, 7
        _mm256_storeu_ps(line + chunkWrite, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(line + chunkWrite + 8, _mm256_permute2f128_ps(low, high, 0x31));
        continue;
      }
      float m[chunkLength];
      _mm256_storeu_ps(m, mid);
      int32_t at = chunkWrite;
      for (size_t k = 0; k < chunkLength; ++k) { // the chunk wraps around the ring
        line[at] = m[k];
        at = lines.wrap(at + 1);
        line[at] = inputs[i][k];
        at = lines.wrap(at + 1);
      }
    }
    for (size_t k = 0; k < chunkLength; ++k) lines.advance();
  }

private:
  // One bit per lane of a mask, lane 0 lowest.
  ZORVALITH_WIDE static uint32_t laneBits(__m256i mask)
  {
    return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(mask)));
  }

  // [p0, p2, p8, p10 | p4, p6, p12, p14] to [p0, p2, p4, p6, p8, p10, p12, p14].
  ZORVALITH_WIDE static __m256 inSampleOrder(__m256 v)
  {
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), _MM_SHUFFLE(3, 1, 2, 0)));
  }

  float planned[n];                // smoother values at the chunk's end
  int32_t older[chunkLength][n];   // older read point of each sample and line
  float fraction[chunkLength][n];  // weight of the older point
  uint32_t alongTime = 0;          // lines whose reads advance two points a sample, within the ring
  int32_t chunkWrite = 0;          // where the chunk's first point goes
};

} // namespace SomeDSP

#endif
