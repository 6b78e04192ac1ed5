#include "simulation/IntegerTrades.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "simulation/ExtendedArithmetic.h"
#include "simulation/IntegerTradeLoop.h"
#include "simulation/LotBand.h"
#include "simulation/OneLotStretches.h"

namespace quorvan {
namespace {

using detail::PlayOneLotInStretches;
using detail::PlayTrades;
using detail::StretchesFollow;
using detail::TDividedLots;
using detail::TListOutcomes;
using detail::TLoopKind;
using detail::TLoopRules;
using detail::TLoopState;
using detail::TOneLot;
using detail::TTwoOutcomes;
using detail::WithFlag;

// Why integers reproduce the doubles. Let reach = max(|balance|, |peak|) +
// count × MaxAmount at the start of `count` trades, where MaxAmount bounds
// |amount| of every one of them. Every balance of those trades, and so every
// peak, has magnitude at most reach. InProvenRange asks for
//   reach <= 2^53:  balance ± amount is a whole number of magnitude at most
//     2^53, exact in the 64-bit significand and again when stored as a
//     double, so the int64 sum is the double; the switch test compares
//     whole numbers exactly; peak − balance is exact.
//   |MaxDrawdown| × reach < 2^63:  the peak rule's test is RuinedByDrawdown.
//     The deposit rule's and the goal's tests compare with a fixed
//     reference, the deposit (itself within 2^53), and need
//     |MaxDrawdown × deposit| and |GoalPercent × deposit| below 2^63 once
//     (rulesExact_); then they are balance < ruinBelow_ and
//     balance >= goalAt_, the thresholds of the exact comparisons.
//   reach < 2^31 × |divisor| for proportional lots:  the lot count is
//     TLotDivision's (with reach <= 2^53 too).
// The amounts themselves. For the two outcomes one lot trades AvgProfit or
// AvgLoss times the amount factor, wrapped to 32 bits as the general rules
// wrap it; a proportional phase is Usable only when
// max(1, MaxLots) × max(|AvgProfit|, |AvgLoss|) × the amount factor is below
// 2^31, so no product wraps and amount = lots × amount per lot, with the
// loss subtracted as a negative per-lot amount. For a trade list the general
// rules round lots × factor × entry once to extended precision, which is
// exact below 2^64; a phase is Usable when the largest such product is
// within 2^53, and then the int64 product is the same.
constexpr std::uint64_t kTwoPow31 = std::uint64_t{1} << 31U;
constexpr std::uint64_t kTwoPow53 = std::uint64_t{1} << 53U;
constexpr std::uint64_t kTwoPow63 = std::uint64_t{1} << 63U;

std::uint64_t Magnitude(std::int64_t value) {
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

TLotPhase OneLotPhase(std::int32_t amountFactor, const TSimulationParams& p) {
  TLotPhase phase;
  phase.Usable = true;
  phase.OneLot = true;
  phase.WinAmount = WrappingMultiply(p.AvgProfit, amountFactor);
  phase.LossAmount = -static_cast<std::int64_t>(WrappingMultiply(p.AvgLoss, amountFactor));
  phase.MaxAmount = std::max(Magnitude(phase.WinAmount), Magnitude(phase.LossAmount));
  return phase;
}

// The amount factor is 1 or more (TLotRule).
TLotPhase ProportionalPhase(std::int64_t divisor, std::int64_t perLotFactor, const TSimulationParams& p) {
  TLotPhase phase;
  const std::uint64_t lotBound = p.MaxLots < 1 ? 1 : static_cast<std::uint64_t>(p.MaxLots);
  const std::uint64_t largest =
      static_cast<std::uint64_t>(perLotFactor) * std::max(Magnitude(p.AvgProfit), Magnitude(p.AvgLoss));
  // Up to 2^31 × 10 × 2^31, beyond 64 bits.
  const TUint128 maxAmount = static_cast<TUint128>(lotBound) * largest;
  phase.Usable = divisor != 0 && maxAmount < kTwoPow31;
  if (!phase.Usable) return phase;
  phase.MaxAmount = static_cast<std::uint64_t>(maxAmount);
  phase.Division = TLotDivision::For(divisor, p.MaxLots);
  phase.WinAmount = perLotFactor * p.AvgProfit;
  phase.LossAmount = -perLotFactor * p.AvgLoss;
  return phase;
}

TLotPhase PhaseFor(const TLotRule& rule, const TSimulationParams& p) {
  if (rule.OneLot) return OneLotPhase(rule.AmountFactor, p);
  return ProportionalPhase(WrappingMultiply(p.PerLot, rule.PerLotFactor), rule.AmountFactor, p);
}

// A phase of a trade list whose largest |entry| is `largestEntry` ticks, with
// `scale` ticks per currency unit.
TLotPhase ListPhaseFor(const TLotRule& rule, const TSimulationParams& p, std::int64_t scale,
                       std::uint64_t largestEntry) {
  TLotPhase phase;
  phase.OneLot = rule.OneLot;
  phase.AmountFactor = rule.AmountFactor;
  const std::uint64_t lotBound = rule.OneLot || p.MaxLots < 1 ? 1 : static_cast<std::uint64_t>(p.MaxLots);
  const TUint128 maxAmount = static_cast<TUint128>(lotBound) * static_cast<TUint128>(rule.AmountFactor) *
                             static_cast<TUint128>(largestEntry);
  const std::int64_t divisor = static_cast<std::int64_t>(WrappingMultiply(p.PerLot, rule.PerLotFactor)) * scale;
  phase.Usable = maxAmount <= kTwoPow53 && (rule.OneLot || divisor != 0);
  if (!phase.Usable) return phase;
  phase.MaxAmount = static_cast<std::uint64_t>(maxAmount);
  if (!rule.OneLot) phase.Division = TLotDivision::For(divisor, p.MaxLots);
  return phase;
}

// ceil(numerator / 100) for a numerator of either sign.
std::int64_t CeilHundredth(TInt128 numerator) {
  const TInt128 quotient = numerator / 100;
  return static_cast<std::int64_t>(quotient * 100 < numerator ? quotient + 1 : quotient);
}

template <typename TKind, bool kNegative, typename TOutcomes>
std::int32_t PlayDividedBy(const TLotPhase& phase, const TOutcomes& outcomes, const TLoopRules& rules,
                           TLoopState& state, std::int32_t count) {
  const TLotDivision& d = phase.Division;
  // The band where nothing of the drawdown is kept: with the share divided
  // at every trade, that division bounds the loop, and the band's
  // mispredicted tests are a cost with nothing to gain.
  if constexpr (std::is_same_v<TOutcomes, TTwoOutcomes> && TKind::kTrack == TTrack::kNothing) {
    const std::uint64_t perLot = std::max(Magnitude(phase.WinAmount), Magnitude(phase.LossAmount));
    switch (d.Quotient) {
      case TQuotient::kItself: break;
      case TQuotient::kHighWord:
        return PlayTrades<TKind>(TLotBand<kNegative, TQuotient::kHighWord>(d, perLot), outcomes, rules, state, count);
      case TQuotient::kShiftedHighWord:
        return PlayTrades<TKind>(TLotBand<kNegative, TQuotient::kShiftedHighWord>(d, perLot), outcomes, rules, state,
                                 count);
    }
  }
  switch (d.Quotient) {
    case TQuotient::kItself:
      return PlayTrades<TKind>(TDividedLots<kNegative, TQuotient::kItself>{d}, outcomes, rules, state, count);
    case TQuotient::kHighWord:
      return PlayTrades<TKind>(TDividedLots<kNegative, TQuotient::kHighWord>{d}, outcomes, rules, state, count);
    case TQuotient::kShiftedHighWord:
      break;
  }
  return PlayTrades<TKind>(TDividedLots<kNegative, TQuotient::kShiftedHighWord>{d}, outcomes, rules, state, count);
}

template <typename TKind, typename TOutcomes>
std::int32_t PlayPhase(const TLotPhase& phase, const TOutcomes& outcomes, const TLoopRules& rules, TLoopState& state,
                       std::int32_t count) {
  if (phase.OneLot) return PlayTrades<TKind>(TOneLot{}, outcomes, rules, state, count);
  if (phase.Division.Negative) return PlayDividedBy<TKind, true>(phase, outcomes, rules, state, count);
  return PlayDividedBy<TKind, false>(phase, outcomes, rules, state, count);
}

}  // namespace

TIntegerTrades::TIntegerTrades(const TSimulationParams& params, const TRunRules& rules)
    : trades_(params.NumTrades),
      maxDrawdown_(params.MaxDrawdown),
      rule_(rules.Ruin),
      followsGoal_(rules.GoalPercent.has_value()) {
  const TTradeList* list = rules.TradeList.get();
  const std::int64_t scale = list != nullptr ? list->Scale() : 1;
  // |Deposit|, |Switch| < 2^31 and scale <= 10^6: within 2^51.
  deposit_ = static_cast<std::int64_t>(params.Deposit) * scale;
  switch_ = static_cast<std::int64_t>(params.Switch) * scale;
  const auto fixedReference = [this](std::int64_t percent) {
    return static_cast<TUint128>(Magnitude(percent)) * Magnitude(deposit_) < kTwoPow63;
  };
  switch (rule_) {
    case TRuinRule::rrPeak: break;  // its reference moves: InProvenRange bounds it
    case TRuinRule::rrDeposit:
      rulesExact_ = fixedReference(maxDrawdown_);
      // 100 × (deposit − balance) > MaxDrawdown × deposit  <=>  100 × balance < (100 − MaxDrawdown) × deposit.
      if (rulesExact_) ruinBelow_ = CeilHundredth(static_cast<TInt128>(100 - maxDrawdown_) * deposit_);
      break;
  }
  if (followsGoal_) {
    const std::int64_t goal = *rules.GoalPercent;
    rulesExact_ = rulesExact_ && fixedReference(goal);
    // 100 × (balance − deposit) >= Goal × deposit  <=>  100 × balance >= (100 + Goal) × deposit.
    if (rulesExact_) goalAt_ = CeilHundredth(static_cast<TInt128>(100 + goal) * deposit_);
  }
  std::uint64_t largestEntry = 0;
  if (list != nullptr) {
    for (const std::int64_t entry : list->Ticks) largestEntry = std::max(largestEntry, Magnitude(entry));
  }
  for (const TSizingMode mode : kSizingModes) {
    const TSizingRule rule = SizingRule(mode);
    TModePhases& phases = modes_[SizingIndex(mode)];
    const auto phaseFor = [&](const TLotRule& lots) {
      return list != nullptr ? ListPhaseFor(lots, params, scale, largestEntry) : PhaseFor(lots, params);
    };
    phases.Lots = phaseFor(rule.Lots);
    phases.Switches = rule.Switches;
    if (rule.Switches) phases.SwitchedLots = phaseFor(rule.SwitchedLots);
    const bool pairsAllowed = list == nullptr && !followsGoal_ && rulesExact_;
    phases.SideBySide = pairsAllowed && (rule.Switches ? PairsFit({&phases.Lots, &phases.SwitchedLots})
                                                       : PairsFit({&phases.Lots}));
    phases.OneLotSideBySide = pairsAllowed && !rule.Switches && phases.Lots.OneLot && RunsInRange({&phases.Lots});
    phases.Pairs = phases.SideBySide && trades_ <= kMaxPairedTrades;
    phases.InTurn = list == nullptr && rulesExact_ && trades_ <= kMaxInTurnTrades &&
                    (rule.Switches ? RunsInRange({&phases.Lots, &phases.SwitchedLots}) : RunsInRange({&phases.Lots}));
  }
  const TLotPhase oneLot = OneLotPhase(1, params);
  oneLotStretches_ = TTradeStretches::For(oneLot.WinAmount, oneLot.LossAmount);
}


bool TIntegerTrades::InProvenRange(const TLotPhase& phase, const TRunState& run, std::int32_t count) const {
  if (!phase.Usable || !rulesExact_ || count < 0) return false;
  const double start = std::max(std::fabs(run.Balance), std::fabs(run.Peak));
  if (!(start <= static_cast<double>(kTwoPow53))) return false;
  const TUint128 reach = static_cast<TUint128>(static_cast<std::uint64_t>(start)) +
                         static_cast<TUint128>(static_cast<std::uint64_t>(count)) * phase.MaxAmount;
  if (reach > kTwoPow53) return false;
  switch (rule_) {
    case TRuinRule::rrPeak:
      if (static_cast<TUint128>(Magnitude(maxDrawdown_)) * reach >= kTwoPow63) return false;
      break;
    case TRuinRule::rrDeposit: break;  // a fixed reference, exact once for all (rulesExact_)
  }
  return phase.OneLot || reach < static_cast<TUint128>(kTwoPow31) * phase.Division.Magnitude;
}

template <TTrack kTrack, typename TOutcomes>
std::int32_t TIntegerTrades::PlayTracked(TSizingMode mode, TRunState& run, TOutcomes outcomes, std::int32_t count,
                                         bool knownInRange) const {
  const TModePhases& phases = modes_[SizingIndex(mode)];
  // The switch rule of the first trade, which the loop below would otherwise
  // see only from the second one on.
  if (phases.Switches && run.MiniLots && run.Balance >= static_cast<double>(switch_)) run.MiniLots = false;
  const bool beforeSwitch = phases.Switches && run.MiniLots;
  const TLotPhase& phase = phases.Switches && !run.MiniLots ? phases.SwitchedLots : phases.Lots;
  if (!knownInRange && !InProvenRange(phase, run, count)) return 0;
  outcomes.Enter(phase);

  const TLoopRules rules{maxDrawdown_, switch_, ruinBelow_, goalAt_};
  TLoopState state{static_cast<std::int64_t>(run.Balance), static_cast<std::int64_t>(run.Peak), run.MaxDrawdown};
  if constexpr (std::is_same_v<TOutcomes, TTwoOutcomes> && kTrack == TTrack::kNothing) {
    if (StretchesPlay(phase, run, beforeSwitch)) {
      const std::int32_t played =
          PlayOneLotInStretches(oneLotStretches_, phase, maxDrawdown_, state, outcomes.Wins, outcomes.First, count);
      run.Balance = static_cast<double>(state.Balance);
      run.Peak = static_cast<double>(state.Peak);
      run.Ruined = state.Ruined;
      return played;
    }
  }
  const std::int32_t played = WithFlag(beforeSwitch, [&](auto stopAtSwitch) {
    return WithRuinRule(rule_, [&](auto rule) {
      return WithFlag(followsGoal_ && run.GoalTrade == 0, [&](auto stopAtGoal) {
        using TKind = TLoopKind<decltype(stopAtSwitch)::value, kTrack, decltype(rule)::value,
                                decltype(stopAtGoal)::value>;
        return PlayPhase<TKind>(phase, outcomes, rules, state, count);
      });
    });
  });
  run.Balance = static_cast<double>(state.Balance);
  run.Peak = static_cast<double>(state.Peak);
  run.MaxDrawdown = state.MaxDrawdown;
  run.Ruined = state.Ruined;
  if (state.Switched) run.MiniLots = false;
  if (state.ReachedGoal) run.GoalTrade = run.Trades + played;
  return played;
}

template <typename TOutcomes>
std::int32_t TIntegerTrades::PlayOutcomes(TSizingMode mode, TRunState& run, TOutcomes outcomes, std::int32_t count,
                                          TDrawdownTracking tracking, bool knownInRange) const {
  if (tracking == TDrawdownTracking::kOff) {
    return PlayTracked<TTrack::kNothing>(mode, run, outcomes, count, knownInRange);
  }
  if (run.Peak > 0.0) return PlayTracked<TTrack::kPositivePeak>(mode, run, outcomes, count, knownInRange);
  return PlayTracked<TTrack::kAnyPeak>(mode, run, outcomes, count, knownInRange);
}

bool TIntegerTrades::StretchesPlay(const TLotPhase& phase, const TRunState& run, bool beforeSwitch) const {
  // The stretch tables prove their rule for MaxDrawdown >= 0, with no
  // switch or goal to stop at, for the amounts they were built for.
  return phase.OneLot && StretchesFollow(rule_) && maxDrawdown_ >= 0 && !beforeSwitch &&
         !(followsGoal_ && run.GoalTrade == 0) && phase.WinAmount == oneLotStretches_.WinAmount &&
         phase.LossAmount == oneLotStretches_.LossAmount;
}

std::int32_t TIntegerTrades::Play(TSizingMode mode, TRunState& run, TOutcomeBits wins, std::int32_t count,
                                  TDrawdownTracking tracking) const {
  return PlayOutcomes(mode, run, TTwoOutcomes{wins}, count, tracking);
}

std::int32_t TIntegerTrades::Play(TSizingMode mode, TRunState& run, const std::int64_t* amounts, std::int32_t count,
                                  TDrawdownTracking tracking) const {
  return PlayOutcomes(mode, run, TListOutcomes{amounts}, count, tracking);
}

void TIntegerTrades::PlayInTurn(TSizingMode mode, TOutcomeBits wins, std::int32_t count, TRunGroup& group,
                                TDrawdownTracking tracking) const {
  group.Count = 0;
  std::array<std::uint64_t, kMaxInTurnTrades / 64 + 2> aligned;
  std::int32_t first = 0;
  const TModePhases& phases = modes_[SizingIndex(mode)];
  const TRunState start{static_cast<double>(deposit_), static_cast<double>(deposit_)};
  if (!phases.Switches && tracking == TDrawdownTracking::kOff && StretchesPlay(phases.Lots, start, false)) {
    // The common case straight to its loop, each run's state in registers.
    while (group.Count < TRunGroup::kMaxRuns && first + trades_ <= count) {
      TLoopState state{deposit_, deposit_};
      const std::int32_t played =
          PlayOneLotInStretches(oneLotStretches_, phases.Lots, maxDrawdown_, state, wins, first, trades_);
      TRunState& run = group.Runs[static_cast<std::size_t>(group.Count++)];
      run = start;
      run.Balance = static_cast<double>(state.Balance);
      run.Peak = static_cast<double>(state.Peak);
      run.Ruined = state.Ruined;
      run.Trades = played;
      first += played;
    }
    return;
  }
  while (group.Count < TRunGroup::kMaxRuns && first + trades_ <= count) {
    TRunState run = start;
    // More than once only after the switch or the goal.
    while (run.Trades < trades_ && !run.Ruined) {
      wins.CopyTo(first + run.Trades, trades_ - run.Trades, aligned.data());
      const std::int32_t step =
          PlayOutcomes(mode, run, TTwoOutcomes{TOutcomeBits(aligned.data())}, trades_ - run.Trades, tracking, true);
      if (step == 0) return;  // not reached: every trade is in the proven range
      run.Trades += step;
    }
    group.Runs[static_cast<std::size_t>(group.Count++)] = run;
    first += run.Trades;
  }
}

bool TIntegerTrades::RunsInRange(std::initializer_list<const TLotPhase*> phases) const {
  if (trades_ < 1) return false;
  // The run may trade in any of the phases at any trade, so the range must
  // hold for the largest amount with each divisor.
  std::uint64_t largestAmount = 0;
  for (const TLotPhase* phase : phases) largestAmount = std::max(largestAmount, phase->MaxAmount);
  const TRunState start{static_cast<double>(deposit_), static_cast<double>(deposit_)};
  for (const TLotPhase* phase : phases) {
    TLotPhase check = *phase;
    check.MaxAmount = largestAmount;
    if (!InProvenRange(check, start, trades_)) return false;
  }
  return true;
}

}  // namespace quorvan
