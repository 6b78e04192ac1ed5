#pragma once
// The exact risk of ruin of a run traded with one lot per trade (sizing
// None), where every trade wins AvgProfit or loses AvgLoss: the probability
// that a run of NumTrades trades is ruined, computed by dynamic programming
// over the reachable (peak, balance) states, each trade winning
// independently with the generator's own win probability.
//
// The ruin test is the engine's own, evaluated in the same extended
// arithmetic, so a drop exactly at the limit is not ruin here either. The
// probabilities are held in doubles: each is a sum of non-negative products
// over the paths that reach it, one multiplication and at most one addition
// per trade, so the result errs by at most about NumTrades × 2^-52 of itself
// (under 1e-13 relative at 350 trades). Masses that fall below 2^-1022 are
// flushed to zero, which adds an absolute error below StateUpdates × 2^-1022.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "simulation/RunRules.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

// The chance that one draw below 100 is less than `percWins`: the number of
// generator outputs v in 0 .. 2^31 − 1 with v mod 100 < percWins, over 2^31
// (the remainder favours low draws slightly). Exact in a double.
[[nodiscard]] double TradeWinProbability(std::int32_t percWins);

// How much work the exact computation may do before it gives up; counted,
// not timed, so the same inputs always give the same answer. The defaults
// cover the default strategy up to 1240 trades per run (some 0.5 s);
// 350 trades count some 40 million updates and take about 20 ms.
struct TExactRuinBudget {
  // The states are kept in rows, one per running peak. Keeping a row at a
  // trade and moving mass to a new peak cost about as much time as this many
  // cell updates, and are counted so: no input runs long within the budget.
  static constexpr std::uint64_t kRowUpdates = 16;
  static constexpr std::uint64_t kMoveUpdates = 32;

  // Cell updates summed over all trades, with rows and moves as above.
  std::uint64_t MaxStateUpdates = 800'000'000;
  // States held at any one time. For a trade list and under the deposit
  // rule everything held counts, before it is allocated: the distinct
  // amounts, the rows (each as a few states), the states a trade is making
  // beside those it takes, and its moves to new peaks.
  std::uint64_t MaxLiveStates = 16'000'000;
};

struct TExactRuinRisk {
  // The risk of ruin in percent; empty when it was not computed.
  std::optional<double> RiskPercent;
  // Why it was not computed, one short phrase ("the sizing is Simple, not
  // None"); empty when it was.
  std::string Reason;
  // Work done, for the budget and the benchmarks: none where a lower bound
  // on the updates passed the budget before the computation started
  // (WorkLowerBound.h), which is then refused at once, for that reason.
  std::uint64_t StateUpdates = 0;
  std::uint64_t PeakLiveStates = 0;
};

// Asked before the first trade and then about every kStopCheckUpdates state
// updates (a millisecond or so), within a trade too for a trade list and
// under the deposit rule; once it answers true the computation ends without
// a risk, with kStoppedReason as the reason.
using TExactStopCheck = std::function<bool()>;
inline constexpr std::uint64_t kStopCheckUpdates = std::uint64_t{1} << 20;
inline constexpr const char* kStoppedReason = "stopped";

[[nodiscard]] TExactRuinRisk ComputeExactRuinRisk(const TSimulationParams& params, TSizingMode mode,
                                                  const TExactRuinBudget& budget = {},
                                                  const TExactStopCheck& stopRequested = {});

// The same under other rules: the deposit rule, and a trade list drawn one
// entry at a time, each entry with the generator's chance of its place (see
// TradeWinProbability; blocks of trades are not independent and are not
// computed). The state space grows with the amounts' spread over their
// greatest common divisor, so lists of many distinct amounts in cents soon
// pass the budget. A goal changes nothing: the runs play on. With percent
// sizing the sizing mode takes no part: see PercentRuin.h. With a challenge
// it is the share of runs that fail by any of its rules (ExactChallenge.h).
[[nodiscard]] TExactRuinRisk ComputeExactRuinRisk(const TSimulationParams& params, TSizingMode mode,
                                                  const TRunRules& rules, const TExactRuinBudget& budget = {},
                                                  const TExactStopCheck& stopRequested = {});

}  // namespace quorvan
