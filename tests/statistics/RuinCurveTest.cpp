/*
 * Checks the curve that gives, for each trade number, the percentage of runs ruined by then. Run
 * records built by hand go into a TRuinCurve together with the length of a run, and Points turns
 * its walk into a list that can be compared whole. Single-trade lookups are held against that
 * walk, and the last point against RiskOfRuin, with exact equality throughout. The walk leaves out
 * trades once the share no longer changes.
 */
#include "statistics/RuinCurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "simulation/DerivedResults.h"

namespace quorvan {
namespace {

// Keeps the points in the order they are visited, so comparing the list also catches a trade that
// is repeated or out of place.
std::vector<std::pair<std::int32_t, double>> Points(const TRuinCurve& curve) {
  std::vector<std::pair<std::int32_t, double>> points;
  curve.ForEachPoint([&points](std::int32_t trade, double percent) { points.emplace_back(trade, percent); });
  return points;
}

// Trades is the full length of the run here, whereas RuinedAt puts the trade of the ruin in the
// same field; Ruined tells which of the two it means.
TRunRecord Survived(std::int32_t trades) {
  return {.EndingBalance = 3100.0, .MaxDrawdown = 0.1, .Trades = trades, .Ruined = false};
}
TRunRecord RuinedAt(std::int32_t trade) {
  return {.EndingBalance = 1900.0, .MaxDrawdown = 0.31, .Trades = trade, .Ruined = true};
}

TEST(RuinCurve, ShareOfAllRunsRuinedByEachTrade) {
  // Ten runs of five trades: two ruined at trade 2, one at 1, one at 5.
  const std::vector<TRunRecord> records = {Survived(5), RuinedAt(2), Survived(5), RuinedAt(5), Survived(5),
                                           RuinedAt(2), Survived(5), Survived(5), RuinedAt(1), Survived(5)};
  const TRuinCurve curve(records, 5);
  EXPECT_EQ(curve.Trades(), 5);
  // One ruin by trade 1 is 10%, the two at trade 2 make it 30%, which holds until the fourth ruin
  // at trade 5 gives 40%.
  const std::vector<std::pair<std::int32_t, double>> expected = {{1, 10.0}, {2, 30.0}, {3, 30.0}, {4, 30.0}, {5, 40.0}};
  EXPECT_EQ(Points(curve), expected);
  // Any single trade gives the same share as the walk over all of them.
  for (const auto& [trade, percent] : expected) EXPECT_EQ(curve.RuinedPercentAt(trade), percent) << trade;
  EXPECT_EQ(curve.RuinedPercentAt(0), 0.0);
  // The counts behind the shares, for an interval at each trade.
  EXPECT_EQ(curve.Runs(), 10);
  EXPECT_EQ(curve.RuinedRunsAt(0), 0);
  EXPECT_EQ(curve.RuinedRunsAt(2), 3);
  EXPECT_EQ(curve.RuinedRunsAt(4), 3);
  EXPECT_EQ(curve.RuinedRunsAt(5), 4);
}

TEST(RuinCurve, LastPointIsTheRiskOfRuinBitForBit) {
  // 1 of 3 is not exact in binary; the curve must end on the very value
  // the risk of ruin shows.
  const std::vector<TRunRecord> records = {RuinedAt(7), Survived(9), Survived(9)};
  const TRuinCurve curve(records, 9);
  const auto points = Points(curve);
  // Points start at trade 1, so index 6 is trade 7; stopping here on a wrong size keeps the
  // indexing below in range.
  ASSERT_EQ(points.size(), 8U) << "trades 1 to 7, then 9";
  EXPECT_EQ(points.back(), std::make_pair(9, RiskOfRuin(TSimulationResult{.RuinedRuns = 1, .RunsCompleted = 3})));
  EXPECT_EQ(points[6].second, points.back().second);
  EXPECT_EQ(points[5].second, 0.0);
}

TEST(RuinCurve, StopsWhereTheShareLastChangesAndClosesOnTheLastTrade) {
  // A walk over each trade of such a run would take 2147483647 steps, and a counter stepped past
  // the last would overflow.
  constexpr std::int32_t kLongest = std::numeric_limits<std::int32_t>::max();
  struct TCase {
    std::vector<TRunRecord> Records;
    std::int32_t Trades;
    // Trade of the latest ruin, or 0 when no run is ruined.
    std::int32_t LastChange;
    std::vector<std::pair<std::int32_t, double>> Points;
    const char* Why;
  };
  const TCase cases[] = {
      {{Survived(350), Survived(350)}, 350, 0, {{1, 0.0}, {350, 0.0}}, "nobody ruined: the share never changes"},
      {{RuinedAt(1), RuinedAt(1)},
       kLongest,
       1,
       {{1, 100.0}, {kLongest, 100.0}},
       "all ruined at trade 1 of the longest run: two points, no walk over its trades"},
      {{Survived(6), RuinedAt(6)},
       6,
       6,
       {{1, 0.0}, {2, 0.0}, {3, 0.0}, {4, 0.0}, {5, 0.0}, {6, 50.0}},
       "ruined at the last trade: every trade"},
      {{RuinedAt(3), Survived(10), RuinedAt(2), Survived(10)},
       10,
       3,
       {{1, 0.0}, {2, 25.0}, {3, 50.0}, {10, 50.0}},
       "every trade up to the last ruin, then the last trade"},
      {{Survived(1)}, 1, 0, {{1, 0.0}}, "a run of one trade has its one point"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const TRuinCurve curve(c.Records, c.Trades);
    EXPECT_EQ(curve.LastChange(), c.LastChange);
    EXPECT_EQ(Points(curve), c.Points);
    // The trades left out hold the share of the last change.
    EXPECT_EQ(curve.RuinedPercentAt(c.LastChange), curve.RuinedPercentAt(c.Trades));
  }
}

TEST(RuinCurve, NoTradesNoPoints) {
  const std::vector<TRunRecord> records = {Survived(0), Survived(0)};
  // A negative count is taken as no trades: Trades() gives 0 for -5 as well.
  for (const std::int32_t trades : {0, -5}) {
    const TRuinCurve curve(records, trades);
    EXPECT_EQ(curve.Trades(), 0);
    EXPECT_TRUE(Points(curve).empty());
  }
  EXPECT_THROW(TRuinCurve({}, 10), std::invalid_argument);
}

}  // namespace
}  // namespace quorvan
