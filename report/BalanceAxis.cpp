/*
 * Compares the extremes' ratio with a limit, after ruling out empty input and balances a logarithm
 * cannot take.
 */
#include "report/BalanceAxis.h"

#include <algorithm>
#include <cmath>

namespace quorvan {

bool WantsLogBalanceAxis(std::span<const double> balances) {
  if (balances.empty()) return false;
  if (!std::all_of(balances.begin(), balances.end(), [](double b) { return std::isfinite(b) && b > 0.0; })) {
    return false;
  }
  const auto [least, greatest] = std::minmax_element(balances.begin(), balances.end());
  // Strictly greater: with a least of 100, a greatest of 3000 stays linear.
  return *greatest > kLogAxisSpread * *least;
}

}  // namespace quorvan
