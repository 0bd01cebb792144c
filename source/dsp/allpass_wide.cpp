// AllpassChains::process with the section time smoothers and read positions on 256-bit lanes
// (AVX2, no FMA), eight sections at a time; the signal then passes the sections as in process.
// Built only for x86-64; the engine calls it when the processor reports AVX2.
#include "allpass.h"

#include <cstring>

#include "widelanes.h"

namespace SomeDSP {

#if ZORVALITH_WIDE_LANES

template <size_t chains>
ZORVALITH_WIDE typename AllpassChains<chains>::Output AllpassChains<chains>::processWide(float v)
{
  static_assert(laneCount % 8 == 0);
  const auto g = lines.geometry();
  int32_t older[laneCount];
  float fraction[laneCount];
  for (size_t k = 0; k < laneCount; k += 8) {
    const __m256 t = WideLanes::glide(&times.value[k], &times.target[k], &times.step[k]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&older[k]), WideLanes::locate(g, t, &fraction[k]));
  }
  return passThroughSections(v, older, fraction);
}

template <size_t chains> ZORVALITH_WIDE bool AllpassChains<chains>::beginChunk()
{
  ChunkOf<laneCount> delayOutputs; // lane by lane
  if (!chunk.planAndRead(lines, times, delayOutputs, true)) return false;
  fullLanes = chunk.full();
  for (size_t k = 0; k < laneCount; k += 8)
    transposeEight(delayOutputs[k], chunkLength, &chunkState[0][k], laneCount);
  return true;
}

template <size_t chains> ZORVALITH_WIDE void AllpassChains<chains>::endChunk()
{
  ChunkOf<laneCount> inputs;
  for (size_t k = 0; k < laneCount; k += 8)
    transposeEight(&chunkWritten[0][k], laneCount, inputs[k], chunkLength);
  chunk.write(lines, inputs);
  chunk.commit(times);
  std::memcpy(state, chunkState[chunkLength - 1], sizeof state);
}

#else

template <size_t chains> typename AllpassChains<chains>::Output AllpassChains<chains>::processWide(float v)
{
  return process(v);
}

template <size_t chains> bool AllpassChains<chains>::beginChunk() { return false; }
template <size_t chains> void AllpassChains<chains>::endChunk() {}

#endif

template class AllpassChains<1>;
template class AllpassChains<4>;

} // namespace SomeDSP
