#include "simulation/IntegerTrades.h"

#include <algorithm>
#include <cmath>

#include "simulation/ExtendedArithmetic.h"

namespace quorvan {
namespace {

// Why integers reproduce the doubles. Let reach = max(|balance|, |peak|) +
// count × MaxAmount at the start of `count` trades, where MaxAmount bounds
// |amount| of every one of them. Every balance of those trades, and so every
// peak, has magnitude at most reach. InProvenRange asks for
//   reach <= 2^53:  balance ± amount is a whole number of magnitude at most
//     2^53, exact in the 64-bit significand and again when stored as a
//     double, so the int64 sum is the double; the switch test compares
//     whole numbers exactly; peak − balance is exact.
//   |MaxDrawdown| × reach < 2^63:  the ruin test is RuinedByDrawdown.
//   reach < 2^31 × |divisor| for proportional lots:  the lot count is
//     TLotDivision's (with reach <= 2^53 too).
// The amounts themselves: one lot trades AvgProfit or AvgLoss times the
// amount factor, wrapped to 32 bits as the general rules wrap it. A
// proportional phase is Usable only when
// max(1, MaxLots) × max(|AvgProfit|, |AvgLoss|) × the amount factor is below
// 2^31, so no product wraps and amount = lots × amount per lot, with the
// loss subtracted as a negative per-lot amount.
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
TLotPhase ProportionalPhase(std::int32_t divisor, std::int64_t perLotFactor, const TSimulationParams& p) {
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

struct TLoopState {
  std::int64_t Balance;
  std::int64_t Peak;
  double MaxDrawdown = 0.0;
  bool Ruined = false;
  bool Switched = false;
};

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
// rare exits (ruin, the switch) as branches.
template <bool kStopAtSwitch, TTrack kTrack, typename TLots>
std::int32_t PlayTrades(const TLots& lots, const TLotPhase& phase, std::int64_t maxDrawdown, std::int64_t switchAt,
                        TLoopState& state, const std::uint8_t* wins, std::int32_t count) {
  std::int64_t balance = state.Balance;
  std::int64_t peak = state.Peak;
  double largestDrawdown = state.MaxDrawdown;
  const std::int64_t winAmount = phase.WinAmount;
  const std::int64_t lossAmount = phase.LossAmount;
  std::int32_t t = 0;
  double peakValue = static_cast<double>(peak);
#pragma GCC unroll 4
  for (; t < count; ++t) {
    if constexpr (kStopAtSwitch) {
      if (balance >= switchAt) {
        state.Switched = true;
        break;
      }
    }
    const std::int64_t perLot = wins[t] != 0 ? winAmount : lossAmount;
    balance += lots.Lots(balance) * perLot;
    peak = std::max(peak, balance);
    largestDrawdown = TrackDrawdown<kTrack>(largestDrawdown, balance, peak, peakValue);
    if (RuinedByDrawdown(peak - balance, maxDrawdown, peak)) {
      state.Ruined = true;
      ++t;
      break;
    }
  }
  state.Balance = balance;
  state.Peak = peak;
  state.MaxDrawdown = largestDrawdown;
  return t;
}

template <bool kStopAtSwitch, TTrack kTrack, bool kNegative>
std::int32_t PlayDividedBy(const TLotPhase& phase, std::int64_t maxDrawdown, std::int64_t switchAt,
                           TLoopState& state, const std::uint8_t* wins, std::int32_t count) {
  const TLotDivision& d = phase.Division;
  switch (d.Quotient) {
    case TQuotient::kItself:
      return PlayTrades<kStopAtSwitch, kTrack>(TDividedLots<kNegative, TQuotient::kItself>{d}, phase, maxDrawdown,
                                       switchAt, state, wins, count);
    case TQuotient::kHighWord:
      return PlayTrades<kStopAtSwitch, kTrack>(TDividedLots<kNegative, TQuotient::kHighWord>{d}, phase, maxDrawdown,
                                       switchAt, state, wins, count);
    case TQuotient::kShiftedHighWord:
      break;
  }
  return PlayTrades<kStopAtSwitch, kTrack>(TDividedLots<kNegative, TQuotient::kShiftedHighWord>{d}, phase, maxDrawdown,
                                   switchAt, state, wins, count);
}

template <bool kStopAtSwitch, TTrack kTrack>
std::int32_t PlayDivided(const TLotPhase& phase, std::int64_t maxDrawdown, std::int64_t switchAt, TLoopState& state,
                         const std::uint8_t* wins, std::int32_t count) {
  if (phase.Division.Negative) {
    return PlayDividedBy<kStopAtSwitch, kTrack, true>(phase, maxDrawdown, switchAt, state, wins, count);
  }
  return PlayDividedBy<kStopAtSwitch, kTrack, false>(phase, maxDrawdown, switchAt, state, wins, count);
}

// One run of a pair: its balance and peak, and the lot rule of the phase it
// is in, held as data so that both runs of a pair share one loop. The
// divisor is positive and 2 or more; the quotient is the high word shifted
// right by Shift, which is 0 where no shift is needed.
struct TChain {
  std::int64_t Balance;
  std::int64_t Peak;
  double PeakValue;  // the peak as a double, when the drawdown is kept
  double MaxDrawdown = 0.0;
  std::int64_t Low = 0;
  std::int64_t High = 0;
  std::uint64_t Multiplier = 0;
  unsigned Shift = 0;
  std::int64_t WinAmount = 0;
  std::int64_t LossAmount = 0;
  bool MiniLots = true;

  TChain(std::int64_t deposit, const TLotPhase& phase)
      : Balance(deposit), Peak(deposit), PeakValue(static_cast<double>(deposit)) {
    Enter(phase);
  }

  void Enter(const TLotPhase& phase) {
    Low = phase.Division.Low;
    High = phase.Division.High;
    Multiplier = phase.Division.Multiplier;
    Shift = phase.Division.Shift;
    WinAmount = phase.WinAmount;
    LossAmount = phase.LossAmount;
  }

  // One trade by the same steps as PlayTrades and TLotDivision::Lots;
  // true when it ruins the run.
  template <TTrack kTrack>
  bool Trade(bool win, std::int64_t maxDrawdown) {
    const std::int64_t atLeastLow = Balance < Low ? Low : Balance;
    const std::int64_t clamped = Balance > High ? High : atLeastLow;
    const auto lots = static_cast<std::int64_t>(
        static_cast<std::uint64_t>((static_cast<TUint128>(static_cast<std::uint64_t>(clamped)) * Multiplier) >> 64U) >>
        Shift);
    Balance += lots * (win ? WinAmount : LossAmount);
    Peak = std::max(Peak, Balance);
    MaxDrawdown = TrackDrawdown<kTrack>(MaxDrawdown, Balance, Peak, PeakValue);
    return RuinedByDrawdown(Peak - Balance, maxDrawdown, Peak);
  }
};

struct TPairRules {
  std::int64_t MaxDrawdown;
  std::int64_t SwitchAt;
  const TLotPhase& SwitchedLots;
};

template <bool kSwitches>
void ApplySwitchRule(TChain& chain, const TPairRules& rules) {
  if constexpr (kSwitches) {
    if (chain.MiniLots && chain.Balance >= rules.SwitchAt) {
      chain.MiniLots = false;
      chain.Enter(rules.SwitchedLots);
    }
  }
}

// Both runs in step until either is ruined; returns the trades played by
// each (the same number) and which were ruined.
template <bool kSwitches, TTrack kTrack>
std::int32_t PlayInStep(const TPairRules& rules, TChain& first, TChain& second, const std::uint8_t* firstWins,
                        const std::uint8_t* secondWins, std::int32_t count, bool& firstRuined, bool& secondRuined) {
  TChain a = first;
  TChain b = second;
  std::int32_t t = 0;
#pragma GCC unroll 2
  for (; t < count; ++t) {
    ApplySwitchRule<kSwitches>(a, rules);
    ApplySwitchRule<kSwitches>(b, rules);
    const bool endsFirst = a.Trade<kTrack>(firstWins[t] != 0, rules.MaxDrawdown);
    const bool endsSecond = b.Trade<kTrack>(secondWins[t] != 0, rules.MaxDrawdown);
    if (endsFirst || endsSecond) {
      firstRuined = endsFirst;
      secondRuined = endsSecond;
      ++t;
      break;
    }
  }
  first = a;
  second = b;
  return t;
}

template <bool kSwitches, TTrack kTrack>
std::int32_t PlayAlone(const TPairRules& rules, TChain& chain, const std::uint8_t* wins, std::int32_t count,
                       bool& ruined) {
  TChain a = chain;
  std::int32_t t = 0;
  for (; t < count; ++t) {
    ApplySwitchRule<kSwitches>(a, rules);
    if (a.Trade<kTrack>(wins[t] != 0, rules.MaxDrawdown)) {
      ruined = true;
      ++t;
      break;
    }
  }
  chain = a;
  return t;
}

template <bool kSwitches, TTrack kTrack>
TRunPair PlayPairOf(const TPairRules& rules, const TLotPhase& firstPhase, std::int64_t deposit, std::int32_t trades,
                    const std::uint8_t* wins) {
  TChain first(deposit, firstPhase);
  TChain second(deposit, firstPhase);
  TRunPair pair;
  const std::int32_t inStep = PlayInStep<kSwitches, kTrack>(rules, first, second, wins, wins + trades, trades,
                                                     pair.First.Ruined, pair.Second.Ruined);
  pair.FirstTrades = inStep;
  pair.SecondTrades = inStep;
  if (pair.Second.Ruined && !pair.First.Ruined) {
    pair.FirstTrades += PlayAlone<kSwitches, kTrack>(rules, first, wins + inStep, trades - inStep, pair.First.Ruined);
  }
  const auto stateOf = [](const TChain& chain, TRunState& run) {
    run.Balance = static_cast<double>(chain.Balance);
    run.Peak = static_cast<double>(chain.Peak);
    run.MiniLots = chain.MiniLots;
    run.MaxDrawdown = chain.MaxDrawdown;
  };
  stateOf(first, pair.First);
  stateOf(second, pair.Second);
  return pair;
}

}  // namespace

TRunPair TIntegerTrades::PlayPair(TSizingMode mode, const std::uint8_t* wins, TDrawdownTracking tracking) const {
  const TModePhases& phases = modes_[SizingIndex(mode)];
  const TPairRules rules{maxDrawdown_, switch_, phases.SwitchedLots};
  const TLotPhase& first = phases.Lots;
  if (tracking == TDrawdownTracking::kOn && deposit_ > 0) {
    if (phases.Switches) return PlayPairOf<true, TTrack::kPositivePeak>(rules, first, deposit_, trades_, wins);
    return PlayPairOf<false, TTrack::kPositivePeak>(rules, first, deposit_, trades_, wins);
  }
  if (tracking == TDrawdownTracking::kOn) {
    if (phases.Switches) return PlayPairOf<true, TTrack::kAnyPeak>(rules, first, deposit_, trades_, wins);
    return PlayPairOf<false, TTrack::kAnyPeak>(rules, first, deposit_, trades_, wins);
  }
  if (phases.Switches) return PlayPairOf<true, TTrack::kNothing>(rules, first, deposit_, trades_, wins);
  return PlayPairOf<false, TTrack::kNothing>(rules, first, deposit_, trades_, wins);
}

TIntegerTrades::TIntegerTrades(const TSimulationParams& params)
    : deposit_(params.Deposit), trades_(params.NumTrades), maxDrawdown_(params.MaxDrawdown), switch_(params.Switch) {
  for (const TSizingMode mode : kSizingModes) {
    const TSizingRule rule = SizingRule(mode);
    TModePhases& phases = modes_[SizingIndex(mode)];
    phases.Lots = PhaseFor(rule.Lots, params);
    phases.Switches = rule.Switches;
    if (rule.Switches) phases.SwitchedLots = PhaseFor(rule.SwitchedLots, params);
    phases.Pairs = rule.Switches ? PairsFit({&phases.Lots, &phases.SwitchedLots}) : PairsFit({&phases.Lots});
  }
}

bool TIntegerTrades::PairsFit(std::initializer_list<const TLotPhase*> phases) const {
  if (trades_ < 1 || trades_ > kMaxPairedTrades) return false;
  // The run may trade in any of the phases at any trade, so the range must
  // hold for the largest amount with each divisor.
  std::uint64_t largestAmount = 0;
  for (const TLotPhase* phase : phases) {
    if (!phase->Usable || phase->OneLot || phase->Division.Negative || phase->Division.Quotient == TQuotient::kItself) {
      return false;
    }
    largestAmount = std::max(largestAmount, phase->MaxAmount);
  }
  const TRunState start{static_cast<double>(deposit_), static_cast<double>(deposit_)};
  for (const TLotPhase* phase : phases) {
    TLotPhase check = *phase;
    check.MaxAmount = largestAmount;
    if (!InProvenRange(check, start, trades_)) return false;
  }
  return true;
}

bool TIntegerTrades::InProvenRange(const TLotPhase& phase, const TRunState& run, std::int32_t count) const {
  if (!phase.Usable || count < 0) return false;
  const double start = std::max(std::fabs(run.Balance), std::fabs(run.Peak));
  if (!(start <= static_cast<double>(kTwoPow53))) return false;
  // start <= 2^53, count × MaxAmount < 2^31 × 2^31: no overflow.
  const std::uint64_t reach = static_cast<std::uint64_t>(start) + static_cast<std::uint64_t>(count) * phase.MaxAmount;
  if (reach > kTwoPow53) return false;
  if (static_cast<TUint128>(Magnitude(maxDrawdown_)) * reach >= kTwoPow63) return false;
  if (!phase.OneLot && reach >= kTwoPow31 * phase.Division.Magnitude) return false;
  return true;
}

template <TTrack kTrack>
std::int32_t TIntegerTrades::PlayTracked(TSizingMode mode, TRunState& run, const std::uint8_t* wins,
                                         std::int32_t count) const {
  const TModePhases& phases = modes_[SizingIndex(mode)];
  // The switch rule of the first trade, which the loop below would otherwise
  // see only from the second one on.
  if (phases.Switches && run.MiniLots && run.Balance >= static_cast<double>(switch_)) run.MiniLots = false;
  const bool beforeSwitch = phases.Switches && run.MiniLots;
  const TLotPhase& phase = phases.Switches && !run.MiniLots ? phases.SwitchedLots : phases.Lots;
  if (!InProvenRange(phase, run, count)) return 0;

  TLoopState state{static_cast<std::int64_t>(run.Balance), static_cast<std::int64_t>(run.Peak), run.MaxDrawdown};
  std::int32_t played = 0;
  if (phase.OneLot && beforeSwitch) {
    played = PlayTrades<true, kTrack>(TOneLot{}, phase, maxDrawdown_, switch_, state, wins, count);
  } else if (phase.OneLot) {
    played = PlayTrades<false, kTrack>(TOneLot{}, phase, maxDrawdown_, switch_, state, wins, count);
  } else if (beforeSwitch) {
    played = PlayDivided<true, kTrack>(phase, maxDrawdown_, switch_, state, wins, count);
  } else {
    played = PlayDivided<false, kTrack>(phase, maxDrawdown_, switch_, state, wins, count);
  }
  run.Balance = static_cast<double>(state.Balance);
  run.Peak = static_cast<double>(state.Peak);
  run.MaxDrawdown = state.MaxDrawdown;
  run.Ruined = state.Ruined;
  if (state.Switched) run.MiniLots = false;
  return played;
}

std::int32_t TIntegerTrades::Play(TSizingMode mode, TRunState& run, const std::uint8_t* wins, std::int32_t count,
                                  TDrawdownTracking tracking) const {
  if (tracking == TDrawdownTracking::kOff) return PlayTracked<TTrack::kNothing>(mode, run, wins, count);
  if (run.Peak > 0.0) return PlayTracked<TTrack::kPositivePeak>(mode, run, wins, count);
  return PlayTracked<TTrack::kAnyPeak>(mode, run, wins, count);
}

}  // namespace quorvan
