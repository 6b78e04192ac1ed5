#pragma once
// The remainder of a draw by a trade list's length with two 32 × 32 bit
// multiplications and one correction, which vector registers can do where
// they cannot divide. Equal to x % n for every draw x < 2^31 and length
// 1 <= n < 2^31:
//
// Let m = floor((2^32 − 1) / n), so 2^32/n − 1 <= m <= 2^32/n (from
// floor(a/n) >= (a − n + 1)/n), m < 2^32, and let q0 = floor(x·m / 2^32).
// - x·m / 2^32 <= x / n, so q0 <= q = floor(x / n);
// - x·m / 2^32 >= x/n − x/2^32 > x/n − 1/2 (x < 2^31), so q0 > x/n − 3/2
//   >= q − 3/2, hence q0 >= q − 1.
// So r0 = x − q0·n is the remainder or the remainder plus n: 0 <= r0 < 2n,
// and also r0 <= x < 2^31 (q0·n <= q·n <= x). One conditional subtraction
// of n gives x % n. In 64 bits without a sign, r0 − n wraps above r0 when
// r0 < n and is r0 − n < r0 otherwise, so min(r0, r0 − n) is x % n: one
// minimum of eight lanes in AVX-512 (ListLanes.cpp takes it so).

#include <algorithm>
#include <cstdint>

namespace quorvan {

struct TListRemainder {
  std::uint32_t Size = 1;
  std::uint32_t Reciprocal = 0xFFFFFFFFU;  // m above

  // `size` from 1 to 2^31 − 1.
  [[nodiscard]] static constexpr TListRemainder For(std::uint32_t size) { return {size, 0xFFFFFFFFU / size}; }

  // x % Size for 0 <= x < 2^31, as the lanes take it.
  [[nodiscard]] constexpr std::uint32_t Of(std::uint32_t x) const {
    const std::uint64_t quotient = (static_cast<std::uint64_t>(x) * Reciprocal) >> 32U;
    const std::uint64_t twice = x - quotient * Size;
    return static_cast<std::uint32_t>(std::min(twice, twice - Size));
  }
};

}  // namespace quorvan
