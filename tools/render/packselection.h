// Which seeds of a pack are kept and in what order: --sort COLUMN and --keep "CONDITIONS", read
// from the command line into plain values and applied to each seed's measures.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Render {

// The measured columns of a pack's index, in the index's order.
enum class Measure { seed, peak, rms, decay, centroid, rolloff };
constexpr size_t measureCount = 6;

struct MeasureColumn {
  Measure measure;
  const char* name;   // as --sort and --keep take it
  const char* header; // as index.csv names it (also taken by --sort and --keep)
};
const std::array<MeasureColumn, measureCount>& measureColumns();

// One seed's values by Measure; a decay that rings past the render is +infinity, silence's
// level -infinity.
using MeasureValues = std::array<double, measureCount>;

// --sort [-]COLUMN: ascending, or descending with a leading '-'; ties stay in seed order.
struct PackOrder {
  Measure measure = Measure::seed;
  bool descending = false;
  bool before(const MeasureValues& a, const MeasureValues& b) const;
};

// One condition of --keep: COLUMN OP NUMBER.
struct KeepCondition {
  enum class Comparison { less, lessOrEqual, greater, greaterOrEqual };
  Measure measure = Measure::seed;
  Comparison comparison = Comparison::less;
  double value = 0;
  bool holds(const MeasureValues& values) const;
};

// Throw UsageError naming what is allowed.
PackOrder parseSortOption(std::string_view text);
// CONDITION [CONDITION ...], separated by spaces or commas; every condition must hold.
std::vector<KeepCondition> parseKeepOption(std::string_view text);

bool keeps(const std::vector<KeepCondition>& conditions, const MeasureValues& values);

// The column names as a list for messages: "seed, peak, rms, decay, centroid, rolloff".
std::string measureNameList();

} // namespace Render
