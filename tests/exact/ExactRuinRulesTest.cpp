// The exact risk under the deposit rule and for trade lists, against every
// path of a few trades counted out one by one, and against the engine over a
// million runs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "exact/ExactRuinRisk.h"
#include "simulation/RuinSimulator.h"
#include "simulation/SeedClock.h"
#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

struct TPathOutcome {
  std::int64_t Ticks;
  double Probability;
};

// What each rule measures the drop from, stated here rather than read from
// the code under test.
std::int64_t ReferenceOf(TRuinRule ruin, std::int64_t deposit, std::int64_t peak) {
  switch (ruin) {
    case TRuinRule::rrPeak: return peak;
    case TRuinRule::rrDeposit: return deposit;
  }
  return peak;
}

// Every path of `trades` trades, ruin tested exactly as 100 × drop >
// MaxDrawdown × reference after each trade; returns the ruined mass.
double RuinOverAllPaths(std::int64_t deposit, std::int32_t maxDrawdown, std::int32_t trades, TRuinRule ruin,
                        const std::vector<TPathOutcome>& outcomes) {
  const std::function<double(std::int64_t, std::int64_t, std::int32_t)> walk = [&](std::int64_t balance,
                                                                                   std::int64_t peak,
                                                                                   std::int32_t left) {
    if (left == 0) return 0.0;
    double ruined = 0.0;
    for (const TPathOutcome& o : outcomes) {
      const std::int64_t moved = balance + o.Ticks;
      const std::int64_t newPeak = std::max(peak, moved);
      const std::int64_t reference = ReferenceOf(ruin, deposit, newPeak);
      if (100 * (reference - moved) > static_cast<std::int64_t>(maxDrawdown) * reference) {
        ruined += o.Probability;
      } else {
        ruined += o.Probability * walk(moved, newPeak, left - 1);
      }
    }
    return ruined;
  };
  return walk(deposit, deposit, trades);
}

// The generator's chance of each place of a list of n.
std::vector<TPathOutcome> ListPaths(const TTradeList& list) {
  std::vector<TPathOutcome> outcomes;
  const auto n = static_cast<std::uint64_t>(list.Ticks.size());
  for (std::uint64_t i = 0; i < n; ++i) {
    const double count = static_cast<double>(((std::uint64_t{1} << 31U) - 1 - i) / n + 1);
    outcomes.push_back({list.Ticks[i], count / 2147483648.0});
  }
  return outcomes;
}

TRunRules ListRules(TTradeList list, TRuinRule ruin) {
  TRunRules rules;
  rules.Ruin = ruin;
  rules.TradeList = std::make_shared<const TTradeList>(std::move(list));
  return rules;
}

struct TRulesCase {
  const char* What;
  std::int32_t Deposit;
  std::int32_t MaxDrawdown;
  std::int32_t Trades;
  TTradeList List;  // empty: the two outcomes of the defaults
};

TEST(ExactRuinRules, EqualsTheSumOverEveryPath) {
  const TRulesCase cases[] = {
      {"the two outcomes", 300, 30, 12, {}},
      {"the two outcomes, a drop at the limit", 100, 50, 12, {}},
      {"a list of whole amounts", 200, 20, 8, {{30, -20, -45, 10, 5}, 0}},
      {"a list in cents with a common step", 50, 10, {8}, {{250, -125, -375, 500}, 2}},
      {"a repeated entry weighs twice", 100, 30, 8, {{10, 10, -20, -35}, 0}},
      {"only losses", 100, 40, 6, {{-7, -11}, 0}},
      {"a limit of zero", 100, 0, 7, {{3, -2}, 0}},
      {"a negative limit", 100, -5, 5, {{3, -2, 9}, 0}},
      {"a negative deposit", -100, 30, 7, {{20, -15, 5}, 0}},
  };
  for (const TRulesCase& c : cases) {
    for (const TRuinRule ruin : kRuinRules) {
      SCOPED_TRACE(std::string(c.What) + ", ruin " + std::string(DescribeRuinRule(ruin).Name));
      TSimulationParams params;
      params.Deposit = c.Deposit;
      params.MaxDrawdown = c.MaxDrawdown;
      params.NumTrades = c.Trades;
      TRunRules rules;
      rules.Ruin = ruin;
      std::vector<TPathOutcome> paths;
      std::int64_t deposit = c.Deposit;
      if (c.List.Ticks.empty()) {
        const double pWin = TradeWinProbability(params.PercWins);
        paths = {{params.AvgProfit, pWin}, {-params.AvgLoss, 1.0 - pWin}};
      } else {
        rules = ListRules(c.List, ruin);
        paths = ListPaths(c.List);
        deposit *= c.List.Scale();
      }
      const TExactRuinRisk exact = ComputeExactRuinRisk(params, TSizingMode::smNone, rules);
      ASSERT_TRUE(exact.RiskPercent.has_value()) << exact.Reason;
      const double expected = 100.0 * RuinOverAllPaths(deposit, c.MaxDrawdown, c.Trades, ruin, paths);
      EXPECT_NEAR(*exact.RiskPercent, expected, 1e-11 * std::max(1.0, expected));
    }
  }
}

TEST(ExactRuinRules, SaysWhyItIsNotComputed) {
  TSimulationParams params;
  TRunRules blocks = ListRules({{5, -3}, 0}, TRuinRule::rrPeak);
  blocks.Block = 5;
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smNone, blocks).Reason,
            "the trades are drawn in blocks, not one by one");
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smSimple, blocks).Reason, "the sizing is Simple, not None");
  // A risk that left out a challenge's rules, or a list's days, would be
  // another simulation's.
  TRunRules days = ListRules({{5, -3}, 0}, TRuinRule::rrPeak);
  days.TradeDayStarts = std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{0, 1});
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smNone, days).Reason,
            "the trades are drawn by whole days, not one by one");
  TRunRules challenge = ListRules({{5, -3}, 0}, TRuinRule::rrPeak);
  challenge.Challenge = TChallengeRules{};
  challenge.Challenge->Phases = {{10, std::nullopt}};
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smNone, challenge).Reason,
            "a challenge on a trade list is not computed exactly");
  const TRunRules huge = ListRules({{kMaxTradeTicks, -1}, 0}, TRuinRule::rrDeposit);
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smNone, huge).Reason,
            "the balances can pass 2^53, beyond the exact range of a double");
  // Amounts in cents with no common step beyond one cent spread the states.
  const TRunRules cents = ListRules({{5501, -2499, 1203, -777}, 2}, TRuinRule::rrPeak);
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smNone, cents, {1000000, 16000000}).Reason,
            "over the budget of 1000000 state updates");
}

// Every whole amount from -n to n but 0: a list whose second trade makes
// some 1.5 n² moves to new peaks.
TTradeList EveryAmountTo(std::int64_t n) {
  TTradeList list;
  for (std::int64_t amount = -n; amount <= n; ++amount) {
    if (amount != 0) list.Ticks.push_back(amount);
  }
  return list;
}

TSimulationParams BigDeposit(std::int32_t trades) {
  TSimulationParams params;
  params.Deposit = 100000;
  params.NumTrades = trades;
  return params;
}

TEST(ExactRuinRules, AStopIsAskedForWithinATradeAndEndsTheComputationAtOnce) {
  // Two trades from the default deposit, the second of them some 1.5
  // million moves to sort: without asking within a trade, the check would be
  // asked twice.
  TSimulationParams params;
  params.NumTrades = 2;
  const TRunRules rules = ListRules(EveryAmountTo(1000), TRuinRule::rrPeak);
  const TExactRuinRisk unasked = ComputeExactRuinRisk(params, TSizingMode::smNone, rules);
  ASSERT_TRUE(unasked.RiskPercent.has_value()) << unasked.Reason;

  std::uint64_t asked = 0;
  const TExactRuinRisk notStopped = ComputeExactRuinRisk(params, TSizingMode::smNone, rules, {}, [&asked] {
    ++asked;
    return false;
  });
  ASSERT_TRUE(notStopped.RiskPercent.has_value());
  EXPECT_EQ(*notStopped.RiskPercent, *unasked.RiskPercent);
  EXPECT_GE(asked, 16U);

  // Stopped at the fourth question: no further question, no risk, and the
  // reason is the stop, not the budget.
  asked = 0;
  const TExactRuinRisk stopped =
      ComputeExactRuinRisk(params, TSizingMode::smNone, rules, {}, [&asked] { return ++asked == 4; });
  EXPECT_EQ(asked, 4U);
  EXPECT_FALSE(stopped.RiskPercent.has_value());
  EXPECT_EQ(stopped.Reason, "stopped");
}

TEST(ExactRuinRules, AListFarOverTheBudgetGivesUpBeforeHoldingMuch) {
  // 28000 distinct amounts: the second trade would make some 300 million
  // moves to new peaks, which the first trade's states already tell.
  const TExactRuinRisk exact =
      ComputeExactRuinRisk(BigDeposit(350), TSizingMode::smNone, ListRules(EveryAmountTo(14000), TRuinRule::rrPeak));
  EXPECT_FALSE(exact.RiskPercent.has_value());
  EXPECT_EQ(exact.Reason, "over the budget of 16000000 live states");
  EXPECT_LT(exact.PeakLiveStates, 1000000U);

  // More distinct amounts than the budget holds states: not even a trade.
  const TExactRuinRisk tooMany = ComputeExactRuinRisk(
      BigDeposit(350), TSizingMode::smNone, ListRules(EveryAmountTo(1000), TRuinRule::rrDeposit), {1000000, 1999});
  EXPECT_EQ(tooMany.Reason, "over the budget of 1999 live states");
  EXPECT_EQ(tooMany.StateUpdates, 0U);
}

TEST(ExactRuinRules, RandomListsAgreeWithEveryPathAndKeepTheirBudgetExactly) {
  // Small random lists, deposits and limits (some negative), either rule:
  // the risk is the sum over every path; the budget the computation reports
  // using is exactly enough and one state less is not, every give-up
  // holding no more than its budget; a stop ends it at the question.
  std::mt19937_64 random(20260214);
  const auto pick = [&random](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  for (int trial = 0; trial < 300; ++trial) {
    TTradeList list;
    const std::int64_t entries = pick(1, 5);
    const std::int64_t spread = pick(1, 60);
    const std::int64_t step = pick(1, 3);
    for (std::int64_t i = 0; i < entries; ++i) list.Ticks.push_back(step * pick(-spread, spread));
    if (list.Ticks.front() == 0) list.Ticks.front() = step;
    TSimulationParams params;
    params.Deposit = static_cast<std::int32_t>(pick(0, 9) == 0 ? pick(-100, 100) : pick(20, 400));
    params.MaxDrawdown = static_cast<std::int32_t>(pick(0, 9) == 0 ? pick(-10, 120) : pick(5, 60));
    params.NumTrades = static_cast<std::int32_t>(pick(1, entries > 3 ? 5 : 8));
    const TRuinRule ruin = kRuinRules[static_cast<std::size_t>(pick(0, 1))];
    const TRunRules rules = ListRules(list, ruin);
    SCOPED_TRACE("trial " + std::to_string(trial));

    const TExactRuinRisk exact = ComputeExactRuinRisk(params, TSizingMode::smNone, rules);
    ASSERT_TRUE(exact.RiskPercent.has_value()) << exact.Reason;
    const double expected = 100.0 * RuinOverAllPaths(params.Deposit, params.MaxDrawdown, params.NumTrades, ruin,
                                                     ListPaths(list));
    EXPECT_NEAR(*exact.RiskPercent, expected, 1e-11 * std::max(1.0, expected));

    const TExactRuinRisk justEnough =
        ComputeExactRuinRisk(params, TSizingMode::smNone, rules, {exact.StateUpdates, exact.PeakLiveStates});
    ASSERT_TRUE(justEnough.RiskPercent.has_value()) << justEnough.Reason;
    EXPECT_EQ(*justEnough.RiskPercent, *exact.RiskPercent);
    const TExactRuinBudget fewer{exact.StateUpdates, exact.PeakLiveStates - 1};
    const TExactRuinRisk over = ComputeExactRuinRisk(params, TSizingMode::smNone, rules, fewer);
    EXPECT_EQ(over.Reason, "over the budget of " + std::to_string(fewer.MaxLiveStates) + " live states");
    EXPECT_LE(over.PeakLiveStates, fewer.MaxLiveStates);

    std::uint64_t asked = 0;
    const TExactRuinRisk stopped =
        ComputeExactRuinRisk(params, TSizingMode::smNone, rules, {}, [&asked] { return ++asked == 1; });
    EXPECT_EQ(stopped.Reason, "stopped");
    EXPECT_EQ(stopped.StateUpdates, 0U);
  }
}

// Amounts in cents from -150.00 to 150.00, the losses a little more often:
// a list of the kind a user exports, whose states fill the budget within a
// few trades under the peak rule.
TTradeList CentsList(std::size_t entries, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  TTradeList list;
  list.Decimals = 2;
  for (std::size_t i = 0; i < entries; ++i) {
    list.Ticks.push_back(std::uniform_int_distribution<std::int64_t>(-15000, 14000)(random));
  }
  return list;
}

TEST(ExactRuinRules, ATradeThatWouldPassTheLiveStatesIsNotTaken) {
  // Each case computes at its own budget and is refused one state below it,
  // both with the value and the reason of a computation that takes every
  // trade: the trade that would pass the budget is known before it is taken,
  // never earlier.
  struct TEdgeCase {
    const char* Why;
    TTradeList List;
    std::int32_t Trades;
  };
  const TEdgeCase cases[] = {
      {"few entries, the moves to new peaks decide", CentsList(8, 1), 4},
      {"sixty entries, fills a million states in five trades", CentsList(60, 2), 5},
      {"whole amounts, rows far from their peaks", {{40, -25, 15, -60, 90, -10}, 0}, 40},
      {"every amount to 300, the second trade all moves", EveryAmountTo(300), 2},
  };
  for (const TEdgeCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const TSimulationParams params = BigDeposit(c.Trades);
    const TRunRules rules = ListRules(c.List, TRuinRule::rrPeak);
    const TExactRuinBudget roomy{~std::uint64_t{0}, ~std::uint64_t{0}};
    const TExactRuinRisk exact = ComputeExactRuinRisk(params, TSizingMode::smNone, rules, roomy);
    ASSERT_TRUE(exact.RiskPercent.has_value()) << exact.Reason;
    const TExactRuinRisk fits =
        ComputeExactRuinRisk(params, TSizingMode::smNone, rules, {roomy.MaxStateUpdates, exact.PeakLiveStates});
    ASSERT_TRUE(fits.RiskPercent.has_value()) << fits.Reason;
    EXPECT_EQ(*fits.RiskPercent, *exact.RiskPercent);
    EXPECT_EQ(fits.StateUpdates, exact.StateUpdates);
    const TExactRuinBudget under{roomy.MaxStateUpdates, exact.PeakLiveStates - 1};
    const TExactRuinRisk over = ComputeExactRuinRisk(params, TSizingMode::smNone, rules, under);
    EXPECT_FALSE(over.RiskPercent.has_value());
    EXPECT_EQ(over.Reason, "over the budget of " + std::to_string(under.MaxLiveStates) + " live states");
  }

  // The sixty entries of examples/trades.csv over a whole run from the
  // default deposit: refused before the trade that would fill the budget,
  // holding a small part of it.
  const TTradeList example{{9035, -6421, -4513, 10599, -3973, 5521, -22109, 9533, 11027, 11952, 7583, -3840, 9345, -5928, -6000, -3862, -6173, -5430, -5184, -3711, -1551, -6598, 8798, -4568, 14835, -5818, 15514, -5067, 12466, 2196, -6627, 10695, -4995, 10163, -4101, 11360, -3647, 15424, 6858, 8664, 3699, 9275, 5267, 11061, -6620, -5025, 9419, 13821, 7797, 6817, -5791, -3292, 13152, -2772, -3744, 4195, 12024, -4596, 5692, 2846}, 2};
  const TExactRuinRisk sixty =
      ComputeExactRuinRisk(TSimulationParams{}, TSizingMode::smNone, ListRules(example, TRuinRule::rrPeak));
  EXPECT_EQ(sixty.Reason, "over the budget of 16000000 live states");
  EXPECT_LT(sixty.PeakLiveStates, 1000000U);
}

class TNoneHost final : public TSimulationHost {
public:
  TSizingMode SizingMode() override { return TSizingMode::smNone; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t) override {}
};

TEST(ExactRuinRules, AgreesWithTheEngineOverAMillionRuns) {
  // Within the 99.9% interval around the exact risk.
  struct TCase {
    const char* What;
    TRunRules Rules;
    std::int32_t Deposit, MaxDrawdown, Trades;
  };
  TRunRules twoOutcomesFromDeposit;
  twoOutcomesFromDeposit.Ruin = TRuinRule::rrDeposit;
  const TCase cases[] = {
      {"the defaults from the deposit", twoOutcomesFromDeposit, 300, 30, 20},
      {"a list from the peak", ListRules({{40, -25, 15, -60, 90, -10}, 0}, TRuinRule::rrPeak), 400, 25, 20},
      {"a list in cents from the deposit", ListRules({{1250, -975, 300, -2050}, 2}, TRuinRule::rrDeposit), 100, 30, 20},
  };
  for (const TCase& c : cases) {
    TSimulationParams params;
    params.Deposit = c.Deposit;
    params.MaxDrawdown = c.MaxDrawdown;
    params.NumTrades = c.Trades;
    params.NumRuns = kMaxRuns;
    const TExactRuinRisk exact = ComputeExactRuinRisk(params, TSizingMode::smNone, c.Rules);
    ASSERT_TRUE(exact.RiskPercent.has_value()) << c.What << ": " << exact.Reason;
    const double risk = *exact.RiskPercent / 100.0;
    const TFixedSeedClock clock(20260113);
    TNoneHost host;
    TTradeRandom random;
    const TSimulationResult result = TRuinSimulator(clock).Run(params, c.Rules, host, random);
    const double halfWidth = 3.2905 * std::sqrt(risk * (1.0 - risk) / kMaxRuns);
    EXPECT_NEAR(result.RuinedRuns / static_cast<double>(kMaxRuns), risk, halfWidth) << c.What;
  }
}

}  // namespace
}  // namespace quorvan
