// The exact risk under the deposit rule and for trade lists, against every
// path of a few trades counted out one by one, and against the engine over a
// million runs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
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

// Every path of `trades` trades, ruin tested exactly as 100 × drop >
// MaxDrawdown × reference after each trade; returns the ruined mass.
double RuinOverAllPaths(std::int64_t deposit, std::int32_t maxDrawdown, std::int32_t trades, bool fromPeak,
                        const std::vector<TPathOutcome>& outcomes) {
  const std::function<double(std::int64_t, std::int64_t, std::int32_t)> walk = [&](std::int64_t balance,
                                                                                   std::int64_t peak,
                                                                                   std::int32_t left) {
    if (left == 0) return 0.0;
    double ruined = 0.0;
    for (const TPathOutcome& o : outcomes) {
      const std::int64_t moved = balance + o.Ticks;
      const std::int64_t newPeak = std::max(peak, moved);
      const std::int64_t reference = fromPeak ? newPeak : deposit;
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
      const bool fromPeak = ruin == TRuinRule::rrPeak;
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
      const double expected = 100.0 * RuinOverAllPaths(deposit, c.MaxDrawdown, c.Trades, fromPeak, paths);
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
  const TRunRules huge = ListRules({{kMaxTradeTicks, -1}, 0}, TRuinRule::rrDeposit);
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smNone, huge).Reason,
            "the balances can pass 2^53, beyond the exact range of a double");
  // Amounts in cents with no common step beyond one cent spread the states.
  const TRunRules cents = ListRules({{5501, -2499, 1203, -777}, 2}, TRuinRule::rrPeak);
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smNone, cents, {1000000, 16000000}).Reason,
            "over the budget of 1000000 state updates");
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
