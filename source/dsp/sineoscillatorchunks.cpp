// SineOscillatorLanes a chunk at a time on 256-bit lanes (AVX2, no FMA): eight oscillators per
// register advance sample by sample, then their outputs are summed along time, eight samples per
// register, in lane order. Lane by lane the arithmetic is that of process, so the bits are too.
#include "sineoscillatorchunks.h"

#include "widelanes.h"

namespace SomeDSP {

#if ZORVALITH_WIDE_LANES

template <size_t n> ZORVALITH_WIDE bool SineOscillatorChunks<n>::beginChunk(float* sums)
{
  SineOscillatorLanes<n>& oscillators = theOscillators;
  for (size_t i = 0; i < n; i += 8) {
    __m256 last = _mm256_loadu_ps(&oscillators.u1[i]);
    __m256 beforeLast = _mm256_loadu_ps(&oscillators.u0[i]);
    const __m256 factor = _mm256_loadu_ps(&oscillators.k[i]);
    for (size_t m = 0; m < chunkLength; ++m) {
      const __m256 next = _mm256_sub_ps(_mm256_mul_ps(last, factor), beforeLast);
      beforeLast = last;
      last = next;
      _mm256_storeu_ps(&chunkOutputs[m][i], next);
    }
  }

  ChunkOf<n> byOscillator;
  for (size_t i = 0; i < n; i += 8) WideLanes::transposeEight(&chunkOutputs[0][i], n, byOscillator[i], chunkLength);
  __m256 sum = _mm256_setzero_ps();
  for (size_t i = 0; i < n; ++i) sum = _mm256_add_ps(sum, _mm256_loadu_ps(byOscillator[i]));
  _mm256_storeu_ps(sums, sum);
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
