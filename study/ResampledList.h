#pragma once
// The trade lists of --resample-list: list i (from 0) of a call with seed S
// is drawn from its own stream, SplitMix64 started at the state
// S × 2^32 + i, so that a list is the same whatever the number of lists and
// whichever job draws it, and no list shares the engine's generator. Entry j
// of the list is the user's entry number floor(x_j × n ÷ 2^64) (from 0), x_j
// the stream's j-th output and n the list's length; the list is n entries
// long, drawn with replacement.

#include <cstdint>

#include "simulation/TradeList.h"

namespace quorvan {

// SplitMix64: the state steps by 0x9E3779B97F4A7C15, and each output is the
// new state mixed by two xor-shift-multiplies and a last xor-shift.
class TSplitMix64 {
public:
  explicit TSplitMix64(std::uint64_t state) : state_(state) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

private:
  std::uint64_t state_;
};

// The starting state of list `index` for `seed`.
[[nodiscard]] constexpr std::uint64_t ResampleStreamState(std::uint32_t seed, std::uint32_t index) {
  return (std::uint64_t{seed} << 32) | index;
}

// List `index` drawn from `list` (not empty), with its decimals.
[[nodiscard]] TTradeList ResampledTradeList(const TTradeList& list, std::uint32_t seed, std::uint32_t index);

}  // namespace quorvan
