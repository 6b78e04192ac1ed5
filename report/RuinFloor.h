#pragma once
// The balance below which a run is ruined, where the rule fixes one for the
// whole simulation: under the deposit rule, the deposit less MaxDrawdown
// percent of it. Under the peak rule the floor moves with each run's own
// peak, so there is no one line to draw.

#include <optional>

#include "simulation/RuinRule.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

// deposit × (100 − MaxDrawdown) ÷ 100, a balance exactly at it not being
// ruin; empty under the peak rule.
[[nodiscard]] std::optional<double> RuinFloor(TRuinRule rule, const TSimulationParams& params);

}  // namespace quorvan
