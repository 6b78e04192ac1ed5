#include "exact/TradeRisk.h"

#include <gtest/gtest.h>

#include <optional>

#include "exact/ExactRuinRisk.h"
#include "exact/Kelly.h"
#include "statistics/TradeListSummary.h"

namespace quorvan {
namespace {

TSimulationParams Defaults() { return TSimulationParams{}; }

TEST(TradeRisk, EdgeAndKellyUseTheGeneratorsWinChance) {
  const TTradeRisk risk = ComputeTradeRisk(Defaults(), TSizingMode::smNone);
  const double p = TradeWinProbability(50);
  EXPECT_EQ(risk.WinProbability, p);
  EXPECT_NEAR(risk.EdgePerLot, p * 55 - (1 - p) * 25, 1e-12);
  ASSERT_TRUE(risk.KellyPercent.has_value());
  EXPECT_NEAR(*risk.KellyPercent, 100 * (p - (1 - p) * 25.0 / 55.0), 1e-12);
  // The remainder draw favours low values: a little above 50%.
  EXPECT_GT(*risk.KellyPercent, 100 * (0.5 - 0.5 * 25.0 / 55.0));
}

TEST(TradeRisk, FirstTradeShareByMode) {
  struct {
    const char* Name;
    TSizingMode Mode;
    TSimulationParams Params;
    std::int32_t LotsByRule, Lots;
    std::optional<double> Percent, RulePercent;
  } const cases[] = {
      // One lot of 25 from 3000, whatever PerLot.
      {"None", TSizingMode::smNone, Defaults(), 1, 1, 25.0 * 100 / 3000, std::nullopt},
      // 3000 / 1000 = 3 lots of 25.
      {"Simple", TSizingMode::smSimple, Defaults(), 3, 3, 2.5, 2.5},
      // Truncation: 3000 / 700 = 4 lots, 100 of 3000, where the rule aims
      // at 25 / 700.
      {"SimpleTruncates", TSizingMode::smSimple, [] { auto p = Defaults(); p.PerLot = 700; return p; }(), 4, 4,
       100.0 * 100 / 3000, 25.0 * 100 / 700},
      // 3000 / 5000 truncates to 0 and is raised to 1: the limits bind.
      {"RaisedToOneLot", TSizingMode::smAutomatic, [] { auto p = Defaults(); p.PerLot = 5000; return p; }(), 0, 1,
       25.0 * 100 / 3000, 0.5},
      // 30 lots by the rule, capped at 2.
      {"CappedAtMaxLots", TSizingMode::smSimple, [] { auto p = Defaults(); p.PerLot = 100; p.MaxLots = 2; return p; }(),
       30, 2, 50.0 * 100 / 3000, 25.0},
      // At or above the switch the first trade is in standard lots:
      // 20000 / 10000 = 2 lots of 250.
      {"AutomaticFromTheSwitch", TSizingMode::smAutomatic,
       [] { auto p = Defaults(); p.Deposit = 20000; p.Switch = 20000; return p; }(), 2, 2, 500.0 * 100 / 20000, 2.5},
      // No share of a deposit of 0; the rule's share stands.
      {"NoDeposit", TSizingMode::smSimple, [] { auto p = Defaults(); p.Deposit = 0; return p; }(), 0, 1, std::nullopt,
       2.5},
      // A zero lot divisor sizes nothing (the engine faults on it).
      {"ZeroPerLot", TSizingMode::smSimple, [] { auto p = Defaults(); p.PerLot = 0; return p; }(), 1, 1, std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    const TTradeRisk risk = ComputeTradeRisk(c.Params, c.Mode);
    EXPECT_EQ(risk.LotsByRule, c.LotsByRule) << c.Name;
    EXPECT_EQ(risk.FirstTradeLots, c.Lots) << c.Name;
    EXPECT_EQ(risk.LotLimitsBind(), c.LotsByRule != c.Lots) << c.Name;
    ASSERT_EQ(risk.FirstTradePercent.has_value(), c.Percent.has_value()) << c.Name;
    if (c.Percent) {
      EXPECT_DOUBLE_EQ(*risk.FirstTradePercent, *c.Percent) << c.Name;
    }
    ASSERT_EQ(risk.RulePercent.has_value(), c.RulePercent.has_value()) << c.Name;
    if (c.RulePercent) {
      EXPECT_DOUBLE_EQ(*risk.RulePercent, *c.RulePercent) << c.Name;
    }
    if (risk.FirstTradePercent) {
      EXPECT_DOUBLE_EQ(*risk.KellyMultiple, *risk.FirstTradePercent / *risk.KellyPercent) << c.Name;
    }
  }
}

TEST(TradeRisk, NoEdgeOrNoLossHasNoKellyMultiple) {
  TSimulationParams losing = Defaults();
  losing.PercWins = 30;  // 0.3 × 55 < 0.7 × 25
  const TTradeRisk noEdge = ComputeTradeRisk(losing, TSizingMode::smSimple);
  ASSERT_TRUE(noEdge.KellyPercent.has_value());
  EXPECT_LT(*noEdge.KellyPercent, 0.0);
  EXPECT_LT(noEdge.EdgePerLot, 0.0);
  EXPECT_FALSE(noEdge.KellyMultiple.has_value());
  EXPECT_TRUE(noEdge.FirstTradePercent.has_value());

  TSimulationParams noLoss = Defaults();
  noLoss.AvgLoss = 0;
  const TTradeRisk free = ComputeTradeRisk(noLoss, TSizingMode::smNone);
  EXPECT_FALSE(free.KellyPercent.has_value());
  EXPECT_EQ(free.KellyReason, "a losing trade loses nothing");

  TSimulationParams noWin = Defaults();
  noWin.AvgProfit = 0;
  EXPECT_EQ(ComputeTradeRisk(noWin, TSizingMode::smNone).KellyReason, "a winning trade wins nothing");
}

TEST(TradeRisk, AnEdgeWhereALotEarnsOnAverageWhetherOrNotKellyIsDefined) {
  const auto twoOutcomes = [](std::int32_t percWins, std::int32_t profit, std::int32_t loss) {
    TSimulationParams params = Defaults();
    params.PercWins = percWins, params.AvgProfit = profit, params.AvgLoss = loss;
    return ComputeTradeRisk(params, TSizingMode::smNone);
  };
  const TTradeList winsOnly{{5, 7}, 0};
  const TTradeList lossesOnly{{-5, 0}, 0};
  const TTradeList nothingWon{{0, 0}, 0};
  const struct {
    const char* Name;
    TTradeRisk Risk;
    bool Edge;
    bool KellyDefined;
  } cases[] = {
      {"Kelly above 0", twoOutcomes(50, 55, 25), true, true},
      {"Kelly below 0", twoOutcomes(30, 55, 25), false, true},
      {"a loss loses nothing, a win gains", twoOutcomes(50, 55, 0), true, false},
      {"a loss gains: better still", twoOutcomes(50, 55, -5), true, false},
      {"neither wins nor loses anything", twoOutcomes(50, 0, 0), false, false},
      {"no trade ever wins, a loss loses nothing", twoOutcomes(0, 55, 0), false, false},
      {"a win gains nothing", twoOutcomes(50, 0, 25), false, false},
      {"a list of wins only", ComputeTradeRisk(Defaults(), TSizingMode::smNone, &winsOnly), true, false},
      {"a list of losses and nothing", ComputeTradeRisk(Defaults(), TSizingMode::smNone, &lossesOnly), false, false},
      {"a list of nothing", ComputeTradeRisk(Defaults(), TSizingMode::smNone, &nothingWon), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Risk.HasEdge(), c.Edge) << c.Name;
    EXPECT_EQ(c.Risk.KellyPercent.has_value(), c.KellyDefined) << c.Name;
    EXPECT_EQ(c.Risk.KellyReason.empty(), c.KellyDefined) << c.Name;
    // Kelly has no multiple of a strategy it does not size.
    if (!c.KellyDefined) {
      EXPECT_FALSE(c.Risk.KellyMultiple.has_value()) << c.Name;
    }
  }
}

}  // namespace
}  // namespace quorvan

namespace quorvan {
namespace {

TEST(TradeRisk, OfATradeListComesFromItsEntriesALotRiskingTheLargestLoss) {
  // 12.00, -4.00, -8.00, 6.00 in cents: half win, the mean is 1.50, the
  // largest loss 8.00; Simple at a deposit of 3000 trades 3 lots of 1000.
  const TTradeList list{{1200, -400, -800, 600}, 2};
  const TTradeRisk risk = ComputeTradeRisk(Defaults(), TSizingMode::smSimple, &list);
  EXPECT_TRUE(risk.RisksLargestLoss);
  EXPECT_DOUBLE_EQ(risk.WinProbability, 0.5);
  EXPECT_DOUBLE_EQ(risk.EdgePerLot, 1.5);
  ASSERT_TRUE(risk.KellyPercent.has_value());
  EXPECT_NEAR(*risk.KellyPercent, 100.0 * *KellyFraction(list), 1e-12);
  EXPECT_EQ(risk.FirstTradeLots, 3);
  EXPECT_DOUBLE_EQ(*risk.FirstTradePercent, 100.0 * 3 * 8.0 / 3000);
  EXPECT_DOUBLE_EQ(*risk.RulePercent, 100.0 * 8.0 / 1000);
  // The losses average 6.00 of the largest 8.00: the Kelly bet loses three
  // quarters of its share on an average loss.
  ASSERT_TRUE(risk.KellyAtAverageLossPercent.has_value());
  EXPECT_DOUBLE_EQ(*risk.KellyAtAverageLossPercent, *risk.KellyPercent * 0.75);
  EXPECT_FALSE(ComputeTradeRisk(Defaults(), TSizingMode::smSimple).KellyAtAverageLossPercent.has_value())
      << "the two outcomes have one loss";

  const TTradeList wins{{5, 7}, 0};
  EXPECT_EQ(ComputeTradeRisk(Defaults(), TSizingMode::smNone, &wins).KellyReason, "no trade of the list loses");
  const TTradeList losses{{-5, 0}, 0};
  EXPECT_EQ(ComputeTradeRisk(Defaults(), TSizingMode::smNone, &losses).KellyReason, "no trade of the list wins");
}

// Automatic sizing trades whole standard lots from the switch: at least one,
// ten mini lots, whatever share the rule aims at.
TEST(TradeRisk, TheJumpToStandardLotsAtTheSwitch) {
  struct {
    const char* Name;
    TSimulationParams Params;
    // Mini lots before, standard lots after and their share; no jump when
    // the before is empty.
    std::optional<std::int32_t> Before;
    std::int32_t After;
    double Percent;
  } const cases[] = {
      // 10000 / 2500 = 4 mini lots (1.00%), but 10000 / 25000 rounds to no
      // standard lot and is raised to one: 250 of 10000.
      {"RaisedToOneStandardLot", [] { auto p = Defaults(); p.PerLot = 2500; return p; }(), 4, 1, 2.5},
      // 10000 / 1000 = 10 mini lots, and 1 standard lot is the same ten.
      {"NoJumpWhereTheLotsAgree", Defaults(), std::nullopt, 0, 0.0},
      // 10 mini lots by the rule capped at 3, then a standard lot of ten.
      {"CappedMiniLots", [] { auto p = Defaults(); p.MaxLots = 3; return p; }(), 3, 1, 2.5},
      // A deposit at the switch trades standard lots from the first trade.
      {"DepositAtTheSwitch", [] { auto p = Defaults(); p.PerLot = 2500; p.Deposit = 10000; return p; }(),
       std::nullopt, 0, 0.0},
  };
  for (const auto& c : cases) {
    const TTradeRisk risk = ComputeTradeRisk(c.Params, TSizingMode::smAutomatic);
    ASSERT_EQ(risk.SwitchJump.has_value(), c.Before.has_value()) << c.Name;
    if (!c.Before) continue;
    EXPECT_EQ(risk.SwitchJump->Balance, c.Params.Switch) << c.Name;
    EXPECT_EQ(risk.SwitchJump->MiniLotsBefore, *c.Before) << c.Name;
    EXPECT_EQ(risk.SwitchJump->StandardLotsAfter, c.After) << c.Name;
    EXPECT_DOUBLE_EQ(risk.SwitchJump->PercentAfter, c.Percent) << c.Name;
  }
  const TSimulationParams wide = [] { auto p = Defaults(); p.PerLot = 2500; return p; }();
  EXPECT_FALSE(ComputeTradeRisk(wide, TSizingMode::smSimple).SwitchJump.has_value()) << "Simple never switches";
}

// A trade of zero neither wins nor loses: the chance of a win counts the
// entries above zero alone, as the list's summary does, so that the two
// lines of one output agree.
TEST(TradeRisk, ATradeOfZeroIsNoWin) {
  const struct {
    TTradeList List;
    double WinProbability;
    const char* Why;
  } cases[] = {
      {{{5, 0, -3, 0}, 0}, 0.25, "zeros beside a win and a loss"},
      {{{0, 0, 7}, 0}, 1.0 / 3.0, "zeros and a win"},
      {{{0, -4}, 0}, 0.0, "a zero and a loss: no win at all"},
      {{{1, -1}, 2}, 0.5, "the smallest win and loss, a cent each"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    const TTradeRisk risk = ComputeTradeRisk(Defaults(), TSizingMode::smNone, &c.List);
    EXPECT_DOUBLE_EQ(risk.WinProbability, c.WinProbability);
    EXPECT_NEAR(100.0 * risk.WinProbability, SummarizeTradeList(c.List).WinRatePercent, 1e-12);
  }
}

}  // namespace
}  // namespace quorvan
