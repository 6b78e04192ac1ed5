#pragma once
// The Kelly fraction of a set of outcomes: the fraction f of the capital
// that maximises the expected logarithm of growth, with each outcome scaled
// by the largest loss, so that f = 1 would stake everything on it:
//   maximise  sum_i w_i log(1 + f x_i),  x_i = amount_i / |largest loss|.
// f lies in [0, 1): 0 when the expected outcome is zero or less.

#include <optional>
#include <span>

#include "simulation/TradeList.h"

namespace quorvan {

struct TWeightedOutcome {
  double Amount = 0.0;
  double Weight = 1.0;  // non-negative; the weights need not sum to 1
};

// Empty when no outcome of positive weight loses, where the fraction has no
// bound.
[[nodiscard]] std::optional<double> KellyFraction(std::span<const TWeightedOutcome> outcomes);

// Of a trade list's entries, each drawn alike.
[[nodiscard]] std::optional<double> KellyFraction(const TTradeList& list);

}  // namespace quorvan
