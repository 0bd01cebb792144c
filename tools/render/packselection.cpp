/*
 * Turns the text of --sort and --keep into a PackOrder and a list of KeepConditions, then applies
 * them to one seed's values. Both parsers look names up in the table behind measureColumns(),
 * which also feeds the lists in their error messages, so a column added there is accepted and
 * advertised together. A Measure's number is its position in MeasureValues, which is how before()
 * and holds() find the value to compare.
 */
#include "packselection.h"

#include "options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace Render {
namespace {

constexpr const char* comparisonList = "<, <=, > or >=";

// Exact, case-sensitive match on either spelling: "rms" and "rms_1s_dbfs" both give Measure::rms.
// An empty name matches no column.
std::optional<Measure> findMeasure(std::string_view name)
{
  for (const auto& column : measureColumns())
    if (name == column.name || name == column.header) return column.measure;
  return std::nullopt;
}

// The cast matters because isalnum is undefined for negative values, which a plain char can hold.
// The underscore lets headers such as peak_dbfs be read as one name.
bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

} // namespace

const std::array<MeasureColumn, measureCount>& measureColumns()
{
  // The row order is the column order of the index header, while indexText writes its fields in an
  // order of its own, so the two must change together.
  static const std::array<MeasureColumn, measureCount> columns{{{Measure::seed, "seed", "seed"},
                                                                {Measure::peak, "peak", "peak_dbfs"},
                                                                {Measure::rms, "rms", "rms_1s_dbfs"},
                                                                {Measure::decay, "decay", "decay60_s"},
                                                                {Measure::centroid, "centroid", "centroid_hz"},
                                                                {Measure::rolloff, "rolloff", "rolloff85_hz"}}};
  return columns;
}

std::string measureNameList()
{
  std::string list;
  for (const auto& column : measureColumns()) list += (list.empty() ? "" : ", ") + std::string(column.name);
  return list;
}

bool PackOrder::before(const MeasureValues& a, const MeasureValues& b) const
{
  const auto column = static_cast<size_t>(measure);
  // Both comparisons are strict, so equal values are "not before" in either direction. The sort
  // requires that, and it is what leaves ties in seed order.
  return descending ? a[column] > b[column] : a[column] < b[column];
}

bool KeepCondition::holds(const MeasureValues& values) const
{
  // Infinities compare as usual: a sound that rings on passes decay>2 and fails decay<=2, and
  // silence passes peak<-20.
  const double measured = values[static_cast<size_t>(measure)];
  switch (comparison) {
  case Comparison::less: return measured < value;
  case Comparison::lessOrEqual: return measured <= value;
  case Comparison::greater: return measured > value;
  case Comparison::greaterOrEqual: return measured >= value;
  }
  return false;
}

bool keeps(const std::vector<KeepCondition>& conditions, const MeasureValues& values)
{
  // An empty list keeps every seed, as all_of is true for no elements.
  return std::all_of(conditions.begin(), conditions.end(), [&](const auto& c) { return c.holds(values); });
}

PackOrder parseSortOption(std::string_view text)
{
  PackOrder order;
  std::string_view name = text;
  // One dash is taken off: "-peak" sorts high to low, while "--peak" leaves "-peak", which is no
  // column and is refused.
  if (!name.empty() && name.front() == '-') {
    order.descending = true;
    name.remove_prefix(1);
  }
  auto measure = findMeasure(name);
  if (!measure)
    throw UsageError("--sort: unknown column '" + std::string(text) + "' (allowed: " + measureNameList()
                     + ", a leading - for high to low)");
  order.measure = *measure;
  return order;
}

std::vector<KeepCondition> parseKeepOption(std::string_view text)
{
  const std::string context = "--keep \"" + std::string(text) + "\": ";
  std::vector<KeepCondition> conditions;
  // Position of the next unread character. For "centroid<4000, decay>=2" the first pass ends at
  // the comma with centroid less 4000, and the second reads decay greaterOrEqual 2.
  size_t at = 0;
  // Steps over blanks but not commas, since a comma may part two conditions but not stand inside
  // one.
  auto skipSpace = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  };
  for (;;) {
    while (at < text.size() && isSeparator(text[at])) ++at;
    if (at == text.size()) break;
    const size_t nameStart = at;
    while (at < text.size() && isNameCharacter(text[at])) ++at;
    const std::string_view name = text.substr(nameStart, at - nameStart);
    auto measure = findMeasure(name);
    if (!measure)
      throw UsageError(context
                       + (name.empty() ? "expected a column at '" + std::string(text.substr(nameStart)) + "'"
                                       : "unknown column '" + std::string(name) + "'")
                       + " (allowed: COLUMN OP NUMBER, COLUMN one of " + measureNameList() + ", OP one of "
                       + comparisonList + ")");
    KeepCondition condition;
    condition.measure = *measure;
    skipSpace();
    const bool less = at < text.size() && text[at] == '<';
    if (!less && !(at < text.size() && text[at] == '>'))
      throw UsageError(context + "expected " + comparisonList + " after '" + std::string(name) + "'");
    ++at;
    // The '=' must follow directly. In "decay> =2" it is left for the number, which then fails to
    // parse.
    const bool orEqual = at < text.size() && text[at] == '=';
    if (orEqual) ++at;
    using Comparison = KeepCondition::Comparison;
    condition.comparison = less ? (orEqual ? Comparison::lessOrEqual : Comparison::less)
                                : (orEqual ? Comparison::greaterOrEqual : Comparison::greater);
    skipSpace();
    const char* begin = text.data() + at;
    // Bounded by pointers because a string_view need not end in a null. from_chars also accepts
    // "inf" and "nan", hence the isfinite test, and the separator test refuses trailing text such
    // as "4000Hz".
    auto [end, failed] = std::from_chars(begin, text.data() + text.size(), condition.value);
    if (failed != std::errc() || !std::isfinite(condition.value)
        || (end < text.data() + text.size() && !isSeparator(*end)))
      throw UsageError(context + "expected a number after '" + std::string(text.substr(nameStart, at - nameStart))
                       + "' (allowed: a decimal number such as 4000, -20 or 1.5)");
    at = static_cast<size_t>(end - text.data());
    conditions.push_back(condition);
  }
  // Reached with an empty text or one made of separators alone.
  if (conditions.empty())
    throw UsageError(context + "no condition (allowed: COLUMN OP NUMBER ..., such as \"centroid<4000 decay>2\")");
  return conditions;
}

} // namespace Render
