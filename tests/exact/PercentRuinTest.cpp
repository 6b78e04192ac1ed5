// The exact risk of percent sizing against every path of short runs, played
// trade by trade with the engine's arithmetic, and against the engine's own
// runs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "exact/ExactRuinRisk.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/PercentAmount.h"
#include "simulation/RuinSimulator.h"
#include "simulation/SeedClock.h"
#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

// An optional left empty puts no lot step or cap into the rules, so a case names only the limits
// it tests. The trade list and `Unit` keep their defaults here; a test that needs them sets them
// afterwards.
TRunRules PercentRules(double percent, TRiskBase base, TRuinRule ruin, std::optional<std::int64_t> steps = {},
                       std::optional<std::int64_t> maxSteps = {}) {
  TPercentRisk risk;
  risk.Percent = percent;
  risk.Base = base;
  risk.StepsPerLot = steps;
  risk.MaxSteps = maxSteps;
  TRunRules rules;
  rules.Ruin = ruin;
  rules.PercentRisk = risk;
  return rules;
}

// The chance of ruin summed over every sequence of wins and losses, each
// trade played from the one before as the engine plays it.
class TEveryPath {
public:
  // Both arguments are kept by reference, so they must outlive the object; the tests use it within
  // a single expression. The win chance comes from `TradeWinProbability` and not from `PercWins` /
  // 100, because the generator's draw is not exactly the nominal percentage.
  TEveryPath(const TSimulationParams& params, const TRunRules& rules)
      : params_(params), rules_(rules), pWin_(TradeWinProbability(params.PercWins)) {}

  // The first peak is the deposit itself, so under the peak rule a loss on the first trade is
  // already measured from it.
  double Ruined() { return Play(params_.Deposit, params_.Deposit, 0, 1.0); }

private:
  // Returns the part of `mass` that ends in ruin from this state on. The two branches share no
  // sequence, so their sums add up without double counting. The work doubles with each trade, up
  // to 65536 sequences for 16 trades, which is why the cases stay short.
  double Play(double balance, double peak, std::int32_t trade, double mass) {
    // A path that reaches the last trade unruined adds nothing. Dropping a branch of no chance
    // also keeps runs with only one possible outcome from doubling.
    if (trade == params_.NumTrades || mass == 0.0) return 0.0;
    return Step(balance, peak, trade, mass * pWin_, params_.AvgProfit) +
           Step(balance, peak, trade, mass * (1.0 - pWin_), -params_.AvgLoss);
  }

  // Plays one outcome, whose chance `mass` already includes. A ruined path returns its whole mass
  // and goes no further, so each sequence counts once, at its first ruin.
  double Step(double balance, double peak, std::int32_t trade, double mass, double outcome) {
    const TPercentRisk& risk = *rules_.PercentRisk;
    const double deposit = params_.Deposit;
    // The balance as base makes the risk compound, while the deposit keeps it fixed: 1 % of a
    // deposit of 3000 stays 30 lost or 30 × 55 / 25 = 66 won on every trade.
    const double base = risk.Base == TRiskBase::rbBalance ? balance : deposit;
    // The sum is taken in extended precision and rounded to a double after every trade. Carrying
    // the extended value on would let balances drift from the engine's and could tip a path that
    // ends close to the limit.
    const double next =
        StoreAsDouble(static_cast<Extended>(balance) + PercentAmount(base, risk, outcome, params_.AvgLoss, 1));
    // The peak is raised before the ruin check, so a trade that sets a new peak has a drop of 0
    // and cannot ruin under the peak rule.
    const double nextPeak = std::max(peak, next);
    const double reference = rules_.Ruin == TRuinRule::rrPeak ? nextPeak : deposit;
    const Extended limit = static_cast<Extended>(params_.MaxDrawdown) * static_cast<Extended>(reference) * kOneHundredth;
    // The comparison is strict: a drop equal to the limit plays on. With a `MaxDrawdown` of 0 the
    // limit is 0, so standing at the peak survives and any drop below it ruins.
    if (static_cast<Extended>(reference) - static_cast<Extended>(next) > limit) return mass;
    return Play(next, nextPeak, trade + 1, mass);
  }

  const TSimulationParams& params_;
  const TRunRules& rules_;
  double pWin_;
};

// The average win and loss are not set and keep their defaults of 55 and 25, so the cases differ
// only in the arguments and the rules.
TSimulationParams Strategy(std::int32_t deposit, std::int32_t wins, std::int32_t drawdown, std::int32_t trades) {
  TSimulationParams params;
  params.Deposit = deposit;
  params.PercWins = wins;
  params.MaxDrawdown = drawdown;
  params.NumTrades = trades;
  return params;
}

TEST(PercentRuin, AgreesWithEveryPathOfShortRuns) {
  const TRiskBase balance = TRiskBase::rbBalance;
  const TRiskBase deposit = TRiskBase::rbDeposit;
  const TRuinRule peak = TRuinRule::rrPeak;
  const TRuinRule fromDeposit = TRuinRule::rrDeposit;
  struct Case {
    TSimulationParams params;
    TRunRules rules;
    const char* why;
  };
  const Case cases[] = {
      {Strategy(3000, 40, 10, 16), PercentRules(3, balance, peak), "compounding under the peak rule"},
      {Strategy(3000, 40, 10, 16), PercentRules(3, balance, fromDeposit), "compounding under the deposit rule"},
      {Strategy(3000, 45, 8, 16), PercentRules(2.5, deposit, peak), "a fixed amount under the peak rule"},
      {Strategy(3000, 30, 12, 16), PercentRules(2.5, deposit, fromDeposit), "a fixed amount, the deposit rule"},
      {Strategy(1000, 45, 8, 16), PercentRules(1.7, deposit, peak), "a fixed amount with cents"},
      {Strategy(1000, 45, 8, 16), PercentRules(1.7, deposit, fromDeposit), "the same under the deposit rule"},
      {Strategy(1000, 35, 15, 15), PercentRules(1.3, balance, peak, 10), "lot steps, floored"},
      {Strategy(1000, 35, 5, 15), PercentRules(0.1, balance, fromDeposit, 1), "one lot at least"},
      {Strategy(1000, 50, 20, 15), PercentRules(10, balance, peak, 1, 2), "bounded to two lots"},
      {Strategy(777, 50, 30, 14), PercentRules(33.3, balance, peak), "large risks, odd balances"},
      {Strategy(1000, 50, 0, 12), PercentRules(1, balance, peak), "no drop allowed"},
      {Strategy(1000, 0, 30, 12), PercentRules(100, balance, fromDeposit), "everything lost at once"},
      {Strategy(1000, 100, 30, 12), PercentRules(5, balance, peak), "every trade a win"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The path walk knows no sizing mode, so agreement also shows that `smSimple` does not change
    // the result once a percent risk is set.
    const TExactRuinRisk exact = ComputeExactRuinRisk(c.params, TSizingMode::smSimple, c.rules);
    ASSERT_TRUE(exact.RiskPercent.has_value()) << exact.Reason;
    const double expected = 100 * TEveryPath(c.params, c.rules).Ruined();
    // The tolerance is relative, so small risks are held to the same twelve digits as large ones.
    // The floor of 1e-300 keeps it above zero where no path ruins, and there still demands
    // practically 0.
    EXPECT_NEAR(*exact.RiskPercent, expected, 1e-12 * std::max(expected, 1e-300));
  }
}

// The engine's estimate over 50000 runs lies within the 99.9 % interval
// around the exact risk (z = 3.2905).
TEST(PercentRuin, AgreesWithTheEngine) {
  struct Case {
    TSimulationParams params;
    TRunRules rules;
    const char* why;
  };
  const Case cases[] = {
      {Strategy(3000, 42, 20, 60), PercentRules(2, TRiskBase::rbBalance, TRuinRule::rrPeak), "compounding, peak"},
      {Strategy(3000, 38, 15, 60), PercentRules(1.7, TRiskBase::rbBalance, TRuinRule::rrDeposit, 100),
       "lot steps, deposit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TSimulationParams params = c.params;
    params.NumRuns = 50000;
    const TExactRuinRisk exact = ComputeExactRuinRisk(params, TSizingMode::smNone, c.rules);
    ASSERT_TRUE(exact.RiskPercent.has_value()) << exact.Reason;
    const double risk = *exact.RiskPercent / 100;
    // At least 500 ruined runs of the 50000 are then expected, enough for the normal approximation
    // behind the interval. It also keeps the interval from shrinking to nothing at a risk of 0.
    ASSERT_GT(risk, 0.01);
    // The host never asks to stop, because the share below divides by all of `NumRuns` and an
    // early end would make it too low.
    class THost final : public TSimulationHost {
    public:
      TSizingMode SizingMode() override { return TSizingMode::smNone; }
      bool StopRequested() override { return false; }
      void RunFinished(std::int32_t) override {}
    } host;
    // The fixed seed repeats the same runs each time. With a changing seed, a correct engine would
    // still leave a 99.9 % interval about once in a thousand tries.
    const TFixedSeedClock clock(20261226);
    TTradeRandom random;
    const TSimulationResult result = TRuinSimulator(clock).Run(params, c.rules, host, random);
    const double share = static_cast<double>(result.RuinedRuns) / params.NumRuns;
    // At a risk of 0.2, for example, the allowed distance is 3.2905 × √(0.2 × 0.8 / 50000), about
    // 0.0059.
    EXPECT_NEAR(share, risk, 3.2905 * std::sqrt(risk * (1 - risk) / params.NumRuns));
  }
}

TEST(PercentRuin, ComputesTheDefaultsWhereTheStatesStayFew) {
  // 1 % a trade, 350 trades of the defaults with 35 % winning trades. The
  // fixed amounts of 1 % of 3000 are whole, one lot of 66 or 30; the
  // compounding balances under the deposit rule stay some 40000 states. Under
  // the peak rule every balance of a count of wins takes a peak of its own,
  // far past the budget.
  struct Case {
    TRuinRule ruin;
    TRiskBase base;
    bool computed;
  };
  const Case cases[] = {
      {TRuinRule::rrPeak, TRiskBase::rbDeposit, true},
      {TRuinRule::rrDeposit, TRiskBase::rbDeposit, true},
      {TRuinRule::rrDeposit, TRiskBase::rbBalance, true},
      {TRuinRule::rrPeak, TRiskBase::rbBalance, false},
  };
  for (const Case& c : cases) {
    TSimulationParams params;
    params.PercWins = 35;
    // No budget is passed, so the default one decides which cases are computed.
    const TExactRuinRisk exact = ComputeExactRuinRisk(params, TSizingMode::smNone, PercentRules(1, c.base, c.ruin));
    EXPECT_EQ(exact.RiskPercent.has_value(), c.computed) << exact.Reason;
    if (!c.computed) {
      EXPECT_EQ(exact.Reason, "over the budget of 800000000 state updates");
    }
  }
}

// Each refusal is told apart by its exact text, since an empty risk alone would not show which
// check gave it.
TEST(PercentRuin, SaysWhyWhereItIsNotComputed) {
  TSimulationParams params;
  TRunRules list = PercentRules(1, TRiskBase::rbBalance, TRuinRule::rrPeak);
  list.TradeList = std::make_shared<TTradeList>(TTradeList{{100, -50}, 0});
  // The unit matches the list's one loss of 50.
  list.PercentRisk->Unit = 50;
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smNone, list).Reason,
            "percent sizing of a trade list is not computed exactly");

  // Risking the whole balance at 2147483647 won per 1 lost multiplies it by 2^31 with each win.
  // From about 2^31 the 33rd win in a row reaches some 2^1054, past the largest double, just under
  // 2^1024.
  TSimulationParams huge;
  huge.Deposit = std::numeric_limits<std::int32_t>::max();
  huge.AvgProfit = std::numeric_limits<std::int32_t>::max();
  huge.AvgLoss = 1;
  huge.MaxDrawdown = 100;
  EXPECT_EQ(ComputeExactRuinRisk(huge, TSizingMode::smNone, PercentRules(100, TRiskBase::rbBalance, TRuinRule::rrPeak))
                .Reason,
            "a balance can pass the range of a double");

  // The reason must name the caller's budget, not the default one.
  TExactRuinBudget small;
  small.MaxStateUpdates = 1000;
  const TExactRuinRisk over =
      ComputeExactRuinRisk(params, TSizingMode::smNone, PercentRules(1, TRiskBase::rbBalance, TRuinRule::rrPeak), small);
  EXPECT_FALSE(over.RiskPercent.has_value());
  EXPECT_EQ(over.Reason, "over the budget of 1000 state updates");

  // The empty braces keep the default budget, so that the callback, which asks to stop whenever it
  // is called, is the only thing changed.
  const TExactRuinRisk stopped = ComputeExactRuinRisk(
      params, TSizingMode::smNone, PercentRules(1, TRiskBase::rbBalance, TRuinRule::rrPeak), {}, [] { return true; });
  EXPECT_EQ(stopped.Reason, kStoppedReason);

  // Lots are sized by what one lot loses, so with a loss of 0 no number of lots puts 1 % at risk.
  TSimulationParams noLoss;
  noLoss.AvgLoss = 0;
  EXPECT_EQ(ComputeExactRuinRisk(noLoss, TSizingMode::smNone, PercentRules(1, TRiskBase::rbBalance, TRuinRule::rrPeak))
                .Reason,
            "the percent sizing cannot be played");
}

}  // namespace
}  // namespace quorvan
