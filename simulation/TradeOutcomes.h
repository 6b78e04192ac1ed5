#pragma once
// The win or loss of every upcoming trade of a simulation, generated ahead
// in blocks. Each trade takes exactly one draw of TTradeRandom and wins when
// Below(100) < PercWins; nothing else of the draw is ever used, so the block
// holds one bit per trade (TOutcomeBits). The outcomes are exactly those a
// TTradeRandom seeded the same way would give, draw for draw.
//
// One generator step is a serial 64-bit multiply-add, which would bound the
// engine by its latency. The block is filled by interleaved streams
// instead: with n lanes, lane i holds the state of draw g·n + i and jumps
// straight to draw (g + 1)·n + i with s' = A·s + C, where A = K^n and
// C = K^(n-1) + ... + K + 1 (K the step multiplier, increment 1), so the
// lanes' multiplies are independent of each other. Every x86-64 machine
// fills blocks with SSE2 (16 lanes, two per register), other targets with
// the plain C++ twin of that loop; one with AVX2 with 32 lanes, four per
// register; one with AVX-512 with 64 lanes, eight per register. All give
// the same outcomes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "simulation/InstructionSet.h"
#include "simulation/OutcomeBits.h"
#include "simulation/RandomJump.h"

namespace quorvan {

// The state TTradeRandom holds after `steps` further draws from `state`.
[[nodiscard]] std::uint64_t AdvanceTradeRandom(std::uint64_t state, std::uint64_t steps);

class TTradeOutcomes {
public:
  // The most outcomes one call of Ready may ask for.
  static constexpr std::int32_t kMaxBlock = 65536;

  // `seededState` is the state of a freshly seeded TTradeRandom. The
  // instructions must be ones the machine has (MachineHas).
  TTradeOutcomes(std::uint64_t seededState, std::int32_t percWins,
                 TInstructionSet instructions = FastestInstructionSet());

  // The outcomes of the next `count` trades, 0 < count <= kMaxBlock, trade
  // 0 the next one. None of them is taken until Take; the bits stay valid
  // until the next call of Ready.
  [[nodiscard]] TOutcomeBits Ready(std::int32_t count);

  // The next `count` draws have been used: those of the last Ready, or
  // any further ones (read from streams, see StreamsAhead).
  void Take(std::int32_t count) {
    // Past the block only "beyond it" counts (Refill), and head_ stays far
    // from overflowing.
    head_ = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{head_} + count, std::int64_t{tail_} + 1));
    taken_ += static_cast<std::uint64_t>(count);
  }

  // The state TTradeRandom would hold after the draws taken so far.
  [[nodiscard]] std::uint64_t State() const { return AdvanceTradeRandom(seededState_, taken_); }

  static constexpr unsigned kMaxLanes = 64;
  // The draws from one place on, in the interleaved lanes that fill a block
  // (see TradeOutcomes.cpp), for outcomes read apart from the block.
  struct alignas(64) TStream {
    std::array<std::uint64_t, kMaxLanes> Lanes{};
  };

  // streams[k] starts k × n draws after the next one not taken, `spacing`
  // the jump of n draws (TradeRandomJump(n)). None of them is taken.
  void StreamsAhead(const TAffineStep& spacing, TStream* streams, std::size_t count) const;

  // The outcomes of the next 64 × words draws of `stream` into
  // out[0 .. words − 1], trade 0 at bit 0 of out[0]; the stream moves past
  // them.
  void Fill(TStream& stream, std::uint64_t* out, std::size_t words) const;

private:
  // Words of outcomes held: at least kMaxBlock trades, a partly used word
  // and the word read beyond the last trade.
  static constexpr int kWords = kMaxBlock / 64 + 2;
  static constexpr int kAlignedWords = kMaxBlock / 64 + 2;
  // Words filled at once, unless one Ready asks for more.
  static constexpr int kFillWords = 256;
  static_assert(kFillWords <= kWords);

  enum class TKind { kDrawn, kAllWin, kAllLose };

  void Refill(std::int32_t count);

  std::uint64_t seededState_;
  std::uint64_t taken_ = 0;
  TKind kind_;
  TInstructionSet instructions_;
  std::uint64_t winBelow_ = 0;  // see TradeOutcomes.cpp
  // Twice the states of the next draws to fill in, one per lane, in draw
  // order (see TradeOutcomes.cpp).
  alignas(64) std::array<std::uint64_t, kMaxLanes> lanes_{};
  std::int32_t head_ = 0;  // the next outcome to be taken, a bit of words_
  std::int32_t tail_ = 0;  // one past the last outcome filled in, a multiple of 64
  alignas(64) std::array<std::uint64_t, kWords + 1> words_{};
  // Ready's outcomes moved to start at bit 0 when the next one does not.
  alignas(64) std::array<std::uint64_t, kAlignedWords> aligned_{};
};

}  // namespace quorvan
