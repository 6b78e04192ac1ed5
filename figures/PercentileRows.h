#pragma once
// The rows of the percentile table, each named once: its JSON key, its
// label and what kind of figure its cells are, for every output that shows
// the table (--details, its JSON and the report).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statistics/PercentileTable.h"

namespace quorvan {

enum class TPercentileKind : std::uint8_t { pkAmount, pkPercent, pkCount };

struct TPercentileRowFigures {
  // In the JSON's "percentiles" object.
  std::string_view Key;
  std::string_view Label;
  TPercentileKind Kind = TPercentileKind::pkAmount;
  // One per percent of kTablePercents; empty cells where the row has no
  // values (no run reached the goal).
  TPercentileRow<std::optional<double>> Values{};
};

// The balance, the return (where the deposit is above zero), the drawdown,
// the goal's trade with `goal`, the losing streak with `tradeList`.
[[nodiscard]] std::vector<TPercentileRowFigures> PercentileRows(const TPercentileTable& table, bool goal,
                                                                bool tradeList);

// A cell for people: an amount with `decimalSeparator` (FormatGeneral), a
// percent with two decimals, a count; "-" for an empty cell.
[[nodiscard]] std::string PercentileCellText(TPercentileKind kind, const std::optional<double>& value,
                                             char decimalSeparator);

}  // namespace quorvan
