#pragma once
// The few nearest-rank percentiles of the equity fan's bands, one trade
// number after another, without a fresh table per trade number: a radix
// selection on the balances' bits. Gives the values NearestRankValues gives.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvan {

class TBandSelector {
public:
  // The value at the nearest rank of each of `percents` (ascending, from 0
  // to 100) among `values` (at least one, no NaN), into `picked`.
  void Select(std::span<const double> values, std::span<const int> percents, std::span<double> picked);

private:
  // 2048 counts stay in the first-level cache beside the values.
  static constexpr int kBucketBits = 11;
  static constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;

  std::array<std::uint32_t, kBuckets> counts_{};
  std::array<std::uint8_t, kBuckets> slotOfBucket_{};
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint64_t> gathered_;
};

}  // namespace quorvan
