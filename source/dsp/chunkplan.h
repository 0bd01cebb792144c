// The plan of a chunk's reads on 256-bit lanes (AVX2): the lines' times through the chunk, where
// each sample of each line reads, and whether those reads all lie before the points the chunk
// writes (then they may all come first). Two cases: every time stands still through the chunk
// (it is at its target, or stuck short of it by a step too small to move it), and the reads of
// its samples lie two points apart; or some time glides, and each sample is located on its own.
// The plan also takes the reads themselves where that costs nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "chunkpoints.h"
#include "delay.h"
#include "linearsmoother.h"
#include "widelanes.h"

namespace SomeDSP {

// What the plan of a chunk found.
struct ChunkPlan {
  size_t goodSamples = 0;       // samples, from the first, that read only before the chunk's writes
  uint32_t fullLines = 0;       // lines at full capacity in some sample (one bit each, line 0 lowest)
  bool timesStandStill = false; // no time moves through the chunk
};

} // namespace SomeDSP

#if ZORVALITH_WIDE_LANES

namespace SomeDSP {

// Where a line reads at each sample of a chunk, for a line that goes through it sample by sample.
struct LineReads {
  int32_t older[chunkLength];
  float fraction[chunkLength];
};

// The plan of the reads of n lines over one chunk, from their time smoothers.
template <size_t n> class ChunkReadPlan {
  static_assert(n >= 8 && n % 4 == 0 && n <= 32);
  // Lanes in registers of eight; with n not a multiple of eight the last register overlaps the
  // one before it, whose lanes it computes once more, alike.
  static constexpr size_t registers = (n + 7) / 8;
  static constexpr size_t first(size_t k) { return 8 * k + 8 <= n ? 8 * k : n - 8; }
  static constexpr uint32_t allLines = uint32_t((uint64_t(1) << n) - 1);

public:
  // Where every line reads at every sample of the chunk, its time gliding.
  struct GlidingReads {
    __m256i older[n];        // older point, sample by sample
    __m256 fraction[n];      // its weight
    __m256i inChunk[n];      // the samples whose reads reach into the chunk's writes
    __m256i fullAt[n];       // the samples at full capacity
    uint32_t full = 0;       // lines at full capacity in some sample
    bool partlyFull = false; // some line at full capacity for only part of the chunk

    // The lines whose reads reach into the chunk's writes; none where a line is partly at full
    // capacity, whose reads no line going sample by sample could keep exact.
    ZORVALITH_WIDE uint32_t shortLines() const { return partlyFull ? 0 : WideLanes::linesWithAny(inChunk); }
    // Takes line i's reads down, sample by sample.
    ZORVALITH_WIDE void takeDown(const DelayLines<n>&, size_t i, LineReads& line) const
    {
      WideLanes::store(line.older, WideLanes::Int8{older[i]});
      WideLanes::store(line.fraction, WideLanes::Float8{fraction[i]});
    }
  };

  // Where every line reads with its time standing still: at start and two points on per sample
  // around the ring, each with one weight.
  struct StillReads {
    int32_t start[n];
    float fraction[n];
    uint32_t full;
    uint32_t alongRing; // lines whose reads run along the ring, two points a sample
    uint32_t intoChunk; // lines whose delays of whole points are shorter than a chunk's points
    // start as positions in the lines' storage (line i's points from i strides on): one load
    // gives the address of the line's reads.
    int32_t startInStorage[n];

    // The lines whose reads reach into the chunk's writes.
    uint32_t shortLines() const { return intoChunk; }
    // Takes line i's reads down, sample by sample.
    ZORVALITH_WIDE void takeDown(const DelayLines<n>& lines, size_t i, LineReads& line) const
    {
      using namespace WideLanes;
      const Int8 along = splat(start[i]) + Int8{ChunkPoints::everyOtherPoint()};
      store(line.older, wrapBelow(along, splat(int32_t(lines.lineSize()))));
      store(line.fraction, splat(fraction[i]));
    }

    ZORVALITH_WIDE WideLanes::Float8 weight(size_t i) const { return {_mm256_broadcast_ss(&fraction[i])}; }
  };

  // Whether no time moves: a glide step leaves each as it is, and so does every step after it
  // until the next aim. That is a time at its target (or NaN), and one stuck short of it: a long
  // glide's step can fall below half a unit in the last place of its value while the value is
  // still beyond the snap distance.
  ZORVALITH_WIDE static bool timesStandStill(const SmootherLanes<n>& times)
  {
    using namespace WideLanes;
    Int8 still = splat(int32_t(-1));
    for (size_t k = 0; k < registers; ++k) {
      const Float8 value = load(&times.value[first(k)]);
      const Float8 next = WideLanes::glide(value, load(&times.target[first(k)]), load(&times.step[first(k)]));
      still = still & sameBits(next, value);
    }
    return laneBits(still) == 0xff;
  }

  // Whether no time moves (timesStandStill), looked at as the last chunk planned suggests: where it
  // stood still (mostly, the next does too) every time at its target (the same bits) tells in one
  // compare a register; where some time moved through its glide (glidingOn), the next chunk is
  // planned gliding unlooked at.
  ZORVALITH_WIDE bool timesStandStillNow(const SmootherLanes<n>& times) const
  {
    if (stillKnown) return stillAtTargets(times) || timesStandStill(times);
    return !glidingOn && timesStandStill(times);
  }

  // Whether every time is at its target (the same bits), so that it stands still.
  ZORVALITH_WIDE bool stillAtTargets(const SmootherLanes<n>& times) const
  {
    using namespace WideLanes;
    Int8 atTarget = splat(int32_t(-1));
    for (size_t k = 0; k < registers; ++k)
      atTarget = atTarget & sameBits(load(&times.value[first(k)]), load(&times.target[first(k)]));
    return laneBits(atTarget) == 0xff;
  }

  // Plans the reads with every time standing still (stillReads() has them). Where the times stand
  // where they stood in the last chunk planned, its reads only move on with the writes since.
  ZORVALITH_WIDE_INLINE ChunkPlan planStill(const DelayLines<n>& lines, const SmootherLanes<n>& times)
  {
    const auto g = lines.geometry();
    if (stillKnown && standWhereTheyStood(times))
      moveStillOn(g);
    else
      locateStill(g, times);
    ChunkPlan plan;
    plan.timesStandStill = true;
    plan.goodSamples = still.goodSamples;
    plan.fullLines = still.reads.full;
    return plan;
  }
  const StillReads& stillReads() const { return still.reads; }

  // Plans the reads with some time gliding, and reads every line's outputs over the chunk as if
  // it were taken (the newer points of samples at full capacity).
  ZORVALITH_WIDE_INLINE ChunkPlan planGliding(const DelayLines<n>& lines, const SmootherLanes<n>& times,
                                              GlidingReads& reads, ChunkOf<n>& outputs)
  {
    stillKnown = false; // the glide takes their place
    ChunkPlan plan;
    plan.goodSamples = locateGliding(lines, times, reads, outputs);
    plan.fullLines = reads.full;
    return plan;
  }

  // Every line's outputs over the chunk from its reads, a line at full capacity giving its newer
  // points; false where one of those is not finite or is -0. Gliding reads took the outputs as
  // they were located.
  ZORVALITH_WIDE bool read(const DelayLines<n>&, const GlidingReads& reads, ChunkOf<n>& outputs) const
  {
    return reads.full == 0 || newerPointsPlain(outputs, reads.full);
  }
  ZORVALITH_WIDE bool read(const DelayLines<n>& lines, const StillReads& reads, ChunkOf<n>& outputs) const
  {
    const float* line = lines.storage();
    const size_t stride = lines.lineSize();
    const auto prefetch = lines.prefetchingChunkAhead();
    const uint32_t alongRing = reads.alongRing;
    if (alongRing == allLines && reads.full == 0) { // the usual case, without a branch per line
      if (prefetch.on)
        readAlongRing<true>(line, stride, reads, prefetch, outputs);
      else
        readAlongRing<false>(line, stride, reads, prefetch, outputs);
      return true;
    }
    for (size_t i = 0; i < n; ++i, line += stride) {
      prefetch(line, reads.start[i]);
      const bool full = reads.full >> i & 1u;
      if (alongRing >> i & 1u)
        WideLanes::store(outputs[i], ChunkPoints::readAlong(line + reads.start[i], reads.weight(i), full));
      else
        ChunkPoints::readBySample(lines, i, reads.start[i], reads.fraction[i], outputs[i], full);
    }
    return reads.full == 0 || newerPointsPlain(outputs, reads.full);
  }

  // Every line's outputs over a chunk whose reads all run along the ring, with their times
  // standing still; with the points ahead asked for where asking.
  template <bool asking>
  ZORVALITH_WIDE_INLINE static void readAlongRing(const float* line, size_t stride, const StillReads& reads,
                                                  const typename DelayLines<n>::Prefetch& prefetch, ChunkOf<n>& outputs)
  {
    const float* const storage = line;
#pragma GCC unroll 12
    for (size_t i = 0; i < n; ++i, line += stride) {
      const float* reading = storage + reads.startInStorage[i];
      if constexpr (asking) prefetch.ask(line, reading);
      WideLanes::store(outputs[i], ChunkPoints::readAlongFromLoadOrder(reading, reads.weight(i)));
    }
  }

  // Whether the outputs of the lines named are all finite and none is -0.
  ZORVALITH_WIDE static bool newerPointsPlain(const ChunkOf<n>& outputs, uint32_t which)
  {
    using namespace WideLanes;
    const Float8 largest = splat(std::numeric_limits<float>::max());
    for (; which != 0; which &= which - 1) {
      const Float8 v = load(outputs[__builtin_ctz(which)]);
      const Float8 finite = atLeast(largest, magnitude(v));
      if (laneBits(finite) != 0xff || anyLane(sameBits(v, splat(-0.0f)))) return false;
    }
    return true;
  }

  // The smoother values at the chunk's end.
  const float* timesAtEnd() const { return planned; }
  // Line i's time at sample m of the chunk, and over the chunk (gliding only).
  float timeThrough(size_t i, size_t m) const { return seconds[i][WideLanes::middlePairsSwappedLane(m)]; }
  ZORVALITH_WIDE WideLanes::Float8 timesThrough(size_t i) const
  {
    return WideLanes::middlePairsSwapped(WideLanes::load(seconds[i]));
  }

private:
  // The lanes of read positions (first) from which a chunk's reads run along the ring, two points
  // a sample: 16 points from there fit the ring.
  ZORVALITH_WIDE_INLINE static uint32_t alongRingLanes(WideLanes::Int8 first, int32_t size)
  {
    using namespace WideLanes;
    return laneBits(lessThan(first, splat(size - int32_t(2 * chunkLength) + 1)));
  }

  // Positions at in register k's lines as positions in the lines' storage (size points a line).
  ZORVALITH_WIDE_INLINE static WideLanes::Int8 inStorage(WideLanes::Int8 at, size_t k, int32_t size)
  {
    using namespace WideLanes;
    return at + (laneNumbers() + splat(int32_t(first(k)))) * splat(size);
  }

  // The times of the chunk's first and last samples, register by register: kept in registers, as
  // a load of lines stored by two registers would wait for both stores.
  struct GlideEnds {
    WideLanes::Float8 first[registers];
    WideLanes::Float8 last[registers];
  };

  // Each sample's write position over the chunk plus the ring's size: less a delay's whole points,
  // the sample's read position (readPosition).
  ZORVALITH_WIDE_INLINE static __m256i behindWrites(const DelayLines<n>& lines)
  {
    return _mm256_add_epi32(ChunkPoints::writePositions(lines), _mm256_set1_epi32(int32_t(lines.lineSize())));
  }

  // Lanes whose delay of whole points does not keep sample m (lane m) clear of the 2m + 2 points
  // written so far.
  ZORVALITH_WIDE static __m256i tooShort(__m256i whole, __m256i nearest)
  {
    return WideLanes::lessThan(WideLanes::Int8{whole}, WideLanes::Int8{nearest}).v;
  }
  // The lanes at full capacity, whose older point is the input just written.
  ZORVALITH_WIDE static __m256i fullLanes(__m256i whole, int32_t size)
  {
    return WideLanes::lessThan(WideLanes::splat(size - 2), WideLanes::Int8{whole}).v;
  }

  // The reads with every time gliding, sample by sample, and every line's outputs over the chunk
  // from them as if it were taken (the newer points of samples at full capacity); returns how
  // many samples, from the first, read only before the chunk (0 where some line is at full
  // capacity for only part of it). Not inlined: in the caller its registers would make the
  // standing plan's code costlier.
  ZORVALITH_WIDE __attribute__((noinline)) size_t locateGliding(const DelayLines<n>& lines,
                                                                const SmootherLanes<n>& times, GlidingReads& reads,
                                                                ChunkOf<n>& outputs)
  {
    // The glide runs along time with the lines side by side; the rest line by line, along time.
    GlideEnds ends;
    const bool oneWay = glide(times, seconds, ends);
    glidingOn = timesMoved(times, ends);

    using namespace WideLanes;
    if (oneWay && readInRange(lines, ends, reads, outputs)) return chunkLength;
    const auto g = lines.geometry();
    const Int8 behind{behindWrites(lines)};

    const float* line = lines.storage();
    const size_t stride = lines.lineSize();
    const int32_t lastStart = int32_t(stride) - int32_t(2 * chunkLength); // 16 points from it fit the ring
    const auto prefetch = lines.prefetchingChunkAhead();
    const __m256i nearest = _mm256_setr_epi32(2, 4, 6, 8, 10, 12, 14, 16);
    Int8 intoChunk = splat(0), someFull = intoChunk, partlyFull = intoChunk;
    for (size_t i = 0; i < n; ++i, line += stride) {
      __m256 fraction;
      __m256i whole;
      const __m256i older = locate(g, timesThrough(i).v, behind.v, fraction, whole);
      reads.older[i] = older;
      reads.fraction[i] = fraction;
      reads.inChunk[i] = tooShort(whole, nearest);
      intoChunk = intoChunk | Int8{reads.inChunk[i]};
      const Int8 full{fullLanes(whole, g.size)};
      reads.fullAt[i] = full.v;
      someFull = someFull | full;
      partlyFull = partlyFull | (full ^ Int8{firstLane(full.v)});

      // The reads run along the ring, two points a sample, unless the delay's whole points change
      // within the chunk or the reads turn around the ring's end: then they are gathered.
      const int32_t start = _mm256_cvtsi256_si32(older);
      prefetch(line, start);
      const Int8 along = splat(start) + Int8{ChunkPoints::everyOtherPoint()};
      const bool alongRing = start <= lastStart && allEqual(Int8{older}, along);
      const ChunkPoints::PointPairs points = alongRing ? ChunkPoints::pointsAlong(line + start)
                                                       : ChunkPoints::gathered(lines, line, older);
      const Float8 output = ChunkPoints::between(points, {fraction});
      store(outputs[i], select({_mm256_castsi256_ps(full.v)}, points.newer, output));
    }
    if (anyLane(someFull)) reads.full = linesWithAny(reads.fullAt);
    reads.partlyFull = anyLane(partlyFull);
    const uint32_t shortSamples = laneBits(intoChunk); // lane m: some line reads into the chunk
    return reads.partlyFull ? 0 : shortSamples == 0 ? chunkLength : size_t(__builtin_ctz(shortSamples));
  }

  // Where the times, moving one way through the chunk, keep every delay at least a chunk's points
  // long and either short of full capacity or at it all through (their ends tell): then no read
  // reaches into the chunk's writes, and this reads every line's outputs over the chunk (the
  // newer points of the lines at full capacity, which go to reads.full) and returns true.
  // Otherwise it returns false.
  ZORVALITH_WIDE_INLINE bool readInRange(const DelayLines<n>& lines, const GlideEnds& ends, GlidingReads& reads,
                                         ChunkOf<n>& outputs) const
  {
    using namespace WideLanes;
    const auto g = lines.geometry();
    const Float8 rate = splat(g.rate);
    const Float8 least = splat(float(2 * chunkLength)), longest = splat(g.longest);
    const Int8 behindFirst = splat(g.writeIndex + g.size);
    const Int8 pastLastStart = splat(g.size - int32_t(2 * chunkLength) + 1); // 16 points from it fit the ring
    // The usual case, with few tests: every delay between a chunk's points and full capacity at
    // both ends, and every line's first 16 points from its first read within the ring.
    Float8 within{_mm256_castsi256_ps(_mm256_set1_epi32(-1))};
    Int8 fit = splat(int32_t(-1));
    uint32_t along = 0; // lines whose reads run along the ring, two points a sample
    int32_t start[n];   // each line's first read
    for (size_t k = 0; k < registers; ++k) {
      const Float8 firstPoints = ends.first[k] * rate;
      const Float8 lastPoints = ends.last[k] * rate;
      within = within & (atLeast(firstPoints, least) & atLeast(lastPoints, least))
        & (lessThan(firstPoints, longest) & lessThan(lastPoints, longest));
      const Int8 firstWhole = truncate(firstPoints);
      const Int8 older{readPosition(behindFirst.v, firstWhole.v, g.size)};
      store(&start[first(k)], older);
      fit = fit & lessThan(older, pastLastStart);
      along |= laneBits(equal(firstWhole, truncate(lastPoints))) << first(k);
    }
    if (laneBits(within) != 0xff || laneBits(fit) != 0xff) return readInRangeOrFull(lines, ends, reads, outputs);
    const auto prefetch = lines.prefetchingChunkAhead();
    if (prefetch.on)
      readAllMoving<true>(lines, rate.v, start, along, prefetch, outputs);
    else
      readAllMoving<false>(lines, rate.v, start, along, prefetch, outputs);
    reads.full = 0;
    reads.partlyFull = false;
    return true;
  }

  // readInRange for any chunk, where some line is at full capacity or reads around the ring's end
  // (out of line: it is rare).
  ZORVALITH_WIDE __attribute__((noinline)) bool readInRangeOrFull(const DelayLines<n>& lines, const GlideEnds& ends,
                                                                  GlidingReads& reads, ChunkOf<n>& outputs) const
  {
    using namespace WideLanes;
    const auto g = lines.geometry();
    const __m256i behind = behindWrites(lines);
    const Float8 rate = splat(g.rate);
    const Float8 least = splat(float(2 * chunkLength)), longest = splat(g.longest);
    const Int8 behindFirst = splat(g.writeIndex + g.size);
    Float8 inRange{_mm256_castsi256_ps(_mm256_set1_epi32(-1))};
    int32_t start[n];       // each line's first read
    uint32_t along = 0;     // lines whose reads run along the ring, two points a sample
    uint32_t startsFit = 0; // lines whose first 16 points from their first read fit the ring
    uint32_t full = 0;      // lines at full capacity
    // Register k's first reads and the way they run, from its delays' whole points at the chunk's
    // ends.
    auto locateRegister = [&](size_t k, Int8 firstWhole, Int8 lastWhole) ZORVALITH_WIDE {
      const Int8 older{readPosition(behindFirst.v, firstWhole.v, g.size)};
      store(&start[first(k)], older);
      const uint32_t fits = alongRingLanes(older, g.size);
      startsFit |= fits << first(k);
      along |= (laneBits(equal(firstWhole, lastWhole)) & fits) << first(k);
    };
    for (size_t k = 0; k < registers; ++k) {
      const Float8 firstPoints = ends.first[k] * rate;
      const Float8 lastPoints = ends.last[k] * rate;
      const Float8 longEnough = atLeast(firstPoints, least) & atLeast(lastPoints, least);
      const Float8 belowFull = lessThan(firstPoints, longest) & lessThan(lastPoints, longest);
      const Float8 atFull = atLeast(firstPoints, longest) & atLeast(lastPoints, longest);
      inRange = inRange & (longEnough & (belowFull | atFull));
      full |= laneBits(atFull) << first(k);
      // Short of full capacity the clamps leave the delays as they are (so the reads need not
      // wait for the glide's end); at it, they are located again below.
      locateRegister(k, truncate(firstPoints), truncate(lastPoints));
    }
    if (laneBits(inRange) != 0xff) return false;
    if (full != 0) {
      along = startsFit = 0;
      for (size_t k = 0; k < registers; ++k) {
        const Float8 firstPoints = ends.first[k] * rate;
        const Float8 lastPoints = ends.last[k] * rate;
        const Float8 atFull = atLeast(firstPoints, longest) & atLeast(lastPoints, longest);
        locateRegister(k, truncate(select(atFull, longest, firstPoints)),
                       truncate(select(atFull, longest, lastPoints)));
      }
    }

    // Each delay lies between a chunk's points and full capacity, so locate's clamps leave it;
    // at full capacity they hold it at the longest delay, and the outputs are the newer points.
    const float* line = lines.storage();
    const size_t stride = lines.lineSize();
    const auto prefetch = lines.prefetchingChunkAhead();
    const __m256i fullWhole = _mm256_set1_epi32(g.size - 1);
    for (size_t i = 0; i < n; ++i, line += stride) {
      if (full >> i & 1u) {
        prefetch(line, start[i]);
        const ChunkPoints::PointPairs pair = along >> i & 1u
          ? ChunkPoints::pointsAlong(line + start[i])
          : ChunkPoints::gathered(lines, line, WideLanes::readPosition(behind, fullWhole, g.size));
        WideLanes::store(outputs[i], pair.newer);
      } else {
        const bool alongRing = along >> i & 1u;
        WideLanes::store(outputs[i],
                         prefetch.on
                           ? readMoving<true>(lines, i, line, rate.v, behind, start[i], alongRing, prefetch)
                           : readMoving<false>(lines, i, line, rate.v, behind, start[i], alongRing, prefetch));
      }
    }
    reads.full = full;
    reads.partlyFull = false;
    return true;
  }

  // Every line's outputs over a chunk in range (readInRange) with no line at full capacity, whose
  // reads all start 16 points or more before the ring's end; with the points ahead asked for where
  // asking. Every line is read along the ring first, without a test per line, and then the few
  // whose reads do not run along it (not in along) again, as they run.
  template <bool asking>
  ZORVALITH_WIDE_INLINE void readAllMoving(const DelayLines<n>& lines, __m256 rate, const int32_t (&start)[n],
                                           uint32_t along, const typename DelayLines<n>::Prefetch& prefetch,
                                           ChunkOf<n>& outputs) const
  {
    const float* line = lines.storage();
    const size_t stride = lines.lineSize();
    __m256i behind = _mm256_setzero_si256(); // of no use along the ring
#pragma GCC unroll 4
    for (size_t i = 0; i < n; ++i, line += stride)
      WideLanes::store(outputs[i], readMoving<asking>(lines, i, line, rate, behind, start[i], true, prefetch));
    bool behindKnown = false;
    for (uint32_t others = ~along & allLines; others != 0; others &= others - 1) {
      const size_t i = size_t(__builtin_ctz(others));
      line = lines.storage() + i * stride;
      WideLanes::Float8 output;
      if (!readMovedByOne(lines, i, line, rate, start[i], output)) {
        if (!behindKnown) behind = behindWrites(lines);
        behindKnown = true;
        output = readMoving<asking>(lines, i, line, rate, behind, start[i], false, prefetch);
      }
      WideLanes::store(outputs[i], output);
    }
  }

  // Line i's outputs over a chunk in range (readInRange) short of full capacity, its points from
  // line on, where its delay crosses one whole point at most within the chunk and its reads, from
  // start on, reach no further than 17 points, within the ring: into output, returning true.
  // Otherwise returns false. (The points were asked for as if along the ring.)
  ZORVALITH_WIDE_INLINE bool readMovedByOne(const DelayLines<n>& lines, size_t i, const float* line, __m256 rate,
                                            int32_t start, WideLanes::Float8& output) const
  {
    using namespace WideLanes;
    const Float8 points = load(seconds[i]) * Float8{rate}; // in the loads' order
    const Int8 whole = truncate(points);
    // Each sample reads two points on from the one before, and one more where the delay loses
    // a whole point, one less where it gains one: moved points on from along the ring.
    const Int8 moved = Int8{firstLane(whole.v)} - whole;
    if (start > int32_t(lines.lineSize()) - int32_t(2 * chunkLength + 1) || !allWithin(moved + splat(1), 2))
      return false;
    const Float8 fraction = points - toFloat(whole);
    output = middlePairsSwapped(
      ChunkPoints::between(ChunkPoints::pointsMovedByOneFromLoadOrder(line + start, moved), fraction));
    return true;
  }

  // Line i's outputs over a chunk in range (readInRange) short of full capacity, from its points
  // from line on: along the ring from start, from one window of points, or gathered; with the
  // points ahead asked for where asking.
  template <bool asking>
  ZORVALITH_WIDE_INLINE WideLanes::Float8 readMoving(const DelayLines<n>& lines, size_t i, const float* line,
                                                     __m256 rate, __m256i behind, int32_t start, bool along,
                                                     const typename DelayLines<n>::Prefetch& prefetch) const
  {
    using namespace WideLanes;
    if (along) {
      const float* reading = line + start;
      if constexpr (asking) prefetch.ask(line, reading);
      const Float8 points = load(seconds[i]) * Float8{rate}; // in the loads' order
      return ChunkPoints::readAlongFromLoadOrder(reading, points - wholePart(points));
    }
    const Float8 points = timesThrough(i) * Float8{rate};
    const Int8 whole = truncate(points);
    const Float8 fraction = points - toFloat(whole);
    const Int8 older{readPosition(behind, whole.v, int32_t(lines.lineSize()))};
    const int32_t firstRead = _mm256_cvtsi256_si32(older.v);
    // Mostly the delay's whole points change by a few within the chunk, and its reads stay within
    // the 24 points from the first one on.
    constexpr int32_t window = 3 * int32_t(chunkLength);
    const Int8 offset = older - splat(firstRead);
    if (firstRead <= int32_t(lines.lineSize()) - window && allWithin(offset, window - 2)) {
      if constexpr (asking) prefetch.ask(line, firstRead);
      return ChunkPoints::between(ChunkPoints::pointsWithin(line + firstRead, offset), fraction);
    }
    // A delay that changes fast moves the reads faster than along the ring, or back. The points
    // they reach a chunk on are asked for: one to two chunks' travel past this chunk's last.
    const int32_t lastRead = WideLanes::lastLane(older.v);
    const int32_t travel = lastRead - firstRead;
    if constexpr (asking) {
      prefetch.ask(line, firstRead);
      prefetch.reads(line, lastRead + travel, lastRead + 2 * travel);
    }
    return ChunkPoints::between(ChunkPoints::gathered(lines, line, older.v), fraction);
  }

  // The reads with every time standing still, into still: located once, as locate would locate
  // every sample, with how many samples, from the first, read only before the chunk (sample m
  // needs a delay of 2m + 2 points).
  template <typename Geometry> ZORVALITH_WIDE void locateStill(const Geometry& g, const SmootherLanes<n>& times)
  {
    using namespace WideLanes;
    StillReads& reads = still.reads;
    reads.full = 0;
    reads.alongRing = 0;
    reads.intoChunk = 0;
    const Int8 behind = splat(g.writeIndex + g.size);
    Int8 shortest = splat(int32_t(2 * chunkLength));
    for (size_t k = 0; k < registers; ++k) {
      const Float8 seconds = load(&times.value[first(k)]);
      store(&planned[first(k)], seconds);
      __m256 fraction;
      __m256i whole;
      const Int8 older{locate(g, seconds.v, behind.v, fraction, whole)};
      store(&reads.start[first(k)], older);
      store(&reads.startInStorage[first(k)], inStorage(older, k, g.size));
      reads.alongRing |= alongRingLanes(older, g.size) << first(k);
      store(&reads.fraction[first(k)], Float8{fraction});
      shortest = least(shortest, Int8{whole});
      reads.full |= laneBits(Int8{fullLanes(whole, g.size)}) << first(k);
      reads.intoChunk |= laneBits(lessThan(Int8{whole}, splat(int32_t(2 * chunkLength)))) << first(k);
    }
    still.goodSamples = uint32_t(leastLane(shortest) / 2);
    still.writeIndex = g.writeIndex;
    stillKnown = true;
  }

  // Whether every time stands at the value it was planned at (bit for bit).
  ZORVALITH_WIDE bool standWhereTheyStood(const SmootherLanes<n>& times) const
  {
    using namespace WideLanes;
    Int8 same = splat(int32_t(-1));
    for (size_t k = 0; k < registers; ++k)
      same = same & sameBits(load(&times.value[first(k)]), load(&planned[first(k)]));
    return laneBits(same) == 0xff;
  }

  // The standing reads located for an earlier write position, moved on to this one: a read
  // position is the write position less the delay, around the ring. Which lines read along the
  // ring comes from the registers: a wide load of positions just stored in overlapping
  // registers would wait for the stores to finish.
  template <typename Geometry> ZORVALITH_WIDE void moveStillOn(const Geometry& g)
  {
    using namespace WideLanes;
    const int32_t written = g.writeIndex - still.writeIndex;
    const Int8 by = splat(written < 0 ? written + g.size : written);
    Int8 moved[registers]; // all loaded before any is stored: the registers may overlap
    for (size_t k = 0; k < registers; ++k) moved[k] = wrapBelow(load(&still.reads.start[first(k)]) + by, splat(g.size));
    uint32_t alongRing = 0;
    for (size_t k = 0; k < registers; ++k) {
      store(&still.reads.start[first(k)], moved[k]);
      store(&still.reads.startInStorage[first(k)], inStorage(moved[k], k, g.size));
      alongRing |= alongRingLanes(moved[k], g.size) << first(k);
    }
    still.reads.alongRing = alongRing;
    still.writeIndex = g.writeIndex;
  }

  // The smoothers' values over the chunk, line by line, and their ends; the last ones become
  // planned. Returns whether every time went one way, if at all.
  ZORVALITH_WIDE_INLINE bool glide(const SmootherLanes<n>& times, ChunkOf<n>& seconds, GlideEnds& ends)
  {
    using namespace WideLanes;
    bool oneWay = true;
#pragma GCC unroll 4
    for (size_t k = 0; k < registers; ++k) {
      if constexpr (lastFourRegister < registers)
        if (k == lastFourRegister && onlyMovesInLastFour(times, seconds, ends)) break;
      const Float8 start = load(&times.value[first(k)]);
      const Float8 target = load(&times.target[first(k)]);
      const Float8 step = load(&times.step[first(k)]);
      Float8 bySample[chunkLength]; // the register's lines, sample by sample
      oneWay = glideThrough(start, target, step, bySample) && oneWay;
      store(&planned[first(k)], bySample[chunkLength - 1]);
      ends.first[k] = bySample[0];
      ends.last[k] = bySample[chunkLength - 1];
      // Where registers overlap, the lines of both are the same bits.
      const Float8 inLoadOrder[chunkLength] = {bySample[0], bySample[1], bySample[4], bySample[5],
                                               bySample[2], bySample[3], bySample[6], bySample[7]};
      transposeEight(inLoadOrder, seconds[first(k)], chunkLength);
    }
    return oneWay;
  }

  // Whether some time's value at the chunk's end (ends) is not its value before the chunk.
  ZORVALITH_WIDE_INLINE static bool timesMoved(const SmootherLanes<n>& times, const GlideEnds& ends)
  {
    using namespace WideLanes;
    Int8 same = splat(int32_t(-1));
    for (size_t k = 0; k < registers; ++k) same = same & sameBits(ends.last[k], load(&times.value[first(k)]));
    return laneBits(same) != 0xff;
  }

  // With n four lines past a multiple of eight, the last register's lines before those four are
  // the register's before it; else none.
  static constexpr size_t lastFourRegister = n % 8 == 4 ? registers - 1 : registers;

  // glide for the last four lines, where each of them only moves by its step all through the
  // chunk; otherwise returns false, leaving them to the last register. Both halves of a register
  // glide the four lines, the high half two samples on, so that one transposition in either half
  // puts them in the loads' order (samples 0, 1, 4, 5 | 2, 3, 6, 7).
  ZORVALITH_WIDE_INLINE bool onlyMovesInLastFour(const SmootherLanes<n>& times, ChunkOf<n>& seconds, GlideEnds& ends)
  {
    using namespace WideLanes;
    constexpr size_t lines = n - 4;
    const Float8 start = loadInBothHalves(&times.value[lines]);
    const Float8 target = loadInBothHalves(&times.target[lines]);
    const Float8 step = loadInBothHalves(&times.step[lines]);
    const Float8 moved = start + step;        // sample 0
    const Float8 twoOn = moved + step + step; // sample 2
    Float8 rows[4];                           // samples 0, 1, 4, 5 | 2, 3, 6, 7
    rows[0] = lowHalves(moved, twoOn);
    rows[1] = rows[0] + step;
    const Float8 fourOn = rows[1] + step + step + step; // samples 4 | 6
    rows[2] = fourOn;
    rows[3] = fourOn + step;
    // Samples 0 to 5 in the low half, 2 to 7 in the high one: both spans only move.
    if (!onlyMoves(start, target, rows[0], rows[3])) return false;
    Lanes::store(&planned[lines], highHalf(rows[3]));
    // The register's lines before the four are the high half of the register before it.
    ends.first[lastFourRegister] = highHalfThenLowHalf(ends.first[lastFourRegister - 1], rows[0]);
    ends.last[lastFourRegister] = highHalves(ends.last[lastFourRegister - 1], rows[3]);
    const Float8 low01 = interleaveLow(rows[0], rows[1]), high01 = interleaveHigh(rows[0], rows[1]);
    const Float8 low23 = interleaveLow(rows[2], rows[3]), high23 = interleaveHigh(rows[2], rows[3]);
    store(seconds[lines], lowPairs(low01, low23));
    store(seconds[lines + 1], highPairs(low01, low23));
    store(seconds[lines + 2], lowPairs(high01, high23));
    store(seconds[lines + 3], highPairs(high01, high23));
    return true;
  }

  // The reads of the last chunk planned standing still, for its write position, and how many
  // samples of it were good.
  struct StillPlan {
    StillReads reads;
    int32_t writeIndex;
    uint32_t goodSamples;
  };
  // A chunk either glides or stands.
  static_assert(sizeof(StillPlan) <= sizeof(ChunkOf<n>), "the standing plan takes no room of its own");
  union {
    ChunkOf<n> seconds; // gliding times over the chunk, line by line, in the loads' order
    StillPlan still;    // standing reads, while stillKnown
  };
  float planned[n];        // smoother values at the chunk's end
  bool stillKnown = false; // whether still holds the reads of the last chunk planned
  // Whether some time moved through the last chunk planned gliding: then the next one most likely
  // glides too, and is planned so without a look at whether its times stand still (planned
  // gliding, standing times give the same reads, at a higher cost).
  bool glidingOn = false;
};

} // namespace SomeDSP

#endif
