#pragma once
// The four result texts of a simulation, in the order the window fills them.

#include <string>

#include "simulation/SimulationParams.h"

namespace quorvan {

struct TResultTexts {
  std::string RiskOfRuinText;
  std::string BalanceText;
  std::string ReturnText;
  std::string ProfitPerTradeText;
};

// The Balance text: every digit of the average balance, however large. The
// one place that builds it, for the window and quorvan-sim alike.
[[nodiscard]] std::string AverageBalanceText(const TSimulationResult& result);

// All four at once, for callers that show them together. A fault in a later
// value propagates; the window, which shows each text before it computes the
// next, uses the functions of DerivedResults.h one at a time instead.
[[nodiscard]] TResultTexts MakeResultTexts(const TSimulationResult& result, const TSimulationParams& params,
                                           char decimalSeparator);

}  // namespace quorvan
