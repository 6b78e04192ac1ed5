#pragma once
// Trades of one run played in 64-bit integers, bit for bit as the general
// rules play them with doubles and extended intermediates, for as long as
// the run stays where that is proven (see IntegerTrades.cpp). Outside that
// range the caller plays the trades by the general rules.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "simulation/LotDivision.h"
#include "simulation/RunState.h"
#include "simulation/SimulationParams.h"
#include "simulation/SizingRule.h"

namespace quorvan {

// The ruin test peak − balance > fl(fl(MaxDrawdown × peak) × 0.01L) for
// whole numbers, as the exact comparison 100 × drop > MaxDrawdown × peak,
// for |balance|, |peak| <= 2^53 (so 0 <= drop = peak − balance <= 2^54, the
// peak never being below the balance) and |MaxDrawdown × peak| < 2^63.
//
// Let P = MaxDrawdown × peak; P and drop are exact in extended precision.
// The constant 0.01L is c = 0.01·(1 − d) with d = 2.0329e-20 (it lies below
// 0.01), and rounding to the 64-bit significand errs by at most 2^-64
// relative, so
//   |fl(P·c) − P/100| <= |P|·0.01·(d + 2^-64) < |P|·7.46e-22 < 0.0069.
// - 100·drop != P: drop and P/100 then differ by at least 1/100, more than
//   the error, so drop > fl(P·c) exactly when 100·drop > P.
// - 100·drop == P: then P >= 0. P = 0 gives a limit of zero, not exceeded.
//   Otherwise P·c = drop·(1 − d) lies below the integer drop by drop·d,
//   less than half the spacing just below drop (at least
//   drop·2^-65 = drop·2.71e-20), so the limit rounds to drop itself, and
//   drop > drop is false, as 100·drop > P is.
// Both sides fit 64 bits: 100 × drop <= 100 × 2^54 < 2^61.
[[nodiscard]] constexpr bool RuinedByDrawdown(std::int64_t drop, std::int64_t maxDrawdown, std::int64_t peak) {
  return 100 * drop > maxDrawdown * peak;
}

// The constants of one TLotRule for these inputs: one lot, or lots in
// proportion to the balance.
struct TLotPhase {
  bool Usable = false;             // the integer form is exact for these inputs at all
  bool OneLot = false;
  TLotDivision Division;           // for proportional lots
  std::int64_t WinAmount = 0;      // per lot, added on a win
  std::int64_t LossAmount = 0;     // per lot, added on a loss (zero or negative for a positive loss)
  std::uint64_t MaxAmount = 0;     // the largest |amount| of one trade
};

// One sizing mode's phases: the one every run starts in and, for a mode that
// switches, the one after the switch.
struct TModePhases {
  TLotPhase Lots;
  bool Switches = false;
  TLotPhase SwitchedLots;
  // Whether PlayPair can play whole runs of this mode.
  bool Pairs = false;
};

// Whether the trade loops also keep each run's largest drawdown
// (TRunState::MaxDrawdown), which costs a division per trade.
enum class TDrawdownTracking { kOff, kOn };

// What a trade loop keeps of the drawdown: nothing, or the largest share
// below a peak of any sign, or below a peak known to stay above zero.
enum class TTrack { kNothing, kAnyPeak, kPositivePeak };

// Two whole runs played side by side (see TIntegerTrades::PlayPair).
struct TRunPair {
  TRunState First;
  TRunState Second;
  std::int32_t FirstTrades = 0;
  std::int32_t SecondTrades = 0;
};

class TIntegerTrades {
public:
  // Two runs side by side need twice their trades' outcomes at once.
  static constexpr std::int32_t kMaxPairedTrades = 512;

  explicit TIntegerTrades(const TSimulationParams& params);

  // Plays up to `count` trades of `run`, trade t winning when wins[t] is 1,
  // and returns how many it played: fewer after a ruin, or in a mode that
  // switches when a trade starts at or above the switch balance (the run
  // then goes on in the switched lots). Returns 0 when these trades are not in the
  // proven range, with `run` as the general rules would leave it before the
  // first of them.
  [[nodiscard]] std::int32_t Play(TSizingMode mode, TRunState& run, const std::uint8_t* wins, std::int32_t count,
                                  TDrawdownTracking tracking = TDrawdownTracking::kOff) const;

  // Whether every balance and peak of `count` further trades of `phase`
  // from `run` is sure to stay in the proven range.
  [[nodiscard]] bool InProvenRange(const TLotPhase& phase, const TRunState& run, std::int32_t count) const;

  // Whether PlayPair can play whole runs in this sizing mode: proportional
  // lots by a divisor of 2 or more in every phase, NumTrades from 1 to
  // kMaxPairedTrades, and every run in the proven range from the deposit to
  // its last trade.
  [[nodiscard]] bool CanPlayPairs(TSizingMode mode) const { return modes_[SizingIndex(mode)].Pairs; }

  // Plays two whole runs from the deposit at once, so that the chains of
  // arithmetic from one trade to the next of the two overlap: the first from
  // wins[0] on, the second from wins[NumTrades] on, where it starts when the
  // first run plays all its trades (FirstTrades == NumTrades; otherwise the
  // second run is left unfinished and means nothing). Requires
  // CanPlayPairs(mode) and 2 × NumTrades outcomes.
  [[nodiscard]] TRunPair PlayPair(TSizingMode mode, const std::uint8_t* wins,
                                  TDrawdownTracking tracking = TDrawdownTracking::kOff) const;

private:
  template <TTrack kTrack>
  [[nodiscard]] std::int32_t PlayTracked(TSizingMode mode, TRunState& run, const std::uint8_t* wins,
                                         std::int32_t count) const;
  [[nodiscard]] bool PairsFit(std::initializer_list<const TLotPhase*> phases) const;

  std::int64_t deposit_;
  std::int32_t trades_;
  std::int64_t maxDrawdown_;
  std::int64_t switch_;
  std::array<TModePhases, kSizingModes.size()> modes_;
};

}  // namespace quorvan
