#pragma once
// Percentiles by nearest rank: the p-th percentile of n values is the value
// at 1-based rank ceil(p × n ÷ 100), at least 1, of the values in ascending
// order. So the median is rank ceil(n ÷ 2), percentile 0 is the minimum and
// percentile 100 the maximum, and every percentile is one of the values.

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <span>
#include <vector>

namespace quorvan {

// ceil(percent × count ÷ 100), at least 1, in whole numbers (no rounding of a
// product such as 0.05 × 20). `percent` from 0 to 100, `count` at least 1;
// std::invalid_argument otherwise.
[[nodiscard]] std::size_t NearestRank(int percent, std::size_t count);

// The values at the nearest ranks of `percents`, in the order of `percents`.
// `values` is reordered: each rank is found by a partial selection over what
// lies beyond the rank before it, so taking several costs about as much as
// taking one and far less than a sort.
template <typename T>
[[nodiscard]] std::vector<T> NearestRankValues(std::span<T> values, std::span<const int> percents) {
  std::vector<std::size_t> ranks(percents.size());
  for (std::size_t i = 0; i < percents.size(); ++i) ranks[i] = NearestRank(percents[i], values.size());

  std::vector<std::size_t> ascending(percents.size());
  std::iota(ascending.begin(), ascending.end(), std::size_t{0});
  std::sort(ascending.begin(), ascending.end(), [&ranks](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });

  std::vector<T> picked(percents.size());
  auto unplaced = values.begin();
  for (const std::size_t which : ascending) {
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(ranks[which] - 1);
    // Everything before `unplaced` is already in its final place and no
    // greater than anything after it.
    if (at >= unplaced) {
      std::nth_element(unplaced, at, values.end());
      unplaced = at + 1;
    }
    picked[which] = *at;
  }
  return picked;
}

}  // namespace quorvan
