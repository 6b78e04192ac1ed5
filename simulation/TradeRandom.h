#pragma once
// The random source behind every trade: a 64-bit linear congruential
// generator (multiplier 0x0000015A00004E35, increment 1) seeded by one step
// of a 32-bit generator (multiplier 22695477, increment 1). A given seed
// always reproduces the same trades.

#include <cstdint>

namespace quorvan {

class TTradeRandom {
public:
  static constexpr std::uint32_t kSeedMultiplier = 22695477U;           // 0x015A4E35
  static constexpr std::uint64_t kStepMultiplier = 0x0000015A00004E35ULL;

  // The state never holds the seed itself: low word = s × 22695477 + 1,
  // high word = 0.
  constexpr void Seed(std::uint32_t seed) { state_ = seed * kSeedMultiplier + 1U; }

  // Bits 32 to 62 of the advanced state: 0 to 2147483647.
  constexpr std::int32_t Next() {
    state_ = state_ * kStepMultiplier + 1U;
    return static_cast<std::int32_t>((state_ >> 32) & 0x7FFFFFFFU);
  }

  // Next() modulo n by signed remainder (the slight bias toward low values is
  // intended); 0 without advancing the state when n is 0.
  constexpr std::int32_t Below(std::int32_t n) {
    if (n == 0) return 0;
    return Next() % n;
  }

  [[nodiscard]] constexpr std::uint64_t State() const { return state_; }
  constexpr void SetState(std::uint64_t state) { state_ = state; }

private:
  std::uint64_t state_ = 0;
};

}  // namespace quorvan
