#pragma once
// A plain model of the engine, written straight from its rules and
// deliberately slow: every trade in extended arithmetic, one branch per rule.
// The library engine is checked against it bit for bit, and the benchmarks
// measure the engine beside it. Keep it simple rather than fast.

#include "simulation/RunRecord.h"
#include "simulation/RunRules.h"
#include "simulation/SimulationHost.h"
#include "simulation/SimulationParams.h"
#include "simulation/TradeRandom.h"

namespace quorvan::reference {

// Plays the simulation with `random` seeded by `seed`, with the window's
// rules: the peak rule, no goal, the two outcomes.
TSimulationResult RunReferenceModel(const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random,
                                    std::uint32_t seed);

// The same, handing each run's record to `observer` before RunFinished, and
// before it the balances after each trade of the runs it wants them of.
TSimulationResult RunReferenceModel(const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random,
                                    std::uint32_t seed, TRunObserver& observer);

// The same with other rules: a ruin rule, a goal (shown in the records), a
// trade list drawn from singly or in blocks, and percent sizing.
TSimulationResult RunReferenceModel(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                                    TTradeRandom& random, std::uint32_t seed);
TSimulationResult RunReferenceModel(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                                    TTradeRandom& random, std::uint32_t seed, TRunObserver& observer);

}  // namespace quorvan::reference
