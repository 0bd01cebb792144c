// Stands in for the synthesis engine in the processor tests: it records every call in order, and
// its process writes each input channel plus a channel mark, so that routing shows in the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "parameter.h"

namespace Steinberg::Synth {

class SynthEngine {
public:
  static constexpr float leftMark = 1000.0f;
  static constexpr float rightMark = 2000.0f;

  ParameterTable param;
  std::vector<std::string> calls;

  void setup(double sampleRate) { record("setup", sampleRate); }
  void reset() { record("reset"); }
  void startup() { record("startup"); }
  void setParameters() { record("setParameters"); }
  void noteOn(int32_t noteId, int16_t pitch, float tuning, float velocity)
  {
    record("noteOn", noteId, pitch, tuning, velocity);
  }
  void noteOff(int32_t noteId) { record("noteOff", noteId); }
  void process(size_t length, const float* in0, const float* in1, float* out0, float* out1)
  {
    record("process", length);
    for (size_t i = 0; i < length; ++i) {
      out0[i] = (in0 ? in0[i] : 0.0f) + leftMark;
      out1[i] = (in1 ? in1[i] : 0.0f) + rightMark;
    }
  }

private:
  template <typename... Args> void record(const char* name, Args... args)
  {
    std::ostringstream call;
    call << name;
    ((call << ' ' << args), ...);
    calls.push_back(call.str());
  }
};

} // namespace Steinberg::Synth
