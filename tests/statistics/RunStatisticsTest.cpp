#include "statistics/RunStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "simulation/ExtendedArithmetic.h"
#include "statistics/Percentile.h"

namespace quorvan {
namespace {

// 21 runs whose balances are 100, 200, ... 2100 and whose drawdowns are
// 1/64, 2/64, ... 21/64 (exact in binary), each in a scrambled order, so
// that the value at rank r is known: 100 r and r/64. With 21 runs every
// percentile asked for has its own rank: p5 2, p25 6, median 11, p75 16,
// p95 20, max 21.
struct TSmallStudy {
  std::vector<TRunRecord> Records;
  TSimulationParams Params;
  TSimulationResult Result;
};

TSmallStudy SmallStudy() {
  TSmallStudy study;
  study.Params.Deposit = 1000;
  study.Params.NumTrades = 300;
  const std::int32_t ruinedAt[21] = {0, 0, 40, 0, 0, 3, 0, 0, 0, 17, 0, 0, 0, 0, 250, 0, 0, 0, 0, 0, 8};
  for (int i = 0; i < 21; ++i) {
    TRunRecord record;
    record.EndingBalance = 100.0 * ((i * 8) % 21 + 1);
    record.MaxDrawdown = ((i * 5) % 21 + 1) / 64.0;
    record.Ruined = ruinedAt[i] != 0;
    record.Trades = record.Ruined ? ruinedAt[i] : 300;
    study.Records.push_back(record);
    study.Result.BalanceSum += record.EndingBalance;
    study.Result.RuinedRuns += record.Ruined ? 1 : 0;
  }
  study.Result.RunsCompleted = 21;
  return study;
}

// With 21 runs p1 .. p99 are ranks 1, 2, 3, 6, 11, 16, 19, 20 and 21, taken
// from the same values as the summary above.
TEST(RunStatistics, PercentileTableOfTheSmallStudy) {
  TSmallStudy study = SmallStudy();
  for (std::size_t i = 0; i < study.Records.size(); ++i) {
    // The even runs reach the goal at trades 1, 3, .. 21; streaks 0 to 4, five of 0.
    if (i % 2 == 0) study.Records[i].GoalTrade = static_cast<std::int32_t>(i) + 1;
    study.Records[i].LongestLosingStreak = static_cast<std::int32_t>(i % 5);
  }
  const TPercentileTable table = ComputeRunStatistics(study.Records, study.Params, study.Result).Percentiles;
  EXPECT_EQ(table.EndingBalance, (TPercentileRow<double>{100, 200, 300, 600, 1100, 1600, 1900, 2000, 2100}));
  // The return on a deposit of 1000 of the balance at each rank.
  ASSERT_TRUE(table.ReturnPercent);
  EXPECT_EQ(*table.ReturnPercent, (TPercentileRow<double>{-90, -80, -70, -40, 10, 60, 90, 100, 110}));
  EXPECT_EQ(table.MaxDrawdownPercent,
            (TPercentileRow<double>{1.5625, 3.125, 4.6875, 9.375, 17.1875, 25, 29.6875, 31.25, 32.8125}));
  // Eleven runs reached the goal: ranks 1, 1, 2, 3, 6, 9, 10, 11, 11 of them.
  ASSERT_TRUE(table.GoalTrade);
  EXPECT_EQ(*table.GoalTrade, (TPercentileRow<std::int32_t>{1, 1, 3, 5, 11, 17, 19, 21, 21}));
  EXPECT_EQ(table.LosingStreak, (TPercentileRow<std::int32_t>{0, 0, 0, 1, 2, 3, 4, 4, 4}));
}

TEST(RunStatistics, PercentileTableWithoutAGoalReachedOrADepositToShareOf) {
  TSmallStudy study = SmallStudy();
  study.Params.Deposit = 0;
  const TPercentileTable table = ComputeRunStatistics(study.Records, study.Params, study.Result).Percentiles;
  EXPECT_FALSE(table.GoalTrade);
  EXPECT_FALSE(table.ReturnPercent);
  EXPECT_EQ(table.LosingStreak, TPercentileRow<std::int32_t>{});
}

TEST(RunStatistics, SmallStudyByHand) {
  const TSmallStudy study = SmallStudy();
  const TRunStatistics statistics = ComputeRunStatistics(study.Records, study.Params, study.Result);

  EXPECT_EQ(statistics.RiskOfRuinInterval, WilsonInterval(5, 21));

  const TEndingBalanceStatistics& balance = statistics.EndingBalance;
  EXPECT_EQ(balance.Mean, 1100.0);  // 100 × (1 + ... + 21) ÷ 21
  EXPECT_EQ(balance.Min, 100.0);
  EXPECT_EQ(balance.P5, 200.0);
  EXPECT_EQ(balance.P25, 600.0);
  EXPECT_EQ(balance.Median, 1100.0);
  EXPECT_EQ(balance.P75, 1600.0);
  EXPECT_EQ(balance.P95, 2000.0);
  EXPECT_EQ(balance.Max, 2100.0);
  // 100 .. 900 are below a deposit of 1000; 1000 itself is not.
  EXPECT_DOUBLE_EQ(balance.BelowDepositPercent, 900.0 / 21.0);
  // The median run's 1100 on a deposit of 1000, not the mean's return.
  EXPECT_EQ(balance.MedianReturnPercent, 10.0);

  EXPECT_EQ(statistics.MaxDrawdown.Median, 100.0 * 11 / 64);
  EXPECT_EQ(statistics.MaxDrawdown.P95, 100.0 * 20 / 64);
  EXPECT_EQ(statistics.MaxDrawdown.Max, 100.0 * 21 / 64);

  // Ruined at 3, 8, 17, 40, 250: p5 is rank 1, the median rank 3, p95 rank 5.
  ASSERT_TRUE(statistics.RuinTrade.has_value());
  EXPECT_EQ(statistics.RuinTrade->P5, 3);
  EXPECT_EQ(statistics.RuinTrade->Median, 17);
  EXPECT_EQ(statistics.RuinTrade->P95, 250);

  // The ruined runs end at 1700, 2000, 1000, 800 and 1400: one at the deposit
  // itself counts, the one at 800 does not.
  EXPECT_EQ(statistics.RuinedAtOrAboveDeposit, 4);
}

TEST(RunStatistics, MeanIsTheResultsAverageNotARecount) {
  // The mean is the balance sum as the engine summed it, over the runs
  // carried out, exactly as the average balance is formed.
  TSmallStudy study = SmallStudy();
  study.Result.BalanceSum = 23100.5;
  const TRunStatistics statistics = ComputeRunStatistics(study.Records, study.Params, study.Result);
  EXPECT_EQ(statistics.EndingBalance.Mean, static_cast<double>(Extended(23100.5) / 21));
}

TEST(RunStatistics, NoRuinedRunLeavesTheRuinTradeEmpty) {
  TSmallStudy study = SmallStudy();
  for (TRunRecord& record : study.Records) record.Ruined = false, record.Trades = 300;
  study.Result.RuinedRuns = 0;
  const TRunStatistics statistics = ComputeRunStatistics(study.Records, study.Params, study.Result);
  EXPECT_FALSE(statistics.RuinTrade.has_value());
  EXPECT_EQ(statistics.RiskOfRuinInterval.Low, 0.0);
}

TEST(RunStatistics, OneRunAndNoRun) {
  const std::vector<TRunRecord> one = {{.EndingBalance = 2500.0, .MaxDrawdown = 0.25, .Trades = 12, .Ruined = true}};
  TSimulationParams params;
  params.Deposit = 3000;
  const TSimulationResult result{.RuinedRuns = 1, .BalanceSum = 2500.0, .RunsCompleted = 1};
  const TRunStatistics statistics = ComputeRunStatistics(one, params, result);
  EXPECT_EQ(statistics.EndingBalance.Min, 2500.0);
  EXPECT_EQ(statistics.EndingBalance.Median, 2500.0);
  EXPECT_EQ(statistics.EndingBalance.Max, 2500.0);
  EXPECT_EQ(statistics.EndingBalance.BelowDepositPercent, 100.0);
  EXPECT_DOUBLE_EQ(*statistics.EndingBalance.MedianReturnPercent, -100.0 / 6.0);
  params.Deposit = 0;
  EXPECT_FALSE(ComputeRunStatistics(one, params, result).EndingBalance.MedianReturnPercent.has_value())
      << "no return on a deposit of 0";
  params.Deposit = 3000;
  EXPECT_EQ(statistics.MaxDrawdown.Max, 25.0);
  ASSERT_TRUE(statistics.RuinTrade.has_value());
  EXPECT_EQ(statistics.RuinTrade->Median, 12);
  EXPECT_EQ(statistics.RiskOfRuinInterval.High, 100.0);

  EXPECT_THROW((void)ComputeRunStatistics({}, params, TSimulationResult{}), std::invalid_argument);
}


// Many runs take the bucketed selection, with the least and the greatest of
// each field found in the same pass that gathers it: every rank must still
// be the one a full sort gives, whichever run holds the extremes, and
// streaks all the same (the two outcomes' zeros) must read as that value.
TEST(RunStatistics, ManyRunsAgreeWithAFullSort) {
  std::mt19937_64 random(29);
  for (const int commonStreak : {-1, 0, 3}) {
    std::vector<TRunRecord> records(20000);
    TSimulationParams params;
    params.Deposit = 3000;
    TSimulationResult result;
    std::uniform_real_distribution<double> balance(-500.0, 9000.0);
    for (TRunRecord& record : records) {
      record.EndingBalance = std::round(balance(random));
      record.MaxDrawdown = static_cast<double>(random() % 9999 + 1) / 10000.0;
      record.Ruined = random() % 7 == 0;
      record.Trades = record.Ruined ? static_cast<std::int32_t>(random() % 350) + 1 : 350;
      record.GoalTrade = random() % 3 == 0 ? static_cast<std::int32_t>(random() % 350) + 1 : 0;
      record.LongestLosingStreak = commonStreak < 0 ? static_cast<std::int32_t>(random() % 40) : commonStreak;
      result.BalanceSum += record.EndingBalance;
      result.RuinedRuns += record.Ruined ? 1 : 0;
    }
    // Extremes no other run has, in the last run, where a pass that skips it
    // would miss them.
    records.back().EndingBalance = 12345.0;
    records.back().MaxDrawdown = 0.0;
    result.RunsCompleted = static_cast<std::int32_t>(records.size());

    const auto sorted = [&records](auto field) {
      std::vector<decltype(field(records[0]))> values;
      for (const TRunRecord& record : records) {
        if (auto value = field(record); value >= 0) values.push_back(value);
      }
      std::sort(values.begin(), values.end());
      return values;
    };
    const auto at = [](const auto& values, int percent) { return values[NearestRank(percent, values.size()) - 1]; };
    const auto balances = sorted([](const TRunRecord& r) { return r.EndingBalance + 1000.0; });
    const auto drawdowns = sorted([](const TRunRecord& r) { return r.MaxDrawdown; });
    const auto streaks = sorted([](const TRunRecord& r) { return r.LongestLosingStreak; });
    const auto goals = sorted([](const TRunRecord& r) { return r.GoalTrade > 0 ? r.GoalTrade : -1; });
    const auto ruins = sorted([](const TRunRecord& r) { return r.Ruined ? r.Trades : -1; });

    const TRunStatistics statistics = ComputeRunStatistics(records, params, result);
    SCOPED_TRACE(commonStreak);
    EXPECT_EQ(statistics.EndingBalance.Min, at(balances, 0) - 1000.0);
    EXPECT_EQ(statistics.EndingBalance.Median, at(balances, 50) - 1000.0);
    EXPECT_EQ(statistics.EndingBalance.Max, 12345.0);
    EXPECT_EQ(statistics.MaxDrawdown.Median, 100.0 * at(drawdowns, 50));
    EXPECT_EQ(statistics.MaxDrawdown.Max, 100.0 * at(drawdowns, 100));
    ASSERT_TRUE(statistics.RuinTrade);
    EXPECT_EQ(statistics.RuinTrade->P5, at(ruins, 5));
    EXPECT_EQ(statistics.RuinTrade->P95, at(ruins, 95));
    std::int32_t ruinedAtOrAbove = 0;
    std::size_t below = 0;
    for (const TRunRecord& record : records) {
      ruinedAtOrAbove += record.Ruined && record.EndingBalance >= 3000.0 ? 1 : 0;
      below += record.EndingBalance < 3000.0 ? 1 : 0;
    }
    EXPECT_EQ(statistics.RuinedAtOrAboveDeposit, ruinedAtOrAbove);
    EXPECT_EQ(statistics.EndingBalance.BelowDepositPercent,
              static_cast<double>(static_cast<Extended>(below) * 100 / static_cast<Extended>(records.size())));
    const TPercentileTable& table = statistics.Percentiles;
    ASSERT_TRUE(table.GoalTrade);
    for (std::size_t i = 0; i < kTablePercents.size(); ++i) {
      const int percent = kTablePercents[i];
      EXPECT_EQ(table.EndingBalance[i], at(balances, percent) - 1000.0) << "p" << percent;
      EXPECT_EQ(table.MaxDrawdownPercent[i], 100.0 * at(drawdowns, percent)) << "p" << percent;
      EXPECT_EQ((*table.GoalTrade)[i], at(goals, percent)) << "p" << percent;
      EXPECT_EQ(table.LosingStreak[i], at(streaks, percent)) << "p" << percent;
    }
  }
}

}  // namespace
}  // namespace quorvan
