#pragma once
// Jumps of TTradeRandom: n steps of s' = K·s + 1 at once, as the affine map
// s -> K^n·s + (K^(n-1) + ... + K + 1) modulo 2^64.

#include <cstdint>

#include "simulation/TradeRandom.h"

namespace quorvan {

struct TAffineStep {
  std::uint64_t Multiplier;
  std::uint64_t Increment;
};

// The map of `steps` draws, by squaring.
[[nodiscard]] constexpr TAffineStep TradeRandomJump(std::uint64_t steps) {
  TAffineStep result{1, 0};
  TAffineStep square{TTradeRandom::kStepMultiplier, 1};
  while (steps != 0) {
    if ((steps & 1U) != 0) {
      result = {result.Multiplier * square.Multiplier, result.Increment * square.Multiplier + square.Increment};
    }
    square = {square.Multiplier * square.Multiplier, (square.Multiplier + 1U) * square.Increment};
    steps >>= 1U;
  }
  return result;
}

}  // namespace quorvan
