#include "statistics/RuinCurve.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "simulation/DerivedResults.h"

namespace quorvan {
namespace {

std::vector<std::pair<std::int32_t, double>> Points(const TRuinCurve& curve) {
  std::vector<std::pair<std::int32_t, double>> points;
  curve.ForEachPoint([&points](std::int32_t trade, double percent) { points.emplace_back(trade, percent); });
  return points;
}

TRunRecord Survived(std::int32_t trades) { return {3100.0, 0.1, trades, false}; }
TRunRecord RuinedAt(std::int32_t trade) { return {1900.0, 0.31, trade, true}; }

TEST(RuinCurve, ShareOfAllRunsRuinedByEachTrade) {
  // Ten runs of five trades: two ruined at trade 2, one at 1, one at 5.
  const std::vector<TRunRecord> records = {Survived(5), RuinedAt(2), Survived(5), RuinedAt(5), Survived(5),
                                           RuinedAt(2), Survived(5), Survived(5), RuinedAt(1), Survived(5)};
  const TRuinCurve curve(records, 5);
  EXPECT_EQ(curve.Trades(), 5);
  const std::vector<std::pair<std::int32_t, double>> expected = {{1, 10.0}, {2, 30.0}, {3, 30.0}, {4, 30.0},
                                                                 {5, 40.0}};
  EXPECT_EQ(Points(curve), expected);
  // Any single trade gives the same share as the walk over all of them.
  for (const auto& [trade, percent] : expected) EXPECT_EQ(curve.RuinedPercentAt(trade), percent) << trade;
  EXPECT_EQ(curve.RuinedPercentAt(0), 0.0);
}

TEST(RuinCurve, LastPointIsTheRiskOfRuinBitForBit) {
  // 1 of 3 is not exact in binary; the curve must end on the very value
  // the risk of ruin shows.
  const std::vector<TRunRecord> records = {RuinedAt(7), Survived(9), Survived(9)};
  const TRuinCurve curve(records, 9);
  const auto points = Points(curve);
  ASSERT_EQ(points.size(), 9U);
  EXPECT_EQ(points.back().second, RiskOfRuin(TSimulationResult{1, 0.0, 3}));
  EXPECT_EQ(points[5].second, 0.0);
}

TEST(RuinCurve, NoTradesNoPoints) {
  const std::vector<TRunRecord> records = {Survived(0), Survived(0)};
  for (const std::int32_t trades : {0, -5}) {
    const TRuinCurve curve(records, trades);
    EXPECT_EQ(curve.Trades(), 0);
    EXPECT_TRUE(Points(curve).empty());
  }
  EXPECT_THROW(TRuinCurve({}, 10), std::invalid_argument);
}

}  // namespace
}  // namespace quorvan
