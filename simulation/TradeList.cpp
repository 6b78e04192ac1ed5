/*
 * Computes two statistics of a trade list and checks whether it can be drawn from, throwing at the
 * first rule broken.
 */
#include "simulation/TradeList.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "simulation/ExtendedArithmetic.h"
#include "simulation/Int128.h"

namespace quorvan {

std::int64_t WinningTrades(const TTradeList& list) {
  return std::count_if(list.Ticks.begin(), list.Ticks.end(), [](std::int64_t entry) { return entry > 0; });
}

double TradeListMean(const TTradeList& list) {
  TInt128 total = 0;
  for (const std::int64_t entry : list.Ticks) total += entry;
  // A sum of up to 2^31 entries of 2^53 ticks needs more than 64 bits, hence
  // a whole quotient, exact in extended precision, and the fraction the
  // remainder leaves.
  const TInt128 divisor = static_cast<TInt128>(list.Scale()) * static_cast<TInt128>(list.Ticks.size());
  // Both operators truncate toward zero, so the remainder takes the sign of the total: -700 ticks
  // over a divisor of 300 give whole -2 and rest -100, which add up to about -2.33.
  const TInt128 whole = total / divisor;
  const TInt128 rest = total % divisor;
  return StoreAsDouble(static_cast<Extended>(whole) + static_cast<Extended>(rest) / static_cast<Extended>(divisor));
}

void RequireDrawableTradeList(const TTradeList& list) {
  // This comes first because all_of below is also true of an empty list, which would then be
  // reported as all zero.
  if (list.Ticks.empty()) throw std::invalid_argument("the trade list is empty");
  if (list.Ticks.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::invalid_argument("the trade list has more than 2147483647 trades");
  }
  if (list.Decimals < 0 || list.Decimals > kMaxTradeListDecimals) {
    throw std::invalid_argument("the trade list keeps 0 to 6 decimals");
  }
  if (std::all_of(list.Ticks.begin(), list.Ticks.end(), [](std::int64_t t) { return t == 0; })) {
    throw std::invalid_argument("every trade of the list is zero");
  }
  // Comparing with both bounds avoids negating the entry, which would overflow for the smallest
  // 64-bit value.
  if (std::any_of(list.Ticks.begin(), list.Ticks.end(),
                  [](std::int64_t t) { return t > kMaxTradeTicks || t < -kMaxTradeTicks; })) {
    throw std::invalid_argument("a trade of the list is beyond 2^53 ticks");
  }
}

}  // namespace quorvan
