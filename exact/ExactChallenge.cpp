#include "exact/ExactChallenge.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "simulation/ChallengeTrades.h"
#include "simulation/Exception.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/PercentAmount.h"
#include "simulation/RuinRule.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

// The runs of a phase that share every value a later test reads, with the
// chance of having come there still playing. A value no rule reads is 0, so
// that it never keeps states apart.
struct TChallengeState {
  double Balance = 0.0;
  double Peak = 0.0;
  double Highest = 0.0;
  double DayStart = 0.0;
  double Mass = 0.0;

  [[nodiscard]] auto Key() const { return std::tie(Balance, Peak, Highest, DayStart); }
};

// The chance, for the runs that start a phase, of each way it ends.
struct TPhaseChances {
  double Passed = 0.0;
  double DailyLoss = 0.0;
  double MaxLoss = 0.0;
  double TrailingFloor = 0.0;
  double OutOfTime = 0.0;
};

class EOverBudget : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TPhaseModel {
public:
  TPhaseModel(const TSimulationParams& params, const TRunRules& rules, const TChallengePhase& phase,
              const TExactRuinBudget& budget, const TExactStopCheck& stopRequested, TExactChallenge& work)
      : params_(params),
        rules_(rules),
        challenge_(*rules.Challenge),
        phase_(phase),
        budget_(budget),
        stopRequested_(stopRequested),
        work_(work),
        deposit_(static_cast<double>(params.Deposit)),
        pWin_(TradeWinProbability(params.PercWins)),
        // Exact: pWin is a multiple of 2^-31.
        pLoss_(1.0 - pWin_),
        target_(static_cast<Extended>(phase.GoalPercent) * static_cast<Extended>(deposit_) * kOneHundredth),
        trailingLoss_(challenge_.TrailingLoss ? static_cast<Extended>(*challenge_.TrailingLoss) : Extended(0)),
        floorCap_(static_cast<Extended>(deposit_) + static_cast<Extended>(challenge_.LockAt)),
        keepsPeak_(rules.Ruin == TRuinRule::rrPeak),
        // With one trade a day every day starts at the balance it follows.
        keepsDayStart_(challenge_.DailyLossPercent.has_value() && challenge_.TradesPerDay > 1) {}

  TPhaseChances Compute() {
    // The trades the phase may make: its days end it before its trades do
    // where MaxDays × TradesPerDay is the fewer.
    std::int64_t trades = std::max(params_.NumTrades, 0);
    if (phase_.MaxDays) {
      trades = std::min(trades, std::max<std::int64_t>(*phase_.MaxDays, 0) * challenge_.TradesPerDay);
    }
    std::vector<TChallengeState> states{{deposit_, keepsPeak_ ? deposit_ : 0.0,
                                         challenge_.TrailingLoss ? deposit_ : 0.0, 0.0, 1.0}};
    std::vector<TChallengeState> next;
    for (std::int64_t t = 0; t < trades && !states.empty(); ++t) {
      if (work_.StateUpdates >= nextStopCheck_) {
        if (stopRequested_ && stopRequested_()) throw EOverBudget(kStoppedReason);
        nextStopCheck_ = work_.StateUpdates + kStopCheckUpdates;
      }
      const std::uint64_t live = states.size();
      const std::uint64_t stepUpdates = 2 * live * kChallengeStateUpdates;
      if (work_.StateUpdates + stepUpdates > budget_.MaxStateUpdates) {
        throw EOverBudget("over the budget of " + std::to_string(budget_.MaxStateUpdates) + " state updates");
      }
      work_.StateUpdates += stepUpdates;
      if (3 * live > budget_.MaxLiveStates) {
        throw EOverBudget("over the budget of " + std::to_string(budget_.MaxLiveStates) + " live states");
      }
      work_.PeakLiveStates = std::max(work_.PeakLiveStates, 3 * live);

      const auto day = static_cast<std::int32_t>(t / challenge_.TradesPerDay) + 1;
      const bool startsDay = t % challenge_.TradesPerDay == 0;
      const bool endsDay = (t + 1) % challenge_.TradesPerDay == 0;
      // The wins first, then the losses: each keeps the order of the states
      // it comes from, or nearly.
      next.clear();
      if (pWin_ > 0.0) {
        for (const TChallengeState& state : states) {
          Trade(state, static_cast<double>(params_.AvgProfit), pWin_, day, startsDay, endsDay, next);
        }
      }
      const std::size_t losses = next.size();
      if (pLoss_ > 0.0) {
        for (const TChallengeState& state : states) {
          Trade(state, -static_cast<double>(params_.AvgLoss), pLoss_, day, startsDay, endsDay, next);
        }
      }
      Merge(next, losses);
      std::swap(states, next);
    }
    for (const TChallengeState& state : states) chances_.OutOfTime += state.Mass;
    return chances_;
  }

private:
  // The engine's amount of one trade of `outcome` per lot.
  [[nodiscard]] Extended Amount(const TChallengeState& state, double outcome) const {
    if (!rules_.PercentRisk) return static_cast<Extended>(outcome);
    const double base = rules_.PercentRisk->Base == TRiskBase::rbBalance ? state.Balance : deposit_;
    return PercentAmount(base, *rules_.PercentRisk, outcome, static_cast<double>(params_.AvgLoss), 1);
  }

  // One trade from `state`: the mass that ends the phase counted by how it
  // ends, the rest added to `to` as the state the next trade starts from.
  void Trade(const TChallengeState& state, double outcome, double p, std::int32_t day, bool startsDay, bool endsDay,
             std::vector<TChallengeState>& to) {
    const double dayStart = startsDay ? state.Balance : state.DayStart;
    const double balance = StoreAsDouble(static_cast<Extended>(state.Balance) + Amount(state, outcome));
    const double peak = std::max(keepsPeak_ ? state.Peak : deposit_, balance);
    const auto now = static_cast<Extended>(balance);
    const auto reference = static_cast<Extended>(RuinReference(rules_.Ruin, peak, deposit_));
    const double mass = state.Mass * p;
    if (reference - now > static_cast<Extended>(params_.MaxDrawdown) * reference * kOneHundredth) {
      chances_.MaxLoss += mass;
      return;
    }
    if (challenge_.TrailingLoss &&
        now < std::min(static_cast<Extended>(state.Highest) - trailingLoss_, floorCap_)) {
      chances_.TrailingFloor += mass;
      return;
    }
    if (challenge_.DailyLossPercent) {
      const double dailyReference = challenge_.DailyFrom == TDailyReference::drDeposit ? deposit_ : dayStart;
      const Extended limit =
          static_cast<Extended>(*challenge_.DailyLossPercent) * static_cast<Extended>(dailyReference) * kOneHundredth;
      if (static_cast<Extended>(dayStart) - now > limit) {
        chances_.DailyLoss += mass;
        return;
      }
    }
    if (day >= challenge_.MinDays && now - static_cast<Extended>(deposit_) >= target_) {
      chances_.Passed += mass;
      return;
    }
    if (mass < std::numeric_limits<double>::min()) return;
    TChallengeState reached{balance, keepsPeak_ ? peak : 0.0, state.Highest, 0.0, mass};
    if (challenge_.TrailingLoss) {
      switch (challenge_.TrailAt) {
        case TTrailPoint::tpEveryTrade: reached.Highest = std::max(state.Highest, balance); break;
        // Taken before the next day's first trade, which is the same as at
        // the end of this one.
        case TTrailPoint::tpDayEnd:
          if (endsDay) reached.Highest = std::max(state.Highest, balance);
          break;
      }
    }
    if (keepsDayStart_ && !endsDay) reached.DayStart = dayStart;
    to.push_back(reached);
  }

  // Equal states into one; the states from `second` on are a run of their
  // own. A trade moves every balance alike and the other values with it, so
  // each run is most often in order already and merged in one pass; where
  // rounding or a rising peak turns the order, it is sorted.
  static void Merge(std::vector<TChallengeState>& states, std::size_t second) {
    const auto before = [](const TChallengeState& a, const TChallengeState& b) { return a.Key() < b.Key(); };
    const auto middle = states.begin() + static_cast<std::ptrdiff_t>(second);
    if (std::is_sorted(states.begin(), middle, before) && std::is_sorted(middle, states.end(), before)) {
      std::inplace_merge(states.begin(), middle, states.end(), before);
    } else {
      std::sort(states.begin(), states.end(), before);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (kept > 0 && states[kept - 1].Key() == states[i].Key()) {
        states[kept - 1].Mass += states[i].Mass;
      } else {
        states[kept++] = states[i];
      }
    }
    states.resize(kept);
  }

  const TSimulationParams& params_;
  const TRunRules& rules_;
  const TChallengeRules& challenge_;
  const TChallengePhase& phase_;
  const TExactRuinBudget& budget_;
  const TExactStopCheck& stopRequested_;
  TExactChallenge& work_;
  double deposit_;
  double pWin_;
  double pLoss_;
  Extended target_;
  Extended trailingLoss_;
  Extended floorCap_;
  bool keepsPeak_;
  bool keepsDayStart_;
  std::uint64_t nextStopCheck_ = 0;
  TPhaseChances chances_;
};

TExactChallengeShares InPercent(const TPhaseChances& c) {
  return {100 * c.Passed, 100 * c.DailyLoss, 100 * c.MaxLoss, 100 * c.TrailingFloor, 100 * c.OutOfTime};
}

// Why the challenge is not computed here; empty when it is.
std::string Unfit(const TSimulationParams& params, TSizingMode mode, const TRunRules& rules) {
  if (!rules.Challenge) return "not a challenge";
  if (rules.TradeDayStarts != nullptr) return "the trades are drawn by whole days, not one by one";
  if (rules.TradeList) return "a challenge on a trade list is not computed exactly";
  try {
    RequirePlayableChallenge(*rules.Challenge);
  } catch (const std::invalid_argument&) {
    return "the challenge cannot be played";
  }
  if (rules.PercentRisk) {
    try {
      RequirePlayablePercentRisk(*rules.PercentRisk, params, false);
    } catch (const std::invalid_argument&) {
      return "the percent sizing cannot be played";
    }
    return {};
  }
  const TSizingRule rule = SizingRule(mode);
  if (!AlwaysOneLot(rule)) return "the sizing is " + std::string(rule.Caption) + ", not None";
  return {};
}

}  // namespace

TExactChallenge ComputeExactChallenge(const TSimulationParams& params, TSizingMode mode, const TRunRules& rules,
                                      const TExactRuinBudget& budget, const TExactStopCheck& stopRequested) {
  TExactChallenge result;
  result.Reason = Unfit(params, mode, rules);
  if (!result.Reason.empty()) return result;
  std::vector<TPhaseChances> phases;
  try {
    for (const TChallengePhase& phase : rules.Challenge->Phases) {
      phases.push_back(TPhaseModel(params, rules, phase, budget, stopRequested, result).Compute());
    }
  } catch (const EOverBudget& over) {
    result.Reason = over.what();
    return result;
  } catch (const EOverflow&) {
    result.Reason = "a balance can pass the range of a double";
    return result;
  }
  // The chance of starting each phase: of passing every one before it.
  TPhaseChances overall;
  double reaching = 1.0;
  for (const TPhaseChances& phase : phases) {
    result.Phases.push_back(InPercent(phase));
    overall.DailyLoss += reaching * phase.DailyLoss;
    overall.MaxLoss += reaching * phase.MaxLoss;
    overall.TrailingFloor += reaching * phase.TrailingFloor;
    overall.OutOfTime += reaching * phase.OutOfTime;
    reaching *= phase.Passed;
  }
  overall.Passed = reaching;
  result.Overall = InPercent(overall);
  return result;
}

TExactRuinRisk ExactChallengeRuin(const TExactChallenge& challenge) {
  TExactRuinRisk risk;
  if (challenge.Overall) {
    risk.RiskPercent = challenge.Overall->Failed();
  } else {
    risk.Reason = challenge.Reason;
  }
  risk.StateUpdates = challenge.StateUpdates;
  risk.PeakLiveStates = challenge.PeakLiveStates;
  return risk;
}

}  // namespace quorvan
