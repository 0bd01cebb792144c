// AllpassChains::process with the section time smoothers and read positions on 256-bit lanes
// (AVX2, no FMA), eight sections at a time, and a chunk's reads and writes the same way; the
// signal passes the sections as in process either way.
// Built only for x86-64; the engine calls it when the processor reports AVX2.
#include "allpasschunks.h"

#include <cmath>
#include <limits>

#include "widelanes.h"

namespace SomeDSP {

#if ZORVALITH_WIDE_LANES

template <size_t chains>
ZORVALITH_WIDE typename AllpassChainsChunks<chains>::Output AllpassChainsChunks<chains>::process(float v)
{
  Chains& sections = theSections;
  static_assert(laneCount % 8 == 0);
  const auto g = sections.lines.geometry();
  int32_t older[laneCount];
  float fraction[laneCount];
  using namespace WideLanes;
  for (size_t k = 0; k < laneCount; k += width) {
    const __m256 t = glide(&sections.times.value[k], &sections.times.target[k], &sections.times.step[k]);
    store(&older[k], Int8{locate(g, t, &fraction[k])});
  }
  return sections.passThroughSections(v, older, fraction);
}

// A chunk's reads and writes go eight sections at a time, sample by sample as chunkSample takes
// them: each section's points of the chunk lie side by side, so eight sections' points come in
// as eight rows and turn into the samples' columns in registers.
template <size_t chains> ZORVALITH_WIDE bool AllpassChainsChunks<chains>::beginChunk()
{
  if (declines.skipping()) return false;
  // The reads of a chunk must lie behind its writes, around the ring.
  if (theSections.lines.lineSize() <= 4 * chunkLength) return false;
  using namespace WideLanes;
  const SmootherLanes<laneCount>& times = theSections.times;
  const DelayLines<laneCount>& lines = theSections.lines;
  const auto g = lines.geometry();
  const size_t stride = lines.lineSize();
  // Every section's first read and its row's address come first, for all sections: the rows'
  // loads then wait on nothing but memory, and each group's work overlaps the next one's. A
  // chunk that readAhead takes has its first sample's times as glide gives them (its value where
  // it stands), and that sample's delay at the longest where it is at full capacity.
  Int8 start[laneCount / width];
  const float* row[laneCount / width][width]; // each section's first point read
  uint32_t standingGroups = 0;                // bit k / width for sections k to k + 7
  for (size_t k = 0; k < laneCount; k += width) {
    // Standing still, a glide step leaves the times as they are, and the delays stay.
    const Float8 value = load(&times.value[k]);
    const Float8 first = WideLanes::glide(value, load(&times.target[k]), load(&times.step[k]));
    standingGroups |= uint32_t(laneBits(sameBits(first, value)) == 0xff) << (k / width);
    const Float8 points = first * splat(g.rate), longest = splat(g.longest);
    const Int8 whole = truncate(select(atLeast(points, longest), longest, points));
    start[k / width] = Int8{readPosition(splat(g.writeIndex + g.size).v, whole.v, g.size)};
    addresses(lines.storage() + k * stride, laneNumbers() * splat(int32_t(stride)) + start[k / width], row[k / width]);
  }
  uint32_t fullSections = 0; // one bit each
  for (size_t k = 0; k < laneCount; k += width) {
    const Float8 value = load(&times.value[k]), target = load(&times.target[k]), step = load(&times.step[k]);
    const Int8 first = start[k / width];
    if (!((standingGroups >> (k / width) & 1u) != 0
            ? readAhead<true>(k, value, target, step, first, row[k / width], fullSections)
            : readAhead<false>(k, value, target, step, first, row[k / width], fullSections)))
      return declines.decline();
  }
  // The first bit of each group of four gathers the group's.
  static_assert(laneCount <= 32);
  const uint32_t pairs = fullSections | fullSections >> 1;
  fullGroups = (pairs | pairs >> 2) & 0x11111111u;
  return true;
}

// The 8 points from at on of a ring of size points, the first within points of them lying before
// its end and the others from its start on: masked loads, each touching only its own points.
ZORVALITH_WIDE_INLINE WideLanes::Float8 rowAroundEnd(const float* at, int32_t within, int32_t size)
{
  const __m256i beforeEnd = _mm256_cmpgt_epi32(_mm256_set1_epi32(within), WideLanes::laneNumbers().v);
  const auto fromStart = reinterpret_cast<const float*>(reinterpret_cast<uintptr_t>(at)
                                                        - uintptr_t(size) * sizeof(float));
  return {_mm256_or_ps(_mm256_maskload_ps(at, beforeEnd),
                       _mm256_maskload_ps(fromStart, _mm256_xor_si256(beforeEnd, _mm256_set1_epi32(-1))))};
}

// Every sample of a chunk reads sections first to first + 7 (their times value, target and step)
// as locate and read would, from points written before the chunk: where each delay is at least
// the chunk's points long, and either short of the full capacity all through the chunk or at it
// all through. At full capacity the older point is the sample's own input, weighted 0, and the
// newer one is taken alone (chunkSample completes it); that is exact where the newer point is
// finite and not -0, which this checks. The reads start at start (the first sample's older
// points), row holding their addresses. Returns false where any of that fails; else adds the full
// sections to full (bit k for section k).
template <size_t chains>
template <bool standing>
ZORVALITH_WIDE_INLINE bool AllpassChainsChunks<chains>::readAhead(size_t first, WideLanes::Float8 value,
                                                                  WideLanes::Float8 target, WideLanes::Float8 step,
                                                                  WideLanes::Int8 start,
                                                                  const float* const (&row)[WideLanes::width],
                                                                  uint32_t& fullSections)
{
  using namespace WideLanes;
  const DelayLines<laneCount>& lines = theSections.lines;
  const auto g = lines.geometry();

  // The times through the chunk; gliding, they must go one way, so that the first and last
  // samples bound them.
  constexpr size_t located = standing ? 1 : chunkLength; // samples located apart
  Float8 seconds[located];
  if constexpr (standing)
    seconds[0] = value;
  else if (!glideThrough(value, target, step, seconds))
    return false;
  store(&timesAtEnd[first], seconds[located - 1]);

  const Float8 rate = splat(g.rate), longest = splat(g.longest), least = splat(float(2 * chunkLength));
  const Float8 firstPoints = seconds[0] * rate, lastPoints = seconds[located - 1] * rate;
  const Float8 longEnough = atLeast(firstPoints, least) & atLeast(lastPoints, least); // NaN fails
  const Float8 atFull = atLeast(firstPoints, longest) & atLeast(lastPoints, longest);
  const Float8 belowFull = lessThan(firstPoints, longest) & lessThan(lastPoints, longest);
  if (laneBits(longEnough & (atFull | belowFull)) != 0xff) return false;
  const uint32_t full = laneBits(atFull);
  store(&fullMask[first], atFull);
  fullSections |= full << first;

  // Each sample's delay as locate has it: within those bounds its clamps hold a delay at full
  // capacity at the longest and leave the others.
  Int8 whole[located];
  Float8 fraction[located];
#pragma GCC unroll 8
  for (size_t m = 0; m < located; ++m) {
    const Float8 points = select(atFull, longest, seconds[m] * rate);
    whole[m] = truncate(points);
    fraction[m] = points - toFloat(whole[m]);
  }

  // Where a delay keeps its whole points through the chunk, the reads of its samples run along
  // the ring, two points a sample, from the first sample's; unless they turn around its end.
  const int32_t size = g.size;
  const Int8 alongRing = lessThan(start, splat(size - int32_t(2 * chunkLength) + 1));
  const Int8 along = standing ? alongRing : alongRing & equal(whole[0], whole[located - 1]);
  const size_t stride = lines.lineSize();
  const float* line = lines.storage() + first * stride;
  const Float8 largest = splat(std::numeric_limits<float>::max());
  // The full sections whose newer points were all finite, and the sections with some -0.
  Float8 finite = atFull;
  Int8 negativeZero = splat(0);
  auto take = [&](size_t m, Float8 older, Float8 newer) ZORVALITH_WIDE {
    const Float8 output = newer - (newer - older) * fraction[standing ? 0 : m];
    if (full == 0) return store(&chunkState[m][first], output);
    store(&chunkState[m][first], select(atFull, newer, output));
    finite = finite & atLeast(largest, magnitude(newer));
    negativeZero = negativeZero | sameBits(newer, splat(-0.0f));
  };

  // Each half of the chunk from rows of eight sections' 8 points (rowAt(i, half)), turned into
  // columns: the older and newer points of the half's four samples, side by side.
  auto takeRows = [&](auto rowAt) ZORVALITH_WIDE {
#pragma GCC unroll 2
    for (size_t half = 0; half < 2; ++half) {
      Float8 rows[width], columns[width];
#pragma GCC unroll 8
      for (size_t i = 0; i < width; ++i) rows[i] = rowAt(i, half);
      transposeEight(rows, columns);
#pragma GCC unroll 4
      for (size_t q = 0; q < width / 2; ++q) take(half * width / 2 + q, columns[2 * q], columns[2 * q + 1]);
    }
  };
  if (laneBits(along) == 0xffu) {
    takeRows([&](size_t i, size_t half) ZORVALITH_WIDE { return load(row[i] + half * width); });
  } else if constexpr (standing) {
    // Standing, the chunk's reads are still the 16 points from the first one on, some of them
    // past the ring's end and so from its start.
    int32_t starts[width];
    store(starts, start);
    takeRows([&](size_t i, size_t half) ZORVALITH_WIDE {
      return rowAroundEnd(row[i] + half * width, size - starts[i] - int32_t(half * width), size);
    });
  } else {
    // Gliding, some reads turn around the ring's end or move faster: each sample's are gathered.
    const Int8 lines8 = laneNumbers() * splat(int32_t(stride)), one = splat(1), ringEnd = splat(size);
    int32_t writeAt = g.writeIndex;
#pragma GCC unroll 8
    for (size_t m = 0; m < chunkLength; ++m, writeAt = lines.after(writeAt)) {
      const Int8 older{readPosition(splat(writeAt + size).v, whole[standing ? 0 : m].v, size)};
      const Int8 next = older + one;
      const Int8 newer = next ^ (next & equal(next, ringEnd)); // the ring's start after its last point
      take(m, gather(line, lines8 + older), gather(line, lines8 + newer));
    }
  }
  return full == 0 || ((~laneBits(finite) | laneBits(negativeZero)) & full) == 0;
}

template <size_t chains> ZORVALITH_WIDE void AllpassChainsChunks<chains>::endChunk()
{
  using namespace WideLanes;
  Chains& sections = theSections;
  for (size_t k = 0; k < laneCount; k += width) {
    writeBehind(k);
    store(&sections.times.value[k], load(&timesAtEnd[k]));
    store(&sections.state[k], load(&chunkState[chunkLength - 1][k]));
  }
  sections.lines.advance(chunkLength);
}

// Writes the chunk's inputs of sections first to first + 7, each sample's midpoint towards the
// input before it and then the input, as DelayLines::write does: the samples' columns turned into
// each section's row of 16 points.
template <size_t chains> ZORVALITH_WIDE_INLINE void AllpassChainsChunks<chains>::writeBehind(size_t first)
{
  using namespace WideLanes;
  DelayLines<laneCount>& lines = theSections.lines;
  float* last = lines.lastInputs() + first;
  const size_t stride = lines.lineSize();
  const int32_t at = lines.geometry().writeIndex;
  const bool withinRing = at + int32_t(2 * chunkLength) <= int32_t(stride);
  float* line = lines.storage() + first * stride;
  float aroundEnd[width][2 * chunkLength]; // the points, where they turn around the ring's end
  float* to[width];                        // where each section's points go, set once for both halves
  float* row = withinRing ? line + at : aroundEnd[0];
  const size_t rowStride = withinRing ? stride : 2 * chunkLength;
#pragma GCC unroll 8
  for (size_t i = 0; i < width; ++i, row += rowStride) to[i] = row;
  Float8 before = load(last);
#pragma GCC unroll 2
  for (size_t half = 0; half < 2; ++half) {
    Float8 columns[width], rows[width];
#pragma GCC unroll 4
    for (size_t q = 0; q < width / 2; ++q) {
      const Float8 in = load(&chunkWritten[half * width / 2 + q][first]);
      columns[2 * q] = in - (in - before) * splat(0.5f);
      columns[2 * q + 1] = in;
      before = in;
    }
    transposeEight(columns, rows);
#pragma GCC unroll 8
    for (size_t i = 0; i < width; ++i) store(to[i] + half * width, rows[i]);
  }
  store(last, before);
  if (withinRing) return;
  // The points up to the ring's end, then the others from its start.
  const size_t beforeEnd = stride - size_t(at);
  for (size_t i = 0; i < width; ++i, line += stride) {
    for (size_t p = 0; p < beforeEnd; ++p) line[size_t(at) + p] = aroundEnd[i][p];
    for (size_t p = beforeEnd; p < 2 * chunkLength; ++p) line[p - beforeEnd] = aroundEnd[i][p];
  }
}

#else

template <size_t chains> typename AllpassChainsChunks<chains>::Output AllpassChainsChunks<chains>::process(float v)
{
  return theSections.process(v);
}

template <size_t chains> bool AllpassChainsChunks<chains>::beginChunk() { return false; }
template <size_t chains> void AllpassChainsChunks<chains>::endChunk() {}

#endif

template class AllpassChainsChunks<1>;
template class AllpassChainsChunks<4>;

} // namespace SomeDSP
