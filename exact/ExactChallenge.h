#pragma once
// The exact outcome of a challenge (TRunRules::Challenge) of the two
// outcomes, traded with one lot per trade (sizing None) or sized by percent
// risk: the chance that a run passes, fails by the daily limit, by the
// maximum loss (the ruin rule), by the trailing floor, or runs out of time,
// per phase and over the whole challenge.
//
// Within a phase the states after a trade are the engine's own: the balance,
// and where a rule needs them the running peak (the peak ruin rule), the
// highest balance (the trailing floor) and the balance the day started with
// (the daily limit), each the very double the engine holds, merged where all
// are equal. Each trade wins with the generator's chance
// (TradeWinProbability) and is tested by the engine's rules in the engine's
// order and extended arithmetic (ChallengeRules.h). Every phase starts from
// the deposit, so the phases are independent: the challenge passes with the
// product of the phases' pass chances, and fails in phase k by a rule with
// the chance of passing the phases before it times the phase's chance of
// that failure. The masses err as those of ComputeExactRuinRisk do; masses
// below 2^-1022 are dropped.
//
// Each state's two successors cost about kChallengeStateUpdates cell
// updates of the lot models and are counted so against the budget.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exact/ExactRuinRisk.h"
#include "simulation/RunRules.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

inline constexpr std::uint64_t kChallengeStateUpdates = 160;

// How runs end, each in percent of the runs counted; the five add up to 100
// up to rounding.
struct TExactChallengeShares {
  double Passed = 0.0;
  double DailyLoss = 0.0;
  double MaxLoss = 0.0;
  double TrailingFloor = 0.0;
  double OutOfTime = 0.0;

  // Failed by any rule: the risk of ruin of a challenge.
  [[nodiscard]] double Failed() const { return DailyLoss + MaxLoss + TrailingFloor; }
};

struct TExactChallenge {
  // Over all runs; empty when not computed.
  std::optional<TExactChallengeShares> Overall;
  // One per phase, of the runs that start it (computed for every phase,
  // also one no run reaches).
  std::vector<TExactChallengeShares> Phases;
  // Why it was not computed, one short phrase; empty when it was.
  std::string Reason;
  // Work done over all phases, for the budget and the benchmarks.
  std::uint64_t StateUpdates = 0;
  std::uint64_t PeakLiveStates = 0;
};

// rules.Challenge is set (else not computed). The budget is shared by all
// phases; the stop check is asked as by ComputeExactRuinRisk.
[[nodiscard]] TExactChallenge ComputeExactChallenge(const TSimulationParams& params, TSizingMode mode,
                                                    const TRunRules& rules, const TExactRuinBudget& budget = {},
                                                    const TExactStopCheck& stopRequested = {});

// The exact risk of ruin of a challenge: the runs that fail by any rule.
[[nodiscard]] TExactRuinRisk ExactChallengeRuin(const TExactChallenge& challenge);

}  // namespace quorvan
