#pragma once
// A list of the user's own trades to resample: each entry the profit
// (positive) or loss (negative) of one trade of one lot, held as a whole
// number of ticks of 10^-Decimals currency units. Amounts with cents are
// then added exactly, like the whole amounts of the two outcomes: a balance
// is a whole number of ticks, exact in a double up to 2^53 ticks.

#include <cstdint>
#include <vector>

namespace quorvan {

// The most decimals a list keeps; a reader rounds finer amounts to these.
inline constexpr std::int32_t kMaxTradeListDecimals = 6;
// The largest |entry| in ticks: every entry exact in a double.
inline constexpr std::int64_t kMaxTradeTicks = std::int64_t{1} << 53;

struct TTradeList {
  std::vector<std::int64_t> Ticks;
  // 0 to kMaxTradeListDecimals.
  std::int32_t Decimals = 0;

  // Ticks per currency unit, 10^Decimals.
  [[nodiscard]] std::int64_t Scale() const {
    std::int64_t scale = 1;
    for (std::int32_t i = 0; i < Decimals; ++i) scale *= 10;
    return scale;
  }

  friend bool operator==(const TTradeList&, const TTradeList&) = default;
};

// The mean of the entries in currency, from its extended-precision quotient:
// the expected profit of one trade of one lot when every entry is drawn
// alike. The list must not be empty.
[[nodiscard]] double TradeListMean(const TTradeList& list);

// The entries above zero: a trade of 0 neither wins nor loses. The list
// summary's win rate and the trade risk's chance of a win both count these.
[[nodiscard]] std::int64_t WinningTrades(const TTradeList& list);

// Raises std::invalid_argument unless the list can be drawn from: 1 to
// 2^31 − 1 entries, not all zero, each within kMaxTradeTicks, and Decimals
// within 0 .. kMaxTradeListDecimals.
void RequireDrawableTradeList(const TTradeList& list);

}  // namespace quorvan
