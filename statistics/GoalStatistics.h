#pragma once
// How the runs of a simulation with a goal ended: the share that reached the
// goal before any ruin (with its 95% Wilson interval), the share ruined
// before reaching it, the share that did neither, and the trade at which the
// goal was reached.

#include <cstdint>
#include <optional>
#include <span>

#include "simulation/RunRecord.h"
#include "statistics/WilsonInterval.h"

namespace quorvan {

struct TGoalStatistics {
  // Percentages of the runs carried out; the three add up to 100.
  double ReachedPercent = 0.0;
  TPercentInterval ReachedInterval;
  double RuinedFirstPercent = 0.0;
  double NeitherPercent = 0.0;
  // The median (nearest rank) of the 1-based trades at which the goal was
  // reached; empty when no run reached it.
  std::optional<std::int32_t> MedianTrade;
  // The ruined runs, and those of them that had reached the goal before
  // their ruin: the risk of ruin counts both kinds.
  std::int64_t RuinedRuns = 0;
  std::int64_t RuinedAfterGoal = 0;
};

// From the records of a simulation that followed a goal; at least one
// record (std::invalid_argument otherwise).
[[nodiscard]] TGoalStatistics ComputeGoalStatistics(std::span<const TRunRecord> records);

}  // namespace quorvan
