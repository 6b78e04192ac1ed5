// Challenges played on scripted trades, each case checked by hand: a list
// of trading days drawn whole, and a seed whose day draws (one
// TTradeRandom::Below(days) at each day's first trade) give the days in the
// order the case lists. Every record is also the reference model's.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "simulation/RuinSimulator.h"
#include "simulation/RunRules.h"
#include "simulation/TradeRandom.h"
#include "tests/reference/ReferenceModel.h"
#include "tests/simulation/ScriptedHost.h"

namespace quorvan {
namespace {

using testing::TScriptedHost;

// Overwritten at each run's end, so after several runs it holds the record of the last.
class TLastRecord final : public TRunObserver {
public:
  void RunEnded(std::int32_t /*index*/, const TRunRecord& record) override { Record = record; }
  TRunRecord Record;
};

// The first seed whose day draws give `order`, days numbered from 0.
std::uint32_t SeedDrawing(const std::vector<std::int32_t>& order, std::int32_t days) {
  // The search has no end of its own: each day in `order` must lie below `days`, or no seed ever
  // fits. An empty order is met by seed 1 at once.
  for (std::uint32_t seed = 1;; ++seed) {
    TTradeRandom random;
    random.Seed(seed);
    bool drawsOrder = true;
    // The first wrong day stops the drawing for this seed, which does no harm because each seed
    // starts on a fresh generator.
    for (const std::int32_t day : order) drawsOrder = drawsOrder && random.Below(days) == day;
    if (drawsOrder) return seed;
  }
}

struct TScript {
  std::vector<std::vector<std::int64_t>> Days;  // each day's trades in currency
  // May be shorter than the run where the script has one day, since each draw from one day gives
  // that day.
  std::vector<std::int32_t> Order;              // the days drawn, in turn
};

// Lays the days end to end in one list and notes where each begins: {100, -300} and {200} become
// the trades 100, -300, 200 with the starts 0 and 2.
TRunRules RulesOf(const TScript& script, const TChallengeRules& challenge, TRuinRule ruin) {
  auto list = std::make_shared<TTradeList>();
  auto starts = std::make_shared<std::vector<std::int32_t>>();
  for (const std::vector<std::int64_t>& day : script.Days) {
    // Taken before the day's trades are added, when the size is still the index of its first
    // trade.
    starts->push_back(static_cast<std::int32_t>(list->Ticks.size()));
    list->Ticks.insert(list->Ticks.end(), day.begin(), day.end());
  }
  TRunRules rules;
  rules.Ruin = ruin;
  rules.TradeList = list;
  rules.TradeDayStarts = starts;
  rules.Challenge = challenge;
  return rules;
}

// One run of the challenge; the reference model must record the same.
TRunRecord PlayOnce(const TSimulationParams& params, const TRunRules& rules, std::uint32_t seed) {
  // The engine takes its seed from the clock, the reference model gets the same one as an
  // argument. Each has its own host and generator, so neither run can disturb the other.
  const TFixedSeedClock clock(seed);
  TScriptedHost host;
  TTradeRandom random;
  TLastRecord engine;
  TRuinSimulator(clock).Run(params, rules, host, random, engine);
  TScriptedHost referenceHost;
  TTradeRandom referenceRandom;
  TLastRecord model;
  reference::RunReferenceModel(params, rules, referenceHost, referenceRandom, seed, model);
  // Compares the whole record, including what a case does not list.
  EXPECT_EQ(engine.Record, model.Record);
  return engine.Record;
}

// Goals are percentages of the deposit, so 10 asks for 1100 from 1000. The phases get no day limit
// here; a case that needs one sets MaxDays afterwards.
TChallengeRules Phases(std::initializer_list<std::int32_t> goals) {
  TChallengeRules c;
  for (const std::int32_t goal : goals) c.Phases.push_back({goal, std::nullopt});
  return c;
}

TEST(Challenge, ScriptedDaysEndWhereTheRulesSay) {
  constexpr TChallengeEnd passed = TChallengeEnd::cePassed;
  constexpr TChallengeEnd daily = TChallengeEnd::ceDailyLoss;
  constexpr TChallengeEnd maxLoss = TChallengeEnd::ceMaxLoss;
  constexpr TChallengeEnd trailing = TChallengeEnd::ceTrailingFloor;
  constexpr TChallengeEnd outOfTime = TChallengeEnd::ceOutOfTime;
  // Deposit 1000, the ruin rule from the deposit at MaxDrawdown %, 20 trades
  // a phase at most.
  struct Case {
    TScript script;
    TChallengeRules rules;
    std::int32_t maxDrawdown;
    TChallengeEnd end;
    // Days and trades count on through all phases, while passDay and passTrade stay 0 unless the
    // last phase is passed, even if an earlier one was.
    std::int32_t phasesPassed, passDay, passTrade, trades;
    // The balance of the phase the run ended in, as each phase starts again from the deposit.
    double ending;
    const char* why;
  };
  TChallengeRules dailyHeldBack = Phases({10});
  dailyHeldBack.DailyLossPercent = 5.0;
  // Without this the 1300 of day 1 would pass at once, and the day that tests the daily limit
  // would never be played.
  dailyHeldBack.MinDays = 2;
  TChallengeRules dailyFive = Phases({10});
  dailyFive.DailyLossPercent = 5.0;
  TChallengeRules dailyFromDeposit = dailyHeldBack;
  dailyFromDeposit.DailyFrom = TDailyReference::drDeposit;
  TChallengeRules minDays = Phases({10});
  minDays.MinDays = 3;
  TChallengeRules maxDays = Phases({50});
  maxDays.Phases[0].MaxDays = 2;
  // No LockAt is set, so the floor rises no higher than the deposit. The goal of 50 % is out of
  // reach in these trades, which leaves the floor or the two-day limit to end the run.
  TChallengeRules locked = Phases({50});
  locked.TrailingLoss = 100.0;
  locked.Phases[0].MaxDays = 2;
  TChallengeRules lockedHigher = locked;
  // Counted from the deposit: the floor may now rise to 1500.
  lockedHigher.LockAt = 500.0;
  TChallengeRules trailAtDayEnd = lockedHigher;
  // The floor moves only between days. Day 1 ends at 1050, giving 950, and the 1350 reached within
  // day 2 does not raise it before the fall to 1100.
  trailAtDayEnd.TrailAt = TTrailPoint::tpDayEnd;
  TChallengeRules trailAndDaily = Phases({10});
  trailAndDaily.TrailingLoss = 100.0;
  trailAndDaily.DailyLossPercent = 5.0;

  // Neighbouring cases mostly differ in one rule, so that this rule alone explains the change of
  // result. The loss of 150 breaks the floor of 900 and the daily limit of 50 together, and at 10
  // % the maximum loss of 100 too; which end is recorded then shows the order of the tests. A
  // maxDrawdown of 100 puts the maximum loss out of reach. In the last case the first phase passes
  // at 1200 on the drawn day {200}, and the second goes from 1000 to 1100 and 800, below its limit
  // of 850.
  const Case cases[] = {
      {{{{300}, {-100}}, {0, 1}}, dailyHeldBack, 100, daily, 0, 0, 0, 2, 1200.0,
       "at 1200 the target of 1100 is reached, but 100 below the day's 1300 breaks 5 %: a failing trade never passes"},
      {{{{300}, {-65}}, {0, 1}}, dailyHeldBack, 100, passed, 1, 2, 2, 2, 1235.0,
       "a drop of exactly 5 % of 1300 is no failure, and 1235 passes"},
      {{{{300}, {-65}}, {0, 1}}, dailyFromDeposit, 100, daily, 0, 0, 0, 2, 1235.0,
       "from the deposit the daily limit is 50, which 65 breaks"},
      {{{{-50, 200}}, {0}}, dailyFive, 100, passed, 1, 1, 2, 2, 1150.0, "a drop of exactly 50 below the day's start"},
      {{{{99, 1}}, {0}}, Phases({10}), 100, passed, 1, 1, 2, 2, 1100.0,
       "1099 is below the target, 1100 exactly at it passes"},
      {{{{200}}, {0}}, minDays, 100, passed, 1, 3, 3, 3, 1600.0, "above the target from day 1, passed on day 3"},
      {{{{100}}, {0}}, maxDays, 100, outOfTime, 0, 0, 0, 2, 1200.0, "day 3 is past the limit: out of time, not ruined"},
      {{{{300, -250}}, {0}}, locked, 100, outOfTime, 0, 0, 0, 4, 1100.0,
       "the floor of 1300 − 100 stops at the deposit: 1050 stands"},
      {{{{300, -250}}, {0}}, lockedHigher, 100, trailing, 0, 0, 0, 2, 1050.0,
       "locked at 1500 it rises to 1200, which 1050 is below"},
      {{{{300, -250}}, {0}}, trailAtDayEnd, 100, outOfTime, 0, 0, 0, 4, 1100.0,
       "trailing the day's end, the floor is 900 in day 1 and 950 in day 2"},
      {{{{-150}}, {0}}, trailAndDaily, 10, maxLoss, 0, 0, 0, 1, 850.0,
       "the maximum loss is tested first, before the floor and the daily limit"},
      {{{{-150}}, {0}}, trailAndDaily, 100, trailing, 0, 0, 0, 1, 850.0, "then the floor, before the daily limit"},
      {{{{100}}, {0}}, Phases({10, 15}), 100, passed, 2, 3, 3, 3, 1200.0,
       "the second phase starts again at 1000: 1100 is short of its 1150, 1200 passes on its day 2"},
      {{{{100, -300}, {200}}, {1, 0}}, Phases({10, 15}), 15, maxLoss, 1, 0, 0, 3, 800.0,
       "the second phase draws a day of its own and fails by the maximum loss, the first one's pass kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TSimulationParams params;
    params.Deposit = 1000;
    params.MaxDrawdown = c.maxDrawdown;
    params.NumTrades = 20;
    params.NumRuns = 1;
    const TRunRules rules = RulesOf(c.script, c.rules, TRuinRule::rrDeposit);
    // The seed must be sought with the same number of days the simulator draws from, or it would
    // give another order.
    const TRunRecord record =
        PlayOnce(params, rules, SeedDrawing(c.script.Order, static_cast<std::int32_t>(c.script.Days.size())));
    EXPECT_EQ(record.ChallengeEnd, c.end);
    EXPECT_EQ(record.PhasesPassed, c.phasesPassed);
    EXPECT_EQ(record.PassDay, c.passDay);
    EXPECT_EQ(record.PassTrade, c.passTrade);
    EXPECT_EQ(record.Trades, c.trades);
    EXPECT_EQ(record.EndingBalance, c.ending);
    // Running out of time ends a challenge without counting as ruin.
    EXPECT_EQ(record.Ruined, c.end == daily || c.end == maxLoss || c.end == trailing);
    // A pass is recorded in the challenge's own fields, not as a goal reached.
    EXPECT_EQ(record.GoalTrade, 0);
  }
}

TEST(Challenge, FixedTradesPerDayCountTheDaysOfTheTwoOutcomes) {
  // Every trade loses 20 from 1000 under a daily limit of 5 % of the day's
  // start: three trades a day lose 60 in day 1, more than its 50; two lose
  // 40 a day, less than 5 % of every start down to 800, and the run is out of
  // time after its 10 trades. Each run continues the stream where the one
  // before stopped.
  TSimulationParams params;
  params.Deposit = 1000;
  // Each trade loses whatever is drawn, so the balances are known in advance while the draws are
  // still made and can be counted.
  params.PercWins = 0;
  params.AvgLoss = 20;
  params.MaxDrawdown = 100;
  params.NumTrades = 10;
  params.NumRuns = 3;
  struct Case {
    std::int32_t perDay;
    TChallengeEnd end;
    std::int32_t trades;
    std::int32_t ruinedRuns;
  };
  // The margin is narrow with two trades a day: the fifth day starts at 840, where 5 % is 42
  // against a loss of 40. With three, the limit breaks at the third trade, so each of the three
  // runs ends there.
  for (const Case& c : {Case{3, TChallengeEnd::ceDailyLoss, 3, 3}, Case{2, TChallengeEnd::ceOutOfTime, 10, 0}}) {
    TRunRules rules;
    rules.Challenge = Phases({10});
    rules.Challenge->TradesPerDay = c.perDay;
    rules.Challenge->DailyLossPercent = 5.0;
    const TFixedSeedClock clock(7);
    TScriptedHost host;
    TTradeRandom random;
    TLastRecord last;
    const TSimulationResult result = TRuinSimulator(clock).Run(params, rules, host, random, last);
    EXPECT_EQ(last.Record.ChallengeEnd, c.end);
    EXPECT_EQ(last.Record.Trades, c.trades);
    EXPECT_EQ(result.RuinedRuns, c.ruinedRuns);
    TTradeRandom drawn;
    drawn.Seed(7);
    // Three runs of 3 or 10 trades make 9 or 30 draws. Equal states afterwards also prove that no
    // run seeds the generator anew.
    for (std::int32_t i = 0; i < 3 * c.trades; ++i) drawn.Next();
    EXPECT_EQ(random.State(), drawn.State()) << "one draw a trade made, none after a run's end";
  }
}

TEST(Challenge, RulesThatCannotBePlayedAreRefused) {
  const TFixedSeedClock clock(1);
  const TSimulationParams params;
  struct Case {
    TRunRules rules;
    const char* why;
  };
  TRunRules noPhase;
  noPhase.Challenge = TChallengeRules{};
  TRunRules noTrades;
  noTrades.Challenge = Phases({10});
  noTrades.Challenge->TradesPerDay = 0;
  TRunRules negativeTrail;
  negativeTrail.Challenge = Phases({10});
  negativeTrail.Challenge->TrailingLoss = -1.0;
  TRunRules daysWithoutList;
  // One day starting at trade 0, but no trade list for it to point into.
  daysWithoutList.TradeDayStarts = std::make_shared<std::vector<std::int32_t>>(1, 0);
  // The order is left empty because no seed is sought: the run must be refused before it plays.
  TRunRules daysOutOfOrder = RulesOf({{{1}, {-1}}, {}}, Phases({10}), TRuinRule::rrPeak);
  // The list holds two trades with the indices 0 and 1, so a start of 2 is the first that fits no
  // trade.
  daysOutOfOrder.TradeDayStarts = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{0, 2});
  const Case cases[] = {
      {noPhase, "a challenge without a phase"},
      {noTrades, "a day without a trade"},
      {negativeTrail, "a trailing loss below zero"},
      {daysWithoutList, "days drawn without a list"},
      {daysOutOfOrder, "a day starting past the list's end"},
  };
  for (const Case& c : cases) {
    TScriptedHost host;
    TTradeRandom random;
    EXPECT_THROW(TRuinSimulator(clock).Run(params, c.rules, host, random), std::invalid_argument) << c.why;
  }
}

}  // namespace
}  // namespace quorvan
