#pragma once
// The ten input fields converted into simulation parameters, in the order a
// press of Start converts them, so that the first field that fails is the one
// reported. Shared by the window and quorvan-sim.

#include "inputs/MainWindowView.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

// Raises EConvertError for the first field, in conversion order, whose text is
// not an integer. NumRuns is returned as converted, not yet clamped.
[[nodiscard]] TSimulationParams ConvertInputFields(const TMainWindowView& view);

}  // namespace quorvan
