/*
 * Turns a risk percent into a step index by climbing ascending lower bounds.
 */
#include "report/RiskSteps.h"

namespace quorvan {

std::size_t RiskStepOf(double riskPercent) {
  if (!(riskPercent > 0.0)) return 0;
  // Steps 0 and 1 both start at 0, so positive risks begin here; 2.0 climbs to step 3.
  std::size_t step = 1;
  while (step + 1 < kRiskSteps.size() && riskPercent >= kRiskSteps[step + 1].From) ++step;
  return step;
}

}  // namespace quorvan
