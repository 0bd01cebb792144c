// The moves of a chunk's points on 256-bit lanes (AVX2): the two points that each of its eight
// samples reads, taken along the ring (two points a sample) or gathered, the read between them,
// and the writes of the samples' midpoints and inputs. Per point the arithmetic is that of
// DelayLines::write and read, so the bits are the same.
#pragma once

#include <cstddef>
#include <cstdint>

#include "delay.h"
#include "widelanes.h"

#if ZORVALITH_WIDE_LANES

namespace SomeDSP::ChunkPoints {

using namespace WideLanes;

// The two points that each sample of a chunk reads between.
struct PointPairs {
  Float8 older;
  Float8 newer;
};

// Sample m's older point lies 2m points after the first sample's when the reads run along time.
ZORVALITH_WIDE inline __m256i everyOtherPoint() { return _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14); }

// The points of eight samples that read p[2m] and p[2m + 1].
ZORVALITH_WIDE inline PointPairs pointsAlong(const float* p)
{
  const Float8 a = load(p), b = load(p + 8);
  return {{inSampleOrder(evenLanes(a, b).v)}, {inSampleOrder(oddLanes(a, b).v)}};
}

// The points of eight samples that read line from older on, gathered; the newer one at the
// ring's start after its last point.
template <size_t n>
ZORVALITH_WIDE inline PointPairs gathered(const DelayLines<n>& lines, const float* line, __m256i older)
{
  const __m256i size = _mm256_set1_epi32(int32_t(lines.lineSize()));
  const __m256i next = _mm256_add_epi32(older, _mm256_set1_epi32(1));
  const __m256i newerAt = _mm256_andnot_si256(_mm256_cmpeq_epi32(next, size), next);
  return {{_mm256_i32gather_ps(line, older, 4)}, {_mm256_i32gather_ps(line, newerAt, 4)}};
}

// The points of eight samples that read p[offset] and p[offset + 1], offsets from 0 to 22: three
// loads and lane picks in place of gathers.
ZORVALITH_WIDE inline PointPairs pointsWithin(const float* p, Int8 offset)
{
  const Float8 a = load(p), b = load(p + 8), c = load(p + 16);
  return {pick(a, b, c, offset), pick(a, b, c, offset + splat(1))};
}

// The points, in the order in which the loads leave the samples (their middle pairs swapped), of
// eight samples that read p[2m + moved] and the point after it, moved from -1 to 1 by sample (by
// lane, in that order) and 0 for the first sample: among p[0] to p[16].
ZORVALITH_WIDE inline PointPairs pointsMovedByOneFromLoadOrder(const float* p, Int8 moved)
{
  const Float8 a = load(p), b = load(p + 8);
  const Float8 even = evenLanes(a, b), odd = oddLanes(a, b); // p[2m] and p[2m + 1]
  const Float8 earlier{_mm256_castsi256_ps(equal(moved, splat(-1)).v)};
  const Float8 later{_mm256_castsi256_ps(equal(moved, splat(1)).v)};
  const Float8 oddBefore = oneSampleLaterWithMiddlePairsSwapped(odd, 0.0f);     // p[2m - 1], m > 0
  const Float8 evenAfter = oneSampleEarlierWithMiddlePairsSwapped(even, p[16]); // p[2m + 2]
  return {select(later, odd, select(earlier, oddBefore, even)), select(later, evenAfter, select(earlier, even, odd))};
}

// The read between two points, as DelayLines::read forms it.
ZORVALITH_WIDE inline Float8 between(PointPairs points, Float8 fraction)
{
  return points.newer - (points.newer - points.older) * fraction;
}

// The outputs of eight samples that read p[2m] and p[2m + 1] with one fraction each, or only
// their newer points.
ZORVALITH_WIDE inline Float8 readAlong(const float* p, Float8 fraction, bool newerOnly)
{
  const PointPairs points = pointsAlong(p);
  return newerOnly ? points.newer : between(points, fraction);
}

// The outputs of eight samples that read p[2m] and p[2m + 1], from their fractions in the order
// in which the loads leave the samples (their middle pairs swapped; one fraction for all samples
// is in any order), put in sample order once: lane by lane the arithmetic is the same, so are
// the bits.
ZORVALITH_WIDE inline Float8 readAlongFromLoadOrder(const float* p, Float8 fraction)
{
  const Float8 a = load(p), b = load(p + 8);
  return middlePairsSwapped(between({evenLanes(a, b), oddLanes(a, b)}, fraction));
}

// Each sample's midpoint towards the input one sample earlier (earlier, lane by lane), as
// DelayLines::write forms it.
ZORVALITH_WIDE inline Float8 midpointsTowards(Float8 in, Float8 earlier) { return in - (in - earlier) * splat(0.5f); }

// Each sample's midpoint towards the input before it (before, for the first).
ZORVALITH_WIDE inline Float8 midpoints(Float8 in, float before)
{
  return midpointsTowards(in, oneSampleLater(in, before));
}

// The chunk's 16 points from p on, each sample's midpoint towards the input before it (before,
// for the first), then its input, from the inputs with their middle pairs of samples swapped (the
// order in which the reads' loads leave the samples: 0, 1, 4, 5 | 2, 3, 6, 7). In that order the
// four-lane interleaves put each sample's two points side by side in order; lane by lane the
// midpoints' arithmetic is the same.
ZORVALITH_WIDE inline void writeAlongFromLoadOrder(float* p, Float8 inputs, float before)
{
  const Float8 mid = midpointsTowards(inputs, oneSampleLaterWithMiddlePairsSwapped(inputs, before));
  store(p, interleaveLow(mid, inputs));      // samples 0, 1 | 2, 3
  store(p + 8, interleaveHigh(mid, inputs)); // samples 4, 5 | 6, 7
}

// The same from the inputs in sample order.
ZORVALITH_WIDE inline void writeAlong(float* p, Float8 in, float before)
{
  writeAlongFromLoadOrder(p, middlePairsSwapped(in), before);
}

// Each sample's write position over the chunk.
template <size_t n> ZORVALITH_WIDE inline __m256i writePositions(const DelayLines<n>& lines)
{
  const int32_t writeIndex = lines.geometry().writeIndex, size = int32_t(lines.lineSize());
  if (size > int32_t(2 * chunkLength)) // the chunk goes at most once around the ring
    return WideLanes::wrapOnce(_mm256_add_epi32(_mm256_set1_epi32(writeIndex), everyOtherPoint()), size);
  int32_t writeAt[chunkLength];
  for (size_t m = 0, at = size_t(writeIndex); m < chunkLength; ++m, at = size_t(lines.after(int32_t(at))))
    writeAt[m] = int32_t(at);
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(writeAt));
}

// Line i's outputs over a chunk whose reads, from start on with one weight, turn around the
// ring's end: sample by sample, or only their newer points.
template <size_t n>
ZORVALITH_WIDE inline void readBySample(const DelayLines<n>& lines, size_t i, int32_t start, float fraction,
                                        float* outputs, bool newerOnly)
{
  int32_t at = start;
  for (size_t m = 0; m < chunkLength; ++m, at = lines.after(at))
    outputs[m] = newerOnly ? lines.newerPoint(i, at) : lines.read(i, at, fraction);
}

// Line i's inputs over the chunk's first samples, after the input before, from the chunk's first
// point at on; whole where the chunk's points lie within the ring and may all be stored.
template <size_t n>
ZORVALITH_WIDE inline void writeLine(DelayLines<n>& lines, size_t i, const float* inputs, float before, size_t samples,
                                     int32_t at, bool whole)
{
  float* line = lines.storage() + i * lines.lineSize();
  const Float8 in = load(inputs);
  if (whole) {
    writeAlong(line + at, in, before);
    return;
  }
  float m[chunkLength];
  store(m, midpoints(in, before));
  for (size_t k = 0; k < samples; ++k) { // around the ring's end, or some samples only
    line[at] = m[k];
    at = lines.wrap(at + 1);
    line[at] = inputs[k];
    at = lines.wrap(at + 1);
  }
}

} // namespace SomeDSP::ChunkPoints

#endif
