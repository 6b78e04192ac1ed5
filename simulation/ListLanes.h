#pragma once
// Whole runs drawn from a trade list played side by side, one run to a lane,
// all of them a trade at a time: one run's trades wait each on the one
// before, many runs in step keep the processor busy in the meantime. Each
// lane draws its own entries from its own place in the generator's stream:
// run k of a group starts DrawsOf(NumTrades) × k draws after the group's
// first, where it starts when every run before it plays all its trades, so
// only the runs up to and including the first one ruined count; the caller
// plays the others again. Every lane's balances are the integer trades',
// trade for trade (see ListLanes.cpp). The lanes are AVX-512 code, eight to
// a register, or AVX2 code, four to a register; runs of proportional lots
// under AVX2 take their arithmetic in doubles. Elsewhere CanPlay is false
// and runs are played one at a time.

#include <array>
#include <cstdint>
#include <vector>

#include "simulation/InstructionSet.h"
#include "simulation/IntegerTrades.h"
#include "simulation/ListRemainder.h"
#include "simulation/RandomJump.h"
#include "simulation/RunGroup.h"
#include "simulation/RunLanes.h"
#include "simulation/RunRules.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

class TListLanes {
public:
  // Trades played at once, between two tests for the ruin.
  static constexpr std::int32_t kBlockTrades = 32;

  // `integerTrades` must outlive the lanes; `rules` are those it follows,
  // with a trade list that passes RequireDrawableTradeList and a block of 1
  // or more.
  TListLanes(const TIntegerTrades& integerTrades, const TSimulationParams& params, const TRunRules& rules,
             TInstructionSet instructions);

  // Whether Play can play whole runs of `mode`: AVX2 or AVX-512 and one lot
  // a trade with no switch, or proportional lots by a divisor above zero
  // with every balance within 2^50 (AVX-512) or 2^45 (AVX2); no goal
  // followed, and every run in the integer trades' proven range from the
  // deposit to its last trade; with the drawdown tracked under AVX2, every
  // balance within 2^50 too.
  [[nodiscard]] bool CanPlay(TSizingMode mode, TDrawdownTracking tracking = TDrawdownTracking::kOff) const;

  // The draws a run of `trades` trades takes: one for each block it starts.
  [[nodiscard]] std::uint64_t DrawsOf(std::int32_t trades) const {
    return (static_cast<std::uint64_t>(trades) + block_ - 1U) / block_;
  }

  // Plays `runs` whole runs (1 to TRunGroup::kMaxRuns) from the deposit
  // side by side into `group`, the first drawing from the generator state
  // `state` on (TTradeRandom::State() before its first draw), each with the
  // trades it played. Requires CanPlay(mode).
  // With the tracking on, each run's record too: its largest drawdown
  // share and its losing streaks (Requires CanPlay(mode, tracking)).
  // With `balances` too (for these NumTrades), the balance after each
  // trade of every run, for the trades of the runs that count; requires
  // KeepsBalances(mode).
  void Play(TSizingMode mode, std::uint64_t state, int runs, TRunGroup& group,
            TDrawdownTracking tracking = TDrawdownTracking::kOff, TLaneBalances* balances = nullptr) const;

  // Whether Play can keep the balance after each trade of the runs of
  // `mode` with their records: every balance within 2^50, and runs no
  // longer than TLaneBalances holds.
  [[nodiscard]] bool KeepsBalances(TSizingMode mode) const;

private:
  [[nodiscard]] bool Fits(TSizingMode mode) const;
  [[nodiscard]] bool RecordsFit(TSizingMode mode) const;
  // The deposit's size plus NumTrades times the largest amount of a trade
  // in either phase of `mode`: no balance of a run goes past it.
  [[nodiscard]] double Reach(TSizingMode mode) const;

  const TIntegerTrades& integerTrades_;
  TSimulationParams params_;
  bool followsGoal_;
  TInstructionSet instructions_;
  const TTradeList& list_;
  std::uint64_t block_;
  TListRemainder remainder_;
  // The amounts of one lot a trade: each entry times the one-lot phase's
  // amount factor.
  std::vector<std::int64_t> amounts_;
  // Under AVX2, the bits of each entry as a double.
  std::vector<std::int64_t> entryBits_;
  std::int64_t deposit_;
  std::int64_t switch_;
  // The draws of one whole run, from one lane's place in the stream to the
  // next.
  TAffineStep runJump_;
  std::array<bool, kSizingModes.size()> fits_{};
  // The same with the runs' records kept.
  std::array<bool, kSizingModes.size()> recordsFit_{};
};

}  // namespace quorvan
