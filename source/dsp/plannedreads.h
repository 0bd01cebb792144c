// Where n delay lines read, one sample at a time, their delays being n time smoothers: each sample
// glides the times and locates the reads, or takes them from a plan of the samples ahead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "delay.h"
#include "linearsmoother.h"

namespace SomeDSP {

// The times mostly stand at their targets or glide far from them, so every so often (and whenever
// a time is pushed, which must call replan) the samples ahead are planned: with every time at its
// target the reads only move on with the writes; where each time stays or only adds its step for
// the next samples, the glide is that addition (and locate needs no clamps where every delay lies
// within the lines); otherwise a few samples glide and locate in full before the next plan. The
// arithmetic that remains is that of glide and locate, so the bits are the same.
template <size_t n> class PlannedReads {
public:
  // Moves times one sample on and locates the lines' reads with them (older, fraction).
  [[gnu::always_inline]] void next(SmootherLanes<n>& times, const DelayLines<n>& lines)
  {
    if (plannedSamples == 0) {
      plan(times, lines);
    } else {
      --plannedSamples;
      if (timesAhead == TimesAhead::still) return lines.moveOn(readAt);
      if (timesAhead == TimesAhead::moving) {
        times.addSteps();
        if (withinLines) return lines.locateWithin(times.value, readAt, readFraction);
        return lines.locate(times.value, readAt, readFraction);
      }
    }
    times.process();
    lines.locate(times.value, readAt, readFraction);
  }

  // Forgets the plan: some time was pushed.
  void replan() { plannedSamples = 0; }

  // Where the lines read this sample, from next.
  const int32_t* older() const { return readAt; }
  const float* fraction() const { return readFraction; }

private:
  // Plans the times' course over the samples after this one (now and then: out of line).
  [[gnu::noinline]] void plan(SmootherLanes<n>& times, const DelayLines<n>& lines)
  {
    if (times.standStill()) { // until a time is pushed, looking again now and then
      timesAhead = TimesAhead::still;
      plannedSamples = ~uint16_t(0);
      return;
    }
    // The times go one way, so a delay lies within the lines all along where it does at both ends.
    float first[n], last[n];
    const bool moving = times.onlySteps(movingSamples + 1, first, last);
    withinLines = moving && lines.within(first) && lines.within(last);
    timesAhead = moving ? TimesAhead::moving : TimesAhead::mixed;
    plannedSamples = moving ? movingSamples : mixedSamples;
  }

  enum class TimesAhead : uint8_t { still, moving, mixed };
  static constexpr uint16_t movingSamples = 128; // planned at once
  static constexpr uint16_t mixedSamples = 8;    // in full before the next plan
  TimesAhead timesAhead = TimesAhead::mixed;
  bool withinLines = false;    // moving, every delay within the lines all along
  uint16_t plannedSamples = 0; // samples left of the plan
  int32_t readAt[n] = {};      // the reads of the last sample
  float readFraction[n] = {};
};

} // namespace SomeDSP
