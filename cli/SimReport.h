#pragma once
// What quorvan-sim prints after a simulation: the four results labelled as in
// the window, or one JSON object with the raw outcome beside them.

#include <cstdint>
#include <string>

#include "simulation/ResultTexts.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

struct TSimReport {
  std::uint32_t Seed = 0;
  TSizingMode Sizing = TSizingMode::smNone;
  // The run count after clamping.
  std::int32_t RunsRequested = 0;
  TSimulationResult Result;
  TResultTexts Texts;
};

// "Profit/trade: 15" and so on, one line each, in the window's reading order.
[[nodiscard]] std::string TextReport(const TResultTexts& texts);
// One line holding one JSON object.
[[nodiscard]] std::string JsonReport(const TSimReport& report);

}  // namespace quorvan
