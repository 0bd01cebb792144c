// Linear glide of a control value towards a target, timed by the engine's shared context.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "lanes.h"

namespace SomeDSP {

// Timing shared by every smoother of one engine; nothing here is shared between engines.
struct SmoothingContext {
  float sampleRate = 44100.0f;   // Hz
  float timeInSamples = 0.0f;    // smoothing time, samples
  float bufferSize = 44100.0f;   // length of the block being rendered, samples
};

// Smallest float whose double value reaches 1e-5: comparing a float distance with it is the same
// as comparing the distance in double with 1e-5, and it works lane by lane.
constexpr float snapDistance = 1.00000007e-05f;

// One glide step (value + step, snapping to target within the snap distance); no step while value
// equals target or either is NaN. Branch-free, so that lanes of smoothers vectorise.
inline float glide(float value, float target, float step)
{
  const float moved = value + step;
  const float snapped = __builtin_fabsf(moved - target) >= snapDistance ? moved : target;
  const bool still = value == target || __builtin_isnan(value) || __builtin_isnan(target);
  return still ? value : snapped;
}

// New step for a target, or a jump to it when the smoothing time is shorter than the block.
inline void aim(const SmoothingContext& context, float& value, float& target, float& step, float t)
{
  target = t;
  if (context.timeInSamples >= context.bufferSize)
    step = (target - value) / context.timeInSamples;
  else
    value = target; // the old step stays; it is unused while value equals target
}

class LinearSmoother {
public:
  explicit LinearSmoother(const SmoothingContext& context, float initial = 1.0f)
    : context(&context), value(initial), target(initial)
  {
  }

  // Jumps to v (plain units of the smoothed quantity) and stops gliding.
  void reset(float v)
  {
    value = v;
    target = v;
    step = 0.0f;
  }

  // Aims at t; a smoothing time shorter than the block jumps there at once.
  void push(float t) { aim(*context, value, target, step, t); }

  // Pushes the current target again, re-deriving the step for the current block length.
  void repush() { push(target); }

  // Keeps every value within [lowest, highest]. Targets are pushed before the block's length is
  // known, so when the smoothing time is shorter than the block but not than the one before, a
  // glide runs on past its target to the end of the block. Inside the range that stays as it is;
  // beyond it a feedback gain would leave the range its loop is stable in.
  void limit(float lowest, float highest)
  {
    this->lowest = lowest;
    this->highest = highest;
  }

  // Advances one sample and returns the new value.
  float process()
  {
    value = std::min(std::max(glide(value, target, step), lowest), highest);
    return value;
  }

  // As many calls of process as samples, values[m] getting what call m returns.
  void process(float* values, size_t samples)
  {
    // Standing still within its limits, the smoother returns its value unchanged.
    if (value == target && lowest <= value && value <= highest) {
      std::fill(values, values + samples, value);
      return;
    }
    for (size_t m = 0; m < samples; ++m) values[m] = process();
  }

  // Current value, in the units of the smoothed quantity.
  float getValue() const { return value; }
  // Value being glided towards.
  float getTarget() const { return target; }

private:
  const SmoothingContext* context;
  float value;
  float target;
  float step = 0.0f;
  float lowest = -std::numeric_limits<float>::infinity();
  float highest = std::numeric_limits<float>::infinity();
};

} // namespace SomeDSP

namespace SomeDSP {

// glide on four lanes at once.
inline Lanes::Float4 glide(Lanes::Float4 value, Lanes::Float4 target, Lanes::Float4 step)
{
  using namespace Lanes;
  const Float4 moved = value + step;
  const Float4 snapped = select(atLeast(magnitude(moved - target), splat(snapDistance)), moved, target);
  const Float4 still = equal(value, target) | eitherNaN(value, target);
  return select(still, value, snapped);
}

// n smoothers side by side (n a multiple of the lane width), so that their steps vectorise.
template <size_t n> struct SmootherLanes {
  static_assert(n % Lanes::width == 0);

  float value[n];
  float target[n];
  float step[n];

  // Jumps lane i to v and stops it gliding.
  void reset(size_t i, float v)
  {
    value[i] = v;
    target[i] = v;
    step[i] = 0.0f;
  }

  // Aims lane i at t, like LinearSmoother::push.
  void push(const SmoothingContext& context, size_t i, float t)
  {
    aim(context, value[i], target[i], step[i], t);
  }

  // Pushes every lane again with its current target, lanes in order.
  void repush(const SmoothingContext& context)
  {
    for (size_t i = 0; i < n; ++i) aim(context, value[i], target[i], step[i], target[i]);
  }

  // Advances every lane one sample.
  void process()
  {
#pragma GCC unroll 8
    for (size_t i = 0; i < n; i += Lanes::width) process(i);
  }

  // Advances lanes first to first + 3 one sample.
  void process(size_t first)
  {
    using namespace Lanes;
    store(&value[first], glide(load(&value[first]), load(&target[first]), load(&step[first])));
  }

  // The lanes first to first + 3 that process leaves as they are, for good: at their targets, or
  // stuck short of them by a step too small to move them (0 aside, whose sign a step might turn).
  Lanes::Float4 staying(size_t first) const
  {
    using namespace Lanes;
    const Float4 v = load(&value[first]), t = load(&target[first]), moved = v + load(&step[first]);
    const Float4 stuck = equal(moved, v) & (lessThan(v, splat(0.0f)) | greaterThan(v, splat(0.0f)))
      & atLeast(magnitude(moved - t), splat(snapDistance));
    return equal(v, t) | stuck;
  }

  // Whether process leaves every lane as it is, for good.
  bool standStill() const
  {
    bool still = true;
    for (size_t i = 0; i < n; i += Lanes::width) still = Lanes::allLanes(staying(i)) && still;
    return still;
  }

  // Whether the next samples calls of process (at least 1) would leave each lane as it is (see
  // staying) or do nothing but add its step (no snapping to the target on the way). A lane that
  // stays gets the step -0, which process ignores there as it did the old one and which leaves
  // any value as it is when added: adding the steps is process then. The values after the first
  // of those calls go to first, after the last to last. Adding a step moves a value one way
  // (rounding keeps the order), and so does its distance from target: it is enough that the
  // first and the last lie on one side of target, at least the snap distance away.
  bool onlySteps(size_t samples, float* first, float* last)
  {
    using namespace Lanes;
    bool only = true;
    const Float4 snap = splat(snapDistance), zero = splat(0.0f);
    for (size_t i = 0; i < n; i += width) {
      const Float4 v = load(&value[i]), t = load(&target[i]);
      const Float4 stays = staying(i);
      const Float4 s = select(stays, splat(-0.0f), load(&step[i]));
      const Float4 moved = v + s;
      Float4 end = moved;
#pragma GCC unroll 8
      for (size_t m = 1; m < samples; ++m) end = end + s;
      store(&step[i], s);
      store(&first[i], moved);
      store(&last[i], end);
      const Float4 toFirst = moved - t, toLast = end - t;
      const Float4 moving = lessThan(v, t) | greaterThan(v, t); // neither equal nor NaN
      const Float4 far = atLeast(magnitude(toFirst), snap) & atLeast(magnitude(toLast), snap);
      const Float4 oneSide = (greaterThan(toFirst, zero) & greaterThan(toLast, zero))
        | (lessThan(toFirst, zero) & lessThan(toLast, zero));
      only = allLanes(stays | (moving & far & oneSide)) && only;
    }
    return only;
  }

  // process where onlySteps said so: every lane adds its step.
  void addSteps()
  {
#pragma GCC unroll 8
    for (size_t i = 0; i < n; i += Lanes::width)
      Lanes::store(&value[i], Lanes::load(&value[i]) + Lanes::load(&step[i]));
  }
};

// n smoothers side by side, each held within its own limits like LinearSmoother::limit, that
// advance together once a sample. A lane starts at value 1, target 1, unlimited.
template <size_t n> struct LimitedSmootherLanes : SmootherLanes<n> {
  float lowest[n];
  float highest[n];

  LimitedSmootherLanes()
  {
    for (size_t i = 0; i < n; ++i) {
      this->reset(i, 1.0f);
      limit(i, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    }
  }

  // Keeps lane i within [low, high], like LinearSmoother::limit.
  void limit(size_t i, float low, float high)
  {
    lowest[i] = low;
    highest[i] = high;
  }

  // Advances every lane one sample, as LinearSmoother::process does one.
  void process()
  {
    using namespace Lanes;
    for (size_t i = 0; i < n; i += width) {
      const Float4 moved = glide(load(&this->value[i]), load(&this->target[i]), load(&this->step[i]));
      store(&this->value[i], clamp(moved, load(&lowest[i]), load(&highest[i])));
    }
  }
};

} // namespace SomeDSP
