// The saved state as the fuzz targets check it, written out independently of the table that
// reads it: which entries a stream of a given length holds, and each entry's range.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "parameter.h"
#include "scales.h"

namespace StateLayout {

using namespace Steinberg::Synth;

struct Entry {
  bool integer;   // a 4-byte unsigned integer; else an 8-byte normalized double
  double min, max; // plain range
};

template <typename Scale> Entry real(const Scale& scale) { return {false, scale.min, scale.max}; }
inline Entry whole(const SomeDSP::IntScale<double>& scale) { return {true, 0.0, scale.getMax()}; }

// Entries in id order.
inline const Entry* entries()
{
  using namespace Scales;
  static const Entry table[parameterCount] = {
    whole(toggleScale),          whole(seedScale),
    whole(toggleScale),          whole(toggleScale),
    whole(toggleScale),          whole(toggleScale),
    real(fdnTimeScale),          real(fdnFeedbackScale),
    real(fdnCascadeMixScale),    real(unitScale),
    whole(toggleScale),          real(allpassTimeScale),
    real(allpassFeedbackScale),  real(allpassHighpassCutoffScale),
    real(allpassTimeScale),      real(allpassFeedbackScale),
    real(allpassHighpassCutoffScale), real(unitScale),
    real(unitScale),             real(tremoloFrequencyScale),
    real(tremoloDelayTimeScale), real(unitScale),
    real(unitScale),             real(unitScale),
    whole(toggleScale),          real(stickDecayScale),
    real(stickToneMixScale),     real(smoothnessScale),
    real(gainScale),             real(unitScale),
  };
  return table;
}

constexpr size_t stateSize = 208;

// How many entries, from id 0 on, a stream of `size` bytes holds completely.
inline size_t entriesIn(size_t size)
{
  size_t offset = 0, count = 0;
  for (; count < parameterCount; ++count) {
    const size_t width = entries()[count].integer ? 4 : 8;
    if (offset + width > size) break;
    offset += width;
  }
  return count;
}

// Whether the table holds every value inside its range, as a number.
inline bool isInRange(const ParameterTable& table)
{
  for (size_t id = 0; id < parameterCount; ++id) {
    const double plain = table.values[id]->getPlainValue();
    const Entry& entry = entries()[id];
    if (!(plain >= entry.min && plain <= entry.max)) return false;
    if (entry.integer && plain != std::floor(plain)) return false;
  }
  return true;
}

} // namespace StateLayout
