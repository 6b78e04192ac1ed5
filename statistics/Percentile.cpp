/*
 * Computes a percentile's rank in whole numbers, by adding 99 before the division by 100 to round
 * up.
 */
#include "statistics/Percentile.h"

#include <cstdint>
#include <stdexcept>

namespace quorvan {

std::size_t NearestRank(int percent, std::size_t count) {
  if (percent < 0 || percent > 100) throw std::invalid_argument("a percentile lies from 0 to 100");
  if (count == 0) throw std::invalid_argument("no values to take a percentile of");
  const std::uint64_t scaled = static_cast<std::uint64_t>(percent) * std::uint64_t{count};
  const std::uint64_t rank = (scaled + 99) / 100;
  // Percent 0 gives rank 0, raised here to the minimum's rank 1.
  return rank < 1 ? 1 : static_cast<std::size_t>(rank);
}

}  // namespace quorvan
