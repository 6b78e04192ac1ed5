// What a trade list says by itself, and how the runs of a simulation with a
// goal ended.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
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
      {.EndingBalance = 100, .MaxDrawdown = 0.5, .Trades = 20, .Ruined = true, .GoalTrade = 10},
      {.EndingBalance = 300, .MaxDrawdown = 0.1, .Trades = 50, .Ruined = false, .GoalTrade = 40},
      {.EndingBalance = 50, .MaxDrawdown = 0.6, .Trades = 7, .Ruined = true, .GoalTrade = 0},
      {.EndingBalance = 90, .MaxDrawdown = 0.2, .Trades = 50, .Ruined = false, .GoalTrade = 0}};
  const TGoalStatistics statistics = ComputeGoalStatistics(records);
  EXPECT_DOUBLE_EQ(statistics.ReachedPercent, 50.0);
  EXPECT_DOUBLE_EQ(statistics.RuinedFirstPercent, 25.0);
  EXPECT_DOUBLE_EQ(statistics.NeitherPercent, 25.0);
  EXPECT_EQ(statistics.MedianTrade, 10);
  EXPECT_EQ(statistics.ReachedInterval, WilsonInterval(2, 4));
  // Two ruined runs, the first after it had reached the goal.
  EXPECT_EQ(statistics.RuinedRuns, 2);
  EXPECT_EQ(statistics.RuinedAfterGoal, 1);
  const std::vector<TRunRecord> none = {
      {.EndingBalance = 1, .MaxDrawdown = 0, .Trades = 5, .Ruined = false, .GoalTrade = 0}};
  EXPECT_FALSE(ComputeGoalStatistics(none).MedianTrade.has_value());
}

// Trade numbers are 1-based, 0 meaning none: a goal reached at the first
// trade counts as reached like any other.
TEST(GoalStatistics, CountsAGoalReachedAtAnyTradeFromTheFirst) {
  const struct {
    const char* Why;
    TRunRecord Record;
    double Reached;
    double RuinedFirst;
    std::optional<std::int32_t> MedianTrade;
  } cases[] = {
      {"reached at the first trade", {.EndingBalance = 3300, .Trades = 350, .GoalTrade = 1}, 100, 0, 1},
      {"then ruined at the second", {.EndingBalance = 9, .Trades = 2, .Ruined = true, .GoalTrade = 1}, 100, 0, 1},
      {"reached at the last trade", {.EndingBalance = 3300, .Trades = 350, .GoalTrade = 350}, 100, 0, 350},
      {"ruined at the first without reaching it", {.EndingBalance = 9, .Trades = 1, .Ruined = true}, 0, 100, {}},
      {"neither", {.EndingBalance = 3000, .Trades = 350}, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    const std::vector<TRunRecord> records = {c.Record};
    const TGoalStatistics statistics = ComputeGoalStatistics(records);
    EXPECT_EQ(statistics.ReachedPercent, c.Reached);
    EXPECT_EQ(statistics.RuinedFirstPercent, c.RuinedFirst);
    EXPECT_EQ(statistics.NeitherPercent, 100 - c.Reached - c.RuinedFirst);
    EXPECT_EQ(statistics.MedianTrade, c.MedianTrade);
  }
}

}  // namespace
}  // namespace quorvan
