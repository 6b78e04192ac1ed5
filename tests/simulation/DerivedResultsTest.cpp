/*
 * Checks the figures derived from a finished simulation, and the texts made of them, against
 * values worked out by hand. No simulation is played: Outcome builds a result directly, and the
 * tests pass it, with a parameter set where one is needed, to the arithmetic first and then to the
 * functions that format it. Numbers are compared exactly, without a tolerance, so a change of
 * rounding or precision can fail a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "simulation/DerivedResults.h"
#include "simulation/ErrorText.h"
#include "simulation/Exception.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/ResultTexts.h"

namespace quorvan {
namespace {

// The balance is the sum over the runs, not their average, so callers multiply: 100 * 25.0 over
// 100 runs averages 25.
TSimulationResult Outcome(std::int32_t ruined, double balanceSum, std::int32_t runs) {
  TSimulationResult result;
  result.RuinedRuns = ruined;
  result.BalanceSum = balanceSum;
  result.RunsCompleted = runs;
  return result;
}

TEST(RunCount, IsClampedToOneHundredThroughOneMillion) {
  EXPECT_EQ(ClampRunCount(99), 100);
  EXPECT_EQ(ClampRunCount(100), 100);
  EXPECT_EQ(ClampRunCount(-5), 100);
  EXPECT_EQ(ClampRunCount(std::numeric_limits<std::int32_t>::min()), 100);
  EXPECT_EQ(ClampRunCount(10000), 10000);
  EXPECT_EQ(ClampRunCount(1000000), 1000000);
  EXPECT_EQ(ClampRunCount(1000001), 1000000);
  EXPECT_EQ(ClampRunCount(std::numeric_limits<std::int32_t>::max()), 1000000);
}

TEST(ProfitPerTrade, IsTheExpectedProfitOfOneLot) {
  TSimulationParams params;  // the window's defaults
  // Half the trades win: 50 × 55 × 0.01 − 50 × 25 × 0.01 = 27.5 − 12.5 = 15.
  EXPECT_EQ(ProfitPerTrade(params), 15.0);
  params.PercWins = 0;
  EXPECT_EQ(ProfitPerTrade(params), -25.0);
  params.PercWins = 100;
  EXPECT_EQ(ProfitPerTrade(params), 55.0);
  params.PercWins = 150;  // used as it is
  // The losing share becomes 100 − 150 = −50, so the loss term adds: 82.5 + 12.5 = 95.
  EXPECT_EQ(ProfitPerTrade(params), 150 * 55 * 0.01 + 50 * 25 * 0.01);
  // Extreme operands do not overflow: they are converted before the products.
  params.PercWins = std::numeric_limits<std::int32_t>::max();
  params.AvgProfit = std::numeric_limits<std::int32_t>::max();
  params.AvgLoss = 0;
  // The square of 2^31 − 1 is odd and just below 2^62, more digits than a double's 53 bits hold,
  // so the expected value is also computed in Extended and rounded to double at the end.
  const Extended largest = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(ProfitPerTrade(params), static_cast<double>(largest * largest * kOneHundredth));
}

TEST(DerivedResults, DivideByTheRunsCarriedOut) {
  TSimulationParams params;
  const TSimulationResult stopped = Outcome(1, 3600.0, 1);  // stopped after the first run
  EXPECT_EQ(RiskOfRuin(stopped), 100.0);
  EXPECT_EQ(AverageBalance(stopped), 3600);
  // The default deposit is 3000: (3600 − 3000) / 3000 is 20 %.
  EXPECT_EQ(ReturnPercent(stopped, params), 20.0);

  const TSimulationResult full = Outcome(3, 400 * 3000.0 + 399.0, 400);
  EXPECT_EQ(RiskOfRuin(full), 0.75);
  EXPECT_EQ(AverageBalance(full), 3000);  // 3000.9975 truncates
}

TEST(DerivedResults, AverageBalanceTruncatesTowardZeroAndKeepsEveryDigit) {
  EXPECT_EQ(AverageBalance(Outcome(0, -2999.0 * 2 - 1, 2)), static_cast<Extended>(-2999.0L));    // -2999.5 goes up
  EXPECT_EQ(AverageBalance(Outcome(0, 2147483648.0, 1)), static_cast<Extended>(2147483648.0L));  // one past 32 bits
  // This is 2^32 + 5, so a conversion keeping the low 32 bits would give 5.
  EXPECT_EQ(AverageBalance(Outcome(0, 4294967296.0 + 5, 1)), static_cast<Extended>(4294967301.0L));
  EXPECT_EQ(AverageBalance(Outcome(0, 1e20, 1)), static_cast<Extended>(1e20L));  // beyond 64 bits
  // The extended quotient, not the double one, which would end in ...304.
  EXPECT_EQ(AverageBalance(Outcome(0, 0x1p60, 3)), static_cast<Extended>(384307168202282325.0L));
}

TEST(DerivedResults, ZeroDepositMakesTheReturnAFault) {
  TSimulationParams params;
  params.Deposit = 0;
  // A nonzero gain over zero is a division by zero, while zero over zero is an invalid operation,
  // hence two exception types.
  EXPECT_THROW((void)ReturnPercent(Outcome(0, 500.0, 1), params), EZeroDivide);
  EXPECT_THROW((void)ReturnPercent(Outcome(0, 0.0, 100), params), EInvalidOp);  // 0 ÷ 0
}

TEST(DerivedResults, NoRunsIsAFaultNotANaN) {
  EXPECT_THROW((void)RiskOfRuin(Outcome(0, 0.0, 0)), EInvalidOp);
  EXPECT_THROW((void)RiskOfRuin(Outcome(2, 0.0, 0)), EZeroDivide);
}

TEST(ResultTexts, ZeroResultsKeepTheSignsOfTheHardware) {
  // x − x is +0 when rounding to nearest: an average equal to a positive
  // deposit returns "0.0%", never "-0.0%", and an even trade gains +0. A
  // negative deposit then divides +0 into −0.
  TSimulationParams params;
  params.Deposit = 25;
  params.AvgLoss = 55;
  // The sign bit is tested because +0 and −0 compare equal.
  EXPECT_FALSE(std::signbit(ProfitPerTrade(params)));
  EXPECT_EQ(MakeResultTexts(Outcome(0, 100 * 25.0, 100), params, '.').ReturnText, "0.0%");
  params.Deposit = -25;
  EXPECT_EQ(MakeResultTexts(Outcome(0, 100 * -25.0, 100), params, '.').ReturnText, "-0.0%");
}

TEST(ResultTexts, EachValueGoesThroughItsOwnFormatter) {
  TSimulationParams params;
  params.PercWins = 45;
  params.AvgLoss = 26;  // (45 × 55 − 55 × 26) × 0.01 = 10.45
  // The comma passed here shows up in the profit per trade alone; the percentages keep their
  // period.
  const TResultTexts texts = MakeResultTexts(Outcome(3, 2000 * 3150.0, 2000), params, ',');
  EXPECT_EQ(texts.RiskOfRuinText, "0.1%");  // 0.15 lies below the tie
  EXPECT_EQ(texts.BalanceText, "3150");
  EXPECT_EQ(texts.ReturnText, "5.0%");
  EXPECT_EQ(texts.ProfitPerTradeText, "10,45");
}

TEST(ResultTexts, BalanceTextHasEveryDigitOfTheAverage) {
  const TSimulationParams params;
  // 100 runs of 350 winning trades of 10000000 from 3000: each ends at 3500003000.
  EXPECT_EQ(MakeResultTexts(Outcome(0, 100 * 3500003000.0, 100), params, '.').BalanceText, "3500003000");
  EXPECT_EQ(AverageBalanceText(Outcome(0, 100 * 2147483702.0, 100)), "2147483702");
  EXPECT_EQ(AverageBalanceText(Outcome(0, -100 * 2147483702.0, 100)), "-2147483702");
  // Truncation leaves zero, and the text must not keep the minus sign.
  EXPECT_EQ(AverageBalanceText(Outcome(0, -99.0, 100)), "0");  // -0.99
  EXPECT_EQ(AverageBalanceText(Outcome(0, 3e20, 3)), "100000000000000000000");
}

// The last character decides: codes up to the period's 0x2E add nothing, as with the parenthesis
// (0x29) and the hyphen (0x2D). An empty message stays empty.
TEST(ErrorReportText, AppendsAPeriodUnlessTheMessageEndsInPunctuationOrBelow) {
  const std::pair<std::string, std::string> cases[] = {
      {EZeroDivide().Message(), "Floating point division by zero."},
      {EInvalidOp().Message(), "Invalid floating point operation."},
      {EOverflow().Message(), "Floating point overflow."},
      {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
      {"Already ended.", "Already ended."},
      {"ends in a parenthesis)", "ends in a parenthesis)"},
      {"ends in percent%", "ends in percent%"},
      {"ends in a hyphen-", "ends in a hyphen-"},
      {"ends in a slash/", "ends in a slash/."},  // '/' is 0x2F, above the period
      {"''", "''"},                               // the empty-field message's own quote
      {"", ""},
  };
  // The message is streamed so that a failure names its case, as the whole table shares this one
  // check.
  for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorReportText(message), shown) << message;
}

}  // namespace
}  // namespace quorvan
