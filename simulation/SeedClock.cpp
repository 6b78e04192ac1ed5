/*
 * Reads the system clock afresh at each call and keeps nothing between calls.
 */
#include "simulation/SeedClock.h"

#include <chrono>

namespace quorvan {

std::uint32_t TSystemSeedClock::Seconds() const {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
  // Keeps the low 32 bits: a count of 2^32 + 5 gives 5.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds));
}

}  // namespace quorvan
