/*
 * Sorts each run into one of three groups in a single pass: goal reached, ruined without reaching
 * it, or neither. The groups exclude each other, so their percentages share one total. Ruin is
 * also counted separately, because a run can reach the goal and be ruined later.
 */
#include "statistics/GoalStatistics.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "simulation/ExtendedArithmetic.h"
#include "statistics/Percentile.h"

namespace quorvan {
namespace {

// `total` must not be 0; the check for empty records ensures that.
double PercentOf(std::size_t count, std::size_t total) {
  return StoreAsDouble(static_cast<Extended>(count) * 100 / static_cast<Extended>(total));
}

}  // namespace

TGoalStatistics ComputeGoalStatistics(std::span<const TRunRecord> records) {
  if (records.empty()) throw std::invalid_argument("goal statistics need at least one run");
  std::vector<std::int32_t> goalTrades;
  std::size_t ruinedFirst = 0;
  TGoalStatistics statistics;
  for (const TRunRecord& record : records) {
    if (record.Ruined) {
      ++statistics.RuinedRuns;
      if (record.GoalTrade > 0) ++statistics.RuinedAfterGoal;
    }
    // The goal is tested first, so a run ruined after reaching it counts as reached. Of 10 runs
    // with 6 reached and 3 ruined first, 1 is left as neither.
    if (record.GoalTrade > 0) {
      goalTrades.push_back(record.GoalTrade);
    } else if (record.Ruined) {
      ++ruinedFirst;
    }
  }
  const std::size_t neither = records.size() - goalTrades.size() - ruinedFirst;
  statistics.ReachedPercent = PercentOf(goalTrades.size(), records.size());
  statistics.ReachedInterval =
      WilsonInterval(static_cast<std::int64_t>(goalTrades.size()), static_cast<std::int64_t>(records.size()));
  statistics.RuinedFirstPercent = PercentOf(ruinedFirst, records.size());
  statistics.NeitherPercent = PercentOf(neither, records.size());
  // NearestRank throws for an empty list, so the median stays unset without a goal.
  if (!goalTrades.empty()) {
    constexpr std::array<int, 1> kMedian = {50};
    statistics.MedianTrade =
        NearestRankValues(std::span<const std::int32_t>(goalTrades), std::span<const int>(kMedian))[0];
  }
  return statistics;
}

}  // namespace quorvan
