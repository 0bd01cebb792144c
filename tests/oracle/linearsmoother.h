// Linear glide of a control value towards a target, timed by the engine's shared context.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Oracle {

// Timing shared by every smoother of one engine; nothing here is shared between engines.
struct SmoothingContext {
  float sampleRate = 44100.0f;   // Hz
  float timeInSamples = 0.0f;    // smoothing time, samples
  float bufferSize = 44100.0f;   // length of the block being rendered, samples
};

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
  void push(float t)
  {
    target = t;
    if (context->timeInSamples >= context->bufferSize)
      step = (target - value) / context->timeInSamples;
    else
      value = target; // the old step stays; it is unused while value equals target
  }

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
    if (!(value == target || std::isnan(value) || std::isnan(target))) {
      value += step;
      const float distance = std::fabs(value - target);
      if (!(double(distance) >= snapDistance)) value = target; // NaN snaps too
    }
    value = std::min(std::max(value, lowest), highest);
    return value;
  }

  // Current value, in the units of the smoothed quantity.
  float getValue() const { return value; }
  // Value being glided towards.
  float getTarget() const { return target; }

private:
  static constexpr double snapDistance = 1e-5;

  const SmoothingContext* context;
  float value;
  float target;
  float step = 0.0f;
  float lowest = -std::numeric_limits<float>::infinity();
  float highest = std::numeric_limits<float>::infinity();
};

} // namespace Oracle
