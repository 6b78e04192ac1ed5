#pragma once
// What one run ended with, for the statistics beyond the four results. The
// engine hands each run's record to an observer, if one is given, just
// before it tells the host the run has ended; for the runs the observer asks
// for, also the balance after each of its trades.

#include <cstdint>
#include <span>

#include "simulation/ChallengeRules.h"

namespace quorvan {

struct TRunRecord {
  // The final balance, or the balance at the moment of ruin.
  double EndingBalance = 0.0;
  // The largest drop below the running peak, as a fraction of that peak:
  // the largest fl(fl(peak − balance) ÷ peak) over the run's trades, taken
  // only at trades where the peak is above zero (a share of a peak of zero
  // or less means nothing). 0 when no trade was made.
  double MaxDrawdown = 0.0;
  // Trades made: NumTrades for a run that was not ruined (0 when NumTrades
  // is 0 or less), otherwise the 1-based number of the trade that ruined it.
  std::int32_t Trades = 0;
  bool Ruined = false;
  // The 1-based trade at which the run reached its goal before any ruin; 0
  // when it did not, or when the simulation has no goal.
  std::int32_t GoalTrade = 0;
  // With a trade list, the most consecutive trades of the run that drew a
  // loss (an entry below zero; a zero entry ends a streak), the ruining
  // trade included; 0 for the two outcomes.
  std::int32_t LongestLosingStreak = 0;
  // With challenge rules: how the run ended, the phases it passed, and for a
  // pass the day and the trade of the pass, each counted over all phases
  // (1-based): PassDay sums the days each phase took to its pass, PassTrade
  // is Trades; both 0 without a pass. For a challenge the other fields read:
  // EndingBalance the balance when the last phase played ended; Trades the
  // trades of all its phases; Ruined a failure by any rule (not a pass nor
  // running out of time); GoalTrade 0; MaxDrawdown and LongestLosingStreak
  // over all its trades, each phase below its own peak; the balances handed
  // over those of all its trades in order, each phase's first one after a
  // trade from the deposit.
  TChallengeEnd ChallengeEnd = TChallengeEnd::ceNone;
  std::int32_t PhasesPassed = 0;
  std::int32_t PassDay = 0;
  std::int32_t PassTrade = 0;

  friend bool operator==(const TRunRecord&, const TRunRecord&) = default;
};

class TRunObserver {
public:
  virtual ~TRunObserver() = default;
  // Run `index` (0-based) has ended with `record`.
  virtual void RunEnded(std::int32_t index, const TRunRecord& record) = 0;

  // Whether the balance after each trade of run `index` is wanted. Asked
  // before the run is played, possibly more than once and, for a run played
  // ahead, before the run before it has ended; the answer for an index must
  // not change. Runs whose balances are not wanted cost nothing more.
  [[nodiscard]] virtual bool WantsTradeBalances(std::int32_t /*index*/) { return false; }
  // The balances after trades firstTrade + 1 .. firstTrade + balances.size()
  // (1-based) of run `index`, a wanted run's trades handed in order, in
  // stretches, all before its RunEnded; the last one is the balance the run
  // ended with.
  virtual void TradeBalances(std::int32_t /*index*/, std::int32_t /*firstTrade*/,
                             std::span<const double> /*balances*/) {}

protected:
  TRunObserver() = default;
  TRunObserver(const TRunObserver&) = default;
  TRunObserver& operator=(const TRunObserver&) = default;
};

}  // namespace quorvan
