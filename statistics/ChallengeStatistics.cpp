/*
 * Tallies how the runs of a challenge ended and turns the tallies into shares, spreads and
 * expected costs. One pass over the records fills an overall tally and one tally per phase, and
 * sets aside the days, trades and balances that the spreads need. A run enters the tally of each
 * phase it passed and, if it failed, of the phase it ended in. Shares are derived only after that
 * pass, because they divide by the final run counts. Records that contradict the number of phases
 * throw, so no partial result is returned.
 */
#include "statistics/ChallengeStatistics.h"

#include <array>
#include <stdexcept>

#include "simulation/ExtendedArithmetic.h"
#include "statistics/Percentile.h"

namespace quorvan {
namespace {

// A total of 0 is normal here: a phase that no run reached has no runs, and its percent is then 0
// instead of a division by zero. Otherwise 1 run of 8 gives 1 × 100 ÷ 8 = 12.5.
TOutcomeShare Share(std::int64_t runs, std::int64_t total) {
  TOutcomeShare share;
  share.Runs = runs;
  share.Percent = total > 0 ? StoreAsDouble(static_cast<Extended>(runs) * 100 / static_cast<Extended>(total)) : 0.0;
  share.Interval = WilsonInterval(runs, total);
  return share;
}

// The counts of the runs that ended each way, turned into shares.
struct TEndCounts {
  // Count() leaves this alone, so the caller raises it once per Count(); otherwise the shares
  // would not add up to 100.
  std::int64_t Runs = 0;
  std::int64_t Passed = 0;
  std::int64_t DailyLoss = 0;
  std::int64_t MaxLoss = 0;
  std::int64_t TrailingFloor = 0;
  std::int64_t OutOfTime = 0;

  void Count(TChallengeEnd end) {
    switch (end) {
      case TChallengeEnd::ceNone: throw std::invalid_argument("a challenge's run ended by no rule");
      case TChallengeEnd::cePassed: ++Passed; return;
      case TChallengeEnd::ceDailyLoss: ++DailyLoss; return;
      case TChallengeEnd::ceMaxLoss: ++MaxLoss; return;
      case TChallengeEnd::ceTrailingFloor: ++TrailingFloor; return;
      case TChallengeEnd::ceOutOfTime: ++OutOfTime; return;
    }
  }

  [[nodiscard]] TChallengeOutcomes Outcomes() const {
    return {Runs,           Share(Passed, Runs),        Share(DailyLoss, Runs),
            Share(MaxLoss, Runs), Share(TrailingFloor, Runs), Share(OutOfTime, Runs)};
  }
};

// The percents stand in the order of the members of TCountSpread, median first, as the result is
// filled by position. `values` must not be empty, since NearestRank throws for a count of 0.
TCountSpread CountSpread(const std::vector<std::int32_t>& values) {
  constexpr std::array<int, 3> kPercents = {50, 5, 95};
  const std::vector<std::int32_t> picked =
      NearestRankValues(std::span<const std::int32_t>(values), std::span<const int>(kPercents));
  return {picked[0], picked[1], picked[2]};
}

// The sum is kept in Extended and rounded to a double once, after the division. Balances of 100,
// 200 and 600 give a mean of 300 and a median of 200, the value at rank 2.
std::optional<TBalanceSpread> BalanceSpread(const std::vector<double>& values) {
  if (values.empty()) return std::nullopt;
  Extended sum = 0;
  for (const double value : values) sum += static_cast<Extended>(value);
  constexpr std::array<int, 1> kMedian = {50};
  return TBalanceSpread{StoreAsDouble(sum / static_cast<Extended>(values.size())),
                        NearestRankValues(std::span<const double>(values), std::span<const int>(kMedian))[0]};
}

}  // namespace

TChallengeStatistics ComputeChallengeStatistics(std::span<const TRunRecord> records, std::int32_t phases,
                                                std::optional<double> fee) {
  if (records.empty()) throw std::invalid_argument("challenge statistics need at least one run");
  if (phases < 1) throw std::invalid_argument("a challenge has one phase or more");
  TEndCounts overall;
  std::vector<TEndCounts> perPhase(static_cast<std::size_t>(phases));
  std::vector<std::int32_t> passDays;
  std::vector<std::int32_t> passTrades;
  std::vector<double> passedBalances;
  std::vector<double> failedBalances;
  for (const TRunRecord& record : records) {
    ++overall.Runs;
    overall.Count(record.ChallengeEnd);
    // Checked before the loop below uses the number to index perPhase.
    if (record.PhasesPassed < 0 || record.PhasesPassed > phases) {
      throw std::invalid_argument("a run passed more phases than the challenge has");
    }
    // The phases it passed, then the one it ended in.
    for (std::int32_t phase = 0; phase < record.PhasesPassed; ++phase) {
      TEndCounts& counts = perPhase[static_cast<std::size_t>(phase)];
      ++counts.Runs;
      ++counts.Passed;
    }
    if (record.ChallengeEnd == TChallengeEnd::cePassed) {
      passDays.push_back(record.PassDay);
      passTrades.push_back(record.PassTrade);
      passedBalances.push_back(record.EndingBalance);
    } else {
      // The number of phases passed is also the 0-based index of the phase the run failed in, so a
      // value equal to `phases` would lie past the end. With 3 phases and 2 passed, phases 0 and 1
      // count a pass and phase 2 counts the failure.
      if (record.PhasesPassed >= phases) throw std::invalid_argument("a run passed every phase and failed");
      TEndCounts& counts = perPhase[static_cast<std::size_t>(record.PhasesPassed)];
      ++counts.Runs;
      counts.Count(record.ChallengeEnd);
      // A run that ran out of time goes into neither balance list.
      if (record.ChallengeEnd != TChallengeEnd::ceOutOfTime) failedBalances.push_back(record.EndingBalance);
    }
  }

  TChallengeStatistics statistics;
  statistics.Overall = overall.Outcomes();
  for (const TEndCounts& counts : perPhase) statistics.Phases.push_back(counts.Outcomes());
  if (!passDays.empty()) {
    statistics.DaysToPass = CountSpread(passDays);
    statistics.TradesToPass = CountSpread(passTrades);
  }
  statistics.PassedBalance = BalanceSpread(passedBalances);
  statistics.FailedBalance = BalanceSpread(failedBalances);
  statistics.Fee = fee;
  // Without a pass the division below would be by zero, so the expected values stay empty.
  if (fee && overall.Passed > 0) {
    // Each attempt passes with the pass rate, independently: the attempts
    // until the first pass are geometric, with mean 1 ÷ the rate.
    const Extended attempts = static_cast<Extended>(overall.Runs) / static_cast<Extended>(overall.Passed);
    // 200 runs with 50 passes give 4 attempts, and a fee of 100 then gives expected fees of 400.
    statistics.ExpectedAttempts = StoreAsDouble(attempts);
    const TPercentInterval& rate = statistics.Overall.Passed.Interval;
    // The ends swap, as a higher pass rate means fewer attempts: a rate of 20 to 25 percent gives
    // 4 to 5 attempts.
    statistics.AttemptsLow = StoreAsDouble(100 / static_cast<Extended>(rate.High));
    if (rate.Low > 0.0) statistics.AttemptsHigh = StoreAsDouble(100 / static_cast<Extended>(rate.Low));
    statistics.ExpectedFees = StoreAsDouble(attempts * static_cast<Extended>(*fee));
  }
  return statistics;
}

}  // namespace quorvan
