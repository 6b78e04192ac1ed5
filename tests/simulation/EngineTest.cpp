#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "simulation/Exception.h"
#include "simulation/RuinSimulator.h"
#include "tests/reference/ReferenceModel.h"
#include "tests/simulation/ScriptedHost.h"

namespace quorvan {
namespace {

using testing::TScriptedHost;

constexpr std::uint32_t kSeed = 1;

TSimulationResult Simulate(const TSimulationParams& params, TSimulationHost& host) {
  const TFixedSeedClock clock(kSeed);
  TTradeRandom random;
  return TRuinSimulator(clock).Run(params, host, random);
}

TSimulationResult Simulate(const TSimulationParams& params, TSizingMode mode = TSizingMode::smNone) {
  TScriptedHost host({mode});
  return Simulate(params, host);
}

TSimulationParams Strategy(std::int32_t runs, std::int32_t trades) {
  TSimulationParams params;
  params.NumRuns = runs;
  params.NumTrades = trades;
  return params;
}

TEST(Engine, DefaultStrategyMatchesTheReferenceModel) {
  const TSimulationParams params = Strategy(2000, 350);
  TScriptedHost host;
  const TSimulationResult result = Simulate(params, host);
  TScriptedHost referenceHost;
  TTradeRandom random;
  const TSimulationResult expected = reference::RunReferenceModel(params, referenceHost, random, kSeed);
  EXPECT_EQ(result.RuinedRuns, expected.RuinedRuns);
  EXPECT_EQ(result.BalanceSum, expected.BalanceSum);
  EXPECT_EQ(result.RunsCompleted, 2000);
}

TEST(Engine, WithoutTradesEveryRunKeepsTheDepositAndNothingIsDrawn) {
  for (const std::int32_t trades : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    const TFixedSeedClock clock(kSeed);
    TTradeRandom random;
    TScriptedHost host({TSizingMode::smSimple});
    const TSimulationResult result = TRuinSimulator(clock).Run(Strategy(100, trades), host, random);
    EXPECT_EQ(result.RuinedRuns, 0);
    EXPECT_EQ(result.BalanceSum, 100 * 3000.0);
    TTradeRandom seeded;
    seeded.Seed(kSeed);
    EXPECT_EQ(random.State(), seeded.State()) << "no draw for " << trades << " trades";
  }
}

TEST(Engine, WinPercentageAtTheEnds) {
  TSimulationParams params = Strategy(100, 40);
  params.MaxDrawdown = 100;
  params.PercWins = 100;  // every trade wins, no run is ruined
  TSimulationResult result = Simulate(params);
  EXPECT_EQ(result.RuinedRuns, 0);
  EXPECT_EQ(result.BalanceSum, 100 * (3000.0 + 40 * 55));
  params.PercWins = 0;  // every trade loses: 40 × 25 = 1000 stays inside a 100% drawdown
  result = Simulate(params);
  EXPECT_EQ(result.RuinedRuns, 0);
  EXPECT_EQ(result.BalanceSum, 100 * (3000.0 - 40 * 25));
}

TEST(Engine, RuinTestAgainstTheDrawdownLimit) {
  struct Case {
    std::int32_t maxDrawdown;
    std::int32_t percWins;
    std::int32_t trades;
    std::int32_t ruined;
    double balancePerRun;
    const char* why;
  };
  const Case cases[] = {
      {0, 0, 10, 100, 3000.0 - 25, "any drop exceeds a zero limit: the first loss ruins"},
      {-1, 100, 10, 100, 3000.0 + 55, "a negative limit ruins at the first trade, even a win"},
      {100, 0, 120, 0, 3000.0 - 120 * 25, "100% only ruins below zero: 0 is not below"},
      {100, 0, 121, 100, -25.0, "the first balance below zero ruins"},
      {10, 0, 12, 0, 3000.0 - 12 * 25, "a drop of exactly the limit (300) is not ruin"},
      {10, 0, 13, 100, 3000.0 - 13 * 25, "one loss beyond the limit is"},
      {110, 0, 132, 0, 3000.0 - 132 * 25, "above 100% the balance may go below zero: -300"},
      {110, 0, 133, 100, 3000.0 - 133 * 25, "until the drop passes 110% of the peak"},
  };
  for (const Case& c : cases) {
    TSimulationParams params = Strategy(100, c.trades);
    params.MaxDrawdown = c.maxDrawdown;
    params.PercWins = c.percWins;
    const TSimulationResult result = Simulate(params);
    EXPECT_EQ(result.RuinedRuns, c.ruined) << c.why;
    EXPECT_EQ(result.BalanceSum, 100 * c.balancePerRun) << c.why;
  }
}

TEST(Engine, StopDuringTheFirstRunCountsExactlyThatRun) {
  TScriptedHost host({TSizingMode::smNone}, /*stopAfterRuns=*/1);
  const TSimulationResult result = Simulate(Strategy(1000, 350), host);
  EXPECT_EQ(result.RunsCompleted, 1);
  EXPECT_EQ(host.Log(), "SMF0S");  // stop asked before every run, the mode once per run
}

TEST(Engine, AStopBeforeTheFirstRunCarriesOutNone) {
  TScriptedHost host({TSizingMode::smNone}, /*stopAfterRuns=*/0);
  const TSimulationResult result = Simulate(Strategy(1000, 350), host);
  EXPECT_EQ(result.RunsCompleted, 0);
  EXPECT_EQ(result.BalanceSum, 0.0);
  EXPECT_EQ(host.Log(), "S");
}

TEST(Engine, TheSizingModeIsTakenOncePerRun) {
  TSimulationParams params = Strategy(100, 3);
  params.PercWins = 100;
  params.AvgProfit = 1000;
  TScriptedHost host({TSizingMode::smNone, TSizingMode::smSimple});
  const TSimulationResult result = Simulate(params, host);
  // None: 3 × 1000 per run. Simple: lots 3, 6, 12 → 3000 + 21000.
  EXPECT_EQ(result.BalanceSum, (3000.0 + 3000) + 99 * (3000.0 + 21000));
}

TEST(Engine, EveryRunStartsInMiniLots) {
  TSimulationParams params = Strategy(100, 3);
  params.PercWins = 100;
  params.AvgProfit = 1000;
  // Mini lots 3 then 6 take the balance to 12000; at the switch (10000) the
  // third trade is one standard lot: 10 × 1000. Carrying the switch into
  // the next run would start it in standard lots and end it elsewhere.
  const TSimulationResult result = Simulate(params, TSizingMode::smAutomatic);
  EXPECT_EQ(result.BalanceSum, 100 * 22000.0);
}

TEST(Engine, LotCountIsBoundedAndNeverBelowOne) {
  TSimulationParams params = Strategy(100, 1);
  params.PercWins = 100;
  struct Case {
    std::int32_t perLot;
    std::int32_t maxLots;
    std::int32_t deposit;
    double balance;
    const char* why;
  };
  const Case cases[] = {
      {1000, 100, 3000, 3000.0 + 3 * 55, "balance ÷ per-lot, truncated"},
      {1000, 100, 999, 999.0 + 55, "a quotient below one is raised to one"},
      {1000, 2, 3000, 3000.0 + 2 * 55, "bounded by the maximum"},
      {1000, 0, 3000, 3000.0 + 55, "a maximum of zero still trades one lot"},
      {1000, -5, 3000, 3000.0 + 55, "so does a negative one"},
      {-1000, 100, 3000, 3000.0 + 55, "a negative quotient becomes one lot"},
      {1000, 100, -3000, -3000.0 + 55, "so does a negative balance"},
  };
  for (const Case& c : cases) {
    params.PerLot = c.perLot;
    params.MaxLots = c.maxLots;
    params.Deposit = c.deposit;
    params.MaxDrawdown = 1000;
    EXPECT_EQ(Simulate(params, TSizingMode::smSimple).BalanceSum, 100 * c.balance) << c.why;
  }
}

TEST(Engine, ZeroPerLotIsADivisionFault) {
  TSimulationParams params = Strategy(100, 10);
  params.PerLot = 0;
  EXPECT_THROW((void)Simulate(params, TSizingMode::smSimple), EZeroDivide);
  EXPECT_THROW((void)Simulate(params, TSizingMode::smAutomatic), EZeroDivide);
  EXPECT_NO_THROW((void)Simulate(params, TSizingMode::smNone));  // None never divides
  params.Deposit = 0;
  EXPECT_THROW((void)Simulate(params, TSizingMode::smSimple), EInvalidOp);  // 0 ÷ 0
  // Ten times -2^31 wraps to a zero standard-lot divisor once the switch is reached.
  params.Deposit = 3000;
  params.PerLot = std::numeric_limits<std::int32_t>::min();
  params.Switch = 3000;
  EXPECT_THROW((void)Simulate(params, TSizingMode::smAutomatic), EZeroDivide);
}

TEST(Engine, TheSameSeedReproducesTheSameResult) {
  const TSimulationParams params = Strategy(500, 350);
  const TSimulationResult first = Simulate(params, TSizingMode::smSimple);
  const TSimulationResult second = Simulate(params, TSizingMode::smSimple);
  EXPECT_EQ(first.RuinedRuns, second.RuinedRuns);
  EXPECT_EQ(first.BalanceSum, second.BalanceSum);
}

}  // namespace
}  // namespace quorvan
