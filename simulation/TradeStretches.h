#pragma once
// Up to eight trades of one lot taken at once, from tables over the ways
// they can win or lose. Bit i of m is set when trade i of the stretch wins
// (the low byte of TOutcomeBits::Window). With amounts a_i (the win or the
// loss amount) and the partial sums S_0 = 0, S_j = a_1 + ... + a_j, the
// tables hold for a stretch of k trades
//   Sum  = S_k,
//   High = max(S_0, ..., S_k), the highest prefix,
//   Fall = max over j <= k of (max(S_0, ..., S_j) − S_j), the deepest fall
//          below the stretch's own running high.
//
// Why the k trades, from balance b and peak p >= b, end at balance b + Sum
// and peak max(p, b + High), and never ruin the run when MaxDrawdown >= 0
// and
//   100 × (p − b + Fall) <= MaxDrawdown × p,
// given that every balance is exact (the stretch is in the integer trades'
// proven range). Trade j ends at balance b_j = b + S_j and the peak
//   p_j = max(p, b + max(S_1, ..., S_j)) = max(p, b + M_j),
//   M_j = max(S_0, ..., S_j)   (b + S_0 = b <= p),
// which for j = k is the peak claimed. Its drop below the peak is
//   p_j − b_j = max(p − b, M_j) − S_j <= (p − b) + (M_j − S_j) <= (p − b) + Fall,
// since p − b >= 0 and M_j >= S_0 = 0. The peak never falls, so
// MaxDrawdown × p_j >= MaxDrawdown × p for MaxDrawdown >= 0, and
//   100 × (p_j − b_j) <= 100 × (p − b + Fall) <= MaxDrawdown × p <= MaxDrawdown × p_j:
// no trade of the stretch passes the ruin test (a drop equal to the limit
// is not ruin).

#include <algorithm>
#include <array>
#include <cstdint>

namespace quorvan {

struct TTradeStretches {
  // The amounts the tables were built for.
  std::int64_t WinAmount = 0;
  std::int64_t LossAmount = 0;
  // Eight trades, by m.
  std::array<std::int64_t, 256> Sum{};
  std::array<std::int64_t, 256> High{};
  std::array<std::int64_t, 256> Fall{};
  // The most one trade adds to a drop below the peak: the larger loss, if
  // any.
  std::int64_t MaxFall = 0;
  // The first k trades of m, 0 <= k < 8, at ShortIndex(k, m).
  std::array<std::int64_t, 256> ShortSum{};
  std::array<std::int64_t, 256> ShortHigh{};
  std::array<std::int64_t, 256> ShortFall{};

  [[nodiscard]] static constexpr unsigned ShortIndex(unsigned k, unsigned m) {
    return (1U << k) + (m & ((1U << k) - 1U));
  }

  // The tables for a win amount and a (signed) loss amount, a loss of L
  // being −L.
  static TTradeStretches For(std::int64_t winAmount, std::int64_t lossAmount) {
    TTradeStretches table;
    table.WinAmount = winAmount;
    table.LossAmount = lossAmount;
    table.MaxFall = std::max<std::int64_t>({0, -winAmount, -lossAmount});
    for (unsigned m = 0; m < 256; ++m) {
      std::int64_t sum = 0;
      std::int64_t high = 0;
      std::int64_t fall = 0;
      for (unsigned i = 0; i < 8; ++i) {
        // The first i trades: every index of the short tables is reached,
        // some of them more than once with the same values.
        table.ShortSum[ShortIndex(i, m)] = sum;
        table.ShortHigh[ShortIndex(i, m)] = high;
        table.ShortFall[ShortIndex(i, m)] = fall;
        sum += ((m >> i) & 1U) != 0 ? winAmount : lossAmount;
        high = std::max(high, sum);
        fall = std::max(fall, high - sum);
      }
      table.Sum[m] = sum;
      table.High[m] = high;
      table.Fall[m] = fall;
    }
    return table;
  }
};

}  // namespace quorvan
