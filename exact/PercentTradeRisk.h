#pragma once
// What one trade puts at stake under percent sizing (PercentRisk.h), beside
// the Kelly fraction: the lot modes' trade risk (TradeRisk.h) with the share
// of the first trade taken from the engine's own amount, and R as a
// multiple of the Kelly fraction of the unit R is a percent of.
//
// For two outcomes the unit is Avg loss, and Kelly's f* is exactly the
// fraction to risk. A list's Kelly fraction is a share of its largest loss;
// a loss of one unit takes that share times unit ÷ |largest loss|, the
// optimal fraction of the unit.

#include <cstdint>
#include <optional>

#include "exact/TradeRisk.h"
#include "simulation/PercentRisk.h"
#include "simulation/SimulationParams.h"
#include "simulation/TradeList.h"

namespace quorvan {

struct TPercentKelly {
  // R.
  double RiskPercent = 0.0;
  // The Kelly fraction of the unit in percent; empty where Kelly is not
  // defined, 0 or below without an edge.
  std::optional<double> KellyPercent;
  // RiskPercent ÷ KellyPercent, where that is above 0.
  std::optional<double> KellyMultiple;
  // With lot steps: the steps of the first trade, at the deposit.
  std::optional<std::int64_t> FirstTradeSteps;
};

struct TPercentTradeRisk {
  // The lot modes' figures for one lot, the edge and Kelly unchanged; the
  // first trade's share is that of the percent rule (at the list's largest
  // loss), RulePercent R at that loss, and the lot figures 1.
  TTradeRisk Trade;
  TPercentKelly Kelly;
};

// `tradeList` null for the two outcomes; `risk` playable.
[[nodiscard]] TPercentTradeRisk ComputePercentTradeRisk(const TSimulationParams& params, const TPercentRisk& risk,
                                                        const TTradeList* tradeList = nullptr);

}  // namespace quorvan
