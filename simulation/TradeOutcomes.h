#pragma once
// The win or loss of every upcoming trade of a simulation, generated ahead
// in blocks. Each trade takes exactly one draw of TTradeRandom and wins when
// Below(100) < PercWins; nothing else of the draw is ever used, so the block
// holds one flag per trade. The flags are exactly those a TTradeRandom
// seeded the same way would give, draw for draw.
//
// One generator step is a serial 64-bit multiply-add, which would bound the
// engine by its latency. The block is filled by kLanes interleaved streams
// instead: lane i holds the state of draw g·kLanes + i and jumps straight to
// draw (g + 1)·kLanes + i with s' = A·s + C, where A = K^kLanes and
// C = K^(kLanes-1) + ... + K + 1 (K the step multiplier, increment 1), so the
// lanes' multiplies are independent of each other.

#include <array>
#include <cstdint>

namespace quorvan {

// The state TTradeRandom holds after `steps` further draws from `state`.
[[nodiscard]] std::uint64_t AdvanceTradeRandom(std::uint64_t state, std::uint64_t steps);

class TTradeOutcomes {
public:
  // The most outcomes one call of Ready may ask for.
  static constexpr std::int32_t kMaxBlock = 1024;

  // `seededState` is the state of a freshly seeded TTradeRandom.
  TTradeOutcomes(std::uint64_t seededState, std::int32_t percWins);

  // The outcomes of the next `count` trades (1 = win), 0 < count <= kMaxBlock.
  // None of them is taken until Take; the pointer stays valid until the next
  // call of Ready.
  [[nodiscard]] const std::uint8_t* Ready(std::int32_t count);

  // The next `count` outcomes of the last Ready have been used.
  void Take(std::int32_t count) {
    head_ += count;
    taken_ += static_cast<std::uint64_t>(count);
  }

  // The state TTradeRandom would hold after the draws taken so far.
  [[nodiscard]] std::uint64_t State() const { return AdvanceTradeRandom(seededState_, taken_); }

private:
  static constexpr unsigned kLanes = 16;  // a multiple of 8, two per SSE2 register
  static constexpr int kCapacity = 4096;  // a multiple of kLanes, at least kMaxBlock + kLanes

  enum class TKind { kDrawn, kAllWin, kAllLose };

  void Refill();

  std::uint64_t seededState_;
  std::uint64_t taken_ = 0;
  TKind kind_;
  std::uint64_t winBelow_ = 0;  // see TradeOutcomes.cpp
  alignas(16) std::array<std::uint64_t, kLanes> lanes_{};  // the states of the next kLanes draws to fill in
  std::int32_t head_ = 0;                       // the next outcome to be taken
  std::int32_t tail_ = 0;                       // one past the last outcome filled in
  alignas(64) std::array<std::uint8_t, kCapacity> wins_{};
};

}  // namespace quorvan
