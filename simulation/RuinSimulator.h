#pragma once
// The Monte Carlo engine. Each run replays the strategy from the deposit,
// trade by trade: a lot count from the sizing mode, one draw below 100
// against the win percentage, the balance and its running peak updated, and
// the ruin test against the drawdown limit. The engine reaches its caller only
// through TSimulationHost and keeps no state between simulations.

#include "simulation/InstructionSet.h"
#include "simulation/RunRecord.h"
#include "simulation/RunRules.h"
#include "simulation/SeedClock.h"
#include "simulation/SimulationHost.h"
#include "simulation/SimulationParams.h"
#include "simulation/TradeRandom.h"

namespace quorvan {

class TRuinSimulator {
public:
  // The clock must outlive the simulator. The instructions are those of
  // the fast paths; every choice gives the same results.
  explicit TRuinSimulator(const TSeedClock& clock, TInstructionSet instructions = FastestInstructionSet())
      : clock_(clock), instructions_(instructions) {}

  // Seeds `random` from the clock, then plays up to params.NumRuns runs,
  // stopping early when the host asks. Raises EZeroDivide or EInvalidOp when
  // a lot count divides by a zero per-lot balance.
  TSimulationResult Run(const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random) const;

  // The same simulation, with the same host calls and the same result, also
  // handing each run's record to `observer` before RunFinished.
  TSimulationResult Run(const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random,
                        TRunObserver& observer) const;

  // The same with other rules than the window's: a ruin rule, a goal
  // (followed only when records are kept), and a trade list to draw the
  // trades from. Raises std::invalid_argument for a list that cannot be drawn
  // from (RequireDrawableTradeList) or a block below 1. With a list,
  // AvgProfit, AvgLoss and PercWins take no part. With percent sizing
  // (PercentRuns.h, PercentAsOneLot.h) the sizing mode, PerLot, Switch and
  // MaxLots take no part and balances are in currency units (also a list's,
  // whose entries and risk unit scale each other in ticks); it raises
  // std::invalid_argument
  // before any run for sizing that cannot be played
  // (RequirePlayablePercentRisk), and EOverflow when a balance passes the
  // range of a double.
  TSimulationResult Run(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                        TTradeRandom& random) const;
  TSimulationResult Run(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                        TTradeRandom& random, TRunObserver& observer) const;

private:
  const TSeedClock& clock_;
  TInstructionSet instructions_;
};

}  // namespace quorvan
