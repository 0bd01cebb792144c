// Delay lines run a chunk of samples at a time on 256-bit lanes (AVX2, no FMA), for the companions
// that run a unit's lines on eight lanes. The life of a chunk:
// - planAndRead plans where every sample of every line reads (ChunkReadPlan). Where no read lands
//   on a point the chunk itself writes, the reads of all its samples come first, along time (a
//   line's points of consecutive samples lie side by side), and the outputs are read at once.
// - The caller then does its per-sample work from those outputs, sample by sample, keeping each
//   sample's inputs. Lines that read into the chunk's own writes (linesBySample) it reads and
//   writes one sample at a time; the samples after goodSamples it takes without the chunk.
// - write stores every line's inputs of the chunk at once (ChunkPoints), and commit takes the
//   times' glide over into the smoothers; writeFirst does both for the first samples only.
// Per line and sample the arithmetic is exactly that of DelayLines::locate, write and read, so the
// bits are the same.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chunkplan.h"
#include "widelanes.h"

namespace SomeDSP {

// What a caller lets a chunk be taken with; by default only what reads wholly before the chunk.
struct ChunkPolicy {
  // Lines at full capacity all through the chunk, whose outputs then are their newer points.
  bool takesFullLines = false;
  // Samples, from the first, that must read before the chunk's writes for it to be taken.
  size_t leastGoodSamples = chunkLength;
  // Asked about the lines (one bit each) that read into the chunk's writes: whether they may go
  // through it sample by sample among the others. None may where it is null.
  bool (*mayGoBySample)(uint32_t lines) = nullptr;
};

} // namespace SomeDSP

#if ZORVALITH_WIDE_LANES

#include <cstring>

#include "chunkpoints.h"
#include "delay.h"
#include "linearsmoother.h"

namespace SomeDSP {

// Read positions of n lines over one chunk, from their time smoothers, and their reads and writes.
template <size_t n> class LineChunk {
public:
  // Glides the times (seconds) through the chunk, leaving the smoothers as they are, and locates
  // every sample's reads. Where no read of the chunk touches a point that the chunk writes up to
  // that sample, reads every line's outputs over the chunk and returns true; only then may write
  // follow, and commit take the glide. Otherwise outputs may hold anything.
  //
  // At full capacity a line's older point is the input its sample has just written, weighted 0:
  // its output is newer - (newer - input) * 0. Where the policy takes full lines, lines at full
  // capacity all through the chunk are taken all the same (fullLines() names them), their outputs
  // being the newer points. That is exact where the newer point is finite and not -0, which this
  // checks, and the input is finite, which only the caller can: where it is not, it must go back
  // to the first samples (writeFirst) and on sample by sample.
  //
  // Where the policy asks for fewer good samples than a chunk, a chunk whose reads lie before the
  // chunk only for its first goodSamples() (at least that many) is taken too: its outputs from
  // there on are stale, and the caller writes those first samples (writeFirst) and goes on sample
  // by sample.
  //
  // Where no line is at full capacity, the policy is asked about the lines whose reads reach into
  // the chunk's own writes. Where it agrees, the chunk is taken with those lines going sample by
  // sample (linesBySample() names them), the other lines' outputs being good all through the
  // chunk. At sample goodSamples() the caller writes those lines' inputs so far (writeLineFirst);
  // from there on it writes and reads them sample by sample (writePointsAt, olderAt, fractionAt).
  ZORVALITH_WIDE_INLINE bool planAndRead(const DelayLines<n>& lines, const SmootherLanes<n>& times, ChunkOf<n>& outputs,
                                         const ChunkPolicy& policy = {})
  {
    if (declines.skipping()) return false;
    chunkWrite = lines.geometry().writeIndex;
    if (readPlan.timesStandStillNow(times)) {
      plan = readPlan.planStill(lines, times);
      return accept(lines, readPlan.stillReads(), outputs, policy);
    }
    typename ChunkReadPlan<n>::GlidingReads reads;
    plan = readPlan.planGliding(lines, times, reads, outputs);
    return accept(lines, reads, outputs, policy);
  }

  // The samples, from the first, of the last accepted chunk whose outputs are good.
  size_t goodSamples() const { return plan.goodSamples; }

  // The lines (one bit each, line 0 lowest) at full capacity in the last accepted chunk.
  uint32_t fullLines() const { return plan.fullLines; }

  // The lines (one bit each) that go sample by sample through the last accepted chunk.
  uint32_t linesBySample() const { return bySampleLines; }
  // Where sample m of the chunk writes.
  typename DelayLines<n>::Points writePointsAt(const DelayLines<n>& lines, size_t m) const
  {
    const int32_t first = chunkWrite + int32_t(2 * m); // the ring holds more than a chunk
    const int32_t size = int32_t(lines.lineSize());
    const int32_t at = first >= size ? first - size : first;
    return {at, lines.wrap(at + 1)};
  }
  // Where line i of linesBySample() reads at sample m of the chunk (as locate gives it), and its
  // weight.
  int32_t olderAt(size_t i, size_t m) const { return bySample[i].older[m]; }
  float fractionAt(size_t i, size_t m) const { return bySample[i].fraction[m]; }
  // The same for every sample of the chunk at once.
  const LineReads& readsBySample(size_t i) const { return bySample[i]; }
  // Whether line i of linesBySample() writes and reads the chunk's samples without turning
  // around the ring's end: then sample m writes pointsOf(lines, i)[2m] and [2m + 1], and reads
  // at olderAt(i, m) and the point after it.
  ZORVALITH_WIDE bool withinRingBySample(const DelayLines<n>& lines, size_t i) const
  {
    const int32_t size = int32_t(lines.lineSize());
    return chunkWrite + int32_t(2 * chunkLength) <= size
      && !WideLanes::anyEqual(WideLanes::load(bySample[i].older), WideLanes::splat(size - 1));
  }
  // Line i's points from where the chunk's first sample writes on.
  float* pointsOf(DelayLines<n>& lines, size_t i) const { return lines.storage() + i * lines.lineSize() + chunkWrite; }

  // Writes line i's inputs over the chunk's first samples, from its last input before the chunk;
  // the lines' write position and last inputs stay.
  ZORVALITH_WIDE void writeLineFirst(DelayLines<n>& lines, size_t i, const float* inputs, size_t samples) const
  {
    writeLine(lines, i, inputs, lines.lastInputs()[i], samples);
  }

  // Takes the planned glide over into the smoothers. Standing times stay as they are: storing
  // them again would only make the next chunk's wide loads of them wait for the stores.
  void commit(SmootherLanes<n>& times) const
  {
    if (!plan.timesStandStill) std::memcpy(times.value, readPlan.timesAtEnd(), sizeof times.value);
  }

  // Writes the inputs of the chunk's first samples only, and takes the glide over to the last of
  // them.
  ZORVALITH_WIDE void writeFirst(DelayLines<n>& lines, SmootherLanes<n>& times, const ChunkOf<n>& inputs,
                                 size_t samples) const
  {
    if (samples == 0) return;
    write(lines, inputs, samples);
    if (!plan.timesStandStill)
      for (size_t i = 0; i < n; ++i) times.value[i] = readPlan.timeThrough(i, samples - 1);
  }

  // Writes every line's inputs over the chunk's first samples (midpoints, then the inputs) and
  // moves the lines' write position past them.
  ZORVALITH_WIDE void write(DelayLines<n>& lines, const ChunkOf<n>& inputs, size_t samples = chunkLength) const
  {
    write(lines, ChunkInputs{inputs}, samples);
  }

  // The same with line i's inputs over the chunk from input(i), a register of its samples, or
  // input.inLoadOrder(i), the same with its middle pairs of samples swapped.
  template <typename Inputs>
  ZORVALITH_WIDE_INLINE void write(DelayLines<n>& lines, const Inputs& input, size_t samples = chunkLength) const
  {
    float* line = lines.storage();
    float* last = lines.lastInputs();
    const size_t stride = lines.lineSize();
    const int32_t at = chunkWrite; // the lines' stores might alias it, so it is read once
    const bool withinRing = at + int32_t(2 * chunkLength) <= int32_t(stride);
    if (withinRing && samples == chunkLength) { // the usual case, without a branch per line
      float* p = line + at;
#pragma GCC unroll 12
      for (size_t i = 0; i < n; ++i, p += stride) {
        const WideLanes::Float8 in = input.inLoadOrder(i);
        ChunkPoints::writeAlongFromLoadOrder(p, in, last[i]);
        last[i] = WideLanes::lastLane(in); // sample 7 in either order
      }
      lines.advance(chunkLength);
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      float inputs[chunkLength];
      WideLanes::store(inputs, input(i));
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
  ZORVALITH_WIDE void writeLine(DelayLines<n>& lines, size_t i, const float* inputs, float before, size_t samples) const
  {
    // With only the first samples taken, the later samples' points may be stored as they come:
    // those samples write them again before any read reaches them, except at full capacity,
    // where the oldest point is read just before it is written.
    const bool whole = chunkWrite + int32_t(2 * chunkLength) <= int32_t(lines.lineSize())
      && !(plan.fullLines >> i & 1u);
    ChunkPoints::writeLine(lines, i, inputs, before, samples, chunkWrite, whole);
  }

  // Takes the chunk located by reads (gliding or still), or declines it.
  template <typename Positions>
  ZORVALITH_WIDE_INLINE bool accept(const DelayLines<n>& lines, const Positions& reads, ChunkOf<n>& outputs,
                                    const ChunkPolicy& policy)
  {
    if (plan.fullLines != 0 && !policy.takesFullLines) return declines.decline();
    bySampleLines = plan.goodSamples < chunkLength ? chooseLinesBySample(lines, reads, policy.mayGoBySample) : 0;
    if ((plan.goodSamples < policy.leastGoodSamples && bySampleLines == 0) || !readPlan.read(lines, reads, outputs))
      return declines.decline();
    return true;
  }

  // The lines to take sample by sample through a chunk whose short lines read into it, with their
  // reads taken down; none where they may not go so.
  template <typename Positions>
  ZORVALITH_WIDE_INLINE uint32_t chooseLinesBySample(const DelayLines<n>& lines, const Positions& reads,
                                                     bool (*mayGoBySample)(uint32_t))
  {
    if (plan.fullLines != 0 || !mayGoBySample || lines.lineSize() <= 2 * chunkLength) return 0;
    const uint32_t shortLines = reads.shortLines();
    if (shortLines == 0 || !mayGoBySample(shortLines)) return 0;
    for (uint32_t s = shortLines; s != 0; s &= s - 1) {
      const size_t i = size_t(__builtin_ctz(s));
      reads.takeDown(lines, i, bySample[i]);
    }
    return shortLines;
  }

  // Inputs of the lines over a chunk, line by line, for write.
  struct ChunkInputs {
    const ChunkOf<n>& inputs;
    ZORVALITH_WIDE WideLanes::Float8 operator()(size_t i) const { return WideLanes::load(inputs[i]); }
    ZORVALITH_WIDE WideLanes::Float8 inLoadOrder(size_t i) const { return WideLanes::middlePairsSwapped((*this)(i)); }
  };

  ChunkDeclines declines;     // declined chunks go sample by sample unplanned
  ChunkPlan plan;             // of the chunk
  ChunkReadPlan<n> readPlan;  // its times and where its reads land
  uint32_t bySampleLines = 0; // lines that go sample by sample through the chunk
  LineReads bySample[n];      // their reads
  int32_t chunkWrite = 0;     // where the chunk's first point goes
};

} // namespace SomeDSP

#endif
