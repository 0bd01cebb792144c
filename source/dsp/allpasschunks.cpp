// AllpassChains::process with the section time smoothers and read positions on 256-bit lanes
// (AVX2, no FMA), eight sections at a time; the signal then passes the sections as in process.
// Built only for x86-64; the engine calls it when the processor reports AVX2.
#include "allpasschunks.h"

#include <cstring>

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

template <size_t chains> ZORVALITH_WIDE bool AllpassChainsChunks<chains>::beginChunk()
{
  Chains& sections = theSections;
  ChunkOf<laneCount> delayOutputs; // lane by lane
  if (!chunk.planAndRead(sections.lines, sections.times, delayOutputs, ChunkPolicy{true})) return false;
  fullLanes = chunk.fullLines();
  for (size_t k = 0; k < laneCount; k += 8)
    WideLanes::transposeEight(delayOutputs[k], chunkLength, &chunkState[0][k], laneCount);
  return true;
}

template <size_t chains> ZORVALITH_WIDE void AllpassChainsChunks<chains>::endChunk()
{
  Chains& sections = theSections;
  ChunkOf<laneCount> inputs;
  for (size_t k = 0; k < laneCount; k += 8)
    WideLanes::transposeEight(&chunkWritten[0][k], laneCount, inputs[k], chunkLength);
  chunk.write(sections.lines, inputs);
  chunk.commit(sections.times);
  std::memcpy(sections.state, chunkState[chunkLength - 1], sizeof sections.state);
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
