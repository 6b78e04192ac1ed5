/*
 * Turns a percentile table into rows in a fixed order and writes single cells as text. Amounts,
 * percents and counts all become optional doubles, so one row type serves them, and the kind later
 * picks the format.
 */
#include "figures/PercentileRows.h"

#include <cmath>

#include "simulation/NumberTexts.h"
#include "texts/PercentText.h"

namespace quorvan {
namespace {

// An absent row still gives one cell per percent, all empty, so it keeps the same width as the
// other rows.
template <typename T>
TPercentileRow<std::optional<double>> Cells(const std::optional<TPercentileRow<T>>& row) {
  TPercentileRow<std::optional<double>> cells{};
  if (!row) return cells;
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<double>((*row)[i]);
  return cells;
}

}  // namespace

std::vector<TPercentileRowFigures> PercentileRows(const TPercentileTable& table, bool goal, bool tradeList) {
  using enum TPercentileKind;
  std::vector<TPercentileRowFigures> rows;
  rows.push_back({"ending_balance", "Ending balance", pkAmount, Cells(std::optional(table.EndingBalance))});
  if (table.ReturnPercent) rows.push_back({"return", "Return", pkPercent, Cells(table.ReturnPercent)});
  rows.push_back({"max_drawdown", "Largest drawdown", pkPercent, Cells(std::optional(table.MaxDrawdownPercent))});
  // A missing return drops its row above, but a goal that no run reached keeps this row, with
  // empty cells.
  if (goal) rows.push_back({"goal_trade", "Goal reached at trade", pkCount, Cells(table.GoalTrade)});
  if (tradeList) {
    rows.push_back({"losing_streak", "Longest losing streak", pkCount, Cells(std::optional(table.LosingStreak))});
  }
  return rows;
}

std::string PercentileCellText(TPercentileKind kind, const std::optional<double>& value, char decimalSeparator) {
  if (!value) return "-";
  switch (kind) {
    case TPercentileKind::pkAmount: return FormatGeneral(*value, decimalSeparator);
    case TPercentileKind::pkPercent: return FormatPercent2(*value);
    case TPercentileKind::pkCount: return FormatInteger(static_cast<std::int32_t>(*value));
  }
  return {};
}

}  // namespace quorvan
