// One-sample strike: +1 in the first sample after a trigger, -1 in the next.
#pragma once

#include <algorithm>
#include <cstddef>

namespace SomeDSP {

class Pulse {
public:
  // Arms the pulse; a trigger before it has fired changes nothing.
  void trigger() { phase = 1.0f; }

  // Returns the next pulse sample (+1, -1 or 0).
  float process()
  {
    if (phase >= 1.0f) {
      phase -= 1.0f;
      pending = -1.0f;
      return 1.0f;
    }
    const float out = pending;
    pending = 0.0f;
    return out;
  }

  // As many calls of process as samples, into out.
  void process(float* out, size_t samples)
  {
    // Idle between strikes, it gives zeros and stays idle.
    if (phase < 1.0f && pending == 0.0f) {
      std::fill(out, out + samples, 0.0f);
      return;
    }
    for (size_t m = 0; m < samples; ++m) out[m] = process();
  }

private:
  float phase = 0.0f;
  float pending = 0.0f;
};

} // namespace SomeDSP
