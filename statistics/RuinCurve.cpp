/*
 * Reduces the runs to a sorted list of the trades at which they were ruined. The share ruined by a
 * given trade is then a binary search in that list, followed by the same division that forms the
 * risk of ruin.
 */
#include "statistics/RuinCurve.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "simulation/DerivedResults.h"

namespace quorvan {

TRuinCurve::TRuinCurve(std::span<const TRunRecord> records, std::int32_t numTrades)
    : trades_(std::max(numTrades, 0)) {
  if (records.empty()) throw std::invalid_argument("a ruin curve needs at least one run");
  if (records.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::invalid_argument("too many runs for a ruin curve");
  }
  runs_ = static_cast<std::int32_t>(records.size());
  for (const TRunRecord& record : records) {
    // A ruined run made at least one trade; a count past the run length
    // would still be ruin within the run.
    if (record.Ruined) ruinTrades_.push_back(std::clamp(record.Trades, 1, std::max(trades_, 1)));
  }
  // The search in RuinedRunsAt, the walk in ForEachPoint and LastChange() all rely on this order.
  std::sort(ruinTrades_.begin(), ruinTrades_.end());
}

double TRuinCurve::RuinedPercentAt(std::int32_t trade) const {
  return RuinedPercent(static_cast<std::size_t>(RuinedRunsAt(trade)));
}

// upper_bound steps past equal trades, so ruin at `trade` itself counts: with ruins at 3, 7, 7 and
// 12, trade 7 gives 3 runs and trade 2 gives 0.
std::int32_t TRuinCurve::RuinedRunsAt(std::int32_t trade) const {
  return static_cast<std::int32_t>(std::upper_bound(ruinTrades_.begin(), ruinTrades_.end(), trade) -
                                   ruinTrades_.begin());
}

double TRuinCurve::RuinedPercent(std::size_t ruined) const {
  TSimulationResult sofar;
  sofar.RuinedRuns = static_cast<std::int32_t>(ruined);
  sofar.RunsCompleted = runs_;
  return RiskOfRuin(sofar);
}

}  // namespace quorvan
