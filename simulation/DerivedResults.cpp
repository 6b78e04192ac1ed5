/*
 * Turns a simulation's totals into percentages and amounts, with every division going through
 * CheckedDivide, so zero completed runs or a zero deposit throws instead of giving infinity or
 * NaN.
 */
#include "simulation/DerivedResults.h"

#include <cmath>

#include "simulation/ExtendedArithmetic.h"

namespace quorvan {
namespace {
const Extended kHundred = 100;  // exactly the single-precision 100.0
}  // namespace

double RiskOfRuin(const TSimulationResult& result) {
  const Extended ruined = static_cast<Extended>(result.RuinedRuns) * kHundred;
  return StoreAsDouble(CheckedDivide(ruined, static_cast<Extended>(result.RunsCompleted)));
}

Extended AverageBalance(const TSimulationResult& result) {
  using std::trunc;
  return trunc(CheckedDivide(static_cast<Extended>(result.BalanceSum), static_cast<Extended>(result.RunsCompleted)));
}

double ReturnPercent(const TSimulationResult& result, const TSimulationParams& params) {
  // Keeps the fraction that AverageBalance cuts off. Deposit 1000 and average 1250 make gain 25000
  // and the result 25.
  const Extended average =
      CheckedDivide(static_cast<Extended>(result.BalanceSum), static_cast<Extended>(result.RunsCompleted));
  const Extended gain = (average - static_cast<Extended>(params.Deposit)) * kHundred;
  return StoreAsDouble(CheckedDivide(gain, static_cast<Extended>(params.Deposit)));
}

double ProfitPerTrade(const TSimulationParams& params) {
  const Extended wins = static_cast<Extended>(params.PercWins);
  // A positive AvgLoss lowers the result: PercWins 60, AvgProfit 50 and AvgLoss 40 give 3000 −
  // 1600 = 1400, returned as 14.
  const Extended expected = wins * static_cast<Extended>(params.AvgProfit) -
                            (kHundred - wins) * static_cast<Extended>(params.AvgLoss);
  return StoreAsDouble(expected * kOneHundredth);
}

}  // namespace quorvan
