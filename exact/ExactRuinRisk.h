#pragma once
// The exact risk of ruin of a run traded with one lot per trade (sizing
// None), where every trade wins AvgProfit or loses AvgLoss: the probability
// that a run of NumTrades trades is ruined, computed by dynamic programming
// over the reachable (peak, balance) states, each trade winning
// independently with the generator's own win probability.

#include <cstdint>
#include <optional>
#include <string>

#include "simulation/SimulationParams.h"

namespace quorvan {

// The chance that one draw below 100 is less than `percWins`: the number of
// generator outputs v in 0 .. 2^31 − 1 with v mod 100 < percWins, over 2^31
// (the remainder favours low draws slightly). Exact in a double.
[[nodiscard]] double TradeWinProbability(std::int32_t percWins);

// How much work the exact computation may do before it gives up.
struct TExactRuinBudget {
  // Cell updates summed over all trades.
  std::uint64_t MaxStateUpdates = 500'000'000;
  // States held at any one time.
  std::uint64_t MaxLiveStates = 16'000'000;
};

struct TExactRuinRisk {
  // The risk of ruin in percent; empty when it was not computed.
  std::optional<double> RiskPercent;
  // Why it was not computed, one short phrase ("the sizing is Simple, not
  // None"); empty when it was.
  std::string Reason;
  // Work done, for the budget and the benchmarks.
  std::uint64_t StateUpdates = 0;
  std::uint64_t PeakLiveStates = 0;
};

[[nodiscard]] TExactRuinRisk ComputeExactRuinRisk(const TSimulationParams& params, TSizingMode mode,
                                                  const TExactRuinBudget& budget = {});

}  // namespace quorvan
