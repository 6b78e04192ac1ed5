#pragma once
// The per-lot amounts of the upcoming trades of a run drawn from a trade
// list. A draw is TTradeRandom::Below(n) for a list of n entries, the
// generator's own bounded draw, exactly as a TTradeRandom seeded the same
// way would give it, draw for draw. With blocks of K, the first trade of a
// run and every K-th one after it draw a starting entry, and the block's
// trades take the entries from there on, wrapping at the end of the list;
// the other trades draw nothing. A run that ends early leaves the rest of
// its block undrawn.
//
// The draws are generated ahead by the same interleaved streams as
// TTradeOutcomes, in vector registers where the machine has them, the
// remainder by n taken with multiplications (ListDrawFill.h).

#include <array>
#include <cstdint>
#include <vector>

#include "simulation/InstructionSet.h"
#include "simulation/ListDrawFill.h"
#include "simulation/ListRemainder.h"
#include "simulation/TradeList.h"
#include "simulation/TradeOutcomes.h"

namespace quorvan {

class TTradeListOutcomes {
public:
  // The most trades one call of Ready may ask for.
  static constexpr std::int32_t kMaxBlock = 1024;

  // `seededState` is the state of a freshly seeded TTradeRandom; `list` must
  // pass RequireDrawableTradeList and outlive this; `block` is 1 or more.
  // `instructions` must be one the machine has.
  TTradeListOutcomes(std::uint64_t seededState, const TTradeList& list, std::int32_t block,
                     TInstructionSet instructions = TInstructionSet::kSse2);

  // The next trade taken is the first of a run.
  void StartRun() { inBlock_ = 0; }

  // The per-lot amounts in ticks of the run's next `count` trades,
  // 0 < count <= kMaxBlock. None of them is taken until Take; the pointer
  // stays valid until the next call of Ready.
  [[nodiscard]] const std::int64_t* Ready(std::int32_t count);

  // The next `count` trades of the last Ready have been played.
  void Take(std::int32_t count);

  // The next `draws` draws have been taken by runs played elsewhere
  // (ListLanes); the next trade taken is the first of a run.
  void Skip(std::uint64_t draws);

  // The state TTradeRandom would hold after the draws taken so far.
  [[nodiscard]] std::uint64_t State() const { return AdvanceTradeRandom(seededState_, taken_); }

private:
  static constexpr unsigned kLanes = kListDrawLanes;
  static constexpr std::int32_t kCapacity = 4096;  // a multiple of kLanes, at least kMaxBlock + kLanes

  // How many of the run's next `count` trades start a block.
  [[nodiscard]] std::int32_t BlockStartsWithin(std::int32_t count) const;
  void Refill();

  const std::int64_t* entries_;
  std::uint32_t size_;
  TListRemainder remainder_;
  TInstructionSet instructions_;
  std::int64_t block_;
  std::int64_t inBlock_ = 0;       // the next trade's place in its block
  std::uint32_t blockStart_ = 0;   // the entry the current block started at
  std::uint64_t seededState_;
  std::uint64_t taken_ = 0;
  std::array<std::uint64_t, kLanes> lanes_{};
  // Draws skipped beyond those held, which the lanes jump over at the next
  // refill.
  std::uint64_t skipped_ = 0;
  std::int32_t head_ = 0;
  std::int32_t tail_ = 0;
  // The draws held, from head_ to tail_: with blocks of one the amounts of
  // the entries drawn, which Ready hands out as they are, so that a run
  // ruined early costs no copy of the trades it never plays; with longer
  // blocks the entries drawn.
  std::array<std::int64_t, kCapacity> held_{};
  std::array<std::int64_t, kMaxBlock> amounts_{};
};

}  // namespace quorvan
