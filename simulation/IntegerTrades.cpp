#include "simulation/IntegerTrades.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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
template <bool kStopAtSwitchArg, TTrack kTrackArg, bool kFromPeakArg, bool kStopAtGoalArg>
struct TLoopKind {
  static constexpr bool kStopAtSwitch = kStopAtSwitchArg;
  static constexpr TTrack kTrack = kTrackArg;
  static constexpr bool kFromPeak = kFromPeakArg;
  static constexpr bool kStopAtGoal = kStopAtGoalArg;
};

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
template <typename TKind, typename TLots, typename TOutcomes>
std::int32_t PlayTrades(const TLots& lots, const TOutcomes& tradeOutcomes, const TLoopRules& rules, TLoopState& state,
                        std::int32_t count) {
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
    const bool ruined =
        TKind::kFromPeak ? RuinedByDrawdown(peak - balance, rules.MaxDrawdown, peak) : balance < rules.RuinBelow;
    if (ruined) {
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

template <typename TKind, bool kNegative, typename TOutcomes>
std::int32_t PlayDividedBy(const TLotPhase& phase, const TOutcomes& outcomes, const TLoopRules& rules,
                           TLoopState& state, std::int32_t count) {
  const TLotDivision& d = phase.Division;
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

// floor(n / 100), rounding toward minus infinity.
constexpr std::int64_t FloorDiv100(std::int64_t n) { return n / 100 - (n % 100 < 0 ? 1 : 0); }

// One lot per trade, eight trades at a time wherever TTradeStretches proves
// that none of them ruins the run, the others one by one; the last few of
// `count` at once from the short tables in the same way. The balances are
// those of PlayTrades, trade for trade, so the stretch ends where it would.
// Requires MaxDrawdown >= 0.
//
// The test of TTradeStretches, 100 × (p − b + Fall) <= MaxDrawdown × p, is
// for whole numbers p − b + Fall <= floor(MaxDrawdown × p / 100). The
// allowance A = floor(MaxDrawdown × p' / 100) of an earlier peak p' <= p
// is at most that (MaxDrawdown >= 0, and floor never falls as its argument
// rises), so p − b + Fall <= A is enough; A is brought up to the present
// peak only when that is not enough, which saves a product per stretch.
// Further, one trade adds at most MaxFall to the drop below the peak (a
// gain a >= 0 lowers it or leaves it at 0, a loss adds −a), so the drop at
// any of k trades is at most p − b + k × MaxFall: where that is at most A
// for 32 trades (or the last of them), those stretches of eight (and the
// short one) are taken with no test of their own.
// Where trades of one lot tested stretch by stretch leave the run.
struct TTested {
  std::int64_t Balance;
  std::int64_t Peak;
  std::int64_t Allowance;
  std::int32_t Played;
  bool Ruined;
};

// Trades first to first + count − 1 by the tests below, each stretch of
// eight tested on its own and played one by one where the test fails, the
// last few (count not a multiple of eight) from the short tables.
// `allowance` as below, brought up to the peak where needed.
__attribute__((noinline)) TTested PlayOneLotTested(const TTradeStretches& stretches, const TLotPhase& phase,
                                                   std::int64_t maxDrawdown, std::int64_t balance, std::int64_t peak,
                                                   std::int64_t allowance, TOutcomeBits wins, std::int32_t first,
                                                   std::int32_t count) {
  const auto oneByOne = [&](std::int32_t from, std::int32_t trades) {
    TLoopState stretch{balance, peak};
    TTwoOutcomes outcomes{wins, from};
    outcomes.Enter(phase);
    const TLoopRules rules{maxDrawdown, 0, 0, 0};
    const std::int32_t played =
        PlayTrades<TLoopKind<false, TTrack::kNothing, true, false>>(TOneLot{}, outcomes, rules, stretch, trades);
    balance = stretch.Balance;
    peak = stretch.Peak;
    return stretch.Ruined ? played : -1;
  };
  std::int32_t t = 0;
  for (; t + 8 <= count; t += 8) {
    const auto m = static_cast<unsigned>(wins.Window(first + t) & 0xFFU);
    const std::int64_t fall = peak - balance + stretches.Fall[m];
    if (fall > allowance) {
      allowance = FloorDiv100(maxDrawdown * peak);
      if (fall > allowance) {
        const std::int32_t ruinedAfter = oneByOne(first + t, 8);
        if (ruinedAfter >= 0) return {balance, peak, allowance, t + ruinedAfter, true};
        continue;
      }
    }
    peak = std::max(peak, balance + stretches.High[m]);
    balance += stretches.Sum[m];
  }
  const auto last = static_cast<unsigned>(count - t);
  if (last > 0) {
    const unsigned at = TTradeStretches::ShortIndex(last, static_cast<unsigned>(wins.Window(first + t) & 0xFFU));
    if (peak - balance + stretches.ShortFall[at] > allowance) allowance = FloorDiv100(maxDrawdown * peak);
    if (peak - balance + stretches.ShortFall[at] > allowance) {
      const std::int32_t ruinedAfter = oneByOne(first + t, static_cast<std::int32_t>(last));
      if (ruinedAfter >= 0) return {balance, peak, allowance, t + ruinedAfter, true};
    } else {
      peak = std::max(peak, balance + stretches.ShortHigh[at]);
      balance += stretches.ShortSum[at];
    }
  }
  return {balance, peak, allowance, count, false};
}

// Trades first to first + count − 1 of `wins`, at any bit offset: each
// stretch is read through a window, so no run's outcomes need moving first.
__attribute__((always_inline)) inline std::int32_t PlayOneLotInStretches(const TTradeStretches& stretches,
                                                                          const TLotPhase& phase,
                                                                          std::int64_t maxDrawdown, TLoopState& state,
                                                                          TOutcomeBits wins, std::int32_t first,
                                                                          std::int32_t count) {
  std::int64_t balance = state.Balance;
  std::int64_t peak = state.Peak;
  std::int64_t allowance = FloorDiv100(maxDrawdown * peak);
  const std::int64_t fallOf32 = 32 * stretches.MaxFall;
  std::int32_t t = 0;
  for (; t + 32 <= count; t += 32) {
    if (peak - balance + fallOf32 > allowance) [[unlikely]] {
      allowance = FloorDiv100(maxDrawdown * peak);
      if (peak - balance + fallOf32 > allowance) {
        const TTested tested =
            PlayOneLotTested(stretches, phase, maxDrawdown, balance, peak, allowance, wins, first + t, 32);
        balance = tested.Balance;
        peak = tested.Peak;
        allowance = tested.Allowance;
        if (tested.Ruined) {
          state.Balance = balance;
          state.Peak = peak;
          state.Ruined = true;
          return t + tested.Played;
        }
        continue;
      }
    }
    auto bits = static_cast<std::uint32_t>(wins.Window(first + t));
#pragma GCC unroll 4
    for (unsigned i = 0; i < 4; ++i) {
      const unsigned m = bits & 0xFFU;
      bits >>= 8U;
      peak = std::max(peak, balance + stretches.High[m]);
      balance += stretches.Sum[m];
    }
  }
  // The last trades, fewer than 32, untested where the same bound holds for
  // them.
  const std::int32_t rest = count - t;
  if (rest > 0 && peak - balance + rest * stretches.MaxFall <= allowance) {
    for (; t + 8 <= count; t += 8) {
      const auto m = static_cast<unsigned>(wins.Window(first + t) & 0xFFU);
      peak = std::max(peak, balance + stretches.High[m]);
      balance += stretches.Sum[m];
    }
    if (t < count) {
      const unsigned at = TTradeStretches::ShortIndex(static_cast<unsigned>(count - t),
                                                      static_cast<unsigned>(wins.Window(first + t) & 0xFFU));
      peak = std::max(peak, balance + stretches.ShortHigh[at]);
      balance += stretches.ShortSum[at];
      t = count;
    }
  }
  if (t < count) {
    const TTested tested =
        PlayOneLotTested(stretches, phase, maxDrawdown, balance, peak, allowance, wins, first + t, count - t);
    balance = tested.Balance;
    peak = tested.Peak;
    state.Ruined = tested.Ruined;
    t += tested.Played;
  }
  state.Balance = balance;
  state.Peak = peak;
  return t;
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
  template <TTrack kTrack, bool kFromPeak>
  bool Trade(bool win, std::int64_t maxDrawdown, std::int64_t ruinBelow) {
    const std::int64_t atLeastLow = Balance < Low ? Low : Balance;
    const std::int64_t clamped = Balance > High ? High : atLeastLow;
    const auto lots = static_cast<std::int64_t>(
        static_cast<std::uint64_t>((static_cast<TUint128>(static_cast<std::uint64_t>(clamped)) * Multiplier) >> 64U) >>
        Shift);
    Balance += lots * (win ? WinAmount : LossAmount);
    Peak = std::max(Peak, Balance);
    MaxDrawdown = TrackDrawdown<kTrack>(MaxDrawdown, Balance, Peak, PeakValue);
    if constexpr (kFromPeak) return RuinedByDrawdown(Peak - Balance, maxDrawdown, Peak);
    return Balance < ruinBelow;
  }
};

struct TPairRules {
  std::int64_t MaxDrawdown;
  std::int64_t SwitchAt;
  std::int64_t RuinBelow;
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
template <bool kSwitches, TTrack kTrack, bool kFromPeak>
std::int32_t PlayInStep(const TPairRules& rules, TChain& first, TChain& second, TOutcomeBits wins,
                        std::int32_t secondFirst, std::int32_t count, bool& firstRuined, bool& secondRuined) {
  TChain a = first;
  TChain b = second;
  std::int32_t t = 0;
#pragma GCC unroll 2
  for (; t < count; ++t) {
    ApplySwitchRule<kSwitches>(a, rules);
    ApplySwitchRule<kSwitches>(b, rules);
    const bool endsFirst = a.Trade<kTrack, kFromPeak>(wins.Win(t), rules.MaxDrawdown, rules.RuinBelow);
    const bool endsSecond = b.Trade<kTrack, kFromPeak>(wins.Win(secondFirst + t), rules.MaxDrawdown, rules.RuinBelow);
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

template <bool kSwitches, TTrack kTrack, bool kFromPeak>
std::int32_t PlayAlone(const TPairRules& rules, TChain& chain, TOutcomeBits wins, std::int32_t first,
                       std::int32_t count, bool& ruined) {
  TChain a = chain;
  std::int32_t t = 0;
  for (; t < count; ++t) {
    ApplySwitchRule<kSwitches>(a, rules);
    if (a.Trade<kTrack, kFromPeak>(wins.Win(first + t), rules.MaxDrawdown, rules.RuinBelow)) {
      ruined = true;
      ++t;
      break;
    }
  }
  chain = a;
  return t;
}

template <bool kSwitches, TTrack kTrack, bool kFromPeak>
TRunPair PlayPairOf(const TPairRules& rules, const TLotPhase& firstPhase, std::int64_t deposit, std::int32_t trades,
                    TOutcomeBits wins) {
  TChain first(deposit, firstPhase);
  TChain second(deposit, firstPhase);
  TRunPair pair;
  const std::int32_t inStep = PlayInStep<kSwitches, kTrack, kFromPeak>(rules, first, second, wins, trades, trades,
                                                     pair.First.Ruined, pair.Second.Ruined);
  pair.FirstTrades = inStep;
  pair.SecondTrades = inStep;
  if (pair.Second.Ruined && !pair.First.Ruined) {
    pair.FirstTrades +=
        PlayAlone<kSwitches, kTrack, kFromPeak>(rules, first, wins, inStep, trades - inStep, pair.First.Ruined);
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

TRunPair TIntegerTrades::PlayPair(TSizingMode mode, TOutcomeBits wins, TDrawdownTracking tracking) const {
  const TModePhases& phases = modes_[SizingIndex(mode)];
  const TPairRules rules{maxDrawdown_, switch_, ruinBelow_, phases.SwitchedLots};
  const TLotPhase& first = phases.Lots;
  return WithFlag(phases.Switches, [&](auto switches) {
    return WithFlag(fromPeak_, [&](auto fromPeak) {
      constexpr bool kSwitches = decltype(switches)::value;
      constexpr bool kFromPeak = decltype(fromPeak)::value;
      if (tracking == TDrawdownTracking::kOn && deposit_ > 0) {
        return PlayPairOf<kSwitches, TTrack::kPositivePeak, kFromPeak>(rules, first, deposit_, trades_, wins);
      }
      if (tracking == TDrawdownTracking::kOn) {
        return PlayPairOf<kSwitches, TTrack::kAnyPeak, kFromPeak>(rules, first, deposit_, trades_, wins);
      }
      return PlayPairOf<kSwitches, TTrack::kNothing, kFromPeak>(rules, first, deposit_, trades_, wins);
    });
  });
}

TIntegerTrades::TIntegerTrades(const TSimulationParams& params, const TRunRules& rules)
    : trades_(params.NumTrades),
      maxDrawdown_(params.MaxDrawdown),
      fromPeak_(DescribeRuinRule(rules.Ruin).FromPeak),
      followsGoal_(rules.GoalPercent.has_value()) {
  const TTradeList* list = rules.TradeList.get();
  const std::int64_t scale = list != nullptr ? list->Scale() : 1;
  // |Deposit|, |Switch| < 2^31 and scale <= 10^6: within 2^51.
  deposit_ = static_cast<std::int64_t>(params.Deposit) * scale;
  switch_ = static_cast<std::int64_t>(params.Switch) * scale;
  const auto fixedReference = [this](std::int64_t percent) {
    return static_cast<TUint128>(Magnitude(percent)) * Magnitude(deposit_) < kTwoPow63;
  };
  if (!fromPeak_) {
    rulesExact_ = fixedReference(maxDrawdown_);
    // 100 × (deposit − balance) > MaxDrawdown × deposit  <=>  100 × balance < (100 − MaxDrawdown) × deposit.
    if (rulesExact_) ruinBelow_ = CeilHundredth(static_cast<TInt128>(100 - maxDrawdown_) * deposit_);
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
    phases.Pairs = pairsAllowed && (rule.Switches ? PairsFit({&phases.Lots, &phases.SwitchedLots})
                                                  : PairsFit({&phases.Lots}));
    phases.InTurn = list == nullptr && rulesExact_ &&
                    (rule.Switches ? RunsInRange({&phases.Lots, &phases.SwitchedLots}) : RunsInRange({&phases.Lots}));
  }
  const TLotPhase oneLot = OneLotPhase(1, params);
  oneLotStretches_ = TTradeStretches::For(oneLot.WinAmount, oneLot.LossAmount);
}

bool TIntegerTrades::PairsFit(std::initializer_list<const TLotPhase*> phases) const {
  if (trades_ > kMaxPairedTrades) return false;
  for (const TLotPhase* phase : phases) {
    if (!phase->Usable || phase->OneLot || phase->Division.Negative || phase->Division.Quotient == TQuotient::kItself) {
      return false;
    }
  }
  return RunsInRange(phases);
}

bool TIntegerTrades::InProvenRange(const TLotPhase& phase, const TRunState& run, std::int32_t count) const {
  if (!phase.Usable || !rulesExact_ || count < 0) return false;
  const double start = std::max(std::fabs(run.Balance), std::fabs(run.Peak));
  if (!(start <= static_cast<double>(kTwoPow53))) return false;
  const TUint128 reach = static_cast<TUint128>(static_cast<std::uint64_t>(start)) +
                         static_cast<TUint128>(static_cast<std::uint64_t>(count)) * phase.MaxAmount;
  if (reach > kTwoPow53) return false;
  if (fromPeak_ && static_cast<TUint128>(Magnitude(maxDrawdown_)) * reach >= kTwoPow63) return false;
  if (!phase.OneLot && reach >= static_cast<TUint128>(kTwoPow31) * phase.Division.Magnitude) return false;
  return true;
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
    return WithFlag(fromPeak_, [&](auto fromPeak) {
      return WithFlag(followsGoal_ && run.GoalTrade == 0, [&](auto stopAtGoal) {
        using TKind = TLoopKind<decltype(stopAtSwitch)::value, kTrack, decltype(fromPeak)::value,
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
  // The stretch tables prove the peak rule for MaxDrawdown >= 0, with no
  // switch or goal to stop at, for the amounts they were built for.
  return phase.OneLot && fromPeak_ && maxDrawdown_ >= 0 && !beforeSwitch && !(followsGoal_ && run.GoalTrade == 0) &&
         phase.WinAmount == oneLotStretches_.WinAmount && phase.LossAmount == oneLotStretches_.LossAmount;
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
  if (trades_ < 1 || trades_ > kMaxInTurnTrades) return false;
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
