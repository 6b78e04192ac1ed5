// What a trade list says by itself (its summary and Kelly fraction), and how
// the runs of a simulation with a goal ended.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "statistics/GoalStatistics.h"
#include "statistics/Kelly.h"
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

TEST(Kelly, MatchesTheClosedFormOfTwoOutcomes) {
  // Win b per unit lost with chance p: f = p − (1 − p) / b.
  struct TCase {
    double Win, Loss, P, Fraction;
  };
  const TCase cases[] = {{1, 1, 0.6, 0.2}, {2, 1, 0.5, 0.25}, {55, 25, 0.5, 0.5 - 0.5 / 2.2}, {1, 1, 0.5, 0.0},
                         {1, 1, 0.3, 0.0}};
  for (const TCase& c : cases) {
    const TWeightedOutcome outcomes[] = {{c.Win, c.P}, {-c.Loss, 1.0 - c.P}};
    EXPECT_NEAR(*KellyFraction(outcomes), c.Fraction, 1e-12) << c.Win << " " << c.Loss << " " << c.P;
  }
}

TEST(Kelly, OfATradeListScalesByItsLargestLoss) {
  // Entries 3, 3, -1, -2 scaled by the loss of 2: the expected log growth
  // 2 log(1 + 1.5f) + log(1 − f/2) + log(1 − f) peaks where its slope is 0.
  const double f = *KellyFraction(TTradeList{{300, 300, -100, -200}, 2});
  const double slope = 2 * 1.5 / (1 + 1.5 * f) - 0.5 / (1 - 0.5 * f) - 1 / (1 - f);
  EXPECT_NEAR(slope, 0.0, 1e-9);
  EXPECT_GT(f, 0.0);
  EXPECT_LT(f, 1.0);
  EXPECT_FALSE(KellyFraction(TTradeList{{1, 2}, 0}).has_value());  // no loss: no bound
  EXPECT_EQ(KellyFraction(TTradeList{{-1, -2}, 0}), 0.0);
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
