// Schroeder allpass sections on gliding delays, and chains of eight of them.
#pragma once

#include <cstdint>
#include <vector>

#include "delay.h"
#include "linearsmoother.h"
#include "sharedunits.h"

namespace Oracle {

class Allpass {
public:
  // sampleRate in Hz; maxTime in seconds is both the capacity and the starting delay time.
  Allpass(const SmoothingContext& context, float sampleRate, float maxTime)
    : delay(double(sampleRate), maxTime, maxTime), time(context, maxTime)
  {}

  // Filters one sample.
  float process(float v)
  {
    delay.setTime(time.process());
    const float w = coefficient * state + v;
    const float out = state - coefficient * w;
    state = delay.process(w);
    return out;
  }

  // Silences the section; coefficient and delay time stay.
  void clear()
  {
    state = 0.0f;
    delay.reset();
  }

  // Sets the allpass coefficient.
  void setCoefficient(float c) { coefficient = c; }

  // Aims the delay time at seconds; it glides there through its smoother.
  void pushTime(float seconds) { time.push(seconds); }

  // Pushes the delay time again with its current target, for the new block length.
  void repushTime() { time.repush(); }

private:
  float coefficient = 1.0f;
  float state = 0.0f; // delay output of the previous sample
  Delay delay;
  LinearSmoother time;
};

class AllpassChain {
public:
  static constexpr size_t sectionCount = 8;

  // sampleRate in Hz; maxTime in seconds for every section.
  AllpassChain(const SmoothingContext& context, float sampleRate, float maxTime)
  {
    sections.reserve(sectionCount);
    for (size_t j = 0; j < sectionCount; ++j) sections.emplace_back(context, sampleRate, maxTime);
  }

  // Filters one sample through the sections in order.
  float process(float v)
  {
    for (auto& section : sections) v = section.process(v);
    return v;
  }

  // Silences every section.
  void clear()
  {
    for (auto& section : sections) section.clear();
  }

  // Draws each section's coefficient in [0.001, 1] and time in [t, 2t] (seconds), t growing by ratio.
  void randomize(Lcg32& rng, float baseTime, float ratio)
  {
    float t = baseTime;
    for (auto& section : sections) {
      const uint32_t timeDraw = rng.next();
      const uint32_t coefficientDraw = rng.next();
      using namespace SomeDSP::EngineConstants;
      section.setCoefficient(scaledDraw(coefficientDraw, coefficientScale) + minimumCoefficient);
      section.pushTime((unitDraw(timeDraw) + 1.0f) * t);
      t = t * ratio;
    }
  }

  // Pushes every section's time again with its current target, for the new block length.
  void repushTimes()
  {
    for (auto& section : sections) section.repushTime();
  }

private:
  std::vector<Allpass> sections;
};

} // namespace Oracle
