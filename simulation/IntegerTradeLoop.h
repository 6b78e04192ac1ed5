#pragma once
// The trade loop of TIntegerTrades: one run's trades one by one, compiled
// for what it stops at, what it keeps of the drawdown and the ruin rule.
// The single runs play it, the one-lot stretches fall back on it, and the
// run pairs share its drawdown tracking.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "simulation/IntegerTrades.h"
#include "simulation/LotDivision.h"
#include "simulation/OutcomeBits.h"
#include "simulation/RuinRule.h"

namespace quorvan::detail {

struct TLoopState {
  std::int64_t Balance;
  std::int64_t Peak;
  double MaxDrawdown = 0.0;
  bool Ruined = false;
  bool Switched = false;
  bool ReachedGoal = false;
};

// The constants the trade loop tests against.
struct TLoopRules {
  std::int64_t MaxDrawdown;
  std::int64_t SwitchAt;
  std::int64_t RuinBelow;
  std::int64_t GoalAt;
};

// What a trade loop is compiled for: whether it stops at the switch, what it
// keeps of the drawdown, the ruin rule, and whether it stops at the goal.
template <bool kStopAtSwitchArg, TTrack kTrackArg, TRuinRule kRuleArg, bool kStopAtGoalArg>
struct TLoopKind {
  static constexpr bool kStopAtSwitch = kStopAtSwitchArg;
  static constexpr TTrack kTrack = kTrackArg;
  static constexpr TRuinRule kRule = kRuleArg;
  static constexpr bool kStopAtGoal = kStopAtGoalArg;
};

// The ruin test of the integer loops after a trade, for rule kRule: the peak
// rule by RuinedByDrawdown, the deposit rule by its exact threshold
// (TIntegerTrades's ruinBelow_). The switch is on a constant, so each loop
// keeps only its own rule's test.
template <TRuinRule kRule>
[[nodiscard]] inline bool RuinedAfterTrade(std::int64_t balance, std::int64_t peak, std::int64_t maxDrawdown,
                                           std::int64_t ruinBelow) {
  switch (kRule) {
    case TRuinRule::rrPeak: return RuinedByDrawdown(peak - balance, maxDrawdown, peak);
    case TRuinRule::rrDeposit: break;
  }
  return balance < ruinBelow;
}

// The per-lot amount of trade t: one of the two outcomes, or a list entry
// times the phase's amount factor.
struct TTwoOutcomes {
  TOutcomeBits Wins;
  std::int32_t First = 0;  // trade 0 is trade First of Wins
  std::int64_t WinAmount = 0;
  std::int64_t LossAmount = 0;
  void Enter(const TLotPhase& phase) {
    WinAmount = phase.WinAmount;
    LossAmount = phase.LossAmount;
  }
  [[nodiscard]] std::int64_t PerLot(std::int32_t t) const { return Wins.Win(First + t) ? WinAmount : LossAmount; }
};

struct TListOutcomes {
  const std::int64_t* Amounts;
  std::int64_t Factor = 1;
  void Enter(const TLotPhase& phase) { Factor = phase.AmountFactor; }
  [[nodiscard]] std::int64_t PerLot(std::int32_t t) const { return Amounts[t] * Factor; }
};

// Calls f with std::true_type or std::false_type for `value`, to turn a
// choice made once per stretch into a compile-time one.
template <typename F>
decltype(auto) WithFlag(bool value, F&& f) {
  if (value) return f(std::true_type{});
  return f(std::false_type{});
}

struct TOneLot {
  [[nodiscard]] static std::int64_t Lots(std::int64_t /*balance*/) { return 1; }
};

template <bool kNegative, TQuotient kQuotient>
struct TDividedLots {
  const TLotDivision& Division;
  [[nodiscard]] std::int64_t Lots(std::int64_t balance) const {
    return Division.Lots<kNegative, kQuotient>(balance);
  }
};

// The drawdown share of the general rules, fl(fl(peak − balance) ÷ peak)
// where the peak is above zero, else 0: the int64 drop converts to the same
// double as the double subtraction gives, both being the exact difference
// rounded once. Selects rather than a branch, and no division by zero, so
// no floating-point flag is raised.
inline double LargerDrawdown(double largest, std::int64_t balance, std::int64_t peak) {
  const bool positive = peak > 0;
  const double share = static_cast<double>(peak - balance) / (positive ? static_cast<double>(peak) : 1.0);
  return std::max(largest, positive ? share : 0.0);
}

// The same for a peak known to be above zero (a peak never falls, so one
// that is above zero when a stretch of trades starts stays so), with the
// peak also kept as a double beside the int64 one: both hold the same whole
// number, and one conversion per trade is saved.
inline double LargerDrawdownBelowPositivePeak(double largest, std::int64_t balance, double& peakValue) {
  const auto balanceValue = static_cast<double>(balance);
  // The running value second, so that the maximum is taken in its own
  // register without copies. The two orders differ only for a NaN or for
  // zeros of opposite signs, and neither reaches here.
  peakValue = std::max(balanceValue, peakValue);
  return std::max((peakValue - balanceValue) / peakValue, largest);
}

template <TTrack kTrack>
double TrackDrawdown(double largest, std::int64_t balance, std::int64_t peak, double& peakValue) {
  if constexpr (kTrack == TTrack::kAnyPeak) return LargerDrawdown(largest, balance, peak);
  if constexpr (kTrack == TTrack::kPositivePeak) return LargerDrawdownBelowPositivePeak(largest, balance, peakValue);
  return largest;
}

// The trade loop: a select instead of a branch for win or loss, and only the
// rare exits (ruin, the switch, the goal) as branches.
// The lot rule may hold what it computed from one trade to the next
// (TLotBand), so the loop plays its own copy.
template <typename TKind, typename TLots, typename TOutcomes>
std::int32_t PlayTrades(const TLots& lotRule, const TOutcomes& tradeOutcomes, const TLoopRules& rules,
                        TLoopState& state, std::int32_t count) {
  TLots lots = lotRule;
  const TOutcomes outcomes = tradeOutcomes;
  std::int64_t balance = state.Balance;
  std::int64_t peak = state.Peak;
  double largestDrawdown = state.MaxDrawdown;
  std::int32_t t = 0;
  double peakValue = static_cast<double>(peak);
#pragma GCC unroll 4
  for (; t < count; ++t) {
    if constexpr (TKind::kStopAtSwitch) {
      if (balance >= rules.SwitchAt) {
        state.Switched = true;
        break;
      }
    }
    balance += lots.Lots(balance) * outcomes.PerLot(t);
    peak = std::max(peak, balance);
    largestDrawdown = TrackDrawdown<TKind::kTrack>(largestDrawdown, balance, peak, peakValue);
    if (RuinedAfterTrade<TKind::kRule>(balance, peak, rules.MaxDrawdown, rules.RuinBelow)) {
      state.Ruined = true;
      ++t;
      break;
    }
    if constexpr (TKind::kStopAtGoal) {
      if (balance >= rules.GoalAt) {
        state.ReachedGoal = true;
        ++t;
        break;
      }
    }
  }
  state.Balance = balance;
  state.Peak = peak;
  state.MaxDrawdown = largestDrawdown;
  return t;
}

}  // namespace quorvan::detail
