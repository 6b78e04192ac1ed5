// Two whole runs of TIntegerTrades side by side (PlayPair), in one loop of
// two independent chains of arithmetic.

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "simulation/ExtendedArithmetic.h"
#include "simulation/IntegerTradeLoop.h"
#include "simulation/IntegerTrades.h"

namespace quorvan {
namespace {

using detail::RuinedAfterTrade;
using detail::TrackDrawdown;
using detail::WithFlag;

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
  template <TTrack kTrack, TRuinRule kRule>
  bool Trade(bool win, std::int64_t maxDrawdown, std::int64_t ruinBelow) {
    const std::int64_t atLeastLow = Balance < Low ? Low : Balance;
    const std::int64_t clamped = Balance > High ? High : atLeastLow;
    const auto lots = static_cast<std::int64_t>(
        static_cast<std::uint64_t>((static_cast<TUint128>(static_cast<std::uint64_t>(clamped)) * Multiplier) >> 64U) >>
        Shift);
    Balance += lots * (win ? WinAmount : LossAmount);
    Peak = std::max(Peak, Balance);
    MaxDrawdown = TrackDrawdown<kTrack>(MaxDrawdown, Balance, Peak, PeakValue);
    return RuinedAfterTrade<kRule>(Balance, Peak, maxDrawdown, ruinBelow);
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
template <bool kSwitches, TTrack kTrack, TRuinRule kRule>
std::int32_t PlayInStep(const TPairRules& rules, TChain& first, TChain& second, TOutcomeBits wins,
                        std::int32_t secondFirst, std::int32_t count, bool& firstRuined, bool& secondRuined) {
  TChain a = first;
  TChain b = second;
  std::int32_t t = 0;
#pragma GCC unroll 2
  for (; t < count; ++t) {
    ApplySwitchRule<kSwitches>(a, rules);
    ApplySwitchRule<kSwitches>(b, rules);
    const bool endsFirst = a.Trade<kTrack, kRule>(wins.Win(t), rules.MaxDrawdown, rules.RuinBelow);
    const bool endsSecond = b.Trade<kTrack, kRule>(wins.Win(secondFirst + t), rules.MaxDrawdown, rules.RuinBelow);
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

template <bool kSwitches, TTrack kTrack, TRuinRule kRule>
std::int32_t PlayAlone(const TPairRules& rules, TChain& chain, TOutcomeBits wins, std::int32_t first,
                       std::int32_t count, bool& ruined) {
  TChain a = chain;
  std::int32_t t = 0;
  for (; t < count; ++t) {
    ApplySwitchRule<kSwitches>(a, rules);
    if (a.Trade<kTrack, kRule>(wins.Win(first + t), rules.MaxDrawdown, rules.RuinBelow)) {
      ruined = true;
      ++t;
      break;
    }
  }
  chain = a;
  return t;
}

template <bool kSwitches, TTrack kTrack, TRuinRule kRule>
TRunPair PlayPairOf(const TPairRules& rules, const TLotPhase& firstPhase, std::int64_t deposit, std::int32_t trades,
                    TOutcomeBits wins) {
  TChain first(deposit, firstPhase);
  TChain second(deposit, firstPhase);
  TRunPair pair;
  const std::int32_t inStep = PlayInStep<kSwitches, kTrack, kRule>(rules, first, second, wins, trades, trades,
                                                                   pair.First.Ruined, pair.Second.Ruined);
  pair.FirstTrades = inStep;
  pair.SecondTrades = inStep;
  if (pair.Second.Ruined && !pair.First.Ruined) {
    pair.FirstTrades +=
        PlayAlone<kSwitches, kTrack, kRule>(rules, first, wins, inStep, trades - inStep, pair.First.Ruined);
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
    return WithRuinRule(rule_, [&](auto rule) {
      constexpr bool kSwitches = decltype(switches)::value;
      constexpr TRuinRule kRule = decltype(rule)::value;
      if (tracking == TDrawdownTracking::kOn && deposit_ > 0) {
        return PlayPairOf<kSwitches, TTrack::kPositivePeak, kRule>(rules, first, deposit_, trades_, wins);
      }
      if (tracking == TDrawdownTracking::kOn) {
        return PlayPairOf<kSwitches, TTrack::kAnyPeak, kRule>(rules, first, deposit_, trades_, wins);
      }
      return PlayPairOf<kSwitches, TTrack::kNothing, kRule>(rules, first, deposit_, trades_, wins);
    });
  });
}

bool TIntegerTrades::PairsFit(std::initializer_list<const TLotPhase*> phases) const {
  for (const TLotPhase* phase : phases) {
    if (!phase->Usable || phase->OneLot || phase->Division.Negative || phase->Division.Quotient == TQuotient::kItself) {
      return false;
    }
  }
  return RunsInRange(phases);
}

}  // namespace quorvan
