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
// The amounts themselves: one lot trades AvgProfit or AvgLoss, never
// wrapped. A proportional phase is Usable only when
// max(1, MaxLots) × max(|AvgProfit|, |AvgLoss|) (× 10 in standard lots) is
// below 2^31, so no product wraps and amount = lots × amount per lot, with
// the loss subtracted as a negative per-lot amount.
constexpr std::uint64_t kTwoPow31 = std::uint64_t{1} << 31U;
constexpr std::uint64_t kTwoPow53 = std::uint64_t{1} << 53U;
constexpr std::uint64_t kTwoPow63 = std::uint64_t{1} << 63U;

std::uint64_t Magnitude(std::int64_t value) {
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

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

struct TLoopState {
  std::int64_t Balance;
  std::int64_t Peak;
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

// The trade loop: a select instead of a branch for win or loss, and only the
// rare exits (ruin, the switch) as branches.
template <bool kStopAtSwitch, typename TLots>
std::int32_t PlayTrades(const TLots& lots, const TLotPhase& phase, std::int64_t maxDrawdown, std::int64_t switchAt,
                        TLoopState& state, const std::uint8_t* wins, std::int32_t count) {
  std::int64_t balance = state.Balance;
  std::int64_t peak = state.Peak;
  const std::int64_t winAmount = phase.WinAmount;
  const std::int64_t lossAmount = phase.LossAmount;
  std::int32_t t = 0;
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
    if (RuinedByDrawdown(peak - balance, maxDrawdown, peak)) {
      state.Ruined = true;
      ++t;
      break;
    }
  }
  state.Balance = balance;
  state.Peak = peak;
  return t;
}

template <bool kStopAtSwitch, bool kNegative>
std::int32_t PlayDividedBy(const TLotPhase& phase, std::int64_t maxDrawdown, std::int64_t switchAt,
                           TLoopState& state, const std::uint8_t* wins, std::int32_t count) {
  const TLotDivision& d = phase.Division;
  switch (d.Quotient) {
    case TQuotient::kItself:
      return PlayTrades<kStopAtSwitch>(TDividedLots<kNegative, TQuotient::kItself>{d}, phase, maxDrawdown,
                                       switchAt, state, wins, count);
    case TQuotient::kHighWord:
      return PlayTrades<kStopAtSwitch>(TDividedLots<kNegative, TQuotient::kHighWord>{d}, phase, maxDrawdown,
                                       switchAt, state, wins, count);
    case TQuotient::kShiftedHighWord:
      break;
  }
  return PlayTrades<kStopAtSwitch>(TDividedLots<kNegative, TQuotient::kShiftedHighWord>{d}, phase, maxDrawdown,
                                   switchAt, state, wins, count);
}

template <bool kStopAtSwitch>
std::int32_t PlayDivided(const TLotPhase& phase, std::int64_t maxDrawdown, std::int64_t switchAt, TLoopState& state,
                         const std::uint8_t* wins, std::int32_t count) {
  if (phase.Division.Negative) {
    return PlayDividedBy<kStopAtSwitch, true>(phase, maxDrawdown, switchAt, state, wins, count);
  }
  return PlayDividedBy<kStopAtSwitch, false>(phase, maxDrawdown, switchAt, state, wins, count);
}

}  // namespace

TIntegerTrades::TIntegerTrades(const TSimulationParams& params)
    : maxDrawdown_(params.MaxDrawdown), switch_(params.Switch) {
  oneLot_.Usable = true;
  oneLot_.OneLot = true;
  oneLot_.WinAmount = params.AvgProfit;
  oneLot_.LossAmount = -static_cast<std::int64_t>(params.AvgLoss);
  oneLot_.MaxAmount = std::max(Magnitude(params.AvgProfit), Magnitude(params.AvgLoss));
  miniLots_ = ProportionalPhase(params.PerLot, 1, params);
  standardLots_ = ProportionalPhase(WrappingMultiply(params.PerLot, 10), 10, params);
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

std::int32_t TIntegerTrades::Play(TSizingMode mode, TRunState& run, const std::uint8_t* wins,
                                  std::int32_t count) const {
  const bool automatic = mode == TSizingMode::smAutomatic;
  // The switch rule of the first trade, which the loop below would otherwise
  // see only from the second one on.
  if (automatic && run.MiniLots && run.Balance >= static_cast<double>(switch_)) run.MiniLots = false;
  const TLotPhase& phase = mode == TSizingMode::smNone ? oneLot_
                           : (mode == TSizingMode::smSimple || run.MiniLots) ? miniLots_
                                                                              : standardLots_;
  if (!InProvenRange(phase, run, count)) return 0;

  TLoopState state{static_cast<std::int64_t>(run.Balance), static_cast<std::int64_t>(run.Peak)};
  std::int32_t played = 0;
  if (phase.OneLot) {
    played = PlayTrades<false>(TOneLot{}, phase, maxDrawdown_, switch_, state, wins, count);
  } else if (automatic && run.MiniLots) {
    played = PlayDivided<true>(phase, maxDrawdown_, switch_, state, wins, count);
  } else {
    played = PlayDivided<false>(phase, maxDrawdown_, switch_, state, wins, count);
  }
  run.Balance = static_cast<double>(state.Balance);
  run.Peak = static_cast<double>(state.Peak);
  run.Ruined = state.Ruined;
  if (state.Switched) run.MiniLots = false;
  return played;
}

}  // namespace quorvan
