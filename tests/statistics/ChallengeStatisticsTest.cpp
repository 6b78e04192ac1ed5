#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "statistics/ChallengeStatistics.h"

namespace quorvan {
namespace {

using enum TChallengeEnd;

TRunRecord Ended(TChallengeEnd end, std::int32_t phasesPassed, double balance, std::int32_t passDay = 0,
               std::int32_t passTrade = 0) {
  TRunRecord record;
  record.ChallengeEnd = end;
  record.PhasesPassed = phasesPassed;
  record.EndingBalance = balance;
  record.PassDay = passDay;
  record.PassTrade = passTrade;
  record.Ruined = end != cePassed && end != ceOutOfTime;
  return record;
}

// Ten runs of a two-phase challenge: four pass, the others end in phase 1
// or 2 by each rule.
std::vector<TRunRecord> TwoPhaseRuns() {
  return {
      Ended(cePassed, 2, 5400, 12, 30), Ended(cePassed, 2, 5300, 9, 20), Ended(cePassed, 2, 5500, 20, 41),
      Ended(cePassed, 2, 5250, 15, 33),
      Ended(ceDailyLoss, 0, 4700),      Ended(ceDailyLoss, 1, 4800),     // one in each phase
      Ended(ceMaxLoss, 0, 4490),        Ended(ceTrailingFloor, 1, 4600),
      Ended(ceOutOfTime, 0, 5100),      Ended(ceOutOfTime, 1, 5050),
  };
}

TEST(ChallengeStatistics, EachRunCountsOnceOverallAndInThePhaseItEndedIn) {
  const TChallengeStatistics s = ComputeChallengeStatistics(TwoPhaseRuns(), 2, std::nullopt);
  const TChallengeOutcomes& all = s.Overall;
  EXPECT_EQ(all.Runs, 10);
  EXPECT_EQ(all.Passed.Runs, 4);
  EXPECT_EQ(all.Passed.Percent, 40.0);
  EXPECT_EQ(all.Passed.Interval, WilsonInterval(4, 10));
  EXPECT_EQ(all.DailyLoss.Percent, 20.0);
  EXPECT_EQ(all.MaxLoss.Percent, 10.0);
  EXPECT_EQ(all.TrailingFloor.Percent, 10.0);
  EXPECT_EQ(all.OutOfTime.Percent, 20.0);

  // Phase 1: all ten started it, seven passed it; phase 2: of those seven,
  // four passed, one failed each way but the static maximum loss.
  ASSERT_EQ(s.Phases.size(), 2U);
  EXPECT_EQ(s.Phases[0].Runs, 10);
  EXPECT_EQ(s.Phases[0].Passed.Runs, 7);
  EXPECT_EQ(s.Phases[0].DailyLoss.Runs, 1);
  EXPECT_EQ(s.Phases[0].MaxLoss.Runs, 1);
  EXPECT_EQ(s.Phases[0].TrailingFloor.Runs, 0);
  EXPECT_EQ(s.Phases[0].OutOfTime.Runs, 1);
  EXPECT_EQ(s.Phases[1].Runs, 7);
  EXPECT_EQ(s.Phases[1].Passed.Runs, 4);
  EXPECT_EQ(s.Phases[1].Passed.Interval, WilsonInterval(4, 7)) << "of the runs that started the phase";
  EXPECT_EQ(s.Phases[1].TrailingFloor.Runs, 1);
  EXPECT_EQ(s.Phases[1].OutOfTime.Runs, 1);

  // Nearest rank over the four passes: days 9, 12, 15, 20.
  EXPECT_EQ(s.DaysToPass, (TCountSpread{12, 9, 20}));
  EXPECT_EQ(s.TradesToPass, (TCountSpread{30, 20, 41}));
  EXPECT_EQ(s.PassedBalance, (TBalanceSpread{5362.5, 5300}));
  // The failed ones by any rule, not those out of time.
  EXPECT_EQ(s.FailedBalance, (TBalanceSpread{4647.5, 4600}));
  EXPECT_FALSE(s.ExpectedAttempts) << "attempts only with a fee";
}

TEST(ChallengeStatistics, FeeGivesTheAttemptsAndTheFeesUntilAPass) {
  const TChallengeStatistics s = ComputeChallengeStatistics(TwoPhaseRuns(), 2, 250.0);
  EXPECT_EQ(s.ExpectedAttempts, 2.5);
  EXPECT_EQ(s.ExpectedFees, 625.0);
  // The pass rate's interval, turned over.
  const TPercentInterval rate = WilsonInterval(4, 10);
  EXPECT_DOUBLE_EQ(*s.AttemptsLow, 100 / rate.High);
  EXPECT_DOUBLE_EQ(*s.AttemptsHigh, 100 / rate.Low);

  // No pass: no expectation, and nothing to take percentiles of.
  const std::vector<TRunRecord> failed = {Ended(ceDailyLoss, 0, 4000), Ended(ceOutOfTime, 0, 5000)};
  const TChallengeStatistics none = ComputeChallengeStatistics(failed, 1, 250.0);
  EXPECT_EQ(none.Overall.Passed.Runs, 0);
  EXPECT_FALSE(none.ExpectedAttempts || none.ExpectedFees || none.DaysToPass || none.PassedBalance);
  EXPECT_EQ(none.FailedBalance, (TBalanceSpread{4000, 4000}));

  // Every run passes: the interval's low end is below 100%, so the attempts
  // reach above one.
  const std::vector<TRunRecord> passed(3, Ended(cePassed, 1, 5500, 4, 4));
  const TChallengeStatistics all = ComputeChallengeStatistics(passed, 1, 100.0);
  EXPECT_EQ(all.ExpectedAttempts, 1.0);
  EXPECT_EQ(all.AttemptsLow, 1.0);
  EXPECT_GT(*all.AttemptsHigh, 1.0);
  EXPECT_FALSE(all.FailedBalance);
}

TEST(ChallengeStatistics, RecordsThatNoChallengeMakesAreRefused) {
  EXPECT_THROW(static_cast<void>(ComputeChallengeStatistics({}, 1, std::nullopt)), std::invalid_argument);
  const std::vector<TRunRecord> plain = {TRunRecord{}};
  EXPECT_THROW(static_cast<void>(ComputeChallengeStatistics(plain, 1, std::nullopt)), std::invalid_argument);
  const std::vector<TRunRecord> tooMany = {Ended(ceDailyLoss, 2, 1)};
  EXPECT_THROW(static_cast<void>(ComputeChallengeStatistics(tooMany, 2, std::nullopt)), std::invalid_argument);
}

}  // namespace
}  // namespace quorvan
