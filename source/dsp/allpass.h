// Chains of eight Schroeder allpass sections on gliding delays.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "delay.h"
#include "engineconstants.h"
#include "lanes.h"
#include "lcg32.h"
#include "linearsmoother.h"
#include "plannedreads.h"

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
  AllpassChains(float sampleRate, float maxTime)
    : points(std::make_unique<float[]>(DelayLines<laneCount>::pointsFor(double(sampleRate), maxTime)))
    , lines(double(sampleRate), maxTime, points.get())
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
    reads.next(times, lines);
    return passThroughSections(v, reads.older(), reads.fraction());
  }

private:
  // The sections' part of process, from the read positions: the signal passes the sections from
  // their delay outputs of the sample before, then their delays take the inputs and give their
  // new outputs, four sections at a time (each read after its line's write, which it sees at
  // full capacity).
  Output passThroughSections(float v, const int32_t* older, const float* fraction)
  {
    using namespace Lanes;
    const auto at = lines.points();
    Output out;
    if constexpr (chains == 1) {
      out = throughSections(entering(v), state, [&](size_t k, float w) { lines.write(k, at, w); });
    } else {
      Float4 inputs[laneCount / width];
      out = throughSections(entering(v), state, [&](size_t k, Float4 w) { inputs[k / width] = w; });
      lines.write(at, inputs);
    }
    // The reads before any store, which might alias the lines' positions.
    Float4 outputs[laneCount / width];
    lines.read(older, fraction, outputs);
#pragma GCC unroll 8
    for (size_t k = 0; k < laneCount; k += width) Lanes::store(&state[k], outputs[k / width]);
    lines.advance();
    return out;
  }

  // The input v as it enters the first section of every chain.
  static Output entering(float v)
  {
    if constexpr (chains == 1)
      return v;
    else
      return Lanes::splat(v);
  }

  // Passes x (from entering, or from the sections before first) through sections first to
  // last - 1 in order, each from its delay output of the previous sample; hands every section's
  // delay input to write(lane, w).
  template <size_t first = 0, size_t last = sectionCount, typename Write>
  Output throughSections(Output x, const float* previous, Write&& write)
  {
    if constexpr (chains == 1) {
#pragma GCC unroll 8
      for (size_t j = first; j < last; ++j) {
        const float w = coefficient[j] * previous[j] + x;
        x = previous[j] - coefficient[j] * w;
        write(j, w);
      }
      return x;
    } else {
      using namespace Lanes;
#pragma GCC unroll 8
      for (size_t k = first * chains; k < last * chains; k += chains) {
        const Float4 c = load(&coefficient[k]);
        const Float4 before = load(&previous[k]);
        const Float4 w = c * before + x;
        x = before - c * w;
        write(k, w);
      }
      return x;
    }
  }

  static void store(float* to, float w) { *to = w; }
  static void store(float* to, Lanes::Float4 w) { Lanes::store(to, w); }

public:
  // Silences every section; coefficients and delay times stay.
  void clear()
  {
    for (float& s : state) s = 0.0f;
    lines.reset();
  }

  // Draws each section's coefficient in [0.001, 1] and time in [t, 2t] (seconds) for one chain,
  // sections in order, t growing by ratio; the times glide as context says.
  void randomize(const SmoothingContext& context, Lcg32& rng, float baseTime, float ratio, size_t chain = 0)
  {
    float t = baseTime;
    for (size_t k = chain; k < laneCount; k += chains) {
      const uint32_t timeDraw = rng.next();
      const uint32_t coefficientDraw = rng.next();
      using namespace EngineConstants;
      coefficient[k] = scaledDraw(coefficientDraw, coefficientScale) + minimumCoefficient;
      times.push(context, k, (unitDraw(timeDraw) + 1.0f) * t);
      t = t * ratio;
    }
    reads.replan();
  }

  // Pushes every section's time again with its current target, for the new block length.
  void repushTimes(const SmoothingContext& context)
  {
    times.repush(context);
    reads.replan();
  }

private:
  static constexpr size_t laneCount = sectionCount * chains; // section j of chain c: j * chains + c

  std::unique_ptr<float[]> points; // the lines'
  DelayLines<laneCount> lines;
  SmootherLanes<laneCount> times; // seconds
  float coefficient[laneCount];
  float state[laneCount];        // delay output of the previous sample
  PlannedReads<laneCount> reads; // where the sections read, from the times

  // The 256-bit lanes and chunks beside process (allpasschunks.h).
  template <size_t> friend class AllpassChainsChunks;
};

// Allpass stage 1: one chain.
using AllpassChain = AllpassChains<1>;

} // namespace SomeDSP
