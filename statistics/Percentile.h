#pragma once
// Percentiles by nearest rank: the p-th percentile of n values is the value
// at 1-based rank ceil(p × n ÷ 100), at least 1, of the values in ascending
// order. So the median is rank ceil(n ÷ 2), percentile 0 is the minimum and
// percentile 100 the maximum, and every percentile is one of the values.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvan {

// ceil(percent × count ÷ 100), at least 1, in whole numbers (no rounding of a
// product such as 0.05 × 20). `percent` from 0 to 100, `count` at least 1;
// std::invalid_argument otherwise.
[[nodiscard]] std::size_t NearestRank(int percent, std::size_t count);

namespace detail {

// Puts the value of each 0-based position in `positions` (ascending) in its
// sorted place within [first, last): the middle position first, then the
// positions below it within the part below, and those above within the part
// above, so each level of the recursion passes over the range once.
template <typename Iterator>
void SelectPositions(Iterator first, Iterator last, std::span<const std::size_t> positions, std::size_t offset) {
  if (positions.empty() || first == last) return;
  const std::size_t middle = positions.size() / 2;
  const auto at = first + static_cast<std::ptrdiff_t>(positions[middle] - offset);
  std::nth_element(first, at, last);
  SelectPositions(first, at, positions.first(middle), offset);
  SelectPositions(at + 1, last, positions.subspan(middle + 1), positions[middle] + 1);
}

// Below this many values a partial selection on a copy is as quick as
// anything.
inline constexpr std::size_t kBucketSelectFrom = 4096;
inline constexpr std::size_t kMaxBuckets = std::size_t{1} << 16;

// About one bucket for every four values, at most kMaxBuckets: the tables
// then cost little beside the values they count, also for the ten thousand
// values of one trade number of the equity fan.
[[nodiscard]] constexpr std::size_t BucketCount(std::size_t values) {
  return std::clamp<std::size_t>(std::bit_ceil(values / 4 + 1), 1024, kMaxBuckets);
}

}  // namespace detail

// The values at the nearest ranks of `percents`, in the order of `percents`;
// `values` must not hold a NaN. Many values are first spread over buckets of
// equal width between the least and the greatest, which keeps the order
// (the bucket of a value never decreases as the value grows); counting them
// finds the bucket of each rank, and only those buckets are then searched.
// That is three passes over the values however many ranks are asked for,
// where a partial selection, branchy on random data, would take several.
template <typename T>
[[nodiscard]] std::vector<T> NearestRankValuesBetween(std::span<const T> values, std::span<const int> percents,
                                                      T lowest, T highest);

template <typename T>
[[nodiscard]] std::vector<T> NearestRankValues(std::span<const T> values, std::span<const int> percents) {
  if (values.empty()) return NearestRankValuesBetween(values, percents, T{}, T{});
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  return NearestRankValuesBetween(values, percents, *lowest, *highest);
}

// The same, for a caller that already knows the least and the greatest of
// `values` (from a pass of its own).
template <typename T>
[[nodiscard]] std::vector<T> NearestRankValuesBetween(std::span<const T> values, std::span<const int> percents,
                                                      T lowest, T highest) {
  std::vector<std::size_t> positions(percents.size());
  for (std::size_t i = 0; i < percents.size(); ++i) positions[i] = NearestRank(percents[i], values.size()) - 1;
  std::vector<std::size_t> distinct = positions;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

  std::vector<T> picked(positions.size());
  const auto pick = [&](auto&& valueAt) {
    for (std::size_t i = 0; i < positions.size(); ++i) picked[i] = valueAt(positions[i]);
  };

  const double low = static_cast<double>(lowest);
  const double width = static_cast<double>(highest) - low;
  if (values.size() < detail::kBucketSelectFrom || !(width > 0.0) || !std::isfinite(width)) {
    // Few values, all equal, or a spread too wide to scale: select on a copy.
    std::vector<T> copy(values.begin(), values.end());
    detail::SelectPositions(copy.begin(), copy.end(), std::span<const std::size_t>(distinct), 0);
    pick([&copy](std::size_t position) { return copy[position]; });
    return picked;
  }

  const std::size_t buckets = detail::BucketCount(values.size());
  const double scale = static_cast<double>(buckets) / width;
  const double lastBucket = static_cast<double>(buckets - 1);
  const auto bucketOf = [low, scale, lastBucket, buckets](T value) {
    const double scaled = (static_cast<double>(value) - low) * scale;
    return scaled < lastBucket ? static_cast<std::size_t>(scaled) : buckets - 1;
  };

  std::vector<std::uint32_t> counts(buckets, 0);
  for (const T value : values) ++counts[bucketOf(value)];

  // The bucket of each wanted position, and where that bucket starts in
  // sorted order.
  constexpr std::uint32_t kUnwanted = UINT32_MAX;
  std::vector<std::uint32_t> slotOfBucket(buckets, kUnwanted);
  std::vector<std::size_t> slotStart;
  std::vector<std::size_t> slotSize;
  std::vector<std::uint32_t> slotOfPosition(distinct.size());
  std::size_t start = 0;
  std::size_t next = 0;
  for (std::size_t bucket = 0; bucket < buckets && next < distinct.size(); ++bucket) {
    const std::size_t end = start + counts[bucket];
    while (next < distinct.size() && distinct[next] < end) {
      if (slotOfBucket[bucket] == kUnwanted) {
        slotOfBucket[bucket] = static_cast<std::uint32_t>(slotStart.size());
        slotStart.push_back(start);
        slotSize.push_back(counts[bucket]);
      }
      slotOfPosition[next++] = slotOfBucket[bucket];
    }
    start = end;
  }

  // The wanted buckets' values side by side in one buffer, each slot from
  // its bucket's place; a value of an unwanted bucket is written to one
  // spare cell past them that never advances. With no branch on the bucket,
  // values of wanted and unwanted buckets mixed at random (the lattice of
  // one-lot balances) cost no mispredictions. Where a value lands within
  // its slot changes nothing: a selection finds the values at ranks.
  const std::size_t spareSlot = slotStart.size();
  std::vector<std::size_t> cursor(spareSlot + 1);
  for (std::size_t slot = 0, at = 0; slot <= spareSlot; ++slot) {
    cursor[slot] = at;
    if (slot < spareSlot) at += slotSize[slot];
  }
  const std::vector<std::size_t> slotBegin = cursor;
  for (std::uint32_t& slot : slotOfBucket) {
    if (slot == kUnwanted) slot = static_cast<std::uint32_t>(spareSlot);
  }
  std::vector<T> gathered(slotBegin[spareSlot] + 1);
  for (const T value : values) {
    const std::uint32_t slot = slotOfBucket[bucketOf(value)];
    const std::size_t at = cursor[slot];
    gathered[at] = value;
    cursor[slot] = at + (slot != spareSlot ? 1 : 0);
  }

  std::vector<T> found(distinct.size());
  for (std::size_t slot = 0; slot < spareSlot; ++slot) {
    std::vector<std::size_t> inSlot;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
      if (slotOfPosition[i] == slot) inSlot.push_back(distinct[i]);
    }
    const auto first = gathered.begin() + static_cast<std::ptrdiff_t>(slotBegin[slot]);
    detail::SelectPositions(first, first + static_cast<std::ptrdiff_t>(slotSize[slot]),
                            std::span<const std::size_t>(inSlot), slotStart[slot]);
    for (std::size_t i = 0; i < distinct.size(); ++i) {
      if (slotOfPosition[i] == slot) found[i] = first[static_cast<std::ptrdiff_t>(distinct[i] - slotStart[slot])];
    }
  }
  pick([&](std::size_t position) {
    return found[static_cast<std::size_t>(std::lower_bound(distinct.begin(), distinct.end(), position) -
                                          distinct.begin())];
  });
  return picked;
}

}  // namespace quorvan
