// SineOscillatorLanes a chunk at a time on 256-bit lanes (AVX2, no FMA): eight oscillators per
// register advance sample by sample, then their outputs are summed along time, eight samples per
// register, in lane order. Lane by lane the arithmetic is that of process, so the bits are too.
#include "sineoscillatorchunks.h"

#include "widelanes.h"

namespace SomeDSP {

#if ZORVALITH_WIDE_LANES

template <size_t n> ZORVALITH_WIDE bool SineOscillatorChunks<n>::beginChunk(float* sums)
{
  using namespace WideLanes;
  SineOscillatorLanes<n>& oscillators = theOscillators;
  for (size_t i = 0; i < n; i += width) {
    Float8 last = load(&oscillators.u1[i]);
    Float8 beforeLast = load(&oscillators.u0[i]);
    const Float8 factor = load(&oscillators.k[i]);
    for (size_t m = 0; m < chunkLength; ++m) {
      const Float8 next = last * factor - beforeLast; // as in process
      beforeLast = last;
      last = next;
      store(&chunkOutputs[m][i], next);
    }
  }

  ChunkOf<n> byOscillator;
  for (size_t i = 0; i < n; i += width) transposeEight(&chunkOutputs[0][i], n, byOscillator[i], chunkLength);
  Float8 sum = splat(0.0f);
  for (size_t i = 0; i < n; ++i) sum = sum + load(byOscillator[i]);
  store(sums, sum);
  return true;
}

template <size_t n> ZORVALITH_WIDE void SineOscillatorChunks<n>::endChunk(size_t samples)
{
  SineOscillatorLanes<n>& oscillators = theOscillators;
  if (samples == 0) return;
  for (size_t i = 0; i < n; ++i) {
    oscillators.u0[i] = samples >= 2 ? chunkOutputs[samples - 2][i] : oscillators.u1[i];
    oscillators.u1[i] = chunkOutputs[samples - 1][i];
  }
}

#else

template <size_t n> bool SineOscillatorChunks<n>::beginChunk(float*) { return false; }
template <size_t n> void SineOscillatorChunks<n>::endChunk(size_t) {}

#endif

template class SineOscillatorChunks<16>;

} // namespace SomeDSP
