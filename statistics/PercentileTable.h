#pragma once
// The percentile table traders read: p1 to p99 (by nearest rank, see
// Percentile.h) of each run's ending balance, return on the deposit and
// largest drawdown, of the trade at which the goal was reached and, with a
// trade list, of each run's longest losing streak.

#include <array>
#include <cstdint>
#include <optional>

namespace quorvan {

inline constexpr std::array<int, 9> kTablePercents = {1, 5, 10, 25, 50, 75, 90, 95, 99};

template <typename T>
using TPercentileRow = std::array<T, kTablePercents.size()>;

struct TPercentileTable {
  TPercentileRow<double> EndingBalance{};
  // fl((balance − deposit) × 100 ÷ deposit) of the balance at the same rank;
  // empty for a deposit of 0 or less, of which a gain is no share.
  std::optional<TPercentileRow<double>> ReturnPercent;
  // In percent of the running peak.
  TPercentileRow<double> MaxDrawdownPercent{};
  // Over the runs that reached the goal; empty when none did.
  std::optional<TPercentileRow<std::int32_t>> GoalTrade;
  // Over every run; all 0 without a trade list (the records hold none).
  TPercentileRow<std::int32_t> LosingStreak{};

  friend bool operator==(const TPercentileTable&, const TPercentileTable&) = default;
};

}  // namespace quorvan
