#pragma once
// Whole runs of proportional sizing played side by side, one run to a lane
// of AVX2 registers of four doubles, all of them a trade at a time. The chain
// of arithmetic from one trade of a run to the next (the lot count from the
// balance, the balance from the lot count) is long, and many runs in step
// keep the processor busy in the meantime. Run k of a group starts where run
// k − 1 ends only if that one plays all its trades, so only the runs up to
// and including the first one ruined count; the caller plays the others
// again. Every lane's balances are the integer trades', trade for trade
// (see RunLanes.cpp). Runs of any length are played so: a group of short
// runs reads its outcomes from one block, longer runs read theirs from
// their own streams of draws, kSegmentTrades at a time. Runs of one lot a
// trade, which the lanes play only with records, go eight to a 512-bit
// register on AVX-512 machines.

#include <array>
#include <cstdint>
#include <cstddef>
#include <vector>

#include "simulation/InstructionSet.h"
#include "simulation/IntegerTrades.h"
#include "simulation/OutcomeBits.h"
#include "simulation/RunGroup.h"
#include "simulation/SimulationParams.h"
#include "simulation/TradeOutcomes.h"

namespace quorvan {

// The balance after each trade of each run of a group played in lanes, for
// the runs whose balances an observer wants. The lanes store what they hold,
// each balance plus one half (see RunLanes.cpp); After takes the half off,
// exactly, the balances being whole numbers within 2^45.
class TLaneBalances {
public:
  // Runs longer than this keep their balances by the general rules: a group
  // holds kMaxRuns × NumTrades of them, 8 MB at most.
  static constexpr std::int32_t kMaxTrades = 65536;

  // For runs of `trades` trades, 0 < trades <= kMaxTrades; the room is taken
  // when the first group is played.
  explicit TLaneBalances(std::int32_t trades) : trades_(trades) {}

  // Where the lanes store trade t of run k: at Stored()[t × kMaxRuns + k].
  [[nodiscard]] double* Stored() {
    if (held_.empty()) held_.resize(static_cast<std::size_t>(trades_) * TRunGroup::kMaxRuns);
    return held_.data();
  }
  // The balance after trade t + 1 (t from 0) of run k.
  [[nodiscard]] double After(std::size_t k, std::int32_t t) const {
    return held_[static_cast<std::size_t>(t) * TRunGroup::kMaxRuns + k] - 0.5;
  }

private:
  std::int32_t trades_;
  std::vector<double> held_;
};

class TRunLanes {
public:
  // A group of runs of up to this many trades finds all its outcomes in
  // one block of TTradeOutcomes.
  static constexpr std::int32_t kBlockRunTrades = TTradeOutcomes::kMaxBlock / TRunGroup::kMaxRuns;
  // Longer runs read this many of their outcomes at a time.
  static constexpr std::int32_t kSegmentTrades = 4096;
  // Trades played at once, between two tests for the ruin.
  static constexpr int kBlockTrades = 32;

  // `integerTrades` must outlive the lanes.
  TRunLanes(const TIntegerTrades& integerTrades, const TSimulationParams& params, TInstructionSet instructions);

  // Whether Play can play whole runs of `mode`: an AVX2 machine, runs that
  // can go side by side (TModePhases::SideBySide: the two outcomes, no goal,
  // lots in proportion to the balance by a positive divisor in every phase,
  // every trade in the proven range), the peak rule, and balances that stay
  // within 2^45; with the drawdown tracked, a deposit above zero too, and
  // then runs of one lot a trade that can go side by side
  // (TModePhases::OneLotSideBySide) as well.
  [[nodiscard]] bool CanPlay(TSizingMode mode, TDrawdownTracking tracking = TDrawdownTracking::kOff) const;

  // Plays `runs` whole runs from the deposit side by side (4, 8, 12 or
  // kMaxRuns) into `group`: run k from trade k × NumTrades of `wins` on,
  // each run's largest drawdown kept with the tracking on, and with
  // `balances` (for these NumTrades) the balance after each of its trades
  // too, for the trades of the runs that count. Requires
  // CanPlay(mode, tracking) and runs × NumTrades outcomes.
  void Play(TSizingMode mode, TOutcomeBits wins, int runs, TRunGroup& group,
            TDrawdownTracking tracking = TDrawdownTracking::kOff, TLaneBalances* balances = nullptr) const;
  // The same from the next outcome of `outcomes` not taken on, none of them
  // taken; for runs of any length.
  void Play(TSizingMode mode, TTradeOutcomes& outcomes, int runs, TRunGroup& group,
            TDrawdownTracking tracking = TDrawdownTracking::kOff, TLaneBalances* balances = nullptr) const;

private:
  template <typename TSource>
  void PlayFrom(TSizingMode mode, TSource& source, int runs, TRunGroup& group, TDrawdownTracking tracking,
                double* balances) const;
  [[nodiscard]] bool Fits(TSizingMode mode, bool oneLot) const;
  [[nodiscard]] double ReachSwitch(TSizingMode mode, int rises) const;

  const TIntegerTrades& integerTrades_;
  TSimulationParams params_;
  std::array<bool, kSizingModes.size()> fits_{};
  // Runs of one lot a trade fit too; the lanes play them only with records.
  std::array<bool, kSizingModes.size()> oneLotFits_{};
  // The drawdown shares are divided in the 512-bit registers.
  bool wideDivisions_ = false;
  // Runs of one lot keeping their shares once a block play in the 512-bit
  // registers.
  bool wideOneLot_ = false;
  // The draws of one run at once, from one lane's stream to the next.
  TAffineStep runJump_;
  // Where a run of a mode that switches may reach the switch within a block
  // of trades that raise its balance so many times (see RunLanes.cpp).
  std::array<std::array<double, kBlockTrades>, kSizingModes.size()> reachSwitch_{};
};

}  // namespace quorvan
