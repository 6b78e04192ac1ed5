#include "exact/SafeDrop.h"

#include <cmath>

#include "simulation/ExtendedArithmetic.h"

namespace quorvan {
namespace {

constexpr std::int64_t kNoLimit = std::int64_t{1} << 62;

Extended SafeDropLimit(std::int32_t maxDrawdown, double peak) {
  return static_cast<Extended>(maxDrawdown) * static_cast<Extended>(peak) * kOneHundredth;
}

}  // namespace

std::int64_t LargestSafeDrop(std::int32_t maxDrawdown, double peak) {
  const Extended limit = SafeDropLimit(maxDrawdown, peak);
  if (limit < 0) return -1;
  if (limit >= static_cast<Extended>(kNoLimit)) return kNoLimit;
  using std::floor;
  return static_cast<std::int64_t>(floor(limit));
}

// Of the same limit, the whole k with k ≤ limit < k + 1 is its floor; k and
// k + 1 convert exactly (below 2^62), so comparisons find it without the
// rounding mode, a step at a time from `near`, and the floor itself where
// `near` is out of range or too far.
std::int64_t LargestSafeDropNear(std::int32_t maxDrawdown, double peak, std::int64_t near) {
  const Extended limit = SafeDropLimit(maxDrawdown, peak);
  if (limit < 0) return -1;
  if (limit >= static_cast<Extended>(kNoLimit)) return kNoLimit;
  constexpr int kMostSteps = 64;
  std::int64_t k = near;
  for (int step = 0; step < kMostSteps && k >= 0 && k < kNoLimit; ++step) {
    if (static_cast<Extended>(k) > limit) {
      --k;
    } else if (static_cast<Extended>(k + 1) <= limit) {
      ++k;
    } else {
      return k;
    }
  }
  return LargestSafeDrop(maxDrawdown, peak);
}

}  // namespace quorvan
