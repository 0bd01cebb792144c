// AllpassChains on 256-bit lanes (AVX2): one sample at a time, or a chunk of samples at once. Both
// give the bits of the chains' own process; the chains keep only what that needs, and this the
// chunk's state beside them.
#pragma once

#include <cstdint>

#include "allpass.h"
#include "widelanes.h"

namespace SomeDSP {

template <size_t chains> class AllpassChainsChunks {
  using Chains = AllpassChains<chains>;
  static constexpr size_t laneCount = Chains::laneCount;

public:
  using Output = typename Chains::Output;

  // Runs sections, which outlive this.
  explicit AllpassChainsChunks(Chains& sections) : theSections(sections) {}

  // sections.process with the time smoothers and read positions on 256-bit lanes, giving the same
  // bits; only on processors with AVX2.
  Output process(float v);

  // A chunk of chunkLength samples on 256-bit lanes (AVX2), giving the bits of as many calls of
  // process: beginChunk, then chunkSample for every sample in order, then endChunk. Where some
  // section's delay reaches into the chunk's own writes (short of the full capacity, which reads
  // only the sample's own input besides what lies before the chunk) beginChunk returns false and
  // changes nothing (always without AVX2), and the chunk's samples go through process instead.
  bool beginChunk();
  // Filters sample m of the chunk.
  Output chunkSample(size_t m, float v)
  {
    const Output out = chunkSections<0, Chains::sectionCount>(m, entering(v));
    completeSample(m);
    return out;
  }
  // chunkSample in parts, so that other work can come between them: sections first to last - 1
  // of sample m on x, which the sections before first gave (entering(v) ahead of the first),
  // and once all sections have passed, completeSample(m) before sample m + 1 begins.
  static Output entering(float v) { return Chains::entering(v); }
  template <size_t first, size_t last> Output chunkSections(size_t m, Output x)
  {
    Chains& sections = theSections;
    const float* previous = m == 0 ? sections.state : chunkState[m - 1];
    return sections.template throughSections<first, last>(
      x, previous, [&](size_t k, auto w) { Chains::store(&chunkWritten[m][k], w); });
  }
  void completeSample(size_t m)
  {
    // A section at full capacity reads back, weighted 0, the input it has just written: only its
    // newer point could come ahead, and its output is completed here as DelayLines::read forms it,
    // four sections at a time.
    const uint32_t groups = fullGroups;
    if constexpr (laneCount == 2 * Lanes::width) { // one chain: its two groups tested by name
      if ((groups & 1u) != 0) completeGroup(m, 0);
      if ((groups >> Lanes::width & 1u) != 0) completeGroup(m, Lanes::width);
    } else {
      for (uint32_t left = groups; left != 0; left &= left - 1) completeGroup(m, size_t(__builtin_ctz(left)));
    }
  }
  void endChunk();

private:
  // completeSample for sections k to k + 3.
  void completeGroup(size_t m, size_t k)
  {
    using namespace Lanes;
    const Float4 newer = load(&chunkState[m][k]);
    const Float4 completed = newer - (newer - load(&chunkWritten[m][k])) * splat(0.0f);
    store(&chunkState[m][k], select(load(&fullMask[k]), completed, newer));
  }

#if ZORVALITH_WIDE_LANES
  // beginChunk for sections first to first + 7, their times standing still or gliding.
  template <bool standing>
  bool readAhead(size_t first, WideLanes::Float8 value, WideLanes::Float8 target, WideLanes::Float8 step,
                 WideLanes::Int8 start, const float* const (&row)[WideLanes::width], uint32_t& fullSections);
#endif
  // endChunk's writes for sections first to first + 7.
  void writeBehind(size_t first);

  // The methods take it into a local reference first: the lanes' stores may alias any member,
  // and a local stays in its register.
  Chains& theSections;
  // Sample by sample, each sample's sections side by side as process has them, so that
  // chunkSample reads and writes them as process does its own.
  float chunkState[chunkLength][laneCount];   // delay outputs of the chunk
  float chunkWritten[chunkLength][laneCount]; // delay inputs of the chunk
  float timesAtEnd[laneCount];                // the time smoothers' values after the chunk
  float fullMask[laneCount];                  // all bits set for sections at full capacity
  uint32_t fullGroups = 0; // the groups of four sections with some at it: bit k for sections k to k + 3
  ChunkDeclines declines;  // declined chunks go through process
};

} // namespace SomeDSP
