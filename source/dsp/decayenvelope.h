// Exponential decay with a short raised-cosine attack, shaping the stick.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "lanes.h"

namespace SomeDSP {

class DecayEnvelope {
public:
  // sampleRate in Hz; decays over 0.1 s until the first trigger.
  explicit DecayEnvelope(float sampleRate) : attack(int32_t(sampleRate * 0.001f)), sampleRate(sampleRate)
  {
    decay = decayPerSample(sampleRate * 0.1f);
  }

  // Starts a strike that falls to zero after decayTime seconds; a re-strike fades in from the level reached.
  void trigger(float decayTime)
  {
    decay = decayPerSample(decayTime * sampleRate);
    if (!terminated) start = output;
    terminated = false;
    counter = 0;
    level = 1.0f;
  }

  // Returns the next envelope sample; call only while not terminated.
  float process()
  {
    level = decay * level;
    output = level - threshold;
    if (counter < attack) {
      const double position = double(float(counter) / float(attack));
      const float c = ::cosf(float(position * pi));
      ++counter;
      output = ((1.0f - c) * 0.5f * (1.0f - start) + start) * output;
    } else if (!(output > 0.0f)) {
      terminated = true;
    }
    return output;
  }

  // Up to samples calls of process into out, the last of them the one that terminates the envelope
  // where one does; returns how many. Call only while not terminated.
  size_t process(float* out, size_t samples)
  {
    size_t m = 0;
    while (m < samples && counter < attack) out[m++] = process();
    if (m == samples || terminated) return m;
    // Past the attack, process only decays and tests. The decay goes through every sample first,
    // with its level in a local, and the test looks for the sample that terminates after, four at
    // a time: the ones after that sample are left as they are.
    const size_t first = m;
    const float factor = decay;
    float decaying = level;
    for (size_t k = first; k < samples; ++k) {
      decaying = factor * decaying;
      out[k] = decaying - threshold;
    }
    using namespace Lanes;
    while (m + width <= samples && allLanes(greaterThan(load(&out[m]), splat(0.0f)))) m += width;
    while (m < samples && out[m] > 0.0f) ++m;
    if (m == samples) {
      level = decaying;
      output = out[m - 1];
      return m;
    }
    // Sample m terminates the envelope; its level once more from the first.
    decaying = level;
    for (size_t k = first; k <= m; ++k) decaying = factor * decaying;
    level = decaying;
    output = out[m];
    terminated = true;
    return m + 1;
  }

  // True once the envelope has finished; the engine skips the stick then.
  bool isTerminated() const { return terminated; }

private:
  static constexpr double pi = 3.141592653589793;
  static constexpr float threshold = 1e-5f; // the level the decay ends at

  // Per-sample multiplier that brings the level from 1 to the threshold after the attack.
  float decayPerSample(float decaySamples) const
  {
    const float attackSamples = float(attack);
    return decaySamples > attackSamples ? ::powf(threshold, 1.0f / (decaySamples - attackSamples)) : threshold;
  }

  bool terminated = true;
  int32_t attack;      // samples
  int32_t counter = 0; // samples into the attack
  float start = 0.0f;  // level the attack starts from
  float sampleRate;    // Hz
  float decay = 0.0f;  // per-sample multiplier
  float level = 1.0f;
  float output = 0.0f;
};

} // namespace SomeDSP
