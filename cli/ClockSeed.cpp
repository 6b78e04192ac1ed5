#include "cli/ClockSeed.h"

#include <chrono>

namespace quorvan {

std::uint32_t ClockSeed() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  auto mixed = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count());
  // The finaliser of SplitMix64: every bit of the time moves every bit of
  // the seed.
  mixed = (mixed ^ (mixed >> 30U)) * 0xBF58476D1CE4E5B9ULL;
  mixed = (mixed ^ (mixed >> 27U)) * 0x94D049BB133111EBULL;
  mixed ^= mixed >> 31U;
  return static_cast<std::uint32_t>(mixed >> 32U);
}

}  // namespace quorvan
