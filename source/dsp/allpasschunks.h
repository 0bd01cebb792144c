// AllpassChains on 256-bit lanes (AVX2): one sample at a time, or a chunk of samples at once. Both
// give the bits of the chains' own process; the chains keep only what that needs, and this the
// chunk's state beside them.
#pragma once

#include <cstdint>

#include "allpass.h"
#include "chunkedlines.h"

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
    Chains& sections = theSections;
    const float* previous = m == 0 ? sections.state : chunkState[m - 1];
    const uint32_t full = fullLanes;
    if (full == 0)
      return sections.throughSections(v, previous, [&](size_t k, auto w) { Chains::store(&chunkWritten[m][k], w); });
    return sections.throughSections(v, previous, [&](size_t k, auto w) {
      Chains::store(&chunkWritten[m][k], w);
      completeAtFullCapacity(chunkState[m], full, k, w);
    });
  }
  void endChunk();

private:
  // A section at full capacity reads back, weighted 0, the input it has just written: only its
  // newer point could come ahead, and its output is completed here as DelayLines::read forms it.
  static float atFullCapacity(float newer, float written) { return newer - (newer - written) * 0.0f; }
  static void completeAtFullCapacity(float* outputs, uint32_t full, size_t k, float w)
  {
    if (full >> k & 1u) outputs[k] = atFullCapacity(outputs[k], w);
  }
  static void completeAtFullCapacity(float* outputs, uint32_t full, size_t k, Lanes::Float4 w)
  {
    for (size_t c = 0; c < chains; ++c)
      if (full >> (k + c) & 1u) outputs[k + c] = atFullCapacity(outputs[k + c], Lanes::lane(w, c));
  }

  // The methods take it into a local reference first: the lanes' stores may alias any member,
  // and a local stays in its register.
  Chains& theSections;
#if ZORVALITH_WIDE_LANES
  LineChunk<laneCount> chunk;
#endif
  float chunkState[chunkLength][laneCount];   // delay outputs of the chunk, sample by sample
  float chunkWritten[chunkLength][laneCount]; // delay inputs of the chunk, sample by sample
  uint32_t fullLanes = 0;                     // sections at full capacity through the chunk
};

} // namespace SomeDSP
