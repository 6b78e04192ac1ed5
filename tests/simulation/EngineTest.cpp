#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "simulation/Exception.h"
#include "simulation/RuinSimulator.h"
#include "simulation/RunRules.h"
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

// Every run's record and, when `balances`, the balance after each of its
// trades, which has every run played by the general rules alone.
class TRecords final : public TRunObserver {
public:
  explicit TRecords(bool balances) : balances_(balances) {}
  void RunEnded(std::int32_t, const TRunRecord& record) override { records_.push_back(record); }
  bool WantsTradeBalances(std::int32_t) override { return balances_; }
  [[nodiscard]] const std::vector<TRunRecord>& Records() const { return records_; }

private:
  bool balances_;
  std::vector<TRunRecord> records_;
};

// No observer (runs side by side, in pairs or in turn), records kept (no
// lanes), and every balance handed over (the general rules).
TSimulationResult SimulateWith(const TSimulationParams& params, TSizingMode mode, const TRunRules& rules,
                               TRunObserver* observer) {
  const TFixedSeedClock clock(kSeed);
  TTradeRandom random;
  TScriptedHost host({mode});
  const TRuinSimulator simulator(clock);
  return observer != nullptr ? simulator.Run(params, rules, host, random, *observer)
                             : simulator.Run(params, rules, host, random);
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
  constexpr TRuinRule peak = TRuinRule::rrPeak;
  constexpr TRuinRule deposit = TRuinRule::rrDeposit;
  constexpr TSizingMode none = TSizingMode::smNone;
  constexpr TSizingMode simple = TSizingMode::smSimple;
  struct Case {
    TRuinRule ruin;
    TSizingMode mode;
    std::int32_t maxDrawdown;
    std::int32_t percWins;
    std::int32_t trades;
    std::int32_t ruined;
    double balancePerRun;
    const char* why;
  };
  const Case cases[] = {
      {peak, none, 0, 0, 10, 100, 3000.0 - 25, "any drop exceeds a zero limit: the first loss ruins"},
      {peak, none, -1, 100, 10, 100, 3000.0 + 55, "a negative limit ruins at the first trade, even a win"},
      {peak, none, 100, 0, 120, 0, 3000.0 - 120 * 25, "100% only ruins below zero: 0 is not below"},
      {peak, none, 100, 0, 121, 100, -25.0, "the first balance below zero ruins"},
      {peak, none, 10, 0, 12, 0, 3000.0 - 12 * 25, "a drop of exactly the limit (300) is not ruin"},
      {peak, none, 10, 0, 13, 100, 3000.0 - 13 * 25, "one loss beyond the limit is"},
      {peak, none, 110, 0, 132, 0, 3000.0 - 132 * 25, "above 100% the balance may go below zero: -300"},
      {peak, none, 110, 0, 133, 100, 3000.0 - 133 * 25, "until the drop passes 110% of the peak"},
      // A balance that never rises keeps its peak at the deposit: the two
      // rules agree there, and part only where it rises.
      {deposit, none, 0, 0, 10, 100, 3000.0 - 25, "from the deposit too, the first loss passes a zero limit"},
      {deposit, none, 10, 0, 12, 0, 3000.0 - 12 * 25, "a drop of exactly the limit below the deposit is not ruin"},
      {deposit, none, 10, 0, 13, 100, 3000.0 - 13 * 25, "one loss beyond it is"},
      {deposit, none, 100, 0, 121, 100, -25.0, "the first balance below zero ruins from the deposit too"},
      {deposit, none, -1, 100, 10, 0, 3000.0 + 10 * 55,
       "a win of 55 lifts the balance past the 30 above the deposit a limit of -1% asks for: no ruin"},
      {deposit, none, -2, 100, 10, 100, 3000.0 + 55,
       "short of the 60 above it that -2% asks for: ruin at the first win"},
      // Runs in mini lots are also played two at a time.
      {peak, simple, -5, 100, 10, 100, 3000.0 + 3 * 55, "three lots win 165: at once ruined from the peak"},
      {deposit, simple, -5, 100, 10, 0, 3000.0 + 7 * 3 * 55 + 3 * 4 * 55,
       "165 is past the 150 above the deposit that -5% asks for: ten wins of 3, then 4 lots"},
      {deposit, simple, -6, 100, 10, 100, 3000.0 + 3 * 55, "short of the 180 that -6% asks for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TSimulationParams params = Strategy(100, c.trades);
    params.MaxDrawdown = c.maxDrawdown;
    params.PercWins = c.percWins;
    TRunRules rules;
    rules.Ruin = c.ruin;
    TRecords records(false);
    TRecords balances(true);
    for (TRunObserver* observer : {static_cast<TRunObserver*>(nullptr), static_cast<TRunObserver*>(&records),
                                   static_cast<TRunObserver*>(&balances)}) {
      const TSimulationResult result = SimulateWith(params, c.mode, rules, observer);
      EXPECT_EQ(result.RuinedRuns, c.ruined);
      EXPECT_EQ(result.BalanceSum, 100 * c.balancePerRun);
    }
  }
}

// Where a balance rises and falls the rules part. A run of one block of
// the list +100, -150, +50 from a deposit of 1000 plays one of its three
// turns, each ending as its rule says: under a 12% limit the peak rule
// ruins every turn, at the peak's first drop of 150, the deposit rule only
// the turn that starts 150 below the deposit.
TEST(Engine, EachRuinRuleEndsTheRunsWhereItsReferenceSays) {
  struct TEnd {
    std::int32_t Trades;
    double Balance;
    bool Ruined;
    bool operator==(const TEnd&) const = default;
  };
  const struct {
    TRuinRule Ruin;
    std::vector<TEnd> Ends;
    const char* Why;
  } cases[] = {
      {TRuinRule::rrPeak,
       {{2, 950, true}, {1, 850, true}, {3, 1000, true}},
       "1100 then 950, 850 at once, 1150 then 1000: 150 below each peak is past 12% of it"},
      {TRuinRule::rrDeposit,
       {{3, 1000, false}, {1, 850, true}},
       "only 850 is more than 120 below the deposit; 950 is not"},
  };
  TSimulationParams params = Strategy(100, 3);
  params.Deposit = 1000;
  params.MaxDrawdown = 12;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TRunRules rules;
    rules.Ruin = c.Ruin;
    rules.TradeList = std::make_shared<const TTradeList>(TTradeList{{100, -150, 50}, 0});
    rules.Block = 3;
    for (const bool balances : {false, true}) {
      TRecords records(balances);
      static_cast<void>(SimulateWith(params, TSizingMode::smNone, rules, &records));
      std::vector<bool> seen(c.Ends.size(), false);
      for (const TRunRecord& record : records.Records()) {
        const auto end =
            std::find(c.Ends.begin(), c.Ends.end(), TEnd{record.Trades, record.EndingBalance, record.Ruined});
        ASSERT_NE(end, c.Ends.end()) << record.Trades << " trades to " << record.EndingBalance;
        seen[static_cast<std::size_t>(end - c.Ends.begin())] = true;
      }
      EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<std::ptrdiff_t>(c.Ends.size()))
          << "every turn of the list played";
    }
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

// One run of `trades` trades sized by `risk`, every trade a win (wins 100)
// or a loss (wins 0) of 50 or 25 from a deposit of 1000, never ruined by
// the deposit rule's 1000 % limit unless the test sets another.
TRunRecord PercentRun(const TPercentRisk& risk, std::int32_t wins, std::int32_t trades = 2,
                      std::int32_t deposit = 1000) {
  TSimulationParams params = Strategy(1, trades);
  params.Deposit = deposit;
  params.AvgProfit = 50;
  params.AvgLoss = 25;
  params.PercWins = wins;
  params.MaxDrawdown = 1000;
  TRunRules rules;
  rules.Ruin = TRuinRule::rrDeposit;
  rules.PercentRisk = risk;
  TRecords records(true);
  SimulateWith(params, TSizingMode::smSimple, rules, &records);
  return records.Records().at(0);
}

TPercentRisk Risk(double percent, TRiskBase base, std::optional<std::int64_t> steps = {},
                  std::optional<std::int64_t> maxSteps = {}) {
  TPercentRisk risk;
  risk.Percent = percent;
  risk.Base = base;
  risk.StepsPerLot = steps;
  risk.MaxSteps = maxSteps;
  return risk;
}

TEST(Engine, PercentSizingRisksItsShareOfTheBase) {
  const TRiskBase balance = TRiskBase::rbBalance;
  const TRiskBase deposit = TRiskBase::rbDeposit;
  struct Case {
    TPercentRisk risk;
    std::int32_t wins, trades, deposit;
    double ending;
    const char* why;
  };
  const Case cases[] = {
      // A loss of 2 % of 1000 is 20, a win twice that; then 2 % of 1040.
      {Risk(2, balance), 100, 2, 1000, 1081.6, "compounding: the second win risks 2 % of 1040"},
      {Risk(2, deposit), 100, 2, 1000, 1080.0, "a fixed amount: each win risks 2 % of the deposit"},
      {Risk(2, balance), 0, 2, 1000, 960.4, "the second loss takes 2 % of 980"},
      {Risk(2, deposit), 0, 2, 1000, 960.0, "each loss takes 20"},
      // 1.3 % of 1000 in steps of 0.1 lot: 13 of the 25 a lot loses is 5.2
      // steps, 5 taken; a win of 5 steps is 25. At 1025 again 5.33 steps.
      {Risk(1.3, balance, 10), 100, 2, 1000, 1050.0, "whole steps, the fraction dropped"},
      {Risk(0.1, balance, 1), 100, 2, 1000, 1100.0, "a risk of 0.04 lots still trades one"},
      {Risk(10, balance, 1, 2), 100, 2, 1000, 1200.0, "four lots bounded to two"},
      // Everything lost at the first trade: a base of zero risks nothing,
      // or the one step every position takes.
      {Risk(100, balance), 0, 3, 1000, 0.0, "a balance of zero stands still"},
      {Risk(100, balance, 1), 0, 3, 1000, -50.0, "in steps, one lot a trade below zero"},
      {Risk(5, deposit), 100, 3, 0, 0.0, "a deposit of zero risks nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const TRunRecord record = PercentRun(c.risk, c.wins, c.trades, c.deposit);
    EXPECT_EQ(record.EndingBalance, c.ending);
    EXPECT_EQ(record.Trades, c.trades);
    EXPECT_FALSE(record.Ruined);
  }
}

TEST(Engine, PercentSizingOfAListScalesEachEntryByTheUnit) {
  // Entries of +50.00 and −25.00 (in cents) taken in a block of two, in one
  // order or the other: 2 % of the balance per 25.00 of loss. From 1000 the
  // win adds 40 and the loss takes 2 % of 1040, or the loss 20 and the win
  // 4 % of 980: 1019.2 either way.
  TSimulationParams params = Strategy(5, 2);
  params.Deposit = 1000;
  TRunRules rules;
  rules.TradeList = std::make_shared<TTradeList>(TTradeList{{5000, -2500}, 2});
  rules.Block = 2;
  for (const auto& [base, ending] : {std::pair{TRiskBase::rbBalance, 1019.2}, std::pair{TRiskBase::rbDeposit, 1020.0}}) {
    TPercentRisk risk = Risk(2, base);
    risk.Unit = 2500;
    rules.PercentRisk = risk;
    TRecords records(false);
    const TSimulationResult result = SimulateWith(params, TSizingMode::smNone, rules, &records);
    for (const TRunRecord& record : records.Records()) {
      EXPECT_EQ(record.EndingBalance, ending);
      EXPECT_EQ(record.LongestLosingStreak, 1);
    }
    EXPECT_EQ(result.RunsCompleted, 5);
  }
}

TEST(Engine, PercentSizingOfAListInLotStepsCountsStepsOfTheUnitInCurrency) {
  // The same list in cents, 1.3 % of the balance in steps of 0.1 lot: 13 of
  // the 25.00 a lot loses is 5.2 steps, 5 taken, at 1000, 1025 and 987.5
  // alike; a step wins 2.50 or loses 1.25. Steps counted in ticks of the
  // unit would be 100 times too coarse: one step, 1002.5.
  TSimulationParams params = Strategy(5, 2);
  params.Deposit = 1000;
  TRunRules rules;
  rules.TradeList = std::make_shared<TTradeList>(TTradeList{{5000, -2500}, 2});
  rules.Block = 2;
  for (const TRiskBase base : {TRiskBase::rbBalance, TRiskBase::rbDeposit}) {
    TPercentRisk risk = Risk(1.3, base, 10);
    risk.Unit = 2500;
    rules.PercentRisk = risk;
    TRecords records(false);
    static_cast<void>(SimulateWith(params, TSizingMode::smNone, rules, &records));
    for (const TRunRecord& record : records.Records()) EXPECT_EQ(record.EndingBalance, 1012.5);
  }
}

TEST(Engine, PercentSizingThatCannotBePlayedIsRefusedBeforeAnyRun) {
  struct Case {
    double percent;
    double unit;
    std::int32_t avgLoss;
    std::optional<std::int64_t> steps, maxSteps;
    bool withList;
    const char* why;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0, 1, 25, {}, {}, false, "no risk at all"},
      {-1, 1, 25, {}, {}, false, "a negative risk"},
      {100.000001, 1, 25, {}, {}, false, "more than the whole base"},
      {nan, 1, 25, {}, {}, false, "not a number"},
      {1, 1, 0, {}, {}, false, "the two outcomes without a loss to size by"},
      {1, 0, 25, {}, {}, true, "a list without a risk unit"},
      {1, std::numeric_limits<double>::infinity(), 25, {}, {}, true, "an endless risk unit"},
      {1, 1, 25, 0, {}, false, "no steps to a lot"},
      {1, 1, 25, 10, 0, false, "a bound of no steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TSimulationParams params = Strategy(10, 10);
    params.AvgLoss = c.avgLoss;
    TRunRules rules;
    if (c.withList) rules.TradeList = std::make_shared<TTradeList>(TTradeList{{100, -100}, 0});
    TPercentRisk risk = Risk(c.percent, TRiskBase::rbBalance, c.steps, c.maxSteps);
    risk.Unit = c.unit;
    rules.PercentRisk = risk;
    TScriptedHost host;
    const TFixedSeedClock clock(kSeed);
    TTradeRandom random;
    EXPECT_THROW(TRuinSimulator(clock).Run(params, rules, host, random), std::invalid_argument);
    EXPECT_EQ(host.Log(), "");
  }
  // The whole base is a risk it may take.
  EXPECT_EQ(PercentRun(Risk(100, TRiskBase::rbDeposit), 100, 1).EndingBalance, 3000.0);
}

}  // namespace
}  // namespace quorvan
