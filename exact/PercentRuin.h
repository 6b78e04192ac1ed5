#pragma once
// The exact risk of ruin of the two outcomes under percent sizing
// (TRunRules::PercentRisk), of either base, fractional or in lot steps. The
// state after a trade is the balance the engine would hold, and under the
// peak rule its running peak too, each the very double the engine's
// arithmetic gives (PercentAmount): in exact arithmetic the balance after w
// wins and l losses does not depend on their order, but rounded it may, so
// states are kept apart by their doubles and merged only where the doubles
// are equal. Each trade wins with the generator's chance
// (TradeWinProbability), and the ruin test is the engine's own. The masses
// err as those of ComputeExactRuinRisk do; masses below 2^-1022 are dropped.
//
// Sizing by the deposit whose two amounts are whole numbers is one lot of
// those amounts (PercentAsOneLot), and computed by the model of one lot.
//
// Every state's next two states are worked out in extended precision,
// costing about as much as kPercentStateUpdates cell updates of the lot
// models, and are counted so against the budget.

#include "exact/ExactRuinRisk.h"
#include "simulation/RunRules.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

inline constexpr std::uint64_t kPercentStateUpdates = 40;

// rules.PercentRisk is set; without a trade list, else not computed.
[[nodiscard]] TExactRuinRisk ComputePercentRuinRisk(const TSimulationParams& params, const TRunRules& rules,
                                                    const TExactRuinBudget& budget = {},
                                                    const TExactStopCheck& stopRequested = {});

}  // namespace quorvan
