#pragma once
// Percent sizing of the deposit moves every trade of the two outcomes by one
// of two fixed amounts, PercentAmount of the deposit for a win and for a
// loss. Where both are whole numbers within 32 bits, a run plays exactly as
// one lot a trade (sizing None) of those amounts: the same sums rounded the
// same way, the same ruin tests, goal and records. The engine's integer
// trades and the exact model of one lot then serve it.

#include <cstdint>
#include <limits>
#include <optional>

#include "simulation/PercentAmount.h"
#include "simulation/RunRules.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

namespace detail {
// `amount` as a whole number of 32 bits, if it is one.
[[nodiscard]] inline std::optional<std::int32_t> WholeAmount(Extended amount) {
  const auto limit = static_cast<Extended>(std::numeric_limits<std::int32_t>::max());
  if (!(amount >= -limit && amount <= limit)) return std::nullopt;
  const auto whole = static_cast<std::int32_t>(amount);
  if (static_cast<Extended>(whole) != amount) return std::nullopt;
  return whole;
}
}  // namespace detail

// The parameters of one lot a trade that play as `rules` do, AvgProfit and
// AvgLoss being the two amounts; empty unless rules.PercentRisk sizes by the
// deposit, without a trade list, amounts whole (and playable, see
// RequirePlayablePercentRisk).
[[nodiscard]] inline std::optional<TSimulationParams> PercentAsOneLot(const TSimulationParams& params,
                                                                      const TRunRules& rules) {
  if (!rules.PercentRisk || rules.TradeList || rules.PercentRisk->Base != TRiskBase::rbDeposit) return std::nullopt;
  const TPercentRisk& risk = *rules.PercentRisk;
  const auto unit = static_cast<double>(params.AvgLoss);
  const auto deposit = static_cast<double>(params.Deposit);
  const std::optional<std::int32_t> win =
      detail::WholeAmount(PercentAmount(deposit, risk, static_cast<double>(params.AvgProfit), unit, 1));
  const std::optional<std::int32_t> loss = detail::WholeAmount(PercentAmount(deposit, risk, -unit, unit, 1));
  // A loss is never above zero: a base of zero or more, a risk above zero.
  if (!win || !loss) return std::nullopt;
  TSimulationParams oneLot = params;
  oneLot.AvgProfit = *win;
  oneLot.AvgLoss = -*loss;
  return oneLot;
}

}  // namespace quorvan
