#pragma once
// Whether a chart of balances is drawn on a logarithmic axis: with
// compounding a few runs can end a hundred times above the rest, and a
// linear axis then squashes every other run onto its first step.

#include <span>

namespace quorvan {

// The greatest balance over the least beyond which the axis is logarithmic.
inline constexpr double kLogAxisSpread = 30.0;

// Every balance finite and above zero (a logarithm has no place for zero),
// and the greatest more than kLogAxisSpread times the least.
[[nodiscard]] bool WantsLogBalanceAxis(std::span<const double> balances);

}  // namespace quorvan
