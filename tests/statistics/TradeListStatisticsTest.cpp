// What a trade list says by itself, and how the runs of a simulation with a
// goal ended.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "statistics/GoalStatistics.h"
#include "statistics/TradeListSummary.h"

namespace quorvan {
namespace {

TEST(TradeListSummary, DescribesTheEntriesInCurrency) {
  // 12.50, -7.25, 3.00, -1.00, 0.00 in cents.
  const TTradeList list{{1250, -725, 300, -100, 0}, 2};
  const TTradeListSummary summary = SummarizeTradeList(list);
  EXPECT_EQ(summary.Trades, 5);
  EXPECT_DOUBLE_EQ(summary.WinRatePercent, 40.0);
  EXPECT_DOUBLE_EQ(summary.Mean, 1.45);
  EXPECT_DOUBLE_EQ(summary.Median, 0.0);  // rank 3 of -7.25, -1, 0, 3, 12.5
  EXPECT_EQ(summary.LargestWin, 12.5);
  EXPECT_EQ(summary.LargestLoss, -7.25);
  EXPECT_DOUBLE_EQ(*summary.ProfitFactor, 15.5 / 8.25);

  const TTradeListSummary wins = SummarizeTradeList({{5, 7}, 0});
  EXPECT_FALSE(wins.LargestLoss.has_value());
  EXPECT_FALSE(wins.ProfitFactor.has_value());
  EXPECT_FALSE(SummarizeTradeList({{-5}, 0}).LargestWin.has_value());
}

TEST(TradeListSummary, KeepsTheMeanOfHugeEntries) {
  // 2^31 − 1 entries of 2^53 would pass 64 bits; three show the split works.
  const std::int64_t huge = kMaxTradeTicks;
  EXPECT_EQ(SummarizeTradeList({{huge, huge, huge - 3}, 0}).Mean, static_cast<double>(huge - 1));
}

TEST(GoalStatistics, SplitsTheRunsIntoReachedRuinedFirstAndNeither) {
  // Reached at 10 then ruined, reached at 40, ruined without, neither.
  const std::vector<TRunRecord> records = {
      {100, 0.5, 20, true, 10}, {300, 0.1, 50, false, 40}, {50, 0.6, 7, true, 0}, {90, 0.2, 50, false, 0}};
  const TGoalStatistics statistics = ComputeGoalStatistics(records);
  EXPECT_DOUBLE_EQ(statistics.ReachedPercent, 50.0);
  EXPECT_DOUBLE_EQ(statistics.RuinedFirstPercent, 25.0);
  EXPECT_DOUBLE_EQ(statistics.NeitherPercent, 25.0);
  EXPECT_EQ(statistics.MedianTrade, 10);
  EXPECT_EQ(statistics.ReachedInterval, WilsonInterval(2, 4));
  EXPECT_FALSE(ComputeGoalStatistics(std::vector<TRunRecord>{{1, 0, 5, false, 0}}).MedianTrade.has_value());
}

}  // namespace
}  // namespace quorvan
