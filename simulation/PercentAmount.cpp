/*
 * Refuses percent sizing settings by throwing at the first bad one, which keeps the divisor 100 ×
 * unit of PercentAmount above zero.
 */
#include "simulation/PercentAmount.h"

#include <cmath>
#include <stdexcept>

namespace quorvan {

void RequirePlayablePercentRisk(const TPercentRisk& risk, const TSimulationParams& params, bool withTradeList) {
  // Negating the accepted range also refuses a NaN, since its comparisons are false.
  if (!(risk.Percent > 0.0 && risk.Percent <= 100.0)) {
    throw std::invalid_argument("the percent a trade risks must be above 0 and at most 100");
  }
  if (withTradeList) {
    if (!(risk.Unit > 0.0 && std::isfinite(risk.Unit))) {
      throw std::invalid_argument("the risk unit of a trade list must be above zero");
    }
  } else if (params.AvgLoss <= 0) {
    throw std::invalid_argument("percent sizing of the two outcomes needs an average loss above zero");
  }
  // Unset values pass: without StepsPerLot the position is fractional, without MaxSteps it has no
  // cap.
  if (risk.StepsPerLot && *risk.StepsPerLot < 1) throw std::invalid_argument("a lot takes 1 or more steps");
  if (risk.MaxSteps && *risk.MaxSteps < 1) throw std::invalid_argument("a position may take no fewer than 1 step");
}

}  // namespace quorvan
