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
#include <limits>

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
  // Glides the times (seconds) through the chunk, leaving the smoothers as they are, and locates
  // every sample's reads. Where no read of the chunk touches a point that the chunk writes up to
  // that sample, reads every line's outputs over the chunk and returns true; only then may write
  // follow, and commit take the glide. Otherwise outputs may hold anything.
  //
  // At full capacity a line's older point is the input its sample has just written, weighted 0:
  // its output is newer - (newer - input) * 0. With fullAllowed, lines at full capacity all
  // through the chunk are taken all the same (full() names them), their outputs being the newer
  // points. That is exact where the newer point is finite and not -0, which this checks, and the
  // input is finite, which only the caller can: where it is not, it must go back to the first
  // samples (writeFirst) and on sample by sample.
  //
  // With leastAhead below chunkLength, a chunk whose reads lie before the chunk only for its
  // first ahead() samples (at least leastAhead) is taken too: its outputs from there on are
  // stale, and the caller writes those first samples (writeFirst) and goes on sample by sample.
  //
  // Where steppable is given and no line is at full capacity, it is asked about the lines whose
  // reads reach into the chunk's own writes (one bit each). Where it agrees, the chunk is taken
  // with those lines stepping (stepping() names them), the other lines' outputs being good all
  // through the chunk. At sample ahead() the caller writes the stepping lines' inputs so far
  // (writeStepping); from there on it writes and reads them sample by sample (stepWrite,
  // stepOlder, stepFraction).
  using Steppable = bool (*)(uint32_t lines);
  ZORVALITH_WIDE_INLINE bool planAndRead(const DelayLines<n>& lines, const SmootherLanes<n>& times,
                                  ChunkOf<n>& outputs, bool fullAllowed = false,
                                  size_t leastAhead = chunkLength, Steppable steppable = nullptr)
  {
    if (refusals > 0) {
      --refusals;
      return false;
    }
    const auto g = lines.geometry();
    chunkWrite = g.writeIndex;
    standing = standingStill(times);
    if (standing) {
      Standing reads;
      aheadSamples = locateStanding(g, times, reads);
      return accept(lines, reads, outputs, fullAllowed, leastAhead, steppable);
    }
    Reads reads;
    aheadSamples = locateGliding(lines, times, reads, outputs);
    return accept(lines, reads, outputs, fullAllowed, leastAhead, steppable);
  }

  // The samples, from the first, of the last accepted chunk whose outputs are good.
  size_t ahead() const { return aheadSamples; }

  // The lines (one bit each, line 0 lowest) at full capacity in the last accepted chunk.
  uint32_t full() const { return fullLines; }

  // The lines (one bit each) that step through the last accepted chunk.
  uint32_t stepping() const { return steppingLines; }
  // Where sample m of the chunk writes.
  typename DelayLines<n>::Points stepWrite(const DelayLines<n>& lines, size_t m) const
  {
    const int32_t first = chunkWrite + int32_t(2 * m); // the ring holds more than a chunk
    const int32_t size = int32_t(lines.lineSize());
    const int32_t at = first >= size ? first - size : first;
    return {at, lines.wrap(at + 1)};
  }
  // Where stepping line i reads at sample m of the chunk (as locate gives it), and its weight.
  int32_t stepOlder(size_t i, size_t m) const { return steps[i].older[m]; }
  float stepFraction(size_t i, size_t m) const { return steps[i].fraction[m]; }

  // Writes stepping line i's inputs over the chunk's first samples, from its last input before
  // the chunk; the lines' write position and last inputs stay.
  ZORVALITH_WIDE void writeStepping(DelayLines<n>& lines, size_t i, const float* inputs, size_t samples) const
  {
    writeLine(lines, i, inputs, lines.lastInputs()[i], samples);
  }

  // Takes the planned glide over into the smoothers.
  void commit(SmootherLanes<n>& times) const { std::memcpy(times.value, planned, sizeof times.value); }

  // Writes the inputs of the chunk's first samples only, and takes the glide over to the last of
  // them.
  ZORVALITH_WIDE void writeFirst(DelayLines<n>& lines, SmootherLanes<n>& times, const ChunkOf<n>& inputs,
                                 size_t samples) const
  {
    if (samples == 0) return;
    write(lines, inputs, samples);
    if (!standing)
      for (size_t i = 0; i < n; ++i) times.value[i] = seconds[i][samples - 1];
  }

  // Writes every line's inputs over the chunk's first samples (midpoints, then the inputs) and
  // moves the lines' write position past them.
  ZORVALITH_WIDE void write(DelayLines<n>& lines, const ChunkOf<n>& inputs, size_t samples = chunkLength) const
  {
    write(lines, ChunkInputs{inputs}, samples);
  }

  // The same with line i's inputs over the chunk from input(i), a register of its samples.
  template <typename Inputs>
  ZORVALITH_WIDE_INLINE void write(DelayLines<n>& lines, const Inputs& input, size_t samples = chunkLength) const
  {
    float* line = lines.storage();
    float* last = lines.lastInputs();
    const size_t stride = lines.lineSize();
    const int32_t at = chunkWrite; // the lines' stores might alias it, so it is read once
    const bool withinRing = at + int32_t(2 * chunkLength) <= int32_t(stride);
    if (withinRing && samples == chunkLength) { // the usual case, without a branch per line
#pragma GCC unroll 12
      for (size_t i = 0; i < n; ++i) {
        const __m256 in = input(i);
        storeAlong(line + i * stride + at, midpoints(in, last[i]), in);
        last[i] = lastSample(in);
      }
      lines.advance(chunkLength);
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      float inputs[chunkLength];
      _mm256_storeu_ps(inputs, input(i));
      writeLine(lines, i, inputs, last[i], samples);
      last[i] = inputs[samples - 1];
    }
    if (2 * samples <= stride)
      lines.advance(samples);
    else
      for (size_t k = 0; k < samples; ++k) lines.advance();
  }

private:
  // Line i's inputs over the chunk's first samples, after the input before.
  ZORVALITH_WIDE void writeLine(DelayLines<n>& lines, size_t i, const float* inputs, float before,
                                size_t samples) const
  {
    float* line = lines.storage() + i * lines.lineSize();
    const __m256 in = _mm256_loadu_ps(inputs);
    const __m256 mid = midpoints(in, before);
    // With only the first samples taken, the later samples' points may be stored as they come:
    // those samples write them again before any read reaches them, except at full capacity,
    // where the oldest point is read just before it is written.
    if (chunkWrite + int32_t(2 * chunkLength) <= int32_t(lines.lineSize()) && !(fullLines >> i & 1u)) {
      storeAlong(line + chunkWrite, mid, in);
      return;
    }
    float m[chunkLength];
    _mm256_storeu_ps(m, mid);
    int32_t at = chunkWrite;
    for (size_t k = 0; k < samples; ++k) { // around the ring's end, or some samples only
      line[at] = m[k];
      at = lines.wrap(at + 1);
      line[at] = inputs[k];
      at = lines.wrap(at + 1);
    }
  }

  // Takes the chunk located by reads (Reads or Standing), or refuses it.
  template <typename Positions>
  ZORVALITH_WIDE_INLINE bool accept(const DelayLines<n>& lines, const Positions& reads, ChunkOf<n>& outputs,
                                    bool fullAllowed, size_t leastAhead, Steppable steppable)
  {
    fullLines = reads.full;
    if (fullLines != 0 && !fullAllowed) return refuse();
    steppingLines = aheadSamples < chunkLength ? chooseStepping(lines, reads, steppable) : 0;
    if ((aheadSamples < leastAhead && steppingLines == 0) || !read(lines, reads, outputs)) return refuse();
    return true;
  }

  // The lines to step through a chunk whose short lines read into it, with their reads taken
  // down; none where they may not step.
  template <typename Positions>
  ZORVALITH_WIDE __attribute__((noinline)) uint32_t chooseStepping(const DelayLines<n>& lines, const Positions& reads,
                                                                   Steppable steppable)
  {
    if (fullLines != 0 || !steppable || lines.lineSize() <= 2 * chunkLength) return 0;
    const uint32_t shortLines = reads.shortLines();
    if (shortLines == 0 || !steppable(shortLines)) return 0;
    for (uint32_t s = shortLines; s != 0; s &= s - 1) {
      const size_t i = size_t(__builtin_ctz(s));
      reads.step(lines, i, steps[i]);
    }
    return shortLines;
  }

  // Where a stepping line reads at each sample of the chunk.
  struct Steps {
    int32_t older[chunkLength];
    float fraction[chunkLength];
  };
  // Inputs of the lines over a chunk, line by line, for write.
  struct ChunkInputs {
    const ChunkOf<n>& inputs;
    ZORVALITH_WIDE __m256 operator()(size_t i) const { return _mm256_loadu_ps(inputs[i]); }
  };

  // The chunk's last sample.
  ZORVALITH_WIDE static float lastSample(__m256 chunk)
  {
    return _mm_cvtss_f32(_mm_permute_ps(_mm256_extractf128_ps(chunk, 1), _MM_SHUFFLE(3, 3, 3, 3)));
  }

  // Each sample's midpoint towards the input before it (before, for the first), as
  // DelayLines::write forms it.
  ZORVALITH_WIDE static __m256 midpoints(__m256 in, float before)
  {
    return _mm256_sub_ps(in, _mm256_mul_ps(_mm256_sub_ps(in, oneSampleLater(in, before)), _mm256_set1_ps(0.5f)));
  }

  // The chunk's 16 points from p on, each sample's midpoint then its input.
  ZORVALITH_WIDE static void storeAlong(float* p, __m256 mid, __m256 in)
  {
    const __m256 low = _mm256_unpacklo_ps(mid, in);  // samples 0, 1 | 4, 5
    const __m256 high = _mm256_unpackhi_ps(mid, in); // samples 2, 3 | 6, 7
    _mm256_storeu_ps(p, _mm256_permute2f128_ps(low, high, 0x20));
    _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(low, high, 0x31));
  }

  // Where every line reads at every sample of the chunk, its time gliding.
  struct Reads {
    __m256i older[n];   // older point, sample by sample
    __m256 fraction[n]; // its weight
    __m256i inChunk[n]; // the samples whose reads reach into the chunk's writes
    __m256i fullAt[n];  // the samples at full capacity
    uint32_t full = 0;  // lines at full capacity in some sample
    bool partlyFull = false; // some line at full capacity for only part of the chunk

    // The lines whose reads reach into the chunk's writes; none where a line is partly at full
    // capacity, whose reads no line's stepping could keep exact.
    ZORVALITH_WIDE uint32_t shortLines() const
    {
      return partlyFull ? 0 : linesWithAny(inChunk);
    }
    ZORVALITH_WIDE void step(const DelayLines<n>&, size_t i, Steps& steps) const
    {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(steps.older), older[i]);
      _mm256_storeu_ps(steps.fraction, fraction[i]);
    }
  };

  // Where every line reads with its time standing: at start and two points on per sample around
  // the ring, each with one weight.
  struct Standing {
    int32_t start[n];
    float fraction[n];
    uint32_t full = 0;
    int32_t whole[n]; // the delays' whole points

    // The lines whose reads reach into the chunk's writes.
    ZORVALITH_WIDE uint32_t shortLines() const
    {
      uint32_t lines = 0;
      for (size_t i = 0; i < n; ++i) lines |= uint32_t(whole[i] < int32_t(2 * chunkLength)) << i;
      return lines;
    }
    ZORVALITH_WIDE void step(const DelayLines<n>& lines, size_t i, Steps& steps) const
    {
      const __m256i along = _mm256_add_epi32(_mm256_set1_epi32(start[i]), everyOtherPoint());
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(steps.older), WideLanes::wrapOnce(along, int32_t(lines.lineSize())));
      _mm256_storeu_ps(steps.fraction, _mm256_set1_ps(fraction[i]));
    }

    ZORVALITH_WIDE __m256 weight(size_t i) const { return _mm256_broadcast_ss(&fraction[i]); }
    // Line i's outputs where its reads turn around the ring's end, sample by sample.
    ZORVALITH_WIDE void bySample(const DelayLines<n>& lines, size_t i, float* outputs, bool newerOnly) const
    {
      int32_t at = start[i];
      for (size_t m = 0; m < chunkLength; ++m, at = lines.after(at))
        outputs[m] = newerOnly ? lines.newerPoint(i, at) : lines.read(i, at, fraction[i]);
    }
  };

  bool refuse()
  {
    refusals = refusalsAfterOne;
    return false;
  }

  // Whether no time moves: a glide step leaves each as it is, and so does every step after it
  // until the next aim. That is a time at its target (or NaN), and one stuck short of it: a long
  // glide's step can fall below half a unit in the last place of its value while the value is
  // still beyond the snap distance.
  ZORVALITH_WIDE static bool standingStill(const SmootherLanes<n>& times)
  {
    __m256i still = _mm256_set1_epi32(-1);
    for (size_t k = 0; k < registers; ++k) {
      const __m256 value = _mm256_loadu_ps(&times.value[first(k)]);
      const __m256 next = WideLanes::glide(value, _mm256_loadu_ps(&times.target[first(k)]),
                                           _mm256_loadu_ps(&times.step[first(k)]));
      still = _mm256_and_si256(still, _mm256_cmpeq_epi32(_mm256_castps_si256(next), _mm256_castps_si256(value)));
    }
    return laneBits(still) == 0xff;
  }

  // Lanes whose delay of whole points does not keep sample m (lane m) clear of the 2m + 2 points
  // written so far.
  ZORVALITH_WIDE static __m256i tooShort(__m256i whole, __m256i nearest) { return _mm256_cmpgt_epi32(nearest, whole); }
  // The lanes at full capacity, whose older point is the input just written.
  ZORVALITH_WIDE static __m256i fullLanes(__m256i whole, int32_t size)
  {
    return _mm256_cmpgt_epi32(whole, _mm256_set1_epi32(size - 2));
  }

  // The reads with every time gliding, sample by sample, and every line's outputs over the chunk
  // from them as if it were taken (the newer points of samples at full capacity); returns how
  // many samples, from the first, read only before the chunk (0 where some line is at full
  // capacity for only part of it).
  ZORVALITH_WIDE size_t locateGliding(const DelayLines<n>& lines, const SmootherLanes<n>& times, Reads& reads,
                                      ChunkOf<n>& outputs)
  {
    // The glide runs along time with the lines side by side; the rest line by line, along time.
    float firstSeconds[n];
    const bool oneWay = glide(times, seconds, firstSeconds);

    const auto g = lines.geometry();
    const __m256i behind = _mm256_add_epi32(writePositions(lines), _mm256_set1_epi32(g.size));
    if (oneWay && readInRange(lines, behind, firstSeconds, reads, outputs)) return chunkLength;

    const float* line = lines.storage();
    const size_t stride = lines.lineSize();
    const int32_t lastStart = int32_t(stride) - int32_t(2 * chunkLength); // 16 points from it fit the ring
    const auto prefetch = lines.prefetchingAhead();
    const __m256i nearest = _mm256_setr_epi32(2, 4, 6, 8, 10, 12, 14, 16);
    __m256i refused = _mm256_setzero_si256(), someFull = refused, partlyFull = refused;
    for (size_t i = 0; i < n; ++i, line += stride) {
      __m256 fraction;
      __m256i whole;
      const __m256i older = WideLanes::locate(g, _mm256_loadu_ps(seconds[i]), behind, fraction, whole);
      reads.older[i] = older;
      reads.fraction[i] = fraction;
      reads.inChunk[i] = tooShort(whole, nearest);
      refused = _mm256_or_si256(refused, reads.inChunk[i]);
      const __m256i full = fullLanes(whole, g.size);
      reads.fullAt[i] = full;
      someFull = _mm256_or_si256(someFull, full);
      partlyFull = _mm256_or_si256(partlyFull, _mm256_xor_si256(full, firstLane(full)));

      // The reads run along the ring, two points a sample, unless the delay's whole points change
      // within the chunk or the reads turn around the ring's end: then they are gathered.
      const int32_t start = _mm256_cvtsi256_si32(older);
      prefetch(i, start);
      const __m256i along = _mm256_add_epi32(_mm256_set1_epi32(start), everyOtherPoint());
      const bool alongRing = start <= lastStart && _mm256_movemask_epi8(_mm256_cmpeq_epi32(older, along)) == -1;
      const PointPairs points = alongRing ? pointsAlong(line + start) : gathered(lines, line, older);
      const __m256 output = between(points, fraction);
      _mm256_storeu_ps(outputs[i], _mm256_blendv_ps(output, points.newer, _mm256_castsi256_ps(full)));
    }
    if (!_mm256_testz_si256(someFull, someFull)) reads.full = linesWithAny(reads.fullAt);
    reads.partlyFull = !_mm256_testz_si256(partlyFull, partlyFull);
    const uint32_t shortSamples = laneBits(refused); // lane m: some line reads into the chunk
    return reads.partlyFull ? 0 : shortSamples == 0 ? chunkLength : size_t(__builtin_ctz(shortSamples));
  }

  // Each sample's write position over the chunk.
  ZORVALITH_WIDE static __m256i writePositions(const DelayLines<n>& lines)
  {
    const int32_t writeIndex = lines.geometry().writeIndex, size = int32_t(lines.lineSize());
    if (size > int32_t(2 * chunkLength)) // the chunk goes at most once around the ring
      return WideLanes::wrapOnce(_mm256_add_epi32(_mm256_set1_epi32(writeIndex), everyOtherPoint()), size);
    int32_t writeAt[chunkLength];
    for (size_t m = 0, at = size_t(writeIndex); m < chunkLength; ++m, at = size_t(lines.after(int32_t(at))))
      writeAt[m] = int32_t(at);
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(writeAt));
  }

  // Where the times, moving one way through the chunk, keep every delay at least a chunk's points
  // long and either short of full capacity or at it all through (their ends tell): then no read
  // reaches into the chunk's writes, and this reads every line's outputs over the chunk (the
  // newer points of the lines at full capacity, which go to reads.full) and returns true.
  // Otherwise it returns false.
  ZORVALITH_WIDE bool readInRange(const DelayLines<n>& lines, __m256i behind, const float (&firstSeconds)[n],
                                  Reads& reads, ChunkOf<n>& outputs) const
  {
    const auto g = lines.geometry();
    const __m256 rate = _mm256_set1_ps(g.rate);
    const __m256 least = _mm256_set1_ps(float(2 * chunkLength)), longest = _mm256_set1_ps(g.longest);
    const __m256i behindFirst = _mm256_set1_epi32(g.writeIndex + g.size);
    const __m256i pastLastStart = _mm256_set1_epi32(g.size - int32_t(2 * chunkLength) + 1);
    __m256 inRange = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int32_t start[n];   // each line's first read
    uint32_t along = 0; // lines whose reads run along the ring, two points a sample
    uint32_t full = 0;  // lines at full capacity
    for (size_t k = 0; k < registers; ++k) {
      const __m256 firstPoints = _mm256_mul_ps(_mm256_loadu_ps(&firstSeconds[first(k)]), rate);
      const __m256 lastPoints = _mm256_mul_ps(_mm256_loadu_ps(&planned[first(k)]), rate);
      const __m256 longEnough = _mm256_and_ps(_mm256_cmp_ps(firstPoints, least, _CMP_GE_OQ),
                                              _mm256_cmp_ps(lastPoints, least, _CMP_GE_OQ));
      const __m256 belowFull = _mm256_and_ps(_mm256_cmp_ps(firstPoints, longest, _CMP_LT_OQ),
                                             _mm256_cmp_ps(lastPoints, longest, _CMP_LT_OQ));
      const __m256 atFull = _mm256_and_ps(_mm256_cmp_ps(firstPoints, longest, _CMP_GE_OQ),
                                          _mm256_cmp_ps(lastPoints, longest, _CMP_GE_OQ));
      inRange = _mm256_and_ps(inRange, _mm256_and_ps(longEnough, _mm256_or_ps(belowFull, atFull)));
      full |= uint32_t(_mm256_movemask_ps(atFull)) << first(k);
      const __m256i firstWhole = _mm256_cvttps_epi32(_mm256_blendv_ps(firstPoints, longest, atFull));
      const __m256i lastWhole = _mm256_cvttps_epi32(_mm256_blendv_ps(lastPoints, longest, atFull));
      const __m256i older = WideLanes::readPosition(behindFirst, firstWhole, g.size);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(&start[first(k)]), older);
      const __m256i steady = _mm256_cmpeq_epi32(firstWhole, lastWhole);
      along |= laneBits(_mm256_and_si256(steady, _mm256_cmpgt_epi32(pastLastStart, older))) << first(k);
    }
    if (_mm256_movemask_ps(inRange) != 0xff) return false;

    // Each delay lies between a chunk's points and full capacity, so locate's clamps leave it;
    // at full capacity they hold it at the longest delay, and the outputs are the newer points.
    const float* line = lines.storage();
    const size_t stride = lines.lineSize();
    const auto prefetch = lines.prefetchingAhead();
    const __m256i fullWhole = _mm256_set1_epi32(g.size - 1);
    for (size_t i = 0; i < n; ++i, line += stride) {
      if (full >> i & 1u) {
        prefetch(i, start[i]);
        const PointPairs pair = along >> i & 1u ? pointsAlong(line + start[i])
                                                : gathered(lines, line, WideLanes::readPosition(behind, fullWhole, g.size));
        _mm256_storeu_ps(outputs[i], pair.newer);
        continue;
      }
      const __m256 points = _mm256_mul_ps(_mm256_loadu_ps(seconds[i]), rate);
      const __m256i whole = _mm256_cvttps_epi32(points);
      const __m256 fraction = _mm256_sub_ps(points, _mm256_cvtepi32_ps(whole));
      if (along >> i & 1u) {
        prefetch(i, start[i]);
        _mm256_storeu_ps(outputs[i], between(pointsAlong(line + start[i]), fraction));
        continue;
      }
      // A delay that changes fast moves the reads faster than along the ring, or back. The points
      // they reach a chunk on are asked for: one to two chunks' travel past this chunk's last.
      const __m256i older = WideLanes::readPosition(behind, whole, g.size);
      const int32_t firstRead = _mm256_cvtsi256_si32(older), lastRead = lastLane(older);
      const int32_t travel = lastRead - firstRead;
      prefetch(i, firstRead);
      prefetch.reads(i, lastRead + travel, lastRead + 2 * travel);
      _mm256_storeu_ps(outputs[i], between(gathered(lines, line, older), fraction));
    }
    reads.full = full;
    reads.partlyFull = false;
    return true;
  }

  // The last lane of v.
  ZORVALITH_WIDE static int32_t lastLane(__m256i v) { return _mm256_extract_epi32(v, 7); }

  // Every lane of v set to its first.
  ZORVALITH_WIDE static __m256i firstLane(__m256i v) { return _mm256_broadcastd_epi32(_mm256_castsi256_si128(v)); }

  // The two points that each sample of a chunk reads between.
  struct PointPairs {
    __m256 older;
    __m256 newer;
  };

  // The points of eight samples that read p[2m] and p[2m + 1].
  ZORVALITH_WIDE static PointPairs pointsAlong(const float* p)
  {
    const __m256 a = _mm256_loadu_ps(p), b = _mm256_loadu_ps(p + 8);
    return {inSampleOrder(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
            inSampleOrder(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)))};
  }

  // The points of eight samples that read line from older on, gathered; the newer one at the
  // ring's start after its last point.
  ZORVALITH_WIDE static PointPairs gathered(const DelayLines<n>& lines, const float* line, __m256i older)
  {
    const __m256i size = _mm256_set1_epi32(int32_t(lines.lineSize()));
    const __m256i next = _mm256_add_epi32(older, _mm256_set1_epi32(1));
    const __m256i newerAt = _mm256_andnot_si256(_mm256_cmpeq_epi32(next, size), next);
    return {_mm256_i32gather_ps(line, older, 4), _mm256_i32gather_ps(line, newerAt, 4)};
  }

  // The reads with every time standing: located once, as locate would locate every sample;
  // returns how many samples, from the first, read only before the chunk (sample m needs a delay
  // of 2m + 2 points).
  template <typename Geometry>
  ZORVALITH_WIDE size_t locateStanding(const Geometry& g, const SmootherLanes<n>& times, Standing& reads)
  {
    const __m256i behind = _mm256_set1_epi32(g.writeIndex + g.size);
    __m256i shortest = _mm256_set1_epi32(int32_t(2 * chunkLength));
    for (size_t k = 0; k < registers; ++k) {
      const __m256 seconds = _mm256_loadu_ps(&times.value[first(k)]);
      _mm256_storeu_ps(&planned[first(k)], seconds);
      __m256 f;
      __m256i whole;
      const __m256i older = WideLanes::locate(g, seconds, behind, f, whole);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(&reads.start[first(k)]), older);
      _mm256_storeu_ps(&reads.fraction[first(k)], f);
      shortest = _mm256_min_epi32(shortest, whole);
      reads.full |= laneBits(fullLanes(whole, g.size)) << first(k);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(&reads.whole[first(k)]), whole);
    }
    __m128i least = _mm_min_epi32(_mm256_castsi256_si128(shortest), _mm256_extracti128_si256(shortest, 1));
    least = _mm_min_epi32(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
    least = _mm_min_epi32(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
    return size_t(_mm_cvtsi128_si32(least) / 2);
  }

  static constexpr uint32_t allLines = uint32_t((uint64_t(1) << n) - 1);

  // Sample m's older point lies 2m points after the first sample's when the reads run along time.
  ZORVALITH_WIDE static __m256i everyOtherPoint() { return _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14); }

  // Every line's outputs over the chunk from its reads, a line at full capacity giving its newer
  // points; false where one of those is not finite or is -0. Gliding reads took the outputs as
  // they were located.
  ZORVALITH_WIDE bool read(const DelayLines<n>&, const Reads& reads, ChunkOf<n>& outputs) const
  {
    return reads.full == 0 || newerPointsPlain(outputs, reads.full);
  }
  ZORVALITH_WIDE bool read(const DelayLines<n>& lines, const Standing& reads, ChunkOf<n>& outputs) const
  {
    lines.prefetchAhead(reads.start);
    const float* line = lines.storage();
    const size_t stride = lines.lineSize();
    const int32_t lastStart = int32_t(stride) - int32_t(2 * chunkLength); // 16 points from it fit the ring
    uint32_t alongRing = 0; // lines whose reads run along the ring, two points a sample
    for (size_t i = 0; i < n; ++i)
      alongRing |= uint32_t(reads.start[i] <= lastStart) << i;
    if (alongRing == allLines && reads.full == 0) { // the usual case, without a branch per line
#pragma GCC unroll 12
      for (size_t i = 0; i < n; ++i)
        _mm256_storeu_ps(outputs[i], alongTime(line + i * stride + reads.start[i], reads.weight(i), false));
      return true;
    }
    for (size_t i = 0; i < n; ++i, line += stride) {
      const bool full = reads.full >> i & 1u;
      if (alongRing >> i & 1u)
        _mm256_storeu_ps(outputs[i], alongTime(line + reads.start[i], reads.weight(i), full));
      else
        reads.bySample(lines, i, outputs[i], full);
    }
    return reads.full == 0 || newerPointsPlain(outputs, reads.full);
  }

  // Whether the outputs of the lines named are all finite and none is -0.
  ZORVALITH_WIDE static bool newerPointsPlain(const ChunkOf<n>& outputs, uint32_t which)
  {
    const __m256 largest = _mm256_set1_ps(std::numeric_limits<float>::max());
    const __m256 negativeZero = _mm256_castsi256_ps(_mm256_set1_epi32(int32_t(0x80000000u)));
    for (; which != 0; which &= which - 1) {
      const __m256 v = _mm256_loadu_ps(outputs[__builtin_ctz(which)]);
      const __m256 magnitude = _mm256_andnot_ps(negativeZero, v);
      const __m256 finite = _mm256_cmp_ps(magnitude, largest, _CMP_LE_OQ);
      const __m256i minusZero = _mm256_cmpeq_epi32(_mm256_castps_si256(v), _mm256_castps_si256(negativeZero));
      if (_mm256_movemask_ps(finite) != 0xff || !_mm256_testz_si256(minusZero, minusZero)) return false;
    }
    return true;
  }

  // The outputs of eight samples that read p[2m] and p[2m + 1] with one fraction each, or only
  // their newer points.
  ZORVALITH_WIDE static __m256 alongTime(const float* p, __m256 fraction, bool newerOnly)
  {
    const PointPairs points = pointsAlong(p);
    return newerOnly ? points.newer : between(points, fraction);
  }

  // The read between two points, as DelayLines::read forms it.
  ZORVALITH_WIDE static __m256 between(PointPairs points, __m256 fraction)
  {
    return _mm256_sub_ps(points.newer, _mm256_mul_ps(_mm256_sub_ps(points.newer, points.older), fraction));
  }

  // The smoothers' values over the chunk, line by line; the first ones go to firstSeconds, the
  // last ones become planned. Returns whether every time went one way, if at all.
  ZORVALITH_WIDE bool glide(const SmootherLanes<n>& times, ChunkOf<n>& seconds, float (&firstSeconds)[n])
  {
    bool oneWay = true;
    float bySample[chunkLength][n];
    for (size_t k = 0; k < registers; ++k) {
      const __m256 start = _mm256_loadu_ps(&times.value[first(k)]);
      const __m256 target = _mm256_loadu_ps(&times.target[first(k)]);
      const __m256 step = _mm256_loadu_ps(&times.step[first(k)]);
      // Far from its target all through the chunk, a time only moves by its step.
      const __m256 moved = _mm256_add_ps(start, step);
      __m256 value = moved;
      _mm256_storeu_ps(&bySample[0][first(k)], value);
      for (size_t m = 1; m < chunkLength; ++m) {
        value = _mm256_add_ps(value, step);
        _mm256_storeu_ps(&bySample[m][first(k)], value);
      }
      if (!WideLanes::onlyMoves(start, target, moved, value)) {
        // Some time stands or snaps to its target. Each should still go one way, if at all; as
        // that costs little to check, it is checked.
        __m256 rose = _mm256_setzero_ps(), fell = rose;
        value = start;
        for (size_t m = 0; m < chunkLength; ++m) {
          const __m256 next = WideLanes::glide(value, target, step);
          rose = _mm256_or_ps(rose, _mm256_cmp_ps(next, value, _CMP_GT_OQ));
          fell = _mm256_or_ps(fell, _mm256_cmp_ps(next, value, _CMP_LT_OQ));
          value = next;
          _mm256_storeu_ps(&bySample[m][first(k)], value);
        }
        oneWay = oneWay && _mm256_testz_ps(rose, fell);
      }
      _mm256_storeu_ps(&planned[first(k)], value);
    }
    std::memcpy(firstSeconds, bySample[0], sizeof firstSeconds);
    for (size_t k = 0; k < registers; ++k)
      transposeEight(&bySample[0][first(k)], n, seconds[first(k)], chunkLength);
    return oneWay;
  }

  // The lines (one bit each) with some lane set in their masks.
  ZORVALITH_WIDE static uint32_t linesWithAny(const __m256i (&masks)[n])
  {
    uint32_t lines = 0;
    for (size_t i = 0; i < n; ++i) lines |= uint32_t(!_mm256_testz_si256(masks[i], masks[i])) << i;
    return lines;
  }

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

  // Delay times glide slowly, so a line that reaches into its chunk is likely to do so for many
  // chunks on: those go sample by sample without planning first.
  static constexpr int refusalsAfterOne = 15;
  int refusals = 0;                // chunks still to refuse unplanned
  bool standing = false;           // whether every time stands still through the chunk
  size_t aheadSamples = 0;         // samples of the chunk that read only before it
  uint32_t fullLines = 0;          // lines at full capacity through the chunk
  uint32_t steppingLines = 0;      // lines that step through the chunk
  Steps steps[n];                  // the stepping lines' reads
  ChunkOf<n> seconds;              // gliding times over the chunk, line by line

  float planned[n];                // smoother values at the chunk's end
  int32_t chunkWrite = 0;          // where the chunk's first point goes
};

} // namespace SomeDSP

#endif
