#pragma once
// The exact risk of ruin of one lot per trade where each trade moves the
// balance by one of several whole-number amounts, each with its own chance:
// a trade list's distinct entries, or the two outcomes under the deposit
// rule. Balances are counted in steps of the amounts' greatest common
// divisor, and the state is the balance (deposit rule) or the running peak
// and the drop below it (peak rule). A state that cannot be ruined in the
// trades left, its drop being too far inside the limit for even the largest
// loss at every trade, is let go as safe.

#include <cstdint>
#include <vector>

#include "exact/ExactRuinRisk.h"
#include "simulation/RuinRule.h"

namespace quorvan {

struct TStepOutcome {
  std::int64_t Steps = 0;     // the move of the balance, in steps
  double Probability = 0.0;
};

struct TManyOutcomeProblem {
  std::vector<TStepOutcome> Outcomes;  // distinct moves, chances summing to 1
  std::int64_t Deposit = 0;            // in ticks, within 2^53
  std::int64_t StepTicks = 1;          // 1 or more
  std::int32_t MaxDrawdown = 0;
  std::int32_t NumTrades = 0;          // 1 or more
  TRuinRule Ruin = TRuinRule::rrPeak;
};

// Every balance reachable within the trades must stay within 2^53 ticks.
[[nodiscard]] TExactRuinRisk ComputeManyOutcomeRuin(const TManyOutcomeProblem& problem, const TExactRuinBudget& budget,
                                                    const TExactStopCheck& stopRequested);

}  // namespace quorvan
