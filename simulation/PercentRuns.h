#pragma once
// The runs of a simulation sized by the percent each trade risks
// (TRunRules::PercentRisk, PercentAmount.h): each run from the deposit,
// trade by trade in extended precision, the balance in currency units. The
// ruin rules, the goal and the records are those of the lot modes, the host
// is asked and told the same, and the outcomes are drawn alike; only the
// amount of a trade differs. The integer trades, pairs and lanes of the lot
// modes play whole amounts only: of these runs they serve just the deposit's
// whole amounts of the two outcomes (PercentAsOneLot, chosen by the engine
// before it comes here). Runs of the two outcomes are played eight side by
// side instead, so that one run's arithmetic waits on its own trades alone.

#include "simulation/RunRecord.h"
#include "simulation/RunRules.h"
#include "simulation/SimulationHost.h"
#include "simulation/SimulationParams.h"
#include "simulation/TradeListOutcomes.h"
#include "simulation/TradeOutcomes.h"

namespace quorvan {

// rules.PercentRisk is set and playable (RequirePlayablePercentRisk); each
// run's record goes to `observer` when it is given. Raises EOverflow when a
// balance passes the range of a double.
TSimulationResult SimulatePercentTwoOutcomes(const TSimulationParams& params, const TRunRules& rules,
                                             TSimulationHost& host, TTradeOutcomes& outcomes,
                                             TRunObserver* observer);
// The same with rules.TradeList drawn from by `outcomes`.
TSimulationResult SimulatePercentTradeList(const TSimulationParams& params, const TRunRules& rules,
                                           TSimulationHost& host, TTradeListOutcomes& outcomes,
                                           TRunObserver* observer);

}  // namespace quorvan
