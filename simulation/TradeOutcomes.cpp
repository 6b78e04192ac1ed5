#include "simulation/TradeOutcomes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

__extension__ using TUint128 = unsigned __int128;

constexpr std::uint64_t kStep = TTradeRandom::kStepMultiplier;


struct TAffineStep {
  std::uint64_t Multiplier;
  std::uint64_t Increment;
};

// The map s -> K^n s + (K^(n-1) + ... + 1), modulo 2^64, by squaring.
constexpr TAffineStep Power(std::uint64_t steps) {
  TAffineStep result{1, 0};
  TAffineStep square{kStep, 1};
  while (steps != 0) {
    if ((steps & 1U) != 0) {
      result = {result.Multiplier * square.Multiplier, result.Increment * square.Multiplier + square.Increment};
    }
    square = {square.Multiplier * square.Multiplier, (square.Multiplier + 1U) * square.Increment};
    steps >>= 1U;
  }
  return result;
}

// Draw < PercWins without a division. For the 31-bit output x of a draw
// write x = 100q + r (0 <= r < 100) and let c = ceil(2^64 / 100), so
// 100c = 2^64 + e with e = 100 - (2^64 mod 100) = 84. Then
//   c·x = 2^64·q + e·q + c·r,  and e·q + c·r <= 84·2^31/100 + 99c < 2^64,
// so the low 64 bits of c·x are exactly L = e·q + c·r, and
//   100·L / 2^64 = r + e·x / 2^64  with 0 <= e·x / 2^64 < 84·2^31 / 2^64 < 1.
// Hence r < PercWins  <=>  100·L < PercWins·2^64  <=>  L < ceil(PercWins·2^64 / 100)
// for 0 < PercWins < 100 (r and PercWins are integers); every x wins for
// PercWins >= 100 and none for PercWins <= 0.
constexpr std::uint64_t kFractionOfHundred = std::numeric_limits<std::uint64_t>::max() / 100U + 1U;

}  // namespace

std::uint64_t AdvanceTradeRandom(std::uint64_t state, std::uint64_t steps) {
  const TAffineStep jump = Power(steps);
  return jump.Multiplier * state + jump.Increment;
}

TTradeOutcomes::TTradeOutcomes(std::uint64_t seededState, std::int32_t percWins) : seededState_(seededState) {
  if (percWins >= 100) {
    kind_ = TKind::kAllWin;
  } else if (percWins <= 0) {
    kind_ = TKind::kAllLose;
  } else {
    kind_ = TKind::kDrawn;
    winBelow_ = static_cast<std::uint64_t>(((static_cast<TUint128>(percWins) << 64U) + 99U) / 100U);
  }
  std::uint64_t state = seededState;
  for (std::uint64_t& lane : lanes_) {
    state = state * kStep + 1U;
    lane = state;
  }
}

const std::uint8_t* TTradeOutcomes::Ready(std::int32_t count) {
  if (tail_ - head_ < count) Refill();
  return &wins_[static_cast<std::size_t>(head_)];
}

void TTradeOutcomes::Refill() {
  const auto kept = static_cast<std::size_t>(tail_ - head_);
  std::memmove(wins_.data(), wins_.data() + head_, kept);
  head_ = 0;
  tail_ = static_cast<std::int32_t>(kept);
  if (kind_ != TKind::kDrawn) {
    // The outcome does not depend on the draw; State() still counts them.
    std::fill(wins_.begin() + tail_, wins_.end(), kind_ == TKind::kAllWin ? 1 : 0);
    tail_ = kCapacity;
    return;
  }
  constexpr TAffineStep kLaneJump = Power(kLanes);
  std::array<std::uint64_t, kLanes> lanes = lanes_;
  const std::uint64_t winBelow = winBelow_;
  std::uint8_t* out = wins_.data() + tail_;
  std::uint8_t* const end = wins_.data() + kCapacity - (kCapacity - tail_) % static_cast<std::int32_t>(kLanes);
  for (; out != end; out += kLanes) {
    // Unrolled, so that the lanes stay in registers.
#pragma GCC unroll 8
    for (unsigned i = 0; i < kLanes; ++i) {
      const std::uint64_t draw = (lanes[i] >> 32U) & 0x7FFFFFFFU;
      out[i] = draw * kFractionOfHundred < winBelow ? 1 : 0;
      lanes[i] = lanes[i] * kLaneJump.Multiplier + kLaneJump.Increment;
    }
  }
  lanes_ = lanes;
  tail_ = static_cast<std::int32_t>(end - wins_.data());
}

}  // namespace quorvan
