/*
 * Tests the exact ruin risk without the simulation engine. The win probability is recounted from
 * the generator's output range, and the risk is compared with a brute-force replay of short
 * strategies and with values that can be worked out by hand. The remaining tests cover the
 * refusals (sizing mode, balance range, budget, stop request) and the floating-point mode. Several
 * of them first run the computation unrestricted, then use its reported updates and states as the
 * limits or bounds for the next calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "exact/ExactRuinRisk.h"
#include "simulation/ExtendedArithmetic.h"

namespace quorvan {
namespace {

// The extremes of the parameter type; the negation of kMinInt does not fit in 32 bits, which makes
// it the hard case for a loss that is subtracted.
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// The generator's win probability, counted the long way: for each remainder
// r below percWins, the outputs v in 0 .. 2^31 − 1 with v mod 100 == r.
double CountedWinProbability(std::int32_t percWins) {
  std::uint64_t count = 0;
  // The bound of 100 makes a percentage above 100 count like 100, and a negative one skips the
  // loop and gives 0.
  for (std::int64_t r = 0; r < percWins && r < 100; ++r) {
    // The values are r, r + 100, r + 200 and so on. For r = 47 that is 2147483600 / 100 + 1 =
    // 21474837, for r = 48 it is 2147483599 / 100 + 1 = 21474836.
    count += static_cast<std::uint64_t>((2147483647 - r) / 100 + 1);
  }
  return static_cast<double>(count) / 2147483648.0;
}

// Exact equality is fair here: the counts are at most 2^31 and the divisor is a power of two, so
// neither the quotients nor their differences are rounded. For 50 the count is 48 × 21474837 + 2 ×
// 21474836 = 1073741848, which is 24 above half of 2^31.
TEST(TradeWinProbability, CountsTheOutputsBelowThePercentage) {
  for (const std::int32_t percWins : {0, 1, 47, 48, 50, 99, 100, -5, 150, kMinInt, kMaxInt}) {
    EXPECT_EQ(TradeWinProbability(percWins), CountedWinProbability(percWins)) << "PercWins " << percWins;
  }
  // Remainders 0 .. 47 come up once more than 48 .. 99.
  EXPECT_GT(TradeWinProbability(50), 0.5);
  EXPECT_EQ(TradeWinProbability(48) - TradeWinProbability(47), 21474837.0 / 2147483648.0);
  EXPECT_EQ(TradeWinProbability(49) - TradeWinProbability(48), 21474836.0 / 2147483648.0);
}

// Every one of the 2^n win/loss sequences played by the trade rules for one
// lot (double balance, extended ruin test after the peak update), the ruined
// ones weighted by p^wins × q^losses.
double BruteForceRiskPercent(const TSimulationParams& params) {
  const Extended p = TradeWinProbability(params.PercWins);
  const Extended q = 1 - p;
  // A negative count plays like zero trades: one empty sequence of weight 1 that is never ruined,
  // so the risk is 0.
  const std::int32_t trades = params.NumTrades < 0 ? 0 : params.NumTrades;
  Extended ruined = 0;
  // Bit t of the sequence tells whether trade t wins. The shift needs fewer than 32 trades, and
  // the work doubles with each one; 16 trades already make 65536 sequences.
  for (std::uint32_t sequence = 0; sequence < (1U << trades); ++sequence) {
    Extended weight = 1;
    for (std::int32_t t = 0; t < trades; ++t) weight *= (sequence >> t) & 1U ? p : q;
    // With p at 0 or 1 only the all-loss or all-win sequence has any weight, so the others need no
    // replay.
    if (weight == 0) continue;
    double balance = params.Deposit;
    double peak = balance;
    for (std::int32_t t = 0; t < trades; ++t) {
      const bool win = ((sequence >> t) & 1U) != 0;
      // Widening before the addition or subtraction keeps a loss of −2^31 from overflowing; the
      // cast back rounds the balance to a double after each trade.
      balance = static_cast<double>(win ? static_cast<Extended>(balance) + params.AvgProfit
                                        : static_cast<Extended>(balance) - params.AvgLoss);
      // The peak moves before the drop is measured, so a new high has a drop of 0. That still
      // counts as ruin when the limit is negative and the peak positive.
      if (balance > peak) peak = balance;
      const Extended drop = static_cast<Extended>(peak) - static_cast<Extended>(balance);
      if (drop > static_cast<Extended>(params.MaxDrawdown) * static_cast<Extended>(peak) * kOneHundredth) {
        // The weight covers the whole sequence, including the trades after the ruin. Leaving the
        // loop here keeps a sequence from being added twice.
        ruined += weight;
        break;
      }
    }
  }
  return static_cast<double>(100 * ruined);
}

// One strategy, filled by position, so the field order must match the table rows. Params() leaves
// the remaining simulation parameters at their defaults.
struct TStrategyCase {
  const char* Name;
  std::int32_t Deposit;
  std::int32_t AvgProfit;
  std::int32_t PercWins;
  std::int32_t MaxDrawdown;
  std::int32_t AvgLoss;
  std::int32_t NumTrades;

  [[nodiscard]] TSimulationParams Params() const {
    TSimulationParams params;
    params.Deposit = Deposit;
    params.AvgProfit = AvgProfit;
    params.PercWins = PercWins;
    params.MaxDrawdown = MaxDrawdown;
    params.AvgLoss = AvgLoss;
    params.NumTrades = NumTrades;
    return params;
  }
  // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const TStrategyCase& c, std::ostream* os) { *os << c.Name; }
};

class ExactRuinAgainstEnumeration : public ::testing::TestWithParam<TStrategyCase> {};

TEST_P(ExactRuinAgainstEnumeration, MatchesEverySequencePlayedOut) {
  const TSimulationParams params = GetParam().Params();
  const TExactRuinRisk exact = ComputeExactRuinRisk(params, TSizingMode::smNone);
  ASSERT_TRUE(exact.RiskPercent.has_value()) << exact.Reason;
  EXPECT_TRUE(exact.Reason.empty());
  const double expected = BruteForceRiskPercent(params);
  // The tolerance is relative, so an expected risk of 0 must be met exactly.
  EXPECT_NEAR(*exact.RiskPercent, expected, 1e-12 * expected);
}

// Deposit, AvgProfit, PercWins, MaxDrawdown, AvgLoss, NumTrades.
INSTANTIATE_TEST_SUITE_P(
    Strategies, ExactRuinAgainstEnumeration,
    ::testing::Values(
        TStrategyCase{"DefaultsOnASmallDeposit", 300, 55, 50, 30, 25, 14},
        TStrategyCase{"DefaultsSixteenTrades", 250, 55, 50, 30, 25, 16},
        // From a peak of 100 two losses drop exactly 50, the limit: not ruin.
        TStrategyCase{"DropExactlyAtTheLimit", 100, 10, 45, 50, 25, 14},
        TStrategyCase{"DropsAtTheLimitFromManyPeaks", 1000, 100, 50, 10, 100, 14},
        TStrategyCase{"UnevenPercentage47", 400, 30, 47, 25, 35, 14},
        TStrategyCase{"UnevenPercentage48", 400, 30, 48, 25, 35, 14},
        TStrategyCase{"MaxDrawdownZero", 1000, 20, 60, 0, 10, 14},
        TStrategyCase{"MaxDrawdownHundred", 100, 30, 40, 100, 40, 14},
        TStrategyCase{"MaxDrawdownOverHundred", 100, 30, 45, 150, 40, 14},
        TStrategyCase{"MaxDrawdownNegative", 100, 30, 50, -10, 40, 14},
        TStrategyCase{"NegativeLossGains", 200, -20, 30, 20, -5, 14},
        TStrategyCase{"BothOutcomesGain", 200, 20, 30, 10, -5, 14},
        TStrategyCase{"EveryTradeGainsAlike", 100, 10, 50, 20, -10, 14},
        TStrategyCase{"EveryTradeLosesAlike", 100, -10, 50, 20, 10, 14},
        TStrategyCase{"PercWinsZero", 500, 40, 0, 30, 30, 14},
        TStrategyCase{"PercWinsHundred", 500, 40, 100, 30, 30, 14},
        TStrategyCase{"PercWinsOverHundredLosingWins", 500, -40, 150, 30, 30, 14},
        TStrategyCase{"PercWinsNegative", 500, 40, -5, 30, 30, 14},
        TStrategyCase{"DepositZero", 0, 10, 50, 30, 10, 14},
        TStrategyCase{"DepositNegativeClimbingAboveZero", -100, 150, 50, 30, 10, 12},
        TStrategyCase{"DepositNegativeStayingBelowZero", -100, 10, 50, 30, 10, 12},
        TStrategyCase{"LargestAmounts", kMaxInt, kMaxInt, 50, 30, kMaxInt, 12},
        TStrategyCase{"LossOfTheSmallestIntegerGains", 1000, 10, 50, 30, kMinInt, 12},
        TStrategyCase{"ProfitOfTheSmallestIntegerLoses", kMaxInt, kMinInt, 70, 60, -7, 12},
        TStrategyCase{"NoTrades", 3000, 55, 50, 30, 25, 0},
        TStrategyCase{"NegativeTrades", 3000, 55, 50, 30, 25, -3}),
    [](const ::testing::TestParamInfo<TStrategyCase>& test) { return std::string(test.param.Name); });

// The strategy's own name stays empty in the table, since failures are reported under this
// struct's Name.
struct TKnownRiskCase {
  const char* Name;
  TStrategyCase Strategy;
  double RiskPercent;
};

// Values that follow from the rules alone, without any enumeration.
TEST(ExactRuinRisk, KnownValues) {
  // The win chance at 50 percent is slightly above one half, so this is about 49.999999 and not
  // 50. With a limit of 0 and a single trade, the risk is just the chance of a loss.
  const double lossChance50 = 100.0 * (1.0 - TradeWinProbability(50));
  const TKnownRiskCase cases[] = {
      {"two losses end exactly at the limit", {"", 100, 10, 0, 50, 25, 2}, 0.0},
      {"the third loss passes it", {"", 100, 10, 0, 50, 25, 3}, 100.0},
      {"a zero limit ruins at the first loss", {"", 100, 10, 50, 0, 10, 1}, lossChance50},
      {"a negative limit ruins even a win", {"", 100, 10, 100, -1, 10, 1}, 100.0},
      {"a limit of 100 holds a balance of zero", {"", 100, 10, 0, 100, 50, 2}, 0.0},
      {"a limit of 100 ruins a balance below zero", {"", 100, 10, 0, 100, 50, 3}, 100.0},
      {"only wins never ruin", {"", 100, 10, 100, 1, 1000, 40}, 0.0},
      {"the default strategy cannot lose 900 in 14 trades", {"", 3000, 55, 50, 30, 25, 14}, 0.0},
  };
  for (const TKnownRiskCase& c : cases) {
    const TExactRuinRisk exact = ComputeExactRuinRisk(c.Strategy.Params(), TSizingMode::smNone);
    ASSERT_TRUE(exact.RiskPercent.has_value()) << c.Name << ": " << exact.Reason;
    // Equality without tolerance: the certain outcomes must come out as exactly 0 or 100. With
    // losses of 50 from 100 and a limit of 100, the second leaves 0 and a drop of 100, which
    // holds; the third makes the drop 150, which is ruin.
    EXPECT_EQ(*exact.RiskPercent, c.RiskPercent) << c.Name;
  }
}

TEST(ExactRuinRisk, NotComputedForProportionalSizing) {
  const TSimulationParams params;
  for (const auto& [mode, reason] : {std::pair{TSizingMode::smSimple, "the sizing is Simple, not None"},
                                     std::pair{TSizingMode::smAutomatic, "the sizing is Automatic, not None"}}) {
    const TExactRuinRisk exact = ComputeExactRuinRisk(params, mode);
    EXPECT_FALSE(exact.RiskPercent.has_value());
    EXPECT_EQ(exact.Reason, reason);
    // No updates means the sizing is refused before any trade is computed.
    EXPECT_EQ(exact.StateUpdates, 0U);
  }
}

TEST(ExactRuinRisk, NotComputedWhereBalancesCanPassTheExactRangeOfADouble) {
  // A loss of −2^31 adds 2^31 per trade: 2^22 trades from a deposit of 0
  // reach 2^53 exactly, one more passes it.
  TSimulationParams params;
  params.Deposit = 0;
  params.AvgLoss = kMinInt;
  params.PercWins = 0;
  params.NumTrades = 1 << 22;
  // A tiny budget keeps the edge case cheap. Being refused for the budget, not for the range,
  // shows that the range check let 2^53 through.
  const TExactRuinBudget small{1000, 1000};
  const TExactRuinRisk atTheEdge = ComputeExactRuinRisk(params, TSizingMode::smNone, small);
  EXPECT_EQ(atTheEdge.Reason, "over the budget of 1000 state updates");

  ++params.NumTrades;
  const TExactRuinRisk past = ComputeExactRuinRisk(params, TSizingMode::smNone, small);
  EXPECT_FALSE(past.RiskPercent.has_value());
  EXPECT_EQ(past.Reason, "the balances can pass 2^53, beyond the exact range of a double");

  params.NumTrades = 1 << 22;
  // From −1 the gains would end at 2^53 − 1, yet a refusal is expected: the bound goes by the size
  // of the deposit, not its sign.
  params.Deposit = -1;
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smNone, small).Reason,
            "the balances can pass 2^53, beyond the exact range of a double");
}

TEST(ExactRuinRisk, StopsAtTheBudgetExactly) {
  const TSimulationParams params;  // the default strategy, 350 trades
  const TExactRuinRisk full = ComputeExactRuinRisk(params, TSizingMode::smNone);
  ASSERT_TRUE(full.RiskPercent.has_value()) << full.Reason;
  // Both figures are lowered by one below, and an unsigned zero would wrap round to an enormous
  // budget.
  ASSERT_GT(full.StateUpdates, 0U);
  ASSERT_GT(full.PeakLiveStates, 0U);

  // Both limits are inclusive: a budget equal to the use measured above must still give the
  // identical risk.
  const TExactRuinRisk justEnough =
      ComputeExactRuinRisk(params, TSizingMode::smNone, {full.StateUpdates, full.PeakLiveStates});
  ASSERT_TRUE(justEnough.RiskPercent.has_value()) << justEnough.Reason;
  EXPECT_EQ(*justEnough.RiskPercent, *full.RiskPercent);

  // Only one limit is lowered at a time, so the reason shows which of the two was hit.
  const TExactRuinRisk fewerUpdates =
      ComputeExactRuinRisk(params, TSizingMode::smNone, {full.StateUpdates - 1, full.PeakLiveStates});
  EXPECT_FALSE(fewerUpdates.RiskPercent.has_value());
  EXPECT_EQ(fewerUpdates.Reason, "over the budget of " + std::to_string(full.StateUpdates - 1) + " state updates");

  const TExactRuinRisk fewerStates =
      ComputeExactRuinRisk(params, TSizingMode::smNone, {full.StateUpdates, full.PeakLiveStates - 1});
  EXPECT_FALSE(fewerStates.RiskPercent.has_value());
  EXPECT_EQ(fewerStates.Reason, "over the budget of " + std::to_string(full.PeakLiveStates - 1) + " live states");
}

TEST(ExactRuinRisk, StopsPromptlyWhenAskedTo) {
  const TSimulationParams params;  // the default strategy, some 40 million updates
  const TExactRuinRisk unasked = ComputeExactRuinRisk(params, TSizingMode::smNone);
  ASSERT_TRUE(unasked.RiskPercent.has_value()) << unasked.Reason;
  // Leaves several check intervals in the run, so that a stop at the third question falls well
  // before the end.
  ASSERT_GT(unasked.StateUpdates, 8 * kStopCheckUpdates);

  // A check that never stops changes nothing, and is asked about once per
  // kStopCheckUpdates updates, not once per trade.
  std::uint64_t asked = 0;
  const TExactRuinRisk notStopped = ComputeExactRuinRisk(params, TSizingMode::smNone, {}, [&asked] {
    ++asked;
    return false;
  });
  ASSERT_TRUE(notStopped.RiskPercent.has_value());
  EXPECT_EQ(*notStopped.RiskPercent, *unasked.RiskPercent);
  EXPECT_EQ(notStopped.StateUpdates, unasked.StateUpdates);
  // The lower bound accepts questions up to twice as far apart as the interval. The extra one in
  // the upper bound leaves room for the question asked before the first update.
  EXPECT_GE(asked, unasked.StateUpdates / kStopCheckUpdates / 2);
  EXPECT_LE(asked, unasked.StateUpdates / kStopCheckUpdates + 1);

  // Stopped from the start: no work at all.
  const TExactRuinRisk atOnce = ComputeExactRuinRisk(params, TSizingMode::smNone, {}, [] { return true; });
  EXPECT_FALSE(atOnce.RiskPercent.has_value());
  EXPECT_EQ(atOnce.Reason, "stopped");
  EXPECT_EQ(atOnce.StateUpdates, 0U);

  // Stopped at the third question: within a check's worth of updates of it.
  asked = 0;
  const TExactRuinRisk midway = ComputeExactRuinRisk(params, TSizingMode::smNone, {}, [&asked] { return ++asked == 3; });
  EXPECT_FALSE(midway.RiskPercent.has_value());
  EXPECT_EQ(midway.Reason, "stopped");
  // The first question comes at 0 updates, as the stop from the start shows, so the third needs at
  // least two full intervals behind it and must come before a third is complete.
  EXPECT_GE(midway.StateUpdates, 2 * kStopCheckUpdates);
  EXPECT_LT(midway.StateUpdates, 3 * kStopCheckUpdates);
}

// Reads the register that controls rounding and the handling of denormals: MXCSR with SSE2, FPCR
// on AArch64. MXCSR also holds the sticky exception flags, so those are compared too. Other
// targets return a constant, and the comparison says nothing there.
std::uint64_t FloatingPointMode() {
#if defined(__SSE2__)
  return _mm_getcsr();
#elif defined(__aarch64__)
  std::uint64_t mode = 0;
  asm volatile("mrs %0, fpcr" : "=r"(mode));
  return mode;
#else
  return 0;
#endif
}

// A rounding or denormal mode left changed would alter the caller's later arithmetic on the same
// thread.
TEST(ExactRuinRisk, LeavesTheCallersFloatingPointModeAsItFoundIt) {
  const std::uint64_t before = FloatingPointMode();
  (void)ComputeExactRuinRisk(TSimulationParams{}, TSizingMode::smNone);
  EXPECT_EQ(FloatingPointMode(), before);
}

}  // namespace
}  // namespace quorvan
