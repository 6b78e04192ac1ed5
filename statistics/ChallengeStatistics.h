#pragma once
// How the runs of a challenge ended: the share that passed, that failed by
// the daily limit, by the static maximum loss (the ruin rule) or by the
// trailing floor, and that ran out of time, each with its 95% Wilson
// interval, over all runs and per phase; the days and trades a pass took,
// the balances the passed and the failed runs ended with, and with a fee
// the attempts and the fees expected until a pass.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "simulation/RunRecord.h"
#include "statistics/WilsonInterval.h"

namespace quorvan {

struct TOutcomeShare {
  std::int64_t Runs = 0;
  // Of the runs counted (all of them, or those that started the phase).
  double Percent = 0.0;
  TPercentInterval Interval;

  friend bool operator==(const TOutcomeShare&, const TOutcomeShare&) = default;
};

// Each run counted once; the five shares add up to 100.
struct TChallengeOutcomes {
  std::int64_t Runs = 0;
  TOutcomeShare Passed;
  TOutcomeShare DailyLoss;
  TOutcomeShare MaxLoss;
  TOutcomeShare TrailingFloor;
  TOutcomeShare OutOfTime;

  friend bool operator==(const TChallengeOutcomes&, const TChallengeOutcomes&) = default;
};

// Nearest-rank percentiles (statistics/Percentile.h) of a count.
struct TCountSpread {
  std::int32_t Median = 0;
  std::int32_t P5 = 0;
  std::int32_t P95 = 0;

  friend bool operator==(const TCountSpread&, const TCountSpread&) = default;
};

struct TBalanceSpread {
  double Mean = 0.0;
  double Median = 0.0;

  friend bool operator==(const TBalanceSpread&, const TBalanceSpread&) = default;
};

struct TChallengeStatistics {
  TChallengeOutcomes Overall;
  // One per phase: of the runs that started it, those that passed it and
  // those that ended in it by each rule.
  std::vector<TChallengeOutcomes> Phases;
  // Over the passed runs, the days and trades of all phases; empty without
  // a pass.
  std::optional<TCountSpread> DaysToPass;
  std::optional<TCountSpread> TradesToPass;
  // The balance the passed runs, and the failed ones (by any rule), ended
  // with; empty without such a run.
  std::optional<TBalanceSpread> PassedBalance;
  std::optional<TBalanceSpread> FailedBalance;
  // With a fee and a pass: 1 ÷ the pass rate, its interval from the pass
  // rate's (no upper end when the pass rate's low end is 0), and the fees
  // paid until a pass, fee × attempts.
  std::optional<double> Fee;
  std::optional<double> ExpectedAttempts;
  std::optional<double> AttemptsLow;
  std::optional<double> AttemptsHigh;
  std::optional<double> ExpectedFees;
};

// From the records of a challenge of `phases` phases (1 or more) and at
// least one record (std::invalid_argument otherwise); `fee` the price of an
// attempt, if given.
[[nodiscard]] TChallengeStatistics ComputeChallengeStatistics(std::span<const TRunRecord> records, std::int32_t phases,
                                                              std::optional<double> fee);

}  // namespace quorvan
