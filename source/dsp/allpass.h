// Chains of eight Schroeder allpass sections on gliding delays.
#pragma once

#include <cstdint>
#include <type_traits>

#include "chunkedlines.h"
#include "delay.h"
#include "lanes.h"
#include "lcg32.h"
#include "linearsmoother.h"

namespace SomeDSP {

// chains independent chains side by side (1, or one per lane). The sections of a chain are in
// series, but their time smoothers and read positions are independent, so those run for all
// sections at once before the signal passes through them in order. Per section the arithmetic is
// exactly that of one allpass on its own Delay with its own time smoother.
template <size_t chains> class AllpassChains {
  static_assert(chains == 1 || chains == Lanes::width);

public:
  static constexpr size_t sectionCount = 8;

  // sampleRate in Hz; maxTime in seconds is every section's capacity and starting delay time.
  AllpassChains(const SmoothingContext& context, float sampleRate, float maxTime)
    : context(&context), lines(double(sampleRate), maxTime)
  {
    for (size_t k = 0; k < laneCount; ++k) {
      times.reset(k, maxTime);
      coefficient[k] = 1.0f;
      state[k] = 0.0f;
    }
  }

  // With one chain its output, else chain c's output in lane c.
  using Output = std::conditional_t<chains == 1, float, Lanes::Float4>;

  // Filters one sample through every chain's sections in order (every chain gets the same input).
  Output process(float v)
  {
    times.process();
    int32_t older[laneCount];
    float fraction[laneCount];
    lines.locate(times.value, older, fraction);
    return passThroughSections(v, older, fraction);
  }

  // process with the time smoothers and read positions on 256-bit lanes, giving the same bits;
  // only on processors with AVX2.
  Output processWide(float v);

  // A chunk of chunkLength samples on 256-bit lanes (AVX2), giving the bits of as many calls of
  // process: beginChunk, then chunkSample for every sample in order, then endChunk. Where some
  // section's delay reaches into the chunk's own writes (short of the full capacity, which reads
  // only the sample's own input besides what lies before the chunk) beginChunk returns false and
  // changes nothing (always without AVX2), and the chunk's samples go through processWide instead.
  bool beginChunk();
  // Filters sample m of the chunk.
  Output chunkSample(size_t m, float v)
  {
    const float* previous = m == 0 ? state : chunkState[m - 1];
    const uint32_t full = fullLanes;
    if (full == 0) return throughSections(v, previous, [&](size_t k, auto w) { store(&chunkWritten[m][k], w); });
    return throughSections(v, previous, [&](size_t k, auto w) {
      store(&chunkWritten[m][k], w);
      completeAtFullCapacity(chunkState[m], full, k, w);
    });
  }
  void endChunk();

private:
  // The sections' part of process, from the read positions.
  Output passThroughSections(float v, const int32_t* older, const float* fraction)
  {
    const auto at = lines.points();
    const Output out = throughSections(v, state, [&](size_t k, auto w) {
      lines.write(k, at, w);
      store(&state[k], read(k, older, fraction, w));
    });
    lines.advance();
    return out;
  }

  // Passes v through the sections in order, each from its delay output of the previous sample;
  // hands every section's delay input to write(lane, w).
  template <typename Write> Output throughSections(float v, const float* previous, Write&& write)
  {
    if constexpr (chains == 1) {
#pragma GCC unroll 8
      for (size_t j = 0; j < sectionCount; ++j) {
        const float w = coefficient[j] * previous[j] + v;
        v = previous[j] - coefficient[j] * w;
        write(j, w);
      }
      return v;
    } else {
      using namespace Lanes;
      Float4 x = splat(v);
#pragma GCC unroll 8
      for (size_t k = 0; k < laneCount; k += chains) {
        const Float4 c = load(&coefficient[k]);
        const Float4 before = load(&previous[k]);
        const Float4 w = c * before + x;
        x = before - c * w;
        write(k, w);
      }
      return x;
    }
  }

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

  static void store(float* to, float w) { *to = w; }
  static void store(float* to, Lanes::Float4 w) { Lanes::store(to, w); }
  float read(size_t k, const int32_t* older, const float* fraction, float) const
  {
    return lines.read(k, older[k], fraction[k]);
  }
  Lanes::Float4 read(size_t k, const int32_t* older, const float* fraction, Lanes::Float4) const
  {
    return lines.read(k, Lanes::loadInt(&older[k]), Lanes::load(&fraction[k]));
  }

public:
  // Silences every section; coefficients and delay times stay.
  void clear()
  {
    for (float& s : state) s = 0.0f;
    lines.reset();
  }

  // Draws each section's coefficient in [0.001, 1] and time in [t, 2t] (seconds) for one chain,
  // sections in order, t growing by ratio.
  void randomize(Lcg32& rng, float baseTime, float ratio, size_t chain = 0)
  {
    float t = baseTime;
    for (size_t k = chain; k < laneCount; k += chains) {
      const uint32_t timeDraw = rng.next();
      const uint32_t coefficientDraw = rng.next();
      coefficient[k] = scaledDraw(coefficientDraw, coefficientScale) + minimumCoefficient;
      times.push(*context, k, (unitDraw(timeDraw) + 1.0f) * t);
      t = t * ratio;
    }
  }

  // Pushes every section's time again with its current target, for the new block length.
  void repushTimes() { times.repush(*context); }

private:
  static constexpr size_t laneCount = sectionCount * chains; // section j of chain c: j * chains + c
  static constexpr float coefficientScale = 2.3259782e-10f; // 0.999 * 2^-32 rounded to single precision
  static constexpr float minimumCoefficient = 0.001f;

  const SmoothingContext* context;
  DelayLines<laneCount> lines;
  SmootherLanes<laneCount> times; // seconds
  float coefficient[laneCount];
  float state[laneCount]; // delay output of the previous sample

#if ZORVALITH_WIDE_LANES
  LineChunk<laneCount> chunk;
#endif
  float chunkState[chunkLength][laneCount];   // delay outputs of the chunk, sample by sample
  float chunkWritten[chunkLength][laneCount]; // delay inputs of the chunk, sample by sample
  uint32_t fullLanes = 0;                     // sections at full capacity through the chunk
};

// Allpass stage 1: one chain.
using AllpassChain = AllpassChains<1>;

} // namespace SomeDSP
