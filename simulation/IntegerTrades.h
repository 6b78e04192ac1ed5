#pragma once
// Trades of one run played in 64-bit integers, bit for bit as the general
// rules play them with doubles and extended intermediates, for as long as
// the run stays where that is proven (see IntegerTrades.cpp). Outside that
// range the caller plays the trades by the general rules.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "simulation/LotDivision.h"
#include "simulation/OutcomeBits.h"
#include "simulation/RunGroup.h"
#include "simulation/RunRules.h"
#include "simulation/RunState.h"
#include "simulation/SimulationParams.h"
#include "simulation/SizingRule.h"
#include "simulation/TradeStretches.h"

namespace quorvan {

// The ruin test reference − balance > fl(fl(MaxDrawdown × reference) × kOneHundredth)
// for whole numbers, as the exact comparison 100 × drop > MaxDrawdown ×
// reference, for |balance|, |reference| <= 2^53 (so |drop| <= 2^54) and
// |MaxDrawdown × reference| < 2^63. The reference is the peak or the
// deposit (RuinReference); the drop is negative only for the deposit.
//
// Let P = MaxDrawdown × reference; P and drop are exact in extended
// precision (only the format counts here, not whether hardware or software
// computes it). The constant kOneHundredth is c = 0.01·(1 − d) with
// d = 2.0329e-20 (it lies below 0.01), and rounding to the 64-bit
// significand errs by at most 2^-64 relative, so
//   |fl(P·c) − P/100| <= |P|·0.01·(d + 2^-64) < |P|·7.46e-22 < 0.0069.
// - 100·drop != P: drop and P/100 then differ by at least 1/100, more than
//   the error, so drop > fl(P·c) exactly when 100·drop > P.
// - 100·drop == P: P = 0 gives a limit of zero, not exceeded. Otherwise
//   P·c = drop·(1 − d) lies off the integer drop, toward zero, by |drop|·d,
//   less than half the spacing next to drop (at least |drop|·2^-65 =
//   |drop|·2.71e-20), so the limit rounds to drop itself, and drop > drop
//   is false, as 100·drop > P is.
// Both sides fit 64 bits: 100 × |drop| <= 100 × 2^54 < 2^61.
[[nodiscard]] constexpr bool RuinedByDrawdown(std::int64_t drop, std::int64_t maxDrawdown, std::int64_t peak) {
  return 100 * drop > maxDrawdown * peak;
}

// The goal test gain >= fl(fl(GoalPercent × deposit) × kOneHundredth), gain =
// balance − deposit, is the exact 100 × gain >= GoalPercent × deposit in
// the same range, by the same two cases: where 100·gain != P the error is
// too small to cross, and where they are equal the limit rounds to gain.

// The constants of one TLotRule for these inputs: one lot, or lots in
// proportion to the balance.
struct TLotPhase {
  bool Usable = false;             // the integer form is exact for these inputs at all
  bool OneLot = false;
  TLotDivision Division;           // for proportional lots
  std::int64_t WinAmount = 0;      // per lot, added on a win
  std::int64_t LossAmount = 0;     // per lot, added on a loss (zero or negative for a positive loss)
  std::int64_t AmountFactor = 1;   // a trade list's entries are multiplied by this
  std::uint64_t MaxAmount = 0;     // the largest |amount| of one trade
};

// One sizing mode's phases: the one every run starts in and, for a mode that
// switches, the one after the switch.
struct TModePhases {
  TLotPhase Lots;
  bool Switches = false;
  TLotPhase SwitchedLots;
  // Whether whole runs of this mode, of any length, can be played side by
  // side: the two outcomes with no goal followed, proportional lots by a
  // divisor of 2 or more in every phase, and every run in the proven range
  // from the deposit to its last trade.
  bool SideBySide = false;
  // Whether whole runs of one lot a trade, of any length, can be played
  // side by side likewise: the two outcomes with no goal followed, no
  // switch, and every run in the proven range.
  bool OneLotSideBySide = false;
  // Whether PlayPair can play whole runs of this mode.
  bool Pairs = false;
  // Whether PlayInTurn can play whole runs of this mode.
  bool InTurn = false;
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
  static constexpr std::int32_t kMaxPairedTrades = 4096;
  // Runs in turn need at least two runs' outcomes at once.
  static constexpr std::int32_t kMaxInTurnTrades = 4096;

  // With a trade list in `rules`, balances are in its ticks and the trades
  // are played from its entries; a goal in `rules` is followed.
  explicit TIntegerTrades(const TSimulationParams& params, const TRunRules& rules = {});

  // Plays up to `count` trades of `run`, trade t winning when wins.Win(t),
  // and returns how many it played: fewer after a ruin, at the trade that
  // reaches the goal, or in a mode that switches when a trade starts at or
  // above the switch balance (the run then goes on in the switched lots).
  // Returns 0 when these trades are not in the proven range, with `run` as
  // the general rules would leave it before the first of them.
  [[nodiscard]] std::int32_t Play(TSizingMode mode, TRunState& run, TOutcomeBits wins, std::int32_t count,
                                  TDrawdownTracking tracking = TDrawdownTracking::kOff) const;
  // The same for a trade list, trade t trading amounts[t] ticks per lot.
  [[nodiscard]] std::int32_t Play(TSizingMode mode, TRunState& run, const std::int64_t* amounts, std::int32_t count,
                                  TDrawdownTracking tracking = TDrawdownTracking::kOff) const;

  // Whether every balance and peak of `count` further trades of `phase`
  // from `run` is sure to stay in the proven range.
  [[nodiscard]] bool InProvenRange(const TLotPhase& phase, const TRunState& run, std::int32_t count) const;

  // Whether PlayPair can play whole runs in this sizing mode: runs that can
  // go side by side (TModePhases::SideBySide) of up to kMaxPairedTrades.
  [[nodiscard]] bool CanPlayPairs(TSizingMode mode) const { return modes_[SizingIndex(mode)].Pairs; }

  // Plays two whole runs from the deposit at once, so that the chains of
  // arithmetic from one trade to the next of the two overlap: the first from
  // trade 0 of `wins` on, the second from trade NumTrades on, where it starts
  // when the first run plays all its trades (FirstTrades == NumTrades;
  // otherwise the second run is left unfinished and means nothing). Requires
  // CanPlayPairs(mode) and 2 × NumTrades outcomes.
  [[nodiscard]] TRunPair PlayPair(TSizingMode mode, TOutcomeBits wins,
                                  TDrawdownTracking tracking = TDrawdownTracking::kOff) const;

  // Whether PlayInTurn can play whole runs of this mode: the two outcomes,
  // NumTrades from 1 to kMaxInTurnTrades, and every run in the proven range
  // from the deposit to its last trade.
  [[nodiscard]] bool CanPlayInTurn(TSizingMode mode) const { return modes_[SizingIndex(mode)].InTurn; }

  // Plays whole runs from the deposit one after the other into `group`, each
  // from where the one before ends in `wins`, as long as the next one's
  // trades are all among its `count` outcomes, and at most
  // TRunGroup::kMaxRuns of them; all of them count. One call for many short
  // runs saves the work of setting up each. Requires CanPlayInTurn(mode).
  void PlayInTurn(TSizingMode mode, TOutcomeBits wins, std::int32_t count, TRunGroup& group,
                  TDrawdownTracking tracking = TDrawdownTracking::kOff) const;

  // The phases of `mode`, and the rule that ruins the runs, for the runs
  // played in lanes (RunLanes, ListLanes).
  [[nodiscard]] const TModePhases& Phases(TSizingMode mode) const { return modes_[SizingIndex(mode)]; }
  [[nodiscard]] TRuinRule Ruin() const { return rule_; }
  // Under the deposit rule, a balance below this ruins (for the runs played
  // in lanes, ListLanes).
  [[nodiscard]] std::int64_t RuinBelow() const { return ruinBelow_; }

private:
  template <TTrack kTrack, typename TOutcomes>
  [[nodiscard]] std::int32_t PlayTracked(TSizingMode mode, TRunState& run, TOutcomes outcomes, std::int32_t count,
                                         bool knownInRange) const;
  template <typename TOutcomes>
  [[nodiscard]] std::int32_t PlayOutcomes(TSizingMode mode, TRunState& run, TOutcomes outcomes, std::int32_t count,
                                          TDrawdownTracking tracking, bool knownInRange = false) const;
  [[nodiscard]] bool PairsFit(std::initializer_list<const TLotPhase*> phases) const;
  [[nodiscard]] bool RunsInRange(std::initializer_list<const TLotPhase*> phases) const;
  [[nodiscard]] bool StretchesPlay(const TLotPhase& phase, const TRunState& run, bool beforeSwitch) const;

  std::int64_t deposit_;  // in ticks, as every balance below
  std::int32_t trades_;
  std::int64_t maxDrawdown_;
  std::int64_t switch_;
  TRuinRule rule_;
  // The deposit rule: a balance below this ruins.
  std::int64_t ruinBelow_ = 0;
  // A balance at or above this reaches the goal, when one is followed.
  bool followsGoal_ = false;
  std::int64_t goalAt_ = 0;
  // The ruin and goal constants are exact for these inputs.
  bool rulesExact_ = true;
  std::array<TModePhases, kSizingModes.size()> modes_;
  // One lot per trade of the two outcomes, eight trades at a time.
  TTradeStretches oneLotStretches_;
};

}  // namespace quorvan
