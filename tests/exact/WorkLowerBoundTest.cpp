// The exact risk refused before it starts, from a lower bound on its
// updates: only where the computation that takes every trade would refuse
// too, with the same text, and every case it computes still computed with
// the same bits.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "exact/ExactRuinRisk.h"
#include "simulation/TradeList.h"

namespace quorvan {
namespace {

constexpr std::uint64_t kRoomy = ~std::uint64_t{0};

std::string UpdatesOver(std::uint64_t budget) {
  std::string reason = "over the budget of ";
  reason += std::to_string(budget);
  reason += " state updates";
  return reason;
}

// Refused without a single update: the bound, as the computation itself
// counts more than this before its first refusal of a run of any length.
bool RefusedAtOnce(const TExactRuinRisk& risk) { return !risk.RiskPercent && risk.StateUpdates == 0; }

TTradeList ExampleList() {
  // The entries of examples/trades.csv, in cents.
  return {{9035,  -6421, -4513, 10599, -3973, 5521,  -22109, 9533,  11027, 11952, 7583,  -3840,
           9345,  -5928, -6000, -3862, -6173, -5430, -5184,  -3711, -1551, -6598, 8798,  -4568,
           14835, -5818, 15514, -5067, 12466, 2196,  -6627,  10695, -4995, 10163, -4101, 11360,
           -3647, 15424, 6858,  8664,  3699,  9275,  5267,   11061, -6620, -5025, 9419,  13821,
           7797,  6817,  -5791, -3292, 13152, -2772, -3744,  4195,  12024, -4596, 5692,  2846},
          2};
}

struct TBoundCase {
  const char* Why;
  TSimulationParams Params;
  TRunRules Rules;
  bool BoundRefuses;  // whether some budget below the full work is refused at once
};

TSimulationParams Strategy(std::int32_t trades, std::int32_t percWins = 50, std::int32_t deposit = 3000,
                           std::int32_t profit = 55, std::int32_t loss = 25) {
  TSimulationParams params;
  params.NumTrades = trades;
  params.PercWins = percWins;
  params.Deposit = deposit;
  params.AvgProfit = profit;
  params.AvgLoss = loss;
  return params;
}

TRunRules Rules(TRuinRule ruin, std::optional<TTradeList> list = std::nullopt) {
  TRunRules rules;
  rules.Ruin = ruin;
  if (list) rules.TradeList = std::make_shared<const TTradeList>(*list);
  return rules;
}

// The largest budget of updates refused at once, found by halving between
// one refused at once and one that is not; 0 when even `from` is not.
std::uint64_t LargestRefusedAtOnce(const TBoundCase& c, std::uint64_t from, std::uint64_t to) {
  const auto atOnce = [&c](std::uint64_t updates) {
    return RefusedAtOnce(ComputeExactRuinRisk(c.Params, TSizingMode::smNone, c.Rules, {updates, 16'000'000}));
  };
  if (!atOnce(from)) return 0;
  while (to - from > 1) {
    const std::uint64_t middle = from + (to - from) / 2;
    (atOnce(middle) ? from : to) = middle;
  }
  return from;
}

TEST(ExactWorkBound, RefusesAtOnceOnlyWhatTheWholeComputationRefuses) {
  const TBoundCase cases[] = {
      {"two outcomes, peak rule, every path of 350 trades above the flush", Strategy(350), Rules(TRuinRule::rrPeak),
       true},
      {"two outcomes, peak rule, 700 trades: past 573 the states come from blocks of net zero",
       Strategy(700, 30, 1000, 30, 20), Rules(TRuinRule::rrPeak), true},
      {"two outcomes, deposit rule", Strategy(350), Rules(TRuinRule::rrDeposit), true},
      {"the example list, deposit rule", Strategy(8), Rules(TRuinRule::rrDeposit, ExampleList()), true},
      {"deposit rule, the deposit itself let go: no run can fall to the floor", Strategy(350, 50, 3000, 1, 1),
       Rules(TRuinRule::rrDeposit), false},
      {"deposit rule, the highest offsets let go as the trades run out", Strategy(350, 50, 400, 1, 1),
       Rules(TRuinRule::rrDeposit), true},
      {"a list of whole amounts, peak rule: no bound, the computation decides", Strategy(40),
       Rules(TRuinRule::rrPeak, TTradeList{{40, -25, 15, -60, 90, -10}, 0}), false},
  };
  for (const TBoundCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const TExactRuinRisk full = ComputeExactRuinRisk(c.Params, TSizingMode::smNone, c.Rules, {kRoomy, kRoomy});
    ASSERT_TRUE(full.RiskPercent.has_value()) << full.Reason;
    const std::uint64_t work = full.StateUpdates;
    ASSERT_GT(work, 1U);

    // Exactly at the budget: computed, the very same bits.
    const TExactRuinRisk fits =
        ComputeExactRuinRisk(c.Params, TSizingMode::smNone, c.Rules, {work, full.PeakLiveStates});
    ASSERT_TRUE(fits.RiskPercent.has_value()) << fits.Reason;
    EXPECT_EQ(*fits.RiskPercent, *full.RiskPercent);
    EXPECT_EQ(fits.StateUpdates, work);
    // The same with states to spare, where nothing but the updates holds
    // the bound back.
    const TExactRuinRisk roomy = ComputeExactRuinRisk(c.Params, TSizingMode::smNone, c.Rules, {work, kRoomy});
    ASSERT_TRUE(roomy.RiskPercent.has_value()) << roomy.Reason;
    EXPECT_EQ(*roomy.RiskPercent, *full.RiskPercent);
    // One update over: refused, for its updates.
    const TExactRuinRisk over = ComputeExactRuinRisk(c.Params, TSizingMode::smNone, c.Rules, {work - 1, kRoomy});
    EXPECT_FALSE(over.RiskPercent.has_value());
    EXPECT_EQ(over.Reason, UpdatesOver(work - 1));

    // Where the bound stops refusing at once, both sides are refused with
    // the computation's own text, and the bound stays below the work.
    const std::uint64_t largest = work > 1000 ? LargestRefusedAtOnce(c, 1000, work) : 0;
    EXPECT_EQ(largest > 0, c.BoundRefuses);
    if (largest == 0) continue;
    EXPECT_LT(largest, work);
    const TExactRuinRisk atOnce = ComputeExactRuinRisk(c.Params, TSizingMode::smNone, c.Rules, {largest, kRoomy});
    EXPECT_TRUE(RefusedAtOnce(atOnce));
    EXPECT_EQ(atOnce.Reason, UpdatesOver(largest));
    // One more is left to the computation (where the bound is the work
    // itself, that one more is the budget that fits, above).
    if (largest + 1 < work) {
      const TExactRuinRisk counted =
          ComputeExactRuinRisk(c.Params, TSizingMode::smNone, c.Rules, {largest + 1, kRoomy});
      EXPECT_FALSE(counted.RiskPercent.has_value());
      EXPECT_GT(counted.StateUpdates, 0U);
      EXPECT_EQ(counted.Reason, UpdatesOver(largest + 1));
    }
    // A stop asked for is still a stop.
    const TExactRuinRisk stopped =
        ComputeExactRuinRisk(c.Params, TSizingMode::smNone, c.Rules, {largest, kRoomy}, [] { return true; });
    EXPECT_EQ(stopped.Reason, "stopped");
  }
}

TEST(ExactWorkBound, RandomStrategiesComputeAtTheirOwnWorkAndAreRefusedOneUpdateBelow) {
  // Deposits, amounts, win rates (skewed ones reach the blocks within a few
  // hundred trades), limits and both rules at random: with states to spare,
  // each is computed, the same bits, at exactly the updates it counts, and
  // refused for its updates one below and at half of them, whether at once
  // or not.
  std::mt19937_64 random(20261226);
  const auto pick = [&random](std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
  };
  int refusedAtOnce = 0;
  for (int trial = 0; trial < 40; ++trial) {
    TSimulationParams params = Strategy(pick(1, 300), pick(3, 97), pick(0, 9) == 0 ? pick(-50, 200) : pick(200, 3000),
                                        pick(-5, 80), pick(-5, 60));
    params.MaxDrawdown = pick(0, 9) == 0 ? pick(-5, 150) : pick(1, 40);
    const TRunRules rules = Rules(pick(0, 1) == 0 ? TRuinRule::rrPeak : TRuinRule::rrDeposit);
    SCOPED_TRACE("trial " + std::to_string(trial));
    const TExactRuinRisk full = ComputeExactRuinRisk(params, TSizingMode::smNone, rules, {kRoomy, kRoomy});
    if (!full.RiskPercent) continue;  // past 2^53 or similar: nothing to bound
    const std::uint64_t work = full.StateUpdates;
    const TExactRuinRisk fits = ComputeExactRuinRisk(params, TSizingMode::smNone, rules, {work, kRoomy});
    ASSERT_TRUE(fits.RiskPercent.has_value()) << fits.Reason;
    EXPECT_EQ(*fits.RiskPercent, *full.RiskPercent);
    if (work == 0) continue;
    const TExactRuinRisk over = ComputeExactRuinRisk(params, TSizingMode::smNone, rules, {work - 1, kRoomy});
    EXPECT_EQ(over.Reason, UpdatesOver(work - 1));
    const TExactRuinRisk half = ComputeExactRuinRisk(params, TSizingMode::smNone, rules, {work / 2, kRoomy});
    EXPECT_EQ(half.Reason, UpdatesOver(work / 2));
    refusedAtOnce += RefusedAtOnce(half) && work > 1000 ? 1 : 0;
  }
  // The bound is there to be tried: most runs are refused at once at half
  // their work.
  EXPECT_GT(refusedAtOnce, 12);
}

TEST(ExactWorkBound, BlocksOfNetZeroCountStatesPastTheTradesWhosePathsAllCount) {
  // 30% wins: every path of 573 trades stays above the flush, not of 574.
  // What the bound counts keeps growing past them, from the states of blocks.
  TBoundCase shorter{"573 trades", Strategy(573, 30, 1000, 30, 20), Rules(TRuinRule::rrPeak), true};
  TBoundCase longer{"700 trades", Strategy(700, 30, 1000, 30, 20), Rules(TRuinRule::rrPeak), true};
  const std::uint64_t fromPaths = LargestRefusedAtOnce(shorter, 1000, 200'000'000);
  const std::uint64_t withBlocks = LargestRefusedAtOnce(longer, 1000, 200'000'000);
  EXPECT_GT(fromPaths, 10'000'000U);
  EXPECT_GT(withBlocks, fromPaths + fromPaths / 4);
}

TEST(ExactWorkBound, TheDefaultStrategyIsRefusedAtOnceFromTheRunLengthTheBoundReaches) {
  // Just below the run length from which the bound refuses at once, and at
  // it. Within the trades whose every path counts the bound is the whole
  // computation's own edge: 833 trades fit 300 million updates, 834 do not.
  // Past them it falls short: 800 million are passed from 1241 trades on,
  // counted up to 1427, refused at once from 1428. The budget of live
  // states is never what refuses.
  struct TEdge {
    std::uint64_t Updates;
    std::int32_t Below;
    bool BelowComputes;
  };
  for (const TEdge edge : {TEdge{300'000'000, 833, true}, TEdge{800'000'000, 1427, false}}) {
    SCOPED_TRACE(edge.Updates);
    const TExactRuinBudget budget{edge.Updates, 16'000'000};
    const TExactRuinRisk below = ComputeExactRuinRisk(Strategy(edge.Below), TSizingMode::smNone, budget);
    EXPECT_EQ(below.RiskPercent.has_value(), edge.BelowComputes) << below.Reason;
    EXPECT_GT(below.StateUpdates, 0U);
    if (!edge.BelowComputes) {
      EXPECT_EQ(below.Reason, UpdatesOver(edge.Updates));
    }
    for (const std::int32_t trades : {edge.Below + 1, 3500, 1 << 20, 1 << 30}) {
      SCOPED_TRACE(trades);
      const TExactRuinRisk atOnce = ComputeExactRuinRisk(Strategy(trades), TSizingMode::smNone, budget);
      EXPECT_TRUE(RefusedAtOnce(atOnce));
      EXPECT_EQ(atOnce.Reason, UpdatesOver(edge.Updates));
    }
  }
  // The example list under the deposit rule passes the budget in its 38th
  // trade: refused at once from the 38 trades on, counted before.
  const TRunRules list = Rules(TRuinRule::rrDeposit, ExampleList());
  const TExactRuinRisk whole = ComputeExactRuinRisk(Strategy(37), TSizingMode::smNone, list);
  ASSERT_TRUE(whole.RiskPercent.has_value()) << whole.Reason;
  const TExactRuinRisk listAtOnce = ComputeExactRuinRisk(Strategy(350), TSizingMode::smNone, list);
  EXPECT_TRUE(RefusedAtOnce(listAtOnce));
  EXPECT_EQ(listAtOnce.Reason, UpdatesOver(800'000'000));
}

}  // namespace
}  // namespace quorvan
