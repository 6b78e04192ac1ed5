// The choices behind the report's charts that are numbers: when a balance
// axis is logarithmic, which colour step a risk falls in, and where the
// deposit rule's ruin floor lies.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "report/BalanceAxis.h"
#include "report/RiskSteps.h"
#include "report/RuinFloor.h"

namespace quorvan {
namespace {

TEST(BalanceAxis, LogarithmicOnlyWhenEveryBalanceIsPositiveAndTheySpreadOverThirtyTimes) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* Why;
    std::vector<double> Balances;
    bool Logarithmic;
  } cases[] = {
      {"no balance", {}, false},
      {"one balance", {3000}, false},
      {"29 times", {1000, 5000, 29000}, false},
      {"exactly 30 times is not more", {1000, 30000}, false},
      {"31 times", {1000, 5000, 31000}, true},
      {"the spread of compounding", {2900, 8000, 2000000}, true},
      {"a balance of zero has no logarithm", {0, 1000, 900000}, false},
      {"nor one below zero", {-50, 1000, 900000}, false},
      {"not a number", {kNaN, 1000, 900000}, false},
      {"small balances spread as far", {0.5, 16}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(WantsLogBalanceAxis(c.Balances), c.Logarithmic) << c.Why;
}

TEST(RiskSteps, EachRiskFallsInTheStepItsLegendStates) {
  const struct {
    double Risk;
    std::string Label;
  } cases[] = {
      {0.0, "0%, no run ruined"}, {0.01, "under 1%"}, {0.99, "under 1%"}, {1.0, "1–2%"},  // a step holds its start
      {1.99, "1–2%"},           {2.0, "2–5%"},      {7.6, "5–10%"},     {10.0, "10–20%"}, {19.9, "10–20%"},
      {20.0, "20–50%"},         {49.99, "20–50%"},  {50.0, "50% and more"}, {100.0, "50% and more"},
      {-1.0, "0%, no run ruined"},  // no point has it; counted as none
  };
  for (const auto& c : cases) EXPECT_EQ(kRiskSteps[RiskStepOf(c.Risk)].Label, c.Label) << c.Risk;
  EXPECT_EQ(RiskStepOf(std::numeric_limits<double>::quiet_NaN()), 0U);
  // The steps the grid must keep apart do not share a colour.
  for (std::size_t i = 1; i < kRiskSteps.size(); ++i) {
    EXPECT_NE(kRiskSteps[i].Colour, kRiskSteps[i - 1].Colour) << i;
    EXPECT_LE(kRiskSteps[i - 1].From, kRiskSteps[i].From) << i;
  }
}

TEST(RuinFloor, TheDepositLessTheLimitUnderTheDepositRuleOnly) {
  TSimulationParams params;
  EXPECT_EQ(RuinFloor(TRuinRule::rrPeak, params), std::nullopt) << "the floor moves with each run's peak";
  const struct {
    std::int32_t Deposit;
    std::int32_t Limit;
    double Floor;
  } cases[] = {
      {3000, 30, 2100.0},       // the window's defaults
      {3333, 27, 2433.09},      // no whole amount
      {3000, 0, 3000.0},        // any fall below the deposit ruins
      {3000, 100, 0.0},         // ruin below zero
      {3000, 150, -1500.0},     // a limit past 100% lets the balance go negative
      {2147483647, 1, 2126008810.53},  // the product beyond 32 bits
  };
  for (const auto& c : cases) {
    params.Deposit = c.Deposit;
    params.MaxDrawdown = c.Limit;
    const std::optional<double> floor = RuinFloor(TRuinRule::rrDeposit, params);
    ASSERT_TRUE(floor.has_value());
    EXPECT_DOUBLE_EQ(*floor, c.Floor) << c.Deposit << " " << c.Limit;
  }
}

}  // namespace
}  // namespace quorvan
