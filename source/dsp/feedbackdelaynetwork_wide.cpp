// FeedbackDelayNetwork::process on 256-bit lanes (AVX2, no FMA): rows 0 to 7 and lines 0 to 7 in
// one register, the rest in four-lane steps as in process. Every lane operation is the scalar one,
// and the compare predicates are those of the four-lane code, so the bits are the same. Built
// only for x86-64; the engine calls it when the processor reports AVX2.
#include "feedbackdelaynetwork.h"

#include "cpufeatures.h"

#if ZORVALITH_WIDE_LANES
#include <immintrin.h>

namespace SomeDSP {

#define WIDE __attribute__((target("avx2")))

namespace {

WIDE inline __m256 glide8(__m256 value, __m256 target, __m256 step)
{
  const __m256 moved = _mm256_add_ps(value, step);
  const __m256 distance = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(moved, target));
  const __m256 far = _mm256_cmp_ps(distance, _mm256_set1_ps(snapDistance), _CMP_GE_OQ);
  const __m256 snapped = _mm256_blendv_ps(target, moved, far);
  const __m256 still = _mm256_or_ps(_mm256_cmp_ps(value, target, _CMP_EQ_OQ),
                                    _mm256_cmp_ps(value, target, _CMP_UNORD_Q));
  return _mm256_blendv_ps(snapped, value, still);
}

} // namespace

WIDE float FeedbackDelayNetwork::processWide(float x)
{
  // Row i accumulates over the columns j in order, from 0, as in process.
  __m256 sumLow = _mm256_setzero_ps();
  __m128 sumHigh = _mm_setzero_ps();
  for (size_t j = 0; j < lineCount; ++j) {
    const float* column = &weights[j * lineCount];
    sumLow = _mm256_add_ps(sumLow, _mm256_mul_ps(_mm256_loadu_ps(column), _mm256_set1_ps(lineOutput[j])));
    sumHigh = _mm_add_ps(sumHigh, _mm_mul_ps(_mm_loadu_ps(column + 8), _mm_set1_ps(lineOutput[j])));
  }
  float feedback[lineCount];
  _mm256_storeu_ps(feedback, sumLow);
  _mm_storeu_ps(feedback + 8, sumHigh);

  // Lines 0 to 7: time smoothers and read positions as in SmootherLanes and DelayLines::locate.
  const __m256 times = glide8(_mm256_loadu_ps(lineTime.value), _mm256_loadu_ps(lineTime.target),
                              _mm256_loadu_ps(lineTime.step));
  _mm256_storeu_ps(lineTime.value, times);
  lineTime.process(8);

  const auto g = lines.geometry();
  int32_t older[lineCount];
  float fraction[lineCount];
  const __m256 points = _mm256_mul_ps(times, _mm256_set1_ps(g.rate));
  const __m256 longest = _mm256_set1_ps(g.longest);
  const __m256 capped = _mm256_blendv_ps(points, longest, _mm256_cmp_ps(longest, points, _CMP_LT_OQ));
  const __m256 s = _mm256_and_ps(_mm256_cmp_ps(capped, _mm256_setzero_ps(), _CMP_GT_OQ), capped);
  const __m256i whole = _mm256_cvttps_epi32(s);
  _mm256_storeu_ps(fraction, _mm256_sub_ps(s, _mm256_cvtepi32_ps(whole)));
  const __m256i size = _mm256_set1_epi32(g.size);
  const __m256i back = _mm256_sub_epi32(_mm256_set1_epi32(g.writeIndex + g.size), whole);
  const __m256i below = _mm256_cmpgt_epi32(size, back);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(older),
                      _mm256_sub_epi32(back, _mm256_andnot_si256(below, size)));
  lines.locate(8, lineTime.value, older, fraction);

  return passThroughLines(x, feedback, older, fraction);
}

} // namespace SomeDSP

#else

namespace SomeDSP {
float FeedbackDelayNetwork::processWide(float x) { return process(x); }
} // namespace SomeDSP

#endif
