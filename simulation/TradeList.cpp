#include "simulation/TradeList.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quorvan {

void RequireDrawableTradeList(const TTradeList& list) {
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
  if (std::any_of(list.Ticks.begin(), list.Ticks.end(),
                  [](std::int64_t t) { return t > kMaxTradeTicks || t < -kMaxTradeTicks; })) {
    throw std::invalid_argument("a trade of the list is beyond 2^53 ticks");
  }
}

}  // namespace quorvan
