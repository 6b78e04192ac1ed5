// The exact outcome of a challenge against every sequence of wins and losses
// of short challenges, each played by the rules as written, and against the
// reference model's runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "exact/ExactChallenge.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/PercentAmount.h"
#include "simulation/RunRecord.h"
#include "tests/reference/ReferenceModel.h"

namespace quorvan {
namespace {

// The ways a run ends, indexed as TChallengeEnd (ceNone unused).
using TEnds = std::array<double, 6>;

// How one sequence of outcomes (bit i set: trade i of the challenge wins)
// ends, and in which phase: every rule tested after each trade, in order.
struct TPlayed {
  TChallengeEnd End = TChallengeEnd::ceOutOfTime;
  std::size_t Phase = 0;
};

// `wins(i, balance)` says whether trade i of the challenge, made at
// `balance`, wins; `balances`, when given, takes the balance after each.
template <typename TWins>
TPlayed PlayOutcomes(const TSimulationParams& p, const TRunRules& rules, const TWins& wins,
                     std::vector<double>* balances = nullptr) {
  const TChallengeRules& c = *rules.Challenge;
  const double deposit = p.Deposit;
  // Turns a percentage into an amount of money, 4 percent of 1000 being 40, and keeps it in
  // Extended up to the comparison instead of rounding it to a double first.
  const auto limitOf = [](double percent, double reference) {
    return static_cast<Extended>(percent) * static_cast<Extended>(reference) * kOneHundredth;
  };
  // Counts trades over the whole challenge, not per phase, so a second phase goes on with the
  // outcomes that follow those the first one used.
  std::int32_t next = 0;
  for (std::size_t k = 0; k < c.Phases.size(); ++k) {
    const TChallengePhase& phase = c.Phases[k];
    // A phase starts afresh at the deposit: profit, peak, trailing high and day count of the phase
    // before do not carry over.
    double balance = deposit;
    double peak = deposit;
    double highest = deposit;
    double dayStart = deposit;
    std::int32_t day = 0;
    std::optional<TChallengeEnd> end;
    for (std::int32_t t = 0; t < p.NumTrades && !end; ++t) {
      // A day opens before its first trade, and the limit on days is tested here. A MaxDays of 0
      // therefore ends the phase without a trade, and 3 days of two trades end it before the
      // seventh. Leaving the loop this way keeps `end` empty, which is read as out of time below.
      if (t % c.TradesPerDay == 0) {
        if (phase.MaxDays && day >= *phase.MaxDays) break;
        // Under tpDayEnd the high takes the closing balance of the day before only when a new day
        // opens, so a high reached and lost again within a day does not raise the floor.
        if (day > 0 && c.TrailAt == TTrailPoint::tpDayEnd) highest = std::max(highest, balance);
        ++day;
        dayStart = balance;
      }
      const bool win = wins(next++, balance);
      const double outcome = win ? p.AvgProfit : -p.AvgLoss;
      Extended amount = outcome;
      if (rules.PercentRisk) {
        // With rbBalance the base is the balance before this trade, so results compound; otherwise
        // it stays at the deposit.
        const double base = rules.PercentRisk->Base == TRiskBase::rbBalance ? balance : deposit;
        amount = PercentAmount(base, *rules.PercentRisk, outcome, p.AvgLoss, 1);
      }
      // The sum is made in Extended and rounded to a double once per trade. The test against the
      // reference model compares these balances for exact equality, so rounding at another step
      // could make it fail.
      balance = StoreAsDouble(static_cast<Extended>(balance) + amount);
      if (balances != nullptr) balances->push_back(balance);
      peak = std::max(peak, balance);
      const double reference = rules.Ruin == TRuinRule::rrPeak ? peak : deposit;
      const Extended now = balance;
      const double dailyReference = c.DailyFrom == TDailyReference::drDeposit ? deposit : dayStart;
      // The order decides what is counted when one trade breaks several rules: maximum loss,
      // trailing floor, daily loss, and the goal only if none of them failed. A loss must go
      // beyond its limit, while the goal is met at equality. With a maximum of 6 percent of 1000,
      // three losses of 20 end on 940 and go on; the fourth, at 920, fails.
      if (static_cast<Extended>(reference) - now > limitOf(p.MaxDrawdown, reference)) {
        end = TChallengeEnd::ceMaxLoss;
      } else if (c.TrailingLoss && now < std::min(static_cast<Extended>(highest) - static_cast<Extended>(*c.TrailingLoss),
                                                   static_cast<Extended>(deposit) + static_cast<Extended>(c.LockAt))) {
        end = TChallengeEnd::ceTrailingFloor;
      } else if (c.DailyLossPercent &&
                 static_cast<Extended>(dayStart) - now > limitOf(*c.DailyLossPercent, dailyReference)) {
        end = TChallengeEnd::ceDailyLoss;
      } else if (day >= c.MinDays && now - static_cast<Extended>(deposit) >= limitOf(phase.GoalPercent, deposit)) {
        end = TChallengeEnd::cePassed;
      }
      // The floor follows this high up to its cap. With a deposit of 1000, a trail of 50 and a
      // lock of 20 it starts at 950, reaches 1020 once the high is 1070, and stays there however
      // much higher the balance climbs.
      if (c.TrailAt == TTrailPoint::tpEveryTrade) highest = std::max(highest, balance);
    }
    // Anything but a pass ends the whole challenge in this phase. An empty `end` means that the
    // trades or the days ran out first.
    if (end != TChallengeEnd::cePassed) return {end.value_or(TChallengeEnd::ceOutOfTime), k};
  }
  // Needs at least one phase, since the last one is found as size - 1.
  return {TChallengeEnd::cePassed, c.Phases.size() - 1};
}

// The chance of each end over every sequence of `bits` outcomes, overall and
// per phase (of the runs that start it).
struct TEveryPath {
  TEnds Overall{};
  std::vector<TEnds> Phases;
};

// `bits` must cover the longest challenge, phases times NumTrades, and stay below 32 for the
// shift. A challenge that ends early ignores its remaining bits. Their chances add up to 1 over
// all their settings, so the sequences sharing its start still sum to the chance of that start
// alone.
TEveryPath EveryPath(const TSimulationParams& p, const TRunRules& rules, std::int32_t bits) {
  const double pWin = TradeWinProbability(p.PercWins);
  const std::size_t phases = rules.Challenge->Phases.size();
  TEveryPath paths;
  std::vector<TEnds> phaseEnds(phases, TEnds{});
  for (std::uint32_t wins = 0; wins < (std::uint32_t{1} << bits); ++wins) {
    double mass = 1.0;
    for (std::int32_t i = 0; i < bits; ++i) mass *= ((wins >> i) & 1U) != 0 ? pWin : 1.0 - pWin;
    const TPlayed played =
        PlayOutcomes(p, rules, [wins](std::int32_t i, double /*balance*/) { return ((wins >> i) & 1U) != 0; });
    paths.Overall[static_cast<std::size_t>(played.End)] += mass;
    // Every phase before the one it ended in was passed. (The sum over
    // 2^16 paths errs by some 1e-11 of 100 %, the tolerance below.)
    for (std::size_t k = 0; k < played.Phase; ++k) phaseEnds[k][static_cast<std::size_t>(TChallengeEnd::cePassed)] += mass;
    phaseEnds[played.Phase][static_cast<std::size_t>(played.End)] += mass;
  }
  // Divides by the mass that started the phase, so the ends of a phase add up to 100. If 0.4 of
  // the runs pass phase one and 0.1 pass phase two as well, the second phase shows 25 percent
  // passed. A phase that no sequence reaches gets zeros instead of a division by zero.
  for (TEnds& ends : phaseEnds) {
    double started = 0.0;
    for (const double mass : ends) started += mass;
    for (double& mass : ends) mass = started > 0.0 ? 100 * mass / started : 0.0;
    paths.Phases.push_back(ends);
  }
  for (double& mass : paths.Overall) mass *= 100;
  return paths;
}

// Brings the named shares into the order of TChallengeEnd, so that both sides compare by index.
// Entry 0 has no share and stays 0, which is why the loops over ends start at 1.
TEnds AsEnds(const TExactChallengeShares& shares) {
  TEnds ends{};
  ends[static_cast<std::size_t>(TChallengeEnd::cePassed)] = shares.Passed;
  ends[static_cast<std::size_t>(TChallengeEnd::ceDailyLoss)] = shares.DailyLoss;
  ends[static_cast<std::size_t>(TChallengeEnd::ceMaxLoss)] = shares.MaxLoss;
  ends[static_cast<std::size_t>(TChallengeEnd::ceTrailingFloor)] = shares.TrailingFloor;
  ends[static_cast<std::size_t>(TChallengeEnd::ceOutOfTime)] = shares.OutOfTime;
  return ends;
}

// Six integers in a row, so a swapped pair still compiles. Drawdown is a percentage, profit and
// loss are amounts, and `trades` is the limit of one phase, not of the whole challenge.
TSimulationParams Strategy(std::int32_t deposit, std::int32_t profit, std::int32_t loss, std::int32_t wins,
                           std::int32_t drawdown, std::int32_t trades) {
  TSimulationParams params;
  params.Deposit = deposit;
  params.AvgProfit = profit;
  params.AvgLoss = loss;
  params.PercWins = wins;
  params.MaxDrawdown = drawdown;
  params.NumTrades = trades;
  return params;
}

// A challenge of one phase of `goal` percent; the rest set by the cases.
struct TChallengeCase {
  // The cases name fields by designated initializers, which must follow the order of declaration,
  // so a new or moved field has to keep that order. An optional left empty switches its rule off.
  TSimulationParams Params;
  TRuinRule Ruin = TRuinRule::rrDeposit;
  std::vector<TChallengePhase> Phases = {};
  std::int32_t PerDay = 1;
  std::optional<double> Daily = std::nullopt;
  TDailyReference DailyFrom = TDailyReference::drDayStart;
  // An amount of money, as LockAt is, whereas Daily and the goals of the phases are percentages.
  std::optional<double> Trail = std::nullopt;
  TTrailPoint TrailAt = TTrailPoint::tpEveryTrade;
  double LockAt = 0.0;
  std::int32_t MinDays = 1;
  std::optional<TPercentRisk> Percent = std::nullopt;
  const char* Why = "";

  [[nodiscard]] TRunRules Rules() const {
    TRunRules rules;
    rules.Ruin = Ruin;
    rules.PercentRisk = Percent;
    TChallengeRules c;
    c.TradesPerDay = PerDay;
    c.DailyLossPercent = Daily;
    c.DailyFrom = DailyFrom;
    c.TrailingLoss = Trail;
    c.TrailAt = TrailAt;
    c.LockAt = LockAt;
    c.MinDays = MinDays;
    c.Phases = Phases;
    rules.Challenge = c;
    return rules;
  }
};

TPercentRisk Risk(double percent, TRiskBase base) {
  TPercentRisk risk;
  risk.Percent = percent;
  risk.Base = base;
  return risk;
}

std::vector<TChallengeCase> Cases() {
  // The goal of 8 percent is 80, reached by three wins in a row (90). The maximum loss of 6
  // percent is 60, which three losses only touch and the fourth exceeds.
  const TSimulationParams small = Strategy(1000, 30, 20, 50, 6, 14);
  const std::optional<std::int32_t> open;
  std::vector<TChallengeCase> cases;
  const auto add = [&cases](TChallengeCase c) { cases.push_back(std::move(c)); };
  add({.Params = small, .Phases = {{8, open}}, .Why = "the goal and the maximum loss alone"});
  add({.Params = small, .Ruin = TRuinRule::rrPeak, .Phases = {{8, open}}, .Why = "the maximum loss below the peak"});
  add({.Params = Strategy(1000, 30, 20, 45, 10, 16), .Phases = {{8, open}}, .PerDay = 3, .Daily = 4,
       .Why = "a daily limit over days of three trades"});
  // Differs from the case above only in the reference. One win and two losses leave 990 at the
  // day's end; 4 percent of that is 39.6, so two losses would fail the next day, but against 4
  // percent of the deposit, 40, they do not.
  add({.Params = Strategy(1000, 30, 20, 45, 10, 16), .Phases = {{8, open}}, .PerDay = 3, .Daily = 4,
       .DailyFrom = TDailyReference::drDeposit, .Why = "a daily limit of the deposit"});
  add({.Params = Strategy(1000, 30, 20, 45, 10, 16), .Phases = {{8, open}}, .PerDay = 2, .Daily = 4,
       .Why = "a drop of 40 exactly at the daily limit is no failure"});
  add({.Params = Strategy(1000, 30, 20, 45, 10, 16), .Phases = {{8, open}}, .PerDay = 2, .Daily = 3.9,
       .Why = "just under it, two losses fail the day"});
  // From a day start of 980, two losses end on 940. That is 60 below the deposit, over its limit
  // of 40, and 40 below the day start, over its limit of 39.2, so both rules break at one trade
  // and it must count as the maximum loss.
  add({.Params = Strategy(1000, 30, 20, 45, 4, 16), .Phases = {{8, open}}, .PerDay = 2, .Daily = 4,
       .Why = "the maximum loss comes before the daily limit at the same trade"});
  // A maximum loss of 50 percent is 500, which 16 losses of 20 cannot reach, so the floor is the
  // only rule that can fail here and in the next two cases.
  add({.Params = Strategy(1000, 30, 20, 50, 50, 16), .Phases = {{10, open}}, .Trail = 60,
       .Why = "a trailing floor after every trade"});
  add({.Params = Strategy(1000, 30, 20, 50, 50, 16), .Phases = {{10, open}}, .PerDay = 3, .Trail = 60,
       .TrailAt = TTrailPoint::tpDayEnd, .Why = "a trailing floor taken at the day's end"});
  add({.Params = Strategy(1000, 30, 20, 50, 50, 16), .Phases = {{12, open}}, .Trail = 50, .LockAt = 20,
       .Why = "the floor locks at the deposit + 20"});
  add({.Params = Strategy(1000, 30, 20, 50, 6, 16), .Phases = {{10, open}}, .PerDay = 2, .Daily = 3, .Trail = 50,
       .Why = "every rule at once, the floor before the daily limit"});
  // With two trades a day, day 4 opens with the seventh trade. A run above 1060 before that has to
  // play on and may fall back.
  add({.Params = Strategy(1000, 30, 20, 55, 10, 16), .Phases = {{6, open}}, .PerDay = 2, .MinDays = 4,
       .Why = "the goal counts from day 4 only"});
  add({.Params = Strategy(1000, 30, 20, 55, 10, 16), .Phases = {{9, 3}}, .PerDay = 2,
       .Why = "three days of two trades, then out of time"});
  add({.Params = Strategy(1000, 30, 20, 55, 10, 16), .Phases = {{9, 0}}, .Why = "no day: out of time at once"});
  // Two phases of 8 trades take 16 outcomes, the most the test below accepts.
  add({.Params = Strategy(1000, 30, 20, 55, 8, 8), .Phases = {{6, open}, {4, 4}}, .PerDay = 2, .Daily = 3,
       .Why = "two phases, the second within four days"});
  add({.Params = Strategy(1000, 30, 20, 60, 8, 8), .Ruin = TRuinRule::rrPeak, .Phases = {{5, open}, {3, open}},
       .Trail = 40, .TrailAt = TTrailPoint::tpDayEnd, .Why = "two phases under the peak rule and a day-end floor"});
  add({.Params = Strategy(1000, 30, 20, 50, 8, 16), .Phases = {{8, open}}, .PerDay = 3, .Daily = 4,
       .Percent = Risk(2, TRiskBase::rbBalance), .Why = "percent sizing that compounds"});
  add({.Params = Strategy(1000, 30, 20, 50, 8, 16), .Ruin = TRuinRule::rrPeak, .Phases = {{6, open}}, .Trail = 45,
       .Percent = Risk(1.7, TRiskBase::rbDeposit), .Why = "percent sizing of the deposit with a trailing floor"});
  // One sequence is left: the balance drops by 20 a day, the fourth loss only touches the limit of
  // 80, and the fifth goes over it.
  add({.Params = Strategy(1000, 30, 20, 0, 8, 12), .Phases = {{8, open}}, .Daily = 5, .Why = "no trade wins"});
  // The goal of 80 is met by the third win, but the pass comes with the fifth trade, the first on
  // day 5.
  add({.Params = Strategy(1000, 30, 20, 100, 8, 12), .Phases = {{8, open}}, .MinDays = 5, .Why = "every trade wins"});
  return cases;
}

TEST(ExactChallenge, AgreesWithEveryPathOfShortChallenges) {
  for (const TChallengeCase& c : Cases()) {
    SCOPED_TRACE(c.Why);
    const TRunRules rules = c.Rules();
    const TExactChallenge exact = ComputeExactChallenge(c.Params, TSizingMode::smNone, rules);
    ASSERT_TRUE(exact.Overall.has_value()) << exact.Reason;
    ASSERT_EQ(exact.Phases.size(), c.Phases.size());
    // The paths double with each outcome, so a case with more trades or phases must stay within
    // 16, or 65536 paths; the 1e-9 tolerance rests on that too.
    const auto bits = static_cast<std::int32_t>(c.Phases.size()) * c.Params.NumTrades;
    ASSERT_LE(bits, 16);
    const TEveryPath paths = EveryPath(c.Params, rules, bits);
    const TEnds overall = AsEnds(*exact.Overall);
    for (std::size_t end = 1; end < overall.size(); ++end) {
      EXPECT_NEAR(overall[end], paths.Overall[end], 1e-9) << "end " << end;
    }
    for (std::size_t k = 0; k < c.Phases.size(); ++k) {
      const TEnds phase = AsEnds(exact.Phases[k]);
      for (std::size_t end = 1; end < phase.size(); ++end) {
        EXPECT_NEAR(phase[end], paths.Phases[k][end], 1e-9) << "phase " << k << " end " << end;
      }
    }
    // For rules with a challenge, the risk of ruin must equal the failed share computed above. No
    // sum over paths enters here, hence the much tighter tolerance.
    EXPECT_NEAR(*ComputeExactRuinRisk(c.Params, TSizingMode::smNone, rules).RiskPercent, exact.Overall->Failed(),
                1e-12);
  }
}

// Random short challenges of every rule, ruin rule and sizing, each against
// the sum over its paths.
TEST(ExactChallenge, RandomChallengesAgreeWithEveryPath) {
  // The fixed seed lets the traced index point at a failing challenge again. Adding, removing or
  // moving a draw changes the challenges that follow.
  std::mt19937 random(20261226);
  const auto below = [&random](std::int32_t n) {
    return static_cast<std::int32_t>(std::uniform_int_distribution<std::int32_t>(0, n - 1)(random));
  };
  for (std::int32_t i = 0; i < 150; ++i) {
    TChallengeCase c;
    const std::int32_t phases = 1 + below(2);
    // One phase gets 6 to 12 trades and two get 3 to 6 each, so a challenge takes at most 12
    // outcomes, or 4096 paths.
    c.Params = Strategy(500 + 100 * below(10), 5 + below(40), 5 + below(40), 20 + below(61), 2 + below(15),
                        phases == 1 ? 6 + below(7) : 3 + below(4));
    c.Ruin = below(2) == 0 ? TRuinRule::rrPeak : TRuinRule::rrDeposit;
    for (std::int32_t k = 0; k < phases; ++k) {
      // About one phase in three has a limit, from 0 to 4 days, so phases that are over before
      // their first trade are included.
      c.Phases.push_back({1 + below(8), below(3) == 0 ? std::optional<std::int32_t>(below(5)) : std::nullopt});
    }
    c.PerDay = 1 + below(4);
    if (below(2) == 0) c.Daily = 0.5 * (1 + below(12));
    c.DailyFrom = below(2) == 0 ? TDailyReference::drDayStart : TDailyReference::drDeposit;
    // From 0 to 110 in steps of 10. At 0 the floor stands at the high itself, capped at the
    // deposit plus LockAt.
    if (below(2) == 0) c.Trail = 10.0 * below(12);
    c.TrailAt = below(2) == 0 ? TTrailPoint::tpEveryTrade : TTrailPoint::tpDayEnd;
    c.LockAt = below(3) == 0 ? 10.0 * below(6) : 0.0;
    c.MinDays = 1 + below(3);
    if (below(3) == 0) c.Percent = Risk(0.5 + 0.25 * below(12), below(2) == 0 ? TRiskBase::rbBalance : TRiskBase::rbDeposit);
    SCOPED_TRACE(i);
    const TRunRules rules = c.Rules();
    const TExactChallenge exact = ComputeExactChallenge(c.Params, TSizingMode::smNone, rules);
    ASSERT_TRUE(exact.Overall.has_value()) << exact.Reason;
    const TEveryPath paths = EveryPath(c.Params, rules, phases * c.Params.NumTrades);
    const TEnds overall = AsEnds(*exact.Overall);
    for (std::size_t end = 1; end < overall.size(); ++end) {
      EXPECT_NEAR(overall[end], paths.Overall[end], 1e-9) << "end " << end;
    }
  }
}

// The cases cover what they claim: each end and each rule shows up.
TEST(ExactChallenge, CasesReachEveryEnd) {
  TEnds seen{};
  for (const TChallengeCase& c : Cases()) {
    const TExactChallenge exact = ComputeExactChallenge(c.Params, TSizingMode::smNone, c.Rules());
    ASSERT_TRUE(exact.Overall.has_value());
    const TEnds ends = AsEnds(*exact.Overall);
    for (std::size_t end = 1; end < ends.size(); ++end) seen[end] = std::max(seen[end], ends[end]);
  }
  // `seen` holds the largest share any case gave an end. Asking for more than 1 percent keeps an
  // end from counting as covered by a mere trace of probability.
  for (std::size_t end = 1; end < seen.size(); ++end) EXPECT_GT(seen[end], 1.0) << "end " << end;
}

// Keeps only a tally, indexed like TEnds, so long simulations need no memory per run.
class TEndCounter final : public TRunObserver {
public:
  void RunEnded(std::int32_t /*index*/, const TRunRecord& record) override {
    ++Ends[static_cast<std::size_t>(record.ChallengeEnd)];
  }
  std::array<std::int64_t, 6> Ends{};
};

// What the reference model's runs went through: each run's balances and end.
class TRunCollector final : public TRunObserver {
public:
  void RunEnded(std::int32_t /*index*/, const TRunRecord& record) override {
    Ends.push_back(record.ChallengeEnd);
    Balances.emplace_back();
    // Hands the collected balances to the new entry and leaves current_ empty for the next run.
    // This relies on the balances of a run arriving before its end is reported.
    std::swap(Balances.back(), current_);
  }
  bool WantsTradeBalances(std::int32_t /*index*/) override { return true; }
  void TradeBalances(std::int32_t /*index*/, std::int32_t /*firstTrade*/, std::span<const double> balances) override {
    // Appends, since the balances of a run may come in several pieces. `firstTrade` is ignored, so
    // the pieces have to come in order.
    current_.insert(current_.end(), balances.begin(), balances.end());
  }
  std::vector<TChallengeEnd> Ends;
  std::vector<std::vector<double>> Balances;

private:
  std::vector<double> current_;
};

// The player of the paths above is the rules' plain reading: each run of the
// reference model, its wins read off its balances, ends the same way there
// with the same balances.
TEST(ExactChallenge, ThePathsArePlayedAsTheReferenceModelPlaysThem) {
  for (const TChallengeCase& c : Cases()) {
    SCOPED_TRACE(c.Why);
    TSimulationParams params = c.Params;
    params.NumRuns = 300;
    const TRunRules rules = c.Rules();
    class THost final : public TSimulationHost {
    public:
      TSizingMode SizingMode() override { return TSizingMode::smNone; }
      bool StopRequested() override { return false; }
      void RunFinished(std::int32_t) override {}
    } host;
    TTradeRandom random;
    TRunCollector runs;
    reference::RunReferenceModel(params, rules, host, random, 7, runs);
    ASSERT_EQ(runs.Ends.size(), 300U);
    for (std::size_t run = 0; run < runs.Ends.size(); ++run) {
      const std::vector<double>& observed = runs.Balances[run];
      std::vector<double> played;
      // A trade counts as won if the observed balance after it is above the one it was made at,
      // which works because the cases have positive profits and losses. Past the observed trades
      // it answers with a loss, so a player that goes on longer than the model yields a longer
      // list and fails the comparison.
      const TPlayed end = PlayOutcomes(params, rules, [&observed](std::int32_t i, double balance) {
        return static_cast<std::size_t>(i) < observed.size() && observed[static_cast<std::size_t>(i)] > balance;
      }, &played);
      ASSERT_EQ(end.End, runs.Ends[run]) << "run " << run;
      ASSERT_EQ(played, observed) << "run " << run;
    }
  }
}

// The reference model's shares over 40000 runs of longer challenges lie
// within the 99.9 % interval around the exact ones (z = 3.2905).
TEST(ExactChallenge, AgreesWithTheReferenceModel) {
  const std::optional<std::int32_t> open;
  // Up to 200 trades in a phase are far too many to list every path, so simulated shares stand in
  // for the sums here.
  const TChallengeCase cases[] = {
      {.Params = Strategy(3000, 55, 25, 40, 10, 200), .Phases = {{8, 30}, {5, 60}}, .PerDay = 3, .Daily = 2.5,
       .Trail = 200, .TrailAt = TTrailPoint::tpDayEnd, .LockAt = 50, .MinDays = 4,
       .Why = "two phases with every rule"},
      {.Params = Strategy(3000, 55, 25, 40, 8, 60), .Ruin = TRuinRule::rrPeak, .Phases = {{6, open}}, .PerDay = 2,
       .Daily = 2, .Percent = Risk(1, TRiskBase::rbBalance), .Why = "percent sizing under the peak rule"},
  };
  for (const TChallengeCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TSimulationParams params = c.Params;
    params.NumRuns = 40000;
    const TRunRules rules = c.Rules();
    const TExactChallenge exact = ComputeExactChallenge(params, TSizingMode::smNone, rules);
    ASSERT_TRUE(exact.Overall.has_value()) << exact.Reason;
    class THost final : public TSimulationHost {
    public:
      TSizingMode SizingMode() override { return TSizingMode::smNone; }
      bool StopRequested() override { return false; }
      void RunFinished(std::int32_t) override {}
    } host;
    TTradeRandom random;
    TEndCounter counter;
    reference::RunReferenceModel(params, rules, host, random, 20261226, counter);
    const TEnds ends = AsEnds(*exact.Overall);
    for (std::size_t end = 1; end < ends.size(); ++end) {
      const double share = ends[end] / 100;
      const double simulated = static_cast<double>(counter.Ends[end]) / params.NumRuns;
      // The margin is z * sqrt(p * (1 - p) / n): for a share of 0.5 over 40000 runs, 3.2905 *
      // 0.0025, or about 0.008. The 1e-12 leaves room for rounding where the share is 0 or 1 and
      // the margin shrinks to nothing. The fixed seed above keeps the result from changing between
      // runs.
      EXPECT_NEAR(simulated, share, 3.2905 * std::sqrt(share * (1 - share) / params.NumRuns) + 1e-12)
          << "end " << end;
    }
  }
}

TEST(ExactChallenge, SaysWhyItIsNotComputed) {
  const TSimulationParams params = Strategy(3000, 55, 25, 40, 10, 200);
  TChallengeCase base{.Params = params, .Phases = {{8, std::nullopt}}, .PerDay = 3, .Daily = 5};
  EXPECT_EQ(ComputeExactChallenge(params, TSizingMode::smSimple, base.Rules()).Reason, "the sizing is Simple, not None");
  TRunRules list = base.Rules();
  list.TradeList = std::make_shared<const TTradeList>(TTradeList{{5, -3}, 0});
  EXPECT_EQ(ComputeExactChallenge(params, TSizingMode::smNone, list).Reason,
            "a challenge on a trade list is not computed exactly");
  // The trade list is still set, so two reasons now apply, and the one about whole days must be
  // the one given.
  list.TradeDayStarts = std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{0, 1});
  EXPECT_EQ(ComputeExactChallenge(params, TSizingMode::smNone, list).Reason,
            "the trades are drawn by whole days, not one by one");
  // The risk of ruin says the same.
  EXPECT_EQ(ComputeExactRuinRisk(params, TSizingMode::smSimple, base.Rules()).Reason,
            "the sizing is Simple, not None");
  // The first number of the budget caps the state updates and is quoted in the reason. Going over
  // it leaves Overall empty rather than holding a partial result.
  const TExactChallenge over = ComputeExactChallenge(params, TSizingMode::smNone, base.Rules(), {10000, 16000000});
  EXPECT_FALSE(over.Overall.has_value());
  EXPECT_EQ(over.Reason, "over the budget of 10000 state updates");
  // The callback asks to stop from its first call, and the reason must then be the shared
  // constant, not a text of its own.
  const TExactChallenge stopped =
      ComputeExactChallenge(params, TSizingMode::smNone, base.Rules(), {}, [] { return true; });
  EXPECT_EQ(stopped.Reason, kStoppedReason);
}

}  // namespace
}  // namespace quorvan
