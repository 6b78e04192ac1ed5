#pragma once
// Runs played trade by trade, wherever the engine's fast paths cannot serve:
// every run of a challenge (TChallengeRules), and every run drawn from a
// list by whole trading days. The trades are those of the general rules,
// with doubles and extended intermediates; in the lot modes they are played
// in 64-bit integers while that is proven to give the same balances and
// tests (ChallengeTrades.cpp).
// Each phase of a challenge starts as a run does (at the deposit, its peak
// and the trailing floor's highest balance there, in mini lots, a new block
// or a new day drawn), and its days count from its own first trade. A run
// without challenge rules plays as one phase that only the ruin rule ends.

#include "simulation/ChallengeRules.h"
#include "simulation/RunRecord.h"
#include "simulation/RunRules.h"
#include "simulation/SimulationHost.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

class TTradeOutcomes;
class TTradeListOutcomes;
class TTradeDayOutcomes;

// Whether the runs of a simulation with these rules are played here.
[[nodiscard]] inline bool PlaysByChallengeTrades(const TRunRules& rules) {
  return rules.Challenge.has_value() || rules.TradeDayStarts != nullptr;
}

// Raises std::invalid_argument for rules that cannot be played: no phase,
// fewer than one trade a day, a negative trailing loss.
void RequirePlayableChallenge(const TChallengeRules& challenge);

// Plays the simulation's runs from `outcomes`, with the host calls and the
// result of the other paths; records go to `observer` when it is given.
TSimulationResult SimulateChallengeTrades(const TSimulationParams& params, const TRunRules& rules,
                                          TSimulationHost& host, TTradeOutcomes& outcomes, TRunObserver* observer);
TSimulationResult SimulateChallengeTrades(const TSimulationParams& params, const TRunRules& rules,
                                          TSimulationHost& host, TTradeListOutcomes& outcomes,
                                          TRunObserver* observer);
TSimulationResult SimulateChallengeTrades(const TSimulationParams& params, const TRunRules& rules,
                                          TSimulationHost& host, TTradeDayOutcomes& outcomes, TRunObserver* observer);

}  // namespace quorvan
