// The library engine against the plain reference model on many parameter
// sets, with fixed seeds: every field of the result, the host calls, the
// error raised and, when records are kept, every run's record and the
// balance after each trade of the runs whose balances are asked for must
// agree bit for bit. Keeping records must not change anything else.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "simulation/Exception.h"
#include "simulation/InstructionSet.h"
#include "simulation/RuinSimulator.h"
#include "simulation/RunRules.h"
#include "simulation/SizingRule.h"
#include "tests/reference/ReferenceModel.h"
#include "tests/simulation/ScriptedHost.h"

namespace quorvan {
namespace {

using testing::TScriptedHost;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct TOutcome {
  std::optional<TSimulationResult> Result;
  std::string Error;  // the type of what was raised, empty when none
  std::string HostLog;
  std::uint64_t RandomState = 0;  // the generator after the simulation, also after an error
  std::string Records;            // each run's record, doubles by their bits
};

// The runs whose trade balances are asked for: those whose index leaves
// Every (when at least 1) no remainder, so that pairs of runs are seen with
// the balances of the first, the second, both and neither wanted; and the
// first First runs, as the equity fan asks for them.
struct TBalancesWanted {
  std::int32_t Every = 0;
  std::int32_t First = 0;
  [[nodiscard]] bool Of(std::int32_t index) const { return (Every > 0 && index % Every == 0) || index < First; }
};

// Every record, and the trade balances of the runs it asks for.
class TRecordLog final : public TRunObserver {
public:
  explicit TRecordLog(TBalancesWanted wanted = {}) : wanted_(wanted) {}

  void RunEnded(std::int32_t index, const TRunRecord& r) override {
    text_ << index << ':' << std::bit_cast<std::uint64_t>(r.EndingBalance) << ','
          << std::bit_cast<std::uint64_t>(r.MaxDrawdown) << ',' << r.Trades << ',' << r.Ruined << ',' << r.GoalTrade
          << ',' << r.LongestLosingStreak << ',' << static_cast<int>(r.ChallengeEnd) << ',' << r.PhasesPassed << ','
          << r.PassDay << ',' << r.PassTrade;
    if (WantsTradeBalances(index)) {
      // Handed in order, one after each trade made, ending on the run's
      // ending balance.
      const bool whole = balances_.size() == static_cast<std::size_t>(r.Trades) &&
                         (balances_.empty() || balances_.back() == r.EndingBalance);
      text_ << (whole ? " balances" : " balances out of step");
      for (const double balance : balances_) text_ << ' ' << std::bit_cast<std::uint64_t>(balance);
    }
    text_ << ';';
    balances_.clear();
  }
  bool WantsTradeBalances(std::int32_t index) override { return wanted_.Of(index); }
  void TradeBalances(std::int32_t index, std::int32_t firstTrade, std::span<const double> balances) override {
    if (!WantsTradeBalances(index) || static_cast<std::size_t>(firstTrade) != balances_.size()) {
      text_ << "unasked or out of order balances of run " << index << ';';
    }
    balances_.insert(balances_.end(), balances.begin(), balances.end());
  }
  [[nodiscard]] std::string Text() const { return text_.str(); }

private:
  TBalancesWanted wanted_;
  std::vector<double> balances_;
  std::ostringstream text_;
};

struct TScenario {
  TSimulationParams Params;
  TRunRules Rules;
  std::vector<TSizingMode> Modes;
  std::int32_t StopAfterRuns = -1;
  std::uint32_t Seed = 0;
};

std::string Describe(const TScenario& s) {
  const TSimulationParams& p = s.Params;
  std::ostringstream out;
  out << "seed " << s.Seed << " deposit " << p.Deposit << " profit " << p.AvgProfit << " wins " << p.PercWins
      << " dd " << p.MaxDrawdown << " loss " << p.AvgLoss << " trades " << p.NumTrades << " runs " << p.NumRuns
      << " perLot " << p.PerLot << " switch " << p.Switch << " maxLots " << p.MaxLots << " stop "
      << s.StopAfterRuns << " modes";
  for (const TSizingMode mode : s.Modes) out << ' ' << static_cast<int>(mode);
  out << " ruin " << DescribeRuinRule(s.Rules.Ruin).Name;
  if (s.Rules.GoalPercent) out << " goal " << *s.Rules.GoalPercent;
  if (const TTradeList* list = s.Rules.TradeList.get()) {
    out << " block " << s.Rules.Block << " decimals " << list->Decimals << " list of " << list->Ticks.size() << ":";
    for (std::size_t i = 0; i < list->Ticks.size() && i < 12; ++i) out << ' ' << list->Ticks[i];
    if (list->Ticks.size() > 12) out << " ...";
  }
  if (const std::vector<std::int32_t>* days = s.Rules.TradeDayStarts.get()) {
    out << " days starting at";
    for (std::size_t i = 0; i < days->size() && i < 12; ++i) out << ' ' << (*days)[i];
    if (days->size() > 12) out << " ...";
  }
  if (const std::optional<TChallengeRules>& c = s.Rules.Challenge) {
    out << " challenge: " << c->TradesPerDay << " a day, min days " << c->MinDays;
    if (c->DailyLossPercent) out << ", daily " << *c->DailyLossPercent << " from " << DescribeDailyReference(c->DailyFrom).Name;
    if (c->TrailingLoss) {
      out << ", trailing " << *c->TrailingLoss << " at " << DescribeTrailPoint(c->TrailAt).Name << " lock " << c->LockAt;
    }
    for (const TChallengePhase& phase : c->Phases) {
      out << ", phase goal " << phase.GoalPercent << " max days " << (phase.MaxDays ? *phase.MaxDays : -1);
    }
  }
  if (const std::optional<TPercentRisk>& risk = s.Rules.PercentRisk) {
    out << " risk " << risk->Percent << "% of the " << DescribeRiskBase(risk->Base).Name << " unit " << risk->Unit;
    if (risk->StepsPerLot) out << " steps " << *risk->StepsPerLot;
    if (risk->MaxSteps) out << " max steps " << *risk->MaxSteps;
  }
  return out.str();
}

template <typename Play>
TOutcome Capture(const TScenario& s, Play play, TBalancesWanted wanted = {}) {
  TScriptedHost host(s.Modes, s.StopAfterRuns);
  TTradeRandom random;
  TRecordLog records(wanted);
  TOutcome outcome;
  try {
    outcome.Result = play(host, random, records);
  } catch (const Exception& error) {
    outcome.Error = typeid(error).name();
  }
  outcome.HostLog = host.Log();
  outcome.RandomState = random.State();
  outcome.Records = records.Text();
  return outcome;
}

void ExpectSameOutcomes(const TOutcome& engine, const TOutcome& model) {
  ASSERT_EQ(engine.Error, model.Error);
  ASSERT_EQ(engine.HostLog, model.HostLog);
  ASSERT_EQ(engine.RandomState, model.RandomState);
  ASSERT_EQ(engine.Result.has_value(), model.Result.has_value());
  if (model.Result) {
    EXPECT_EQ(engine.Result->RuinedRuns, model.Result->RuinedRuns);
    EXPECT_EQ(engine.Result->RunsCompleted, model.Result->RunsCompleted);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(engine.Result->BalanceSum),
              std::bit_cast<std::uint64_t>(model.Result->BalanceSum));
  }
}

// Every instruction set this machine can run: the fast paths differ
// between them (runs in AVX2 lanes, or in pairs), the results must not.
std::vector<TInstructionSet> InstructionSets() {
  std::vector<TInstructionSet> sets;
  for (const TInstructionSet instructions : {TInstructionSet::kAvx512, TInstructionSet::kAvx2, TInstructionSet::kSse2}) {
    if (MachineHas(instructions)) sets.push_back(instructions);
  }
  return sets;
}

void ExpectSameOutcome(const TScenario& s) {
  const TFixedSeedClock clock(s.Seed);
  const TOutcome model = Capture(s, [&](TSimulationHost& host, TTradeRandom& random, TRunObserver& records) {
    return reference::RunReferenceModel(s.Params, s.Rules, host, random, s.Seed, records);
  });
  // Balances of every run, of every other run (one of each pair) and of
  // every third.
  const TBalancesWanted wanted{1 + static_cast<std::int32_t>(s.Seed % 3)};
  const TOutcome modelBalances = Capture(
      s,
      [&](TSimulationHost& host, TTradeRandom& random, TRunObserver& records) {
        return reference::RunReferenceModel(s.Params, s.Rules, host, random, s.Seed, records);
      },
      wanted);
  SCOPED_TRACE(Describe(s));
  for (const TInstructionSet instructions : InstructionSets()) {
    SCOPED_TRACE(InstructionSetName(instructions));
    const TOutcome engine = Capture(s, [&](TSimulationHost& host, TTradeRandom& random, TRunObserver&) {
      return TRuinSimulator(clock, instructions).Run(s.Params, s.Rules, host, random);
    });
    const TOutcome recorded = Capture(s, [&](TSimulationHost& host, TTradeRandom& random, TRunObserver& records) {
      return TRuinSimulator(clock, instructions).Run(s.Params, s.Rules, host, random, records);
    });
    {
      SCOPED_TRACE("plain engine");
      ExpectSameOutcomes(engine, model);
    }
    {
      SCOPED_TRACE("engine keeping records");
      ExpectSameOutcomes(recorded, model);
      EXPECT_EQ(recorded.Records, model.Records);
    }
    {
      // The lanes keep the balances under each kernel that plays them.
      const TOutcome withBalances = Capture(
          s,
          [&](TSimulationHost& host, TTradeRandom& random, TRunObserver& records) {
            return TRuinSimulator(clock, instructions).Run(s.Params, s.Rules, host, random, records);
          },
          wanted);
      SCOPED_TRACE("engine keeping the balances after each trade of every " + std::to_string(wanted.Every) +
                   " runs");
      ExpectSameOutcomes(withBalances, model);
      EXPECT_EQ(withBalances.Records, modelBalances.Records);
    }
  }
}

// The engine and the model keeping the balances of the runs `wanted` asks
// for, on every kernel the machine has.
void ExpectSameBalances(const TScenario& s, TBalancesWanted wanted) {
  const TFixedSeedClock clock(s.Seed);
  const TOutcome model = Capture(
      s,
      [&](TSimulationHost& host, TTradeRandom& random, TRunObserver& records) {
        return reference::RunReferenceModel(s.Params, s.Rules, host, random, s.Seed, records);
      },
      wanted);
  SCOPED_TRACE(Describe(s));
  SCOPED_TRACE("balances of the first " + std::to_string(wanted.First) + " runs");
  for (const TInstructionSet instructions : InstructionSets()) {
    SCOPED_TRACE(InstructionSetName(instructions));
    const TOutcome engine = Capture(
        s,
        [&](TSimulationHost& host, TTradeRandom& random, TRunObserver& records) {
          return TRuinSimulator(clock, instructions).Run(s.Params, s.Rules, host, random, records);
        },
        wanted);
    ExpectSameOutcomes(engine, model);
    EXPECT_EQ(engine.Records, model.Records);
  }
}

// Parameter sets drawn from pools of ordinary values and extremes. The
// generator's raw output is fixed by the standard, so the cases are the same
// on every machine.
class TScenarioSource {
public:
  explicit TScenarioSource(std::uint64_t seed) : bits_(seed) {}

  std::int32_t Pick(std::initializer_list<std::int32_t> pool) {
    return *(pool.begin() + static_cast<std::ptrdiff_t>(bits_() % pool.size()));
  }
  std::int32_t Between(std::int32_t low, std::int32_t high) {
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    return static_cast<std::int32_t>(low + static_cast<std::int64_t>(bits_() % span));
  }
  bool OneIn(unsigned n) { return bits_() % n == 0; }
  std::int64_t Wide(std::int64_t low, std::int64_t high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<std::int64_t>(bits_() % span);
  }

  // Lists small and large, of ordinary amounts with cents, with a negative
  // mean, of losses only, of huge and of tiny amounts, or all of these.
  std::shared_ptr<const TTradeList> NextList() {
    auto list = std::make_shared<TTradeList>();
    list->Decimals = OneIn(3) ? 0 : Between(0, kMaxTradeListDecimals);
    const std::int32_t size = Pick({1, 1, 2, 3, 7, 41, 60, 500, 3000});
    const std::int64_t scale = list->Scale();
    const int kind = Between(0, 5);
    constexpr std::int64_t kHuge = kMaxTradeTicks;
    for (std::int32_t i = 0; i < size; ++i) {
      const int entryKind = kind == 5 ? Between(0, 4) : kind;
      switch (entryKind) {
        case 0: list->Ticks.push_back(Wide(-400 * scale, 600 * scale)); break;
        case 1: list->Ticks.push_back(Wide(-600 * scale, 400 * scale)); break;
        case 2: list->Ticks.push_back(-Wide(1, 500 * scale)); break;
        case 3: list->Ticks.push_back(OneIn(2) ? Pick({1, -1}) * (kHuge - Wide(0, 3)) : Wide(-kHuge / 1000, kHuge / 999)); break;
        default: list->Ticks.push_back(Wide(-2, 2)); break;
      }
    }
    if (std::all_of(list->Ticks.begin(), list->Ticks.end(), [](std::int64_t t) { return t == 0; })) {
      list->Ticks.front() = -1;
    }
    return list;
  }

  // A ruin rule, sometimes a goal, and a trade list in blocks of any length.
  TRunRules NextRules(bool withList) {
    TRunRules rules;
    rules.Ruin = kRuinRules[static_cast<std::size_t>(Between(0, static_cast<std::int32_t>(kRuinRules.size()) - 1))];
    if (OneIn(2)) rules.GoalPercent = OneIn(4) ? Pick({0, -10, 1, kMax, kMin, 100000}) : Between(1, 200);
    if (withList) {
      rules.TradeList = NextList();
      rules.Block = OneIn(2) ? 1 : Pick({2, 3, 7, 350, 1000, kMax});
    }
    return rules;
  }

  // Trading days of a list: each entry starts one now and then.
  std::shared_ptr<const std::vector<std::int32_t>> NextDays(std::size_t entries) {
    auto starts = std::make_shared<std::vector<std::int32_t>>(1, 0);
    const unsigned oneIn = static_cast<unsigned>(Pick({1, 2, 3, 8, 1000}));
    for (std::size_t i = 1; i < entries; ++i) {
      if (OneIn(oneIn)) starts->push_back(static_cast<std::int32_t>(i));
    }
    return starts;
  }

  // Challenge rules around a deposit: every rule now and then, limits from
  // none to tight, one to three phases.
  TChallengeRules NextChallenge(std::int32_t deposit) {
    TChallengeRules c;
    c.TradesPerDay = Pick({1, 1, 2, 3, 5, 20});
    if (OneIn(2)) {
      c.DailyLossPercent = OneIn(4) ? static_cast<double>(Pick({0, 100, -1, 1000})) : Between(1, 100) / 10.0;
    }
    c.DailyFrom = OneIn(2) ? TDailyReference::drDayStart : TDailyReference::drDeposit;
    if (OneIn(2)) {
      const double size = std::abs(static_cast<double>(deposit));
      c.TrailingLoss = OneIn(5) ? static_cast<double>(Pick({0, 1, 100})) : size * Between(1, 150) / 1000.0 + 0.25;
      c.LockAt = OneIn(2) ? 0.0 : OneIn(3) ? static_cast<double>(Pick({-100, 50, 1000000})) : size * Between(0, 60) / 1000.0;
    }
    c.TrailAt = OneIn(2) ? TTrailPoint::tpEveryTrade : TTrailPoint::tpDayEnd;
    c.MinDays = OneIn(2) ? 1 : Pick({0, 2, 3, 5, 30});
    const int phases = Between(1, 3);
    for (int i = 0; i < phases; ++i) {
      TChallengePhase phase;
      phase.GoalPercent = OneIn(5) ? Pick({0, -5, 100, 1000}) : Between(1, 30);
      if (OneIn(2)) phase.MaxDays = OneIn(5) ? Pick({0, 1, kMax}) : Between(2, 80);
      c.Phases.push_back(phase);
    }
    return c;
  }

  // A challenge on one of the outcome sources: the two outcomes, a list in
  // blocks, or a list drawn by days; now and then days drawn without one.
  TRunRules NextChallengeRules(std::int32_t deposit) {
    TRunRules rules;
    rules.Ruin = kRuinRules[static_cast<std::size_t>(Between(0, static_cast<std::int32_t>(kRuinRules.size()) - 1))];
    const int source = Between(0, 2);
    if (source > 0) {
      rules.TradeList = NextList();
      if (source == 1) rules.Block = OneIn(2) ? 1 : Pick({2, 3, 7, 350});
      if (source == 2) rules.TradeDayStarts = NextDays(rules.TradeList->Ticks.size());
    }
    if (source == 2 && OneIn(5)) {
      if (OneIn(2)) rules.GoalPercent = Between(1, 200);
    } else {
      rules.Challenge = NextChallenge(deposit);
    }
    return rules;
  }

  // Percent sizing of either base, small and whole risks, sometimes in lot
  // steps, sometimes bounded; with a list, a unit of its largest loss or
  // another.
  TPercentRisk NextPercentRisk(const TTradeList* list) {
    TPercentRisk risk;
    constexpr std::array<double, 6> kOddRisks = {100.0, 0.01, 1e-9, 50.0, 33.3, 99.99};
    risk.Percent = OneIn(4) ? kOddRisks[bits_() % kOddRisks.size()] : Between(1, 500) / 100.0;
    risk.Base = OneIn(2) ? TRiskBase::rbBalance : TRiskBase::rbDeposit;
    if (list != nullptr) {
      const std::int64_t largestLoss = -*std::min_element(list->Ticks.begin(), list->Ticks.end());
      constexpr std::array<double, 5> kOddUnits = {1.0, 0.5, 1e-6, 3.7e12, 12345.678};
      risk.Unit = largestLoss > 0 && !OneIn(4) ? static_cast<double>(largestLoss) : kOddUnits[bits_() % kOddUnits.size()];
    }
    if (OneIn(2)) {
      risk.StepsPerLot = Pick({1, 10, 100, 1000, kMax});
      if (OneIn(2)) risk.MaxSteps = OneIn(3) ? Pick({1, 2, kMax}) : Between(1, 100000);
    }
    return risk;
  }

  // A strategy sized by the percent of the balance or deposit each trade
  // risks, with or without a list.
  TScenario NextPercent(bool withList) {
    TScenario s = Next();
    s.Rules = NextRules(withList);
    s.Rules.PercentRisk = NextPercentRisk(s.Rules.TradeList.get());
    if (s.Params.AvgLoss <= 0) s.Params.AvgLoss = Between(1, 400);
    if (!withList && OneIn(4)) {
      // Whole amounts: k × R × the outcome, at a whole R of a deposit of
      // k × 100 × AvgLoss, which the deposit base plays as one lot of them.
      s.Params.AvgLoss = Between(1, 400);
      s.Params.Deposit = s.Params.AvgLoss * 100 * Between(1, 5);
      s.Rules.PercentRisk->Percent = Between(1, 10);
    }
    return s;
  }

  TScenario Next() {
    TScenario s;
    TSimulationParams& p = s.Params;
    const bool wild = OneIn(3);
    p.Deposit = wild ? Pick({0, 1, -3000, 999, kMax, kMin, 1 << 30, 2000000000})
                     : Between(100, 20000);
    p.AvgProfit = wild ? Pick({0, -55, 1, kMax, kMin, 214748365, 1 << 20}) : Between(0, 400);
    p.AvgLoss = wild ? Pick({0, -25, 1, kMax, kMin, 214748365, 1 << 20}) : Between(0, 400);
    p.PercWins = OneIn(4) ? Pick({0, 100, 101, -1, kMax, kMin, 1, 99}) : Between(20, 80);
    p.MaxDrawdown = OneIn(4) ? Pick({0, -1, -30, 100, 101, 250, kMax, kMin}) : Between(5, 60);
    p.PerLot = OneIn(4) ? Pick({0, 1, -1, -1000, kMin, kMax, 214748365, 429496730, 10}) : Between(100, 5000);
    p.Switch = OneIn(3) ? Pick({0, kMin, kMax, -1, 3000, 1}) : Between(1000, 50000);
    p.MaxLots = OneIn(3) ? Pick({0, -5, 1, kMax, kMin, 100000}) : Between(1, 500);
    p.NumTrades = OneIn(5) ? Pick({0, -1, kMin, 1, 2}) : Between(1, 600);
    p.NumRuns = OneIn(5) ? Pick({0, 1, 2, -7}) : Between(1, 60);

    const int changes = Between(1, 3);
    const int lastMode = static_cast<int>(kSizingModes.size()) - 1;
    for (int i = 0; i < changes; ++i) s.Modes.push_back(kSizingModes[static_cast<std::size_t>(Between(0, lastMode))]);
    s.StopAfterRuns = OneIn(4) ? Between(0, 5) : -1;
    s.Seed = OneIn(5) ? static_cast<std::uint32_t>(Pick({0, -1, 1})) : static_cast<std::uint32_t>(bits_());
    return s;
  }

private:
  std::mt19937_64 bits_;
};

// The longest tests of random strategies in shards, each a test of its own
// that CTest runs beside the others: shard k checks the strategies whose
// number leaves k when divided by kShards. Every shard draws every strategy
// in the same order, so together they check those of one whole test.
constexpr int kShards = 6;

class EnginePropertyShard : public ::testing::TestWithParam<int> {
protected:
  [[nodiscard]] bool Checks(int strategy) const { return strategy % kShards == GetParam(); }
};

TEST_P(EnginePropertyShard, AgreesWithTheReferenceModelOnRandomStrategies) {
  TScenarioSource source(20261222);
  for (int i = 0; i < 3000; ++i) {
    const TScenario s = source.Next();
    if (!Checks(i)) continue;
    ExpectSameOutcome(s);
    if (HasFailure()) return;
  }
}

TEST_P(EnginePropertyShard, AgreesOnTradeListsRuinRulesAndGoals) {
  TScenarioSource source(20260113);
  for (int i = 0; i < 3000; ++i) {
    TScenario s = source.Next();
    s.Rules = source.NextRules(!source.OneIn(4));
    if (!Checks(i)) continue;
    ExpectSameOutcome(s);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, EnginePropertyShard, ::testing::Range(0, kShards));

TEST(EngineProperty, AgreesOnChallengesAndDaysDrawnWhole) {
  // Every sizing mode and percent sizing, the three outcome sources, phases, both daily
  // references, both trail points, the lock and the time limits; the
  // parameters as wild as elsewhere, the ruin rule often loose enough for
  // the challenge's own rules to decide.
  TScenarioSource source(20261226);
  for (int i = 0; i < 3000; ++i) {
    TScenario s = source.Next();
    if (source.OneIn(2)) s.Params.MaxDrawdown = source.Pick({100, 1000, 20, 10});
    s.Rules = source.NextChallengeRules(s.Params.Deposit);
    if (source.OneIn(3)) {
      s.Rules.PercentRisk = source.NextPercentRisk(s.Rules.TradeList.get());
      if (s.Params.AvgLoss <= 0) s.Params.AvgLoss = source.Between(1, 400);
    }
    ExpectSameOutcome(s);
    if (HasFailure()) return;
  }
}

TEST(EngineProperty, AgreesOnPercentSizing) {
  TScenarioSource source(20261226);
  for (int i = 0; i < 1500; ++i) {
    ExpectSameOutcome(source.NextPercent(!source.OneIn(3)));
    if (HasFailure()) return;
  }
}

TEST(EngineProperty, AgreesOnPercentSizedRunsAcrossStretchesOfTrades) {
  // The runs are played a stretch of trades at a time (1024 of a list, 4096
  // of the two outcomes), their balances handed over stretch by stretch.
  TScenarioSource source(4096);
  for (const std::int32_t trades : {1023, 1024, 1025, 4095, 4096, 4097, 9000}) {
    for (const bool withList : {false, true}) {
      TScenario s = source.NextPercent(withList);
      s.Params.NumTrades = trades;
      s.Params.NumRuns = 3;
      s.Params.MaxDrawdown = source.Pick({60, 100, kMax});
      ExpectSameOutcome(s);
      if (HasFailure()) return;
    }
  }
}

TEST(EngineProperty, AgreesOnChallengesWhoseBalancesLeaveTheWholeTicksOfADouble) {
  // Challenge trades are played in integers while balances stay within 2^53
  // ticks and by the general rules from there on: entries near 2^53 take
  // the balance across it in a trade or two, up or down, with limits loose
  // enough for runs to go on past it.
  constexpr std::int64_t kHuge = kMaxTradeTicks;
  const std::vector<std::vector<std::int64_t>> lists = {
      {kHuge - 1, -(kHuge - 3), kHuge / 3, -7},
      {kHuge / 2 + 1, kHuge / 4 - 1, -(kHuge / 8)},
      {-(kHuge - 1), -(kHuge / 2), 3},
  };
  TScenarioSource source(253);
  for (const auto& entries : lists) {
    for (const TSizingMode mode : kSizingModes) {
      for (const bool byDays : {false, true}) {
        TScenario s;
        s.Params.Deposit = source.Pick({1000, 1 << 30, kMax});
        s.Params.MaxDrawdown = kMax;
        s.Params.PerLot = source.Pick({1, 1000, kMax});
        s.Params.NumTrades = 60;
        s.Params.NumRuns = 20;
        s.Modes = {mode};
        s.Seed = static_cast<std::uint32_t>(source.Between(1, 1000000));
        auto list = std::make_shared<TTradeList>();
        list->Ticks = entries;
        s.Rules.TradeList = list;
        if (byDays) s.Rules.TradeDayStarts = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{0, 1});
        TChallengeRules c;
        c.TradesPerDay = 2;
        c.DailyLossPercent = 1e6;
        // A floor far below, or 2^53 or 2^52 below the highest balance,
        // free to rise past the deposit.
        constexpr std::array<double, 3> kTrails = {1e30, 9007199254740992.0, 4503599627370496.0};
        c.TrailingLoss = kTrails[static_cast<std::size_t>(source.Between(0, 2))];
        c.LockAt = 1e18;
        // Mostly held back from a pass by the days, so that the balance
        // wanders past 2^53 and back.
        c.MinDays = source.OneIn(4) ? 3 : 1000;
        c.Phases = {{source.Pick({100000, kMax}), std::nullopt}, {1000, 20}};
        s.Rules.Challenge = c;
        ExpectSameOutcome(s);
        if (HasFailure()) return;
      }
    }
  }
}

TEST(EngineProperty, AgreesOnHugeTradeCountsWithFewRuns) {
  // Runs this long only end early by ruin, so these strategies are ruined
  // fast: a zero or negative drawdown limit, a positive loss, bounded lots.
  TScenarioSource source(7);
  for (int i = 0; i < 60; ++i) {
    TScenario s = source.Next();
    s.Params.NumTrades = source.Pick({kMax, 1000000000, 123456789});
    s.Params.NumRuns = source.Between(1, 4);
    s.Params.MaxDrawdown = source.Pick({0, -1, kMin});
    s.Params.Deposit = source.Between(1, 100000);
    s.Params.PercWins = source.Between(0, 99);
    s.Params.AvgLoss = source.Between(1, 1000);
    s.Params.MaxLots = source.Between(1, 100);
    ExpectSameOutcome(s);
    if (HasFailure()) return;
  }
}

TEST(EngineProperty, AgreesAtTheArithmeticEdges) {
  // Hand-picked strategies at the edges of the lot quotient and the products.
  struct Edge {
    std::int32_t deposit, profit, loss, wins, drawdown, perLot, sw, maxLots, trades;
  };
  const Edge edges[] = {
      {kMax, kMax, kMax, 50, 1000, 1, kMin, kMax, 300},           // quotients of 2^31 and more wrap
      {kMax, 1, 1, 50, 1000, -1, kMin, kMax, 300},                // negative quotient of a huge balance
      {kMin, 1000, 1000, 50, kMax, 1, kMax, kMax, 300},            // a negative peak
      {2000000000, 214748365, 214748365, 60, 500, 1, 0, kMax, 300},  // ×10 wraps in standard lots
      {3000, 55, 25, 50, 30, kMin, 3000, 100, 300},                // standard divisor wraps to 0
      {3000, 55, 25, 50, 30, 429496730, 0, 100, 300},              // standard divisor wraps to 4
      {3000, 55, 25, 50, 30, 1, 0, kMax, 300},                     // divisor 1
      {1, kMax, kMin, 50, kMax, 1, 2, kMax, 300},                  // amounts of either sign at the extremes
      {0, 0, 0, 50, 0, 1000, 10000, 100, 300},                     // nothing ever moves
      {kMax, kMax, 1, 100, 100, kMax, kMax, kMax, 20000},          // balances climb to about 2^45
  };
  for (const Edge& e : edges) {
    for (const TSizingMode mode : kSizingModes) {
      TScenario s;
      s.Params = {e.deposit, e.profit, e.wins, e.drawdown, e.loss, e.trades, 20, e.perLot, e.sw, e.maxLots};
      s.Modes = {mode};
      s.Seed = 99;
      ExpectSameOutcome(s);
    }
  }
}

// The engine plays trades in 64-bit integers only while balances stay
// within 2^53, MaxDrawdown × peak within 2^63 and the lot quotient within
// 31 bits, and by the general rules beyond. Each strategy here crosses one
// of those bounds in the middle of a run.
struct TIntegerBoundEdge {
  TSizingMode mode;
  std::int32_t deposit, profit, loss, wins, drawdown, perLot, sw, maxLots, trades, runs;
  const char* what;
};

const std::vector<TIntegerBoundEdge>& IntegerBoundEdges() {
  const TSizingMode none = TSizingMode::smNone;
  const TSizingMode simple = TSizingMode::smSimple;
  const TSizingMode automatic = TSizingMode::smAutomatic;
  static const std::vector<TIntegerBoundEdge> edges = {
      {none, kMax, kMax, kMax, 100, 100, 1000, 0, 1, 4195000, 1, "every win climbs past 2^53"},
      {none, kMax, kMax, 1, 99, 100, 1000, 0, 1, 4260000, 1, "past 2^53 with losses, odd sums rounded"},
      {simple, kMax, 2047, 2047, 100, 100, 1 << 23, 0, (1 << 20) - 1, 4240000, 1, "proportional lots past 2^53"},
      {none, kMax, 1 << 20, 1 << 20, 90, kMax, 1000, 0, 1, 6000, 4, "MaxDrawdown × peak passes 2^63"},
      {none, kMin, 1 << 20, 1 << 20, 10, kMin, 1000, 0, 1, 6000, 4, "the same with a negative peak"},
      {simple, kMax, 1 << 10, 1 << 10, 90, kMax, 1 << 20, 0, 1 << 10, 6000, 4, "and with proportional lots"},
      {simple, 1000000000, 1000, 1000, 60, 30, 1, 0, 1000, 6000, 4, "divisor 1: the quotient passes 2^31"},
      {simple, -1000000000, 1000, 1000, 40, -300, -1, 0, 1000, 6000, 4, "divisor -1: the same below zero"},
      {simple, kMin, 1 << 24, 1 << 24, 20, -300, kMin, 0, 100, 600, 20, "divisor -2^31, up to four lots"},
      {automatic, kMin, 1 << 20, 1 << 20, 20, -300, 1 << 30, kMin, 100, 600, 20, "standard divisor -2^31"},
      {automatic, kMin, 1 << 20, 1 << 20, 20, -300, -(1 << 30), kMin + 1, 100, 600, 20, "both divisors negative"},
      {automatic, 3000, 55, 25, 60, 30, kMin, 10000, 100, 600, 20, "standard divisor 0: a fault at the switch"},
      {automatic, 3000, 1000, 25, 60, 30, 1000, 10000, 100, 600, 20, "the switch reached within a stretch"},
      {automatic, 2047483648, 1000, 1000, 60, 30, 1, 2047483648, 1000, 600, 20, "the switch at the first trade"},
  };
  return edges;
}

// Each strategy a test of its own, which CTest runs beside the others: some
// play runs of millions of trades.
class EngineIntegerBoundEdge : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EngineIntegerBoundEdge, AgreesAcrossTheBoundsOfTheIntegerTrades) {
  const TIntegerBoundEdge& e = IntegerBoundEdges()[GetParam()];
  // The long runs once, the others with two seeds.
  for (const std::uint32_t seed : {3U, 1700000000U}) {
    if (e.trades > 1000000 && seed != 3U) continue;
    TScenario s;
    s.Params = {e.deposit, e.profit, e.wins, e.drawdown, e.loss, e.trades, e.runs, e.perLot, e.sw, e.maxLots};
    s.Modes = {e.mode};
    s.Seed = seed;
    SCOPED_TRACE(e.what);
    ExpectSameOutcome(s);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, EngineIntegerBoundEdge, ::testing::Range<std::size_t>(0, IntegerBoundEdges().size()));

TEST(EngineProperty, AgreesWhenTheNextRunIsPlayedAhead) {
  // Proportional runs are played two at a time, the second ahead of its
  // turn; it must be played again when the first is ruined early or the host
  // asks for another mode, and dropped when the host stops.
  const TSizingMode none = TSizingMode::smNone;
  const TSizingMode simple = TSizingMode::smSimple;
  const TSizingMode automatic = TSizingMode::smAutomatic;
  const std::vector<std::vector<TSizingMode>> scripts = {
      {simple},         {automatic},        {simple, automatic}, {automatic, simple, simple},
      {simple, none, simple}, {simple, simple, automatic, automatic, none},
  };
  for (const std::int32_t trades : {1, 2, 350, 512, 513}) {
    for (const std::int32_t runs : {1, 2, 3, 7}) {
      for (const auto& modes : scripts) {
        for (const std::int32_t stopAfter : {-1, 0, 1, 2, 5}) {
          TScenario s;
          s.Params.NumTrades = trades;
          s.Params.NumRuns = runs;
          s.Params.MaxDrawdown = 12;  // ruins some runs early, some late
          s.Modes = modes;
          s.StopAfterRuns = stopAfter;
          s.Seed = static_cast<std::uint32_t>(trades * 31 + runs);
          ExpectSameOutcome(s);
          if (HasFailure()) return;
        }
      }
    }
  }
}

// Eight trades are taken at once where they provably cannot ruin the run
// (nor, in proportional sizing, change the lot count or reach the switch).
// These strategies end such stretches exactly at the ruin limit, just
// before or after it, at lot boundaries, at the lot bounds, at the switch
// and near 2^53. Every one runs in each sizing mode it is meant for.
struct TStretchEdge {
  std::vector<TSizingMode> modes;
  std::int32_t deposit, profit, loss, wins, drawdown, perLot, sw, maxLots, trades, runs;
  const char* what;
};

const std::vector<TStretchEdge>& StretchEdges() {
  const TSizingMode none = TSizingMode::smNone;
  const TSizingMode simple = TSizingMode::smSimple;
  const TSizingMode automatic = TSizingMode::smAutomatic;
  const std::vector<TSizingMode> all = {none, simple, automatic};
  const std::vector<TSizingMode> proportional = {simple, automatic};
  static const std::vector<TStretchEdge> edges = {
      {{none}, 1000, 10, 10, 0, 80, 1000, kMax, 100, 200, 3, "every loss: the drop is the limit after 80 trades"},
      {{none}, 1000, 10, 10, 0, 80, 1000, kMax, 100, 80, 3, "the same as the run's last trade: not ruined"},
      {{none}, 1000, 10, 10, 0, 77, 1000, kMax, 100, 200, 3, "the limit inside a stretch of eight"},
      {{none}, 1000, 10, 10, 0, 79, 1000, kMax, 100, 200, 3, "the limit one trade before a stretch ends"},
      {all, 1000, 10, 10, 50, 10, 1000, kMax, 100, 600, 40, "a drop equal to the limit at many peaks"},
      {all, 1000, 10, 10, 45, 20, 1000, kMax, 100, 600, 40, "the same, losing"},
      {all, 100, 1, 1, 50, 1, 1, kMax, 1, 600, 40, "limits of one unit"},
      {all, 3000, 55, 25, 50, 0, 1000, 10000, 100, 600, 20, "no drop allowed"},
      {all, 3000, 0, 0, 50, 30, 1000, 10000, 100, 600, 4, "nothing moves"},
      {all, 3000, -55, -25, 50, 30, 1000, 10000, 100, 600, 20, "wins lose, losses win"},
      {all, 3000, 25, -55, 50, 30, 1000, 10000, 100, 600, 20, "losses win more than wins"},
      {all, -3000, 55, 25, 50, 30, 1000, 10000, 100, 600, 20, "a peak below zero"},
      {all, 0, 55, 25, 50, 30, 1000, 10000, 100, 600, 20, "a peak of zero"},
      {all, 3000, 55, 25, 50, 100, 1000, 10000, 100, 600, 20, "ruin only below zero"},
      {all, 3000, 55, 25, 20, 250, 1000, 10000, 100, 600, 20, "ruin far below zero"},
      {all, kMax, kMax, kMax, 50, 1000, 1000, 0, 1, 600, 4, "the largest amounts"},
      {{none}, kMax, kMax, kMax, 100, 100, 1000, 0, 1, 4195000, 1, "climbing to 2^53 at every win"},
      {{none}, kMax, kMax, 1, 99, 100, 1000, 0, 1, 4260000, 1, "to 2^53 and beyond, eight trades at a time"},
      {proportional, 10000, 10, 10, 50, 30, 1000, kMax, 100, 600, 20, "ten lots, moves of 100 around 10000"},
      {proportional, 10000, 1000, 1000, 50, 30, 1000, kMax, 100, 600, 20, "every trade crosses a lot boundary"},
      {proportional, 1999, 1, 1, 50, 30, 1000, kMax, 100, 600, 20, "one unit below two lots"},
      {proportional, 2000, 1, 1, 50, 30, 1000, kMax, 100, 600, 20, "exactly two lots"},
      {proportional, 100000, 1, 1, 50, 30, 1000, kMax, 100, 600, 20, "at the upper lot bound"},
      {proportional, 99990, 1, 1, 50, 30, 1000, kMax, 100, 600, 20, "just below it"},
      {proportional, 3000, 55, 25, 50, 30, 1000, kMax, 1, 600, 20, "one lot at most"},
      {proportional, 3000, 55, 25, 50, 30, 1000, kMax, 0, 600, 20, "a lot bound below one"},
      {proportional, 500, 55, 25, 50, 30, 1000, kMax, 100, 600, 20, "below one lot"},
      {proportional, 3000, 55, 25, 50, 30, 1000, 10000, 100, 600, 40, "the default switch"},
      {{automatic}, 9990, 1, 1, 50, 30, 1000, 10000, 100, 600, 20, "a few units below the switch"},
      {{automatic}, 9999, 1, 1, 50, 30, 1000, 10000, 100, 600, 20, "one unit below the switch"},
      {{automatic}, 10000, 1, 1, 50, 30, 1000, 10000, 100, 600, 20, "at the switch"},
      {{automatic}, 3000, 55, 25, 50, 30, 1000, kMin, 100, 600, 20, "switched before the first trade"},
      {proportional, 1 << 30, 2047, 2047, 50, 100, 1 << 20, 0, (1 << 20) - 1, 600, 4, "large lots, large balances"},
      {{simple}, kMax, 2047, 2047, 100, 100, 1 << 23, 0, (1 << 20) - 1, 4240000, 1, "proportional lots to 2^53"},
  };
  return edges;
}

// Each strategy a test of its own, which CTest runs beside the others: some
// play runs of millions of trades.
class EngineStretchEdge : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EngineStretchEdge, AgreesWhereStretchesOfTradesAreTakenAtOnce) {
  const TStretchEdge& e = StretchEdges()[GetParam()];
  for (const TSizingMode mode : e.modes) {
    for (const std::uint32_t seed : {5U, 1700000000U}) {
      if (e.trades > 1000000 && seed != 5U) continue;
      TScenario s;
      s.Params = {e.deposit, e.profit, e.wins, e.drawdown, e.loss, e.trades, e.runs, e.perLot, e.sw, e.maxLots};
      s.Modes = {mode};
      s.Seed = seed;
      SCOPED_TRACE(e.what);
      ExpectSameOutcome(s);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, EngineStretchEdge, ::testing::Range<std::size_t>(0, StretchEdges().size()));

// A strategy of Simple or Automatic sizing built to ruin or switch at one
// trade, and what it is meant to show.
struct TProportionalEdge {
  std::vector<TSizingMode> modes;
  std::int32_t deposit, profit, loss, wins, drawdown, perLot, sw, maxLots, trades;
  const char* what;
};

void ExpectSameAtEdges(std::span<const TProportionalEdge> edges, std::int32_t runs,
                       std::initializer_list<std::uint32_t> seeds) {
  for (const TProportionalEdge& e : edges) {
    for (const TSizingMode mode : e.modes) {
      for (const std::uint32_t seed : seeds) {
        TScenario s;
        s.Params = {e.deposit, e.profit, e.wins, e.drawdown, e.loss, e.trades, runs, e.perLot, e.sw, e.maxLots};
        s.Modes = {mode};
        s.Seed = seed;
        SCOPED_TRACE(e.what);
        ExpectSameOutcome(s);
      }
    }
  }
}

TEST(EngineProperty, AgreesAtTheEdgesOfRunsPlayedSideBySide) {
  // Proportional runs are played sixteen (or fewer) side by side, 32 trades
  // to a block in chunks of eight, and a block is played again trade by
  // trade where it may ruin a run or reach the switch. One lot at most
  // (MaxLots 1) or every trade winning or losing puts the ruin limit and the
  // switch exactly where the table says: at a chunk's or a block's end or
  // one trade either side, at a run's last trade. Forty runs, so that groups
  // shrink as ruins pile up and pairs and runs in turn take over.
  const TSizingMode simple = TSizingMode::smSimple;
  const TSizingMode automatic = TSizingMode::smAutomatic;
  const std::vector<TSizingMode> proportional = {simple, automatic};
  const TProportionalEdge edges[] = {
      // Losses of 10 a trade from 1000: the drop reaches the limit of
      // MaxDrawdown % of 1000 at trade MaxDrawdown.
      {proportional, 1000, 10, 10, 0, 8, 100, kMax, 1, 350, "the limit at a chunk's last trade"},
      {proportional, 1000, 10, 10, 0, 7, 100, kMax, 1, 350, "one trade before it"},
      {proportional, 1000, 10, 10, 0, 9, 100, kMax, 1, 350, "one trade after it"},
      {proportional, 1000, 10, 10, 0, 32, 100, kMax, 1, 350, "the limit at a block's last trade"},
      {proportional, 1000, 10, 10, 0, 31, 100, kMax, 1, 350, "one trade before it"},
      {proportional, 1000, 10, 10, 0, 33, 100, kMax, 1, 350, "one trade after it"},
      {proportional, 1000, 10, 10, 0, 35, 100, kMax, 1, 35, "the limit at a run's last trade"},
      {proportional, 1000, 10, 10, 0, 34, 100, kMax, 1, 35, "one trade before it"},
      {proportional, 1000, 10, 10, 45, 20, 100, kMax, 1, 350, "the limit now and then"},
      {proportional, 1000, 1, 1, 50, 1, 100, kMax, 1, 350, "a limit of ten units, one a trade"},
      {proportional, 10000, 100, 100, 0, 19, 1000, kMax, 100, 350, "lots falling with the balance to the limit"},
      {proportional, 10000, 100, 100, 0, 18, 1000, kMax, 100, 350, "and one unit of drawdown less"},
      {proportional, 3000, 55, 25, 30, 150, 1000, kMax, 100, 350, "ruin only far below zero"},
      {proportional, 3000, 55, 25, 50, -1, 1000, kMax, 100, 350, "a negative limit: ruined at once"},
      {proportional, -3000, 55, 25, 50, 30, 1000, kMax, 100, 350, "a peak below zero"},
      {proportional, 3000, 55, 25, 50, 30, 1, kMax, 100, 350, "a divisor of 1"},
      {proportional, 999, 1, 1, 50, 30, 1000, kMax, 100, 350, "one unit below the first lot boundary"},
      {proportional, 99999, 1, 1, 50, 30, 1000, kMax, 100, 350, "one unit below the upper lot bound"},
      {proportional, 100000, 1, 1, 50, 30, 1000, kMax, 100, 350, "at the upper lot bound"},
      {proportional, 3000, 55, 25, 50, 30, 1000, kMax, 0, 350, "a lot bound below one"},
      // Wins of 10 a trade from 1000 in mini lots start trade j at
      // 1000 + 10j: the switch at that trade.
      {{automatic}, 1000, 10, 10, 100, 30, 100, 1080, 1, 350, "the switch at a chunk's first trade"},
      {{automatic}, 1000, 10, 10, 100, 30, 100, 1070, 1, 350, "at the trade before"},
      {{automatic}, 1000, 10, 10, 100, 30, 100, 1090, 1, 350, "at the trade after"},
      {{automatic}, 1000, 10, 10, 100, 30, 100, 1320, 1, 350, "at a block's first trade"},
      {{automatic}, 1000, 10, 10, 100, 30, 100, 1310, 1, 350, "at the trade before"},
      {{automatic}, 1000, 10, 10, 100, 30, 100, 1340, 1, 35, "at a run's last trade"},
      {{automatic}, 1000, 10, 10, 100, 30, 100, 1350, 1, 35, "never reached"},
      {{automatic}, 1000, 10, 10, 100, 30, 100, 1000, 1, 350, "at the first trade"},
      {{automatic}, 1000, -10, -10, 0, 300, 100, 1320, 1, 350, "losses that raise the balance to it"},
      {{automatic}, 3000, 55, 25, 50, 30, 1000, 10000, 100, 350, "the default switch"},
      {{automatic}, 3000, 55, 25, 50, 30, 1000, 3001, 100, 350, "one unit above the deposit"},
      {{automatic}, 3000, 550, 25, 50, 30, 100, 20000, 100, 350, "large steps across the switch"},
  };
  ExpectSameAtEdges(edges, 40, {5U, 1700000000U});
}

TEST(EngineProperty, AgreesWhereRunsInTurnLandOnTheirLotCountsEdges) {
  // Runs played one trade at a time hold their lot count while the balance
  // stays in its band (LotBand.h). Small drawdown limits ruin most runs, so
  // that after the first groups the runs go in turn, and trades of a unit
  // or two a lot land on the bands' edges and one unit either side of them.
  const TSizingMode simple = TSizingMode::smSimple;
  const TSizingMode automatic = TSizingMode::smAutomatic;
  const std::vector<TSizingMode> proportional = {simple, automatic};
  const TProportionalEdge edges[] = {
      {{simple}, 3002, 1, 1, 0, 1, 1000, kMax, 100, 350, "every trade a loss: one unit below the band of 3 lots"},
      {{simple}, 3998, 1, 1, 100, 1, 1000, kMax, 100, 350, "every trade a win: at the band of 4 lots, no ruin"},
      {proportional, 9, 1, 1, 50, 20, 3, 30, 100, 350, "a divisor of 3: a band's edge at most trades"},
      {proportional, 9, 2, 1, 45, 15, 3, 60, 100, 350, "steps of 2 and 1 a lot"},
      {proportional, 300, 1, 1, 50, 5, 3, 400, 100, 350, "up to the lot bound of 100 and back"},
      {{simple}, 20, 1, 1, 50, 20, 3, kMax, 7, 350, "a lot bound of 7: the top band has no end"},
  };
  ExpectSameAtEdges(edges, 60, {5U, 1700000000U});
}

TEST(EngineProperty, AgreesOnRunsAroundASegmentOfOutcomesAndLongerOnes) {
  // A group of runs of up to 4096 trades reads its outcomes from one block
  // (up to 512 before the block grew); longer runs in lanes read theirs from
  // a stream per lane, 4096 trades at a time, and two runs in step take up
  // to 4096. Runs just below, at and above those, and longer, in every mode
  // and under both ruin rules, with a goal and without: few ruins (the
  // lanes), some (pairs, runs in turn).
  const std::vector<std::vector<TSizingMode>> scripts = {
      {TSizingMode::smNone}, {TSizingMode::smSimple}, {TSizingMode::smAutomatic}};
  for (const std::int32_t trades : {511, 512, 513, 1024, 1025, 3500, 4096, 4097}) {
    for (const auto& modes : scripts) {
      for (const TRuinRule rule : kRuinRules) {
        for (const std::int32_t drawdown : {30, 12}) {
          TScenario s;
          s.Params.NumTrades = trades;
          s.Params.NumRuns = 40;
          s.Params.MaxDrawdown = drawdown;
          s.Rules.Ruin = rule;
          if (drawdown == 12) s.Rules.GoalPercent = 150;
          s.Modes = modes;
          s.Seed = static_cast<std::uint32_t>(trades * 7 + drawdown);
          ExpectSameOutcome(s);
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST(EngineProperty, AgreesAtTheEdgesOfSegmentsOfLongRuns) {
  // Where a long run is ruined or switches at the edge of a segment of 4096
  // trades, or in the last one, or just past the runs that fit one block,
  // and where the host changes the mode or stops in a group of long runs,
  // so that draws read from the streams are taken past the block and runs
  // are played again. One lot at most and every trade losing (or winning)
  // put the ruin and the switch where the table says: a loss of one a trade
  // from 409600 passes 1 % of it at trade 4097.
  const TSizingMode simple = TSizingMode::smSimple;
  const TSizingMode automatic = TSizingMode::smAutomatic;
  const std::vector<TSizingMode> proportional = {simple, automatic};
  const TProportionalEdge edges[] = {
      {proportional, 409600, 1, 1, 0, 1, 100, kMax, 1, 5000, "ruined at the first trade of the second segment"},
      {proportional, 409500, 1, 1, 0, 1, 100, kMax, 1, 5000, "at the last trade of the first"},
      {proportional, 409700, 1, 1, 0, 1, 100, kMax, 1, 5000, "at the second trade of the second"},
      {proportional, 819200, 1, 1, 0, 1, 100, kMax, 1, 8193, "at the run's last trade, alone in its segment"},
      {proportional, 819100, 1, 1, 0, 1, 100, kMax, 1, 8193, "one trade before it"},
      {proportional, 409600, 1, 1, 0, 1, 100, kMax, 1, 4097, "at the last trade of a run one past a block's"},
      // Wins of 10 a trade from 1000 in mini lots start trade j at 1000 + 10j.
      {{automatic}, 1000, 10, 10, 100, 30, 100, 41960, 1, 5000, "the switch at a segment's first trade"},
      {{automatic}, 1000, 10, 10, 100, 30, 100, 41950, 1, 5000, "at the trade before"},
      {{automatic}, 1000, 10, 10, 100, 30, 100, 82920, 1, 8193, "at a run's last trade, alone in its segment"},
      {proportional, 3000, 55, 25, 50, 30, 1000, 10000, 100, 35000, "the defaults, long runs"},
  };
  ExpectSameAtEdges(edges, 20, {5U});
  std::vector<TSizingMode> alternating;
  for (int i = 0; i < 40; ++i) alternating.push_back(i % 7 < 5 ? simple : automatic);
  for (const auto& modes : {alternating, std::vector<TSizingMode>{simple, simple, TSizingMode::smNone}}) {
    for (const std::int32_t stopAfter : {-1, 3, 17}) {
      TScenario s;
      s.Params.NumTrades = 4500;
      s.Params.NumRuns = 40;
      s.Modes = modes;
      s.StopAfterRuns = stopAfter;
      s.Seed = static_cast<std::uint32_t>(4500 + stopAfter);
      ExpectSameOutcome(s);
      if (HasFailure()) return;
    }
  }
}

TEST(EngineProperty, AgreesAtTheEdgesOfRunsOfOneLotInTurn) {
  // Runs of one lot are played in turn, many to a call, 32 trades at once
  // where the drop cannot pass the allowance in them (the drop before them
  // plus 32 of the largest loss), else eight at a time, tested, and the last
  // few of a run from the short tables. Losses of 10 a trade from 1000 put
  // the limit of MaxDrawdown % of 1000 at trade MaxDrawdown.
  struct Edge {
    std::int32_t deposit, wins, drawdown, trades;
    const char* what;
  };
  const Edge edges[] = {
      {1000, 0, 32, 350, "the allowance met exactly by 32 trades taken at once"},
      {1000, 0, 31, 350, "one unit short of it"},
      {1000, 0, 33, 350, "one unit beyond it"},
      {1100, 0, 29, 350, "an allowance of 319: the 32nd loss ruins"},
      {1000, 0, 64, 350, "the limit at the end of the second 32"},
      {1000, 0, 40, 40, "the limit at the run's last trade, after 32"},
      {1000, 0, 39, 40, "passed at the run's last trade"},
      {1000, 0, 37, 37, "the limit at the last of a short stretch"},
      {1000, 0, 36, 37, "passed there"},
      {1000, 0, 3, 5, "a run shorter than eight"},
      {1000, 40, 20, 350, "the limit now and then"},
      {1000, 100, 0, 350, "every trade a new peak"},
  };
  for (const Edge& e : edges) {
    for (const std::uint32_t seed : {5U, 1700000000U}) {
      TScenario s;
      s.Params = {e.deposit, 10, e.wins, e.drawdown, 10, e.trades, 40, 1000, kMax, 100};
      s.Modes = {TSizingMode::smNone};
      s.Seed = seed;
      SCOPED_TRACE(e.what);
      ExpectSameOutcome(s);
    }
  }
}

TEST(EngineProperty, AgreesWhenManyRunsArePlayedAheadAndTheHostInterrupts) {
  // Groups of up to sixteen runs played ahead: the host changes the mode or
  // stops in the middle of one, and the runs not yet counted are played
  // again or dropped.
  const TSizingMode none = TSizingMode::smNone;
  const TSizingMode simple = TSizingMode::smSimple;
  const TSizingMode automatic = TSizingMode::smAutomatic;
  std::vector<TSizingMode> alternating;
  for (int i = 0; i < 40; ++i) alternating.push_back(i % 7 < 5 ? simple : automatic);
  std::vector<std::vector<TSizingMode>> scripts = {
      {simple}, {automatic}, {none}, alternating, {simple, simple, simple, none, none, automatic},
  };
  for (const std::int32_t drawdown : {30, 12, 5}) {
    for (const auto& modes : scripts) {
      for (const std::int32_t stopAfter : {-1, 3, 17}) {
        TScenario s;
        s.Params.NumRuns = 45;
        s.Params.MaxDrawdown = drawdown;
        s.Modes = modes;
        s.StopAfterRuns = stopAfter;
        s.Seed = static_cast<std::uint32_t>(drawdown * 131 + stopAfter);
        ExpectSameOutcome(s);
        if (HasFailure()) return;
      }
    }
  }
}

// One edge of trade-list runs played side by side.
struct TListLaneEdge {
  std::vector<std::int64_t> Entries;
  std::int32_t Block;
  std::int32_t Deposit;
  std::int32_t MaxDrawdown;
  std::int32_t Trades;
  std::int32_t Runs;
  TRuinRule Ruin;
  const char* What;
};

// Each edge against the reference model, with the same mode throughout or
// another one now and then, so that groups are left half counted; and a
// host that stops within a group.
void ExpectListEdgesAgree(std::span<const TListLaneEdge> edges) {
  const TSizingMode none = TSizingMode::smNone;
  const std::vector<std::vector<TSizingMode>> scripts = {{none}, {none, none, none, TSizingMode::smSimple, none}};
  for (const TListLaneEdge& e : edges) {
    SCOPED_TRACE(e.What);
    for (const auto& modes : scripts) {
      for (const std::int32_t stopAfter : {-1, 21}) {
        TScenario s;
        s.Params.Deposit = e.Deposit;
        s.Params.MaxDrawdown = e.MaxDrawdown;
        s.Params.NumTrades = e.Trades;
        s.Params.NumRuns = e.Runs;
        s.Modes = modes;
        s.StopAfterRuns = stopAfter;
        s.Seed = static_cast<std::uint32_t>(e.Trades * 7919 + e.MaxDrawdown * 31 + stopAfter);
        auto list = std::make_shared<TTradeList>();
        list->Ticks = e.Entries;
        s.Rules.TradeList = list;
        s.Rules.Block = e.Block;
        s.Rules.Ruin = e.Ruin;
        ExpectSameOutcome(s);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST(EngineProperty, AgreesAtTheEdgesOfTradeListRunsPlayedSideBySide) {
  // Runs of one lot a trade drawn from a list are played sixteen (or eight)
  // side by side, 32 trades to a block, each lane from its own place in the
  // stream of draws; a block that may ruin a lane is played again trade by
  // trade, and the runs after the first one ruined are played again. A
  // single entry puts the ruin exactly where the table says: the drop after
  // j trades of −10 from 1000 passes MaxDrawdown % of 1000 at trade
  // MaxDrawdown + 1.
  const TRuinRule peak = TRuinRule::rrPeak;
  const TRuinRule deposit = TRuinRule::rrDeposit;
  const std::vector<std::int64_t> mixed = {250, -120, 75, -300, 40, 0, -60, 180, -15, 90, -200};
  const TListLaneEdge edges[] = {
      {mixed, 1, 3000, 30, 350, 37, peak, "runs not a multiple of the lanes"},
      {mixed, 1, 3000, 30, 350, 8, peak, "one register of lanes"},
      {mixed, 1, 3000, 30, 350, 2, peak, "fewer runs than a register"},
      {mixed, 7, 3000, 30, 350, 37, peak, "blocks of the list across blocks of trades"},
      {mixed, 1000, 3000, 30, 350, 37, peak, "blocks longer than the run"},
      {mixed, kMax, 3000, 30, 350, 37, peak, "the longest block"},
      {mixed, 32, 3000, 30, 100, 37, peak, "blocks of the list as long as the lanes'"},
      {mixed, 1, 3000, 30, 33, 37, peak, "one trade past a block of trades"},
      {mixed, 1, 3000, 30, 1, 37, peak, "runs of one trade"},
      {mixed, 1, 3000, 5, 350, 40, peak, "ruins common enough to shrink the groups"},
      {mixed, 3, 3000, 12, 350, 40, deposit, "the deposit rule"},
      {{-1000}, 1, 1000, 30, 350, 37, peak, "every run ruined at its first trade"},
      {{-400, 500, 30}, 1, 1000, 30, 350, 37, peak, "some runs ruined at their first trade"},
      {{-10}, 1, 1000, 31, 350, 37, peak, "a list of one entry: the ruin at a block's last trade"},
      {{-10}, 1, 1000, 32, 350, 37, peak, "at the next block's first trade"},
      {{-10}, 4, 1000, 63, 350, 37, peak, "at the second block's last trade, in blocks of the list"},
      {{-10}, 1, 1000, 31, 350, 37, deposit, "at a block's last trade under the deposit rule"},
      {{7}, 1, 1000, 30, 350, 37, peak, "a single winning entry"},
      {{0, 0, 5, -5}, 1, 1000, 0, 350, 37, peak, "zero entries and no drawdown allowed"},
      {{0, -1}, 2, 1000, 0, 350, 37, peak, "a zero entry beside one unit of loss"},
      {mixed, 1, 3000, -1, 350, 37, peak, "a negative limit: ruined at once"},
      {mixed, 1, -3000, 30, 350, 37, peak, "a deposit below zero"},
      {{kMaxTradeTicks / 1000, -(kMaxTradeTicks / 1000)}, 1, 1000, 100, 350, 37, peak,
       "entries whose runs stay just inside the proven range"},
      {{kMaxTradeTicks / 300, -(kMaxTradeTicks / 300)}, 1, 1000, 100, 350, 37, peak,
       "and ones whose runs may leave it"},
  };
  ExpectListEdgesAgree(edges);
}

TEST(EngineProperty, AgreesOnTradeListRunsOfOneLotPlayedAlone) {
  // Where one run in ten or more is ruined, runs of one lot a trade go one
  // at a time, eight trades to a register under AVX-512. The entry of −10
  // from 1000 ruins at trade MaxDrawdown + 1 (see above): every place in
  // the first two registers. The rest end at and beside a register's last
  // trade, and at and beside the end of the outcomes made ready at once.
  const TRuinRule peak = TRuinRule::rrPeak;
  const TRuinRule deposit = TRuinRule::rrDeposit;
  const std::vector<std::int64_t> mixed = {250, -120, 75, -300, 40, 0, -60, 180, -15, 90, -200};
  const TListLaneEdge edges[] = {
      {{-10}, 1, 1000, 0, 350, 120, peak, "ruined at the first trade of the first register"},
      {{-10}, 1, 1000, 3, 350, 120, peak, "at a trade within it"},
      {{-10}, 1, 1000, 7, 350, 120, peak, "at its last trade"},
      {{-10}, 1, 1000, 8, 350, 120, peak, "at the second register's first trade"},
      {{-10}, 1, 1000, 15, 350, 120, peak, "at its last trade"},
      {{-10}, 1, 1000, 7, 350, 120, deposit, "at a register's last trade under the deposit rule"},
      {{-10, 35, -40, 5}, 1, 1000, 4, 350, 200, peak, "peaks that rise within a register"},
      {mixed, 1, 3000, 3, 350, 300, peak, "most runs ruined, the rest playing to their end"},
      {mixed, 1, 3000, 3, 1, 300, peak, "runs of one trade"},
      {mixed, 1, 3000, 3, 7, 300, peak, "runs ending before a register's last trade"},
      {mixed, 1, 3000, 3, 8, 300, peak, "at its last trade"},
      {mixed, 1, 3000, 3, 9, 300, peak, "one trade into the next register"},
      {mixed, 1, 3000, 6, 1024, 300, peak, "runs as long as the outcomes made ready at once"},
      {mixed, 1, 3000, 6, 1025, 300, peak, "one trade longer"},
      {mixed, 1, 3000, 6, 2057, 300, peak, "and past two of them"},
      {mixed, 3, 3000, 4, 350, 300, peak, "blocks of the list"},
      {mixed, 3, 3000, 12, 350, 300, deposit, "the deposit rule"},
      {mixed, 1, 3000, -1, 350, 200, peak, "a negative limit"},
      {mixed, 1, -3000, 3, 350, 200, peak, "a deposit below zero"},
      {{kMaxTradeTicks / 1000, -(kMaxTradeTicks / 1000)}, 1, 1000, 1, 350, 200, peak,
       "entries whose runs stay just inside the proven range"},
  };
  ExpectListEdgesAgree(edges);
}

TEST(EngineProperty, AgreesOnTradeListRunsSideBySideFromListsOfEveryLength) {
  // The lanes take each draw's remainder by the list's length with a
  // multiplication: lengths of one, small ones, a power of two and ones a
  // little past it, and one past a million.
  TScenarioSource source(31);
  for (const std::int32_t length : {1, 2, 3, 500, 1 << 16, (1 << 16) + 1, 1000003}) {
    for (const std::int32_t block : {1, 5}) {
      TScenario s;
      s.Params.NumRuns = 40;
      s.Params.NumTrades = 200;
      s.Modes = {TSizingMode::smNone};
      s.Seed = static_cast<std::uint32_t>(length + block);
      auto list = std::make_shared<TTradeList>();
      for (std::int32_t i = 0; i < length; ++i) list->Ticks.push_back(source.Between(-30, 40));
      list->Ticks.back() = -25;  // not all zero
      s.Rules.TradeList = list;
      s.Rules.Block = block;
      SCOPED_TRACE("a list of " + std::to_string(length) + " in blocks of " + std::to_string(block));
      ExpectSameOutcome(s);
      if (HasFailure()) return;
    }
  }
}

// One edge of trade-list runs of proportional lots played side by side.
struct TListLotEdge {
  std::vector<TSizingMode> Modes;
  std::vector<std::int64_t> Entries;
  std::int32_t Decimals;
  std::int32_t Deposit;
  std::int32_t MaxDrawdown;
  std::int32_t PerLot;
  std::int32_t Switch;
  std::int32_t MaxLots;
  std::int32_t Trades;
  const char* What;
};

TEST(EngineProperty, AgreesOnTradeListRunsOfProportionalLotsSideBySide) {
  // Proportional lots from a list are played side by side with AVX-512, the
  // lot count from the balance in doubles and the switch from each lane's
  // peak. One lot at most (MaxLots 1) and one entry put the switch where
  // the table says: trade j of 10 a trade from 1000 starts at 1000 + 10j.
  const TSizingMode simple = TSizingMode::smSimple;
  const TSizingMode automatic = TSizingMode::smAutomatic;
  const std::vector<TSizingMode> both = {simple, automatic};
  const std::vector<std::int64_t> mixed = {250, -120, 75, -300, 40, 0, -60, 180, -15, 90, -200};
  const TListLotEdge edges[] = {
      {both, mixed, 0, 3000, 30, 1000, 10000, 100, 350, "the defaults"},
      {both, mixed, 2, 3000, 30, 10, 3500, 100, 350, "cents: the divisor in ticks"},
      {both, {10}, 0, 1000, 100, 100, 100000, 100, 350, "lots rising with every trade"},
      {both, {-10, 3}, 0, 100000, 60, 1000, 10000, 100, 350, "lots falling with the balance"},
      {{automatic}, {10}, 0, 1000, 100, 100, 1320, 1, 350, "the switch at a block's first trade"},
      {{automatic}, {10}, 0, 1000, 100, 100, 1310, 1, 350, "at the block's last trade"},
      {{automatic}, {10}, 0, 1000, 100, 100, 1330, 1, 350, "at the trade after"},
      {{automatic}, {10}, 0, 1000, 100, 100, 1000, 1, 350, "at the first trade"},
      {{automatic}, {-10, 25}, 0, 3000, 30, 100, 3001, 100, 350, "one unit above the deposit"},
      {both, {-10}, 0, 1000, 31, 100, 10000, 1, 350, "a ruin at a block's last trade"},
      {both, {-10}, 0, 1000, 32, 100, 10000, 1, 350, "at the next block's first trade"},
      // 100 × 320 passes 30 × 1066 by only 20, at a block's last trade: a
      // test that misses so narrow a ruin finds it a trade late.
      {both, {-10}, 0, 1066, 30, 100, 10000, 1, 350, "a ruin just past the limit at a block's last trade"},
      {both, mixed, 0, 3000, 30, 1, 10000, 100, 350, "a divisor of 1"},
      // fl(fl(1/49) × 49k) < k for small k: the half above the balance
      // keeps the quotient's floor.
      {both, {49, -49, 98}, 0, 98, 100, 49, 100000, 1000, 350, "balances on multiples of 49"},
      {both, mixed, 0, 3000, 30, -1000, 10000, 100, 350, "a divisor below zero: one run at a time"},
      {both, mixed, 0, 3000, 30, 1000, 10000, 0, 350, "a lot bound below one"},
      {both, mixed, 0, -3000, 30, 1000, 10000, 100, 350, "a deposit below zero"},
      {both, mixed, 0, 999, 30, 1000, 10000, 100, 350, "one unit below the first lot boundary"},
      {both, mixed, 0, 3000, 5, 1000, 10000, 100, 350, "ruins common enough to shrink the groups"},
      {both, mixed, 0, 3000, 30, 1000, 10000, 100, 33, "one trade past a block of trades"},
  };
  for (const TListLotEdge& e : edges) {
    SCOPED_TRACE(e.What);
    for (const std::int32_t block : {1, 7}) {
      for (const std::int32_t stopAfter : {-1, 21}) {
        TScenario s;
        s.Params = {e.Deposit, 55, 50, e.MaxDrawdown, 25, e.Trades, 37, e.PerLot, e.Switch, e.MaxLots};
        s.Modes = e.Modes;
        s.StopAfterRuns = stopAfter;
        s.Seed = static_cast<std::uint32_t>(e.Switch * 7 + e.MaxDrawdown * 31 + block + stopAfter);
        auto list = std::make_shared<TTradeList>();
        list->Ticks = e.Entries;
        list->Decimals = e.Decimals;
        s.Rules.TradeList = list;
        s.Rules.Block = block;
        ExpectSameOutcome(s);
        if (HasFailure()) return;
      }
    }
  }
}

// The balances the equity fan asks for, of the first runs only, come from
// runs played side by side where the lanes can play them: sixteen runs at
// most to a group in blocks of 32 trades, a group's outcomes from one block
// up to 4096 trades a run and from each run's own stream a segment of 4096
// at a time beyond, and the balances kept in lanes up to 65536 trades a run.
// Each case puts the end of the wanted runs, a run's end or a ruin at one of
// those edges, in every mode and with the host changing modes between runs
// (which drops the runs played ahead).
struct TFanEdge {
  std::int32_t trades, runs, first, drawdown, wins;
  const char* what;
};

const std::vector<TFanEdge>& FanEdges() {
  static const std::vector<TFanEdge> edges = {
      {1, 40, 17, 30, 50, "one trade a run"},
      {31, 40, 17, 30, 50, "a block short of a trade"},
      {32, 40, 17, 30, 50, "one whole block"},
      {33, 40, 5, 30, 50, "a trade into the second block"},
      {350, 40, 16, 30, 50, "one whole group wanted, the next not"},
      {350, 40, 17, 30, 50, "one run of the second group wanted"},
      {350, 40, 1, 12, 50, "the first run alone, runs ruined early and late"},
      {350, 40, 40, 12, 35, "every run, most of them ruined: groups of four"},
      {350, 40, 23, 5, 50, "ruins within a few trades, inside the first blocks"},
      {512, 40, 20, 12, 50, "512 trades"},
      {513, 40, 20, 12, 50, "513 trades"},
      {4096, 20, 9, 30, 50, "the longest runs read from one block"},
      {4097, 20, 9, 30, 50, "runs read from their own streams"},
      {8193, 18, 17, 20, 50, "across a segment, a trade into the third"},
      {65536, 17, 17, 30, 50, "the longest runs whose balances the lanes keep"},
      {65537, 17, 17, 30, 50, "a trade longer: the general rules keep them"},
  };
  return edges;
}

class EngineFanEdge : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EngineFanEdge, AgreesOnTheBalancesOfTheFansRuns) {
  const TFanEdge& e = FanEdges()[GetParam()];
  const TSizingMode none = TSizingMode::smNone;
  const TSizingMode simple = TSizingMode::smSimple;
  const TSizingMode automatic = TSizingMode::smAutomatic;
  const std::vector<std::vector<TSizingMode>> scripts = {{none}, {simple}, {automatic}, {simple, automatic, none}};
  for (const auto& modes : scripts) {
    TScenario s;
    s.Params.NumTrades = e.trades;
    s.Params.NumRuns = e.runs;
    s.Params.MaxDrawdown = e.drawdown;
    s.Params.PercWins = e.wins;
    s.Modes = modes;
    s.Seed = static_cast<std::uint32_t>(e.trades * 7 + e.first);
    SCOPED_TRACE(e.what);
    ExpectSameBalances(s, TBalancesWanted{0, e.first});
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, EngineFanEdge, ::testing::Range<std::size_t>(0, FanEdges().size()));

}  // namespace
}  // namespace quorvan
