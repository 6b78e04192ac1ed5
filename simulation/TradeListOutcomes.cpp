/*
 * Serves resampled trades from a buffer of draws generated ahead. Ready counts the block starts
 * among the trades asked for, refills the buffer if it holds fewer draws, and leaves the place in
 * the run alone; Take then moves that place on, by fewer trades if the run ended early. Skip
 * passes over draws, first those held and then by a jump left to the next Refill.
 */
#include "simulation/TradeListOutcomes.h"

#include <algorithm>
#include <cstring>

#include "simulation/ListDrawFill.h"
#include "simulation/RandomJump.h"

namespace quorvan {

TTradeListOutcomes::TTradeListOutcomes(std::uint64_t seededState, const TTradeList& list, std::int32_t block,
                                       TInstructionSet instructions)
    : entries_(list.Ticks.data()),
      size_(static_cast<std::uint32_t>(list.Ticks.size())),
      remainder_(TListRemainder::For(size_)),
      instructions_(instructions),
      block_(block),
      seededState_(seededState) {
  std::uint64_t state = seededState;
  for (std::uint64_t& lane : lanes_) {
    state = state * TTradeRandom::kStepMultiplier + 1U;
    lane = state;
  }
}

std::int32_t TTradeListOutcomes::BlockStartsWithin(std::int32_t count) const {
  // Trades before the next block start. With blocks of 5, place 3 and a count of 10 this is 2, and
  // the result is 1 + 7 / 5 = 2: trades 2 and 7 each draw.
  const std::int64_t first = inBlock_ == 0 ? 0 : block_ - inBlock_;
  if (first >= count) return 0;
  return static_cast<std::int32_t>(1 + (count - 1 - first) / block_);
}

const std::int64_t* TTradeListOutcomes::Ready(std::int32_t count) {
  const std::int32_t starts = BlockStartsWithin(count);
  if (tail_ - head_ < starts) Refill();
  const std::int64_t* draw = &held_[static_cast<std::size_t>(head_)];
  if (block_ == 1) return draw;
  std::int64_t place = inBlock_;
  // The sum is taken in 64 bits and reduced by the list size, since a block may be longer than the
  // list. At place 0 the first draw replaces this entry.
  std::uint32_t entry = static_cast<std::uint32_t>((blockStart_ + static_cast<std::uint64_t>(place)) % size_);
  for (std::int32_t t = 0; t < count; ++t) {
    if (place == 0) entry = static_cast<std::uint32_t>(*draw++);
    amounts_[static_cast<std::size_t>(t)] = entries_[entry];
    entry = entry + 1 == size_ ? 0 : entry + 1;
    place = place + 1 == block_ ? 0 : place + 1;
  }
  return amounts_.data();
}

void TTradeListOutcomes::Take(std::int32_t count) {
  const std::int32_t starts = BlockStartsWithin(count);
  if (starts > 0) {
    // The last start taken belongs to the block still running, and must be read before head_
    // moves. With blocks of one, held_ has amounts instead of entries, and no block needs
    // continuing.
    if (block_ != 1) blockStart_ = static_cast<std::uint32_t>(held_[static_cast<std::size_t>(head_ + starts - 1)]);
    head_ += starts;
    taken_ += static_cast<std::uint64_t>(starts);
  }
  inBlock_ = (inBlock_ + count) % block_;
}

void TTradeListOutcomes::Skip(std::uint64_t draws) {
  inBlock_ = 0;
  taken_ += draws;
  const auto held = static_cast<std::uint64_t>(tail_ - head_);
  if (draws <= held) {
    head_ += static_cast<std::int32_t>(draws);
    return;
  }
  // The lanes already stand past the held draws, so they owe only the excess: skipping 25 with 10
  // held adds 15.
  skipped_ += draws - held;
  head_ = tail_;
}

void TTradeListOutcomes::Refill() {
  // After draws skipped past those held only what one Ready takes at most
  // is filled: runs played elsewhere may soon skip the rest again.
  std::int32_t room = kCapacity;
  if (skipped_ != 0) {
    // Each lane moves on by the draws skipped, keeping its place among the
    // others.
    const TAffineStep skip = TradeRandomJump(skipped_);
    for (std::uint64_t& lane : lanes_) lane = lane * skip.Multiplier + skip.Increment;
    skipped_ = 0;
    room = kMaxBlock + static_cast<std::int32_t>(kLanes);
  }
  const auto kept = static_cast<std::size_t>(tail_ - head_);
  std::memmove(held_.data(), held_.data() + head_, kept * sizeof(held_[0]));
  head_ = 0;
  tail_ = static_cast<std::int32_t>(kept);
  room = std::max(room, tail_ + kMaxBlock + static_cast<std::int32_t>(kLanes));
  // Each lane yields equally many draws, so the new part is cut to a multiple of kLanes. The room
  // above includes kLanes to spare, so more than kMaxBlock new draws remain.
  const std::int32_t end = room - (room - tail_) % static_cast<std::int32_t>(kLanes);
  FillListDraws(lanes_, remainder_, block_ == 1 ? entries_ : nullptr, held_.data() + tail_,
                (end - tail_) / static_cast<std::int32_t>(kLanes), instructions_);
  tail_ = end;
}

}  // namespace quorvan
