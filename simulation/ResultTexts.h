#pragma once
// The four result texts of a simulation, each defined once, in the order the
// window fills them.

#include <array>
#include <string>

#include "simulation/SimulationParams.h"

namespace quorvan {

enum class TResultKind { rkRiskOfRuin, rkBalance, rkReturn, rkProfitPerTrade };

// The order in which the window shows them.
inline constexpr std::array kResultKinds = {TResultKind::rkRiskOfRuin, TResultKind::rkBalance, TResultKind::rkReturn,
                                            TResultKind::rkProfitPerTrade};

struct TResultTexts {
  std::string RiskOfRuinText;
  std::string BalanceText;
  std::string ReturnText;
  std::string ProfitPerTradeText;
};

// One result computed and turned into its text. The window shows each text
// before it computes the next, so a fault in a later one leaves the earlier
// ones on screen; `decimalSeparator` serves the profit per trade only.
[[nodiscard]] std::string ResultText(TResultKind kind, const TSimulationResult& result, const TSimulationParams& params,
                                     char decimalSeparator);

// The Balance text: every digit of the average balance, however large.
[[nodiscard]] std::string AverageBalanceText(const TSimulationResult& result);

// All four at once, in the window's order; a fault in a later value
// propagates.
[[nodiscard]] TResultTexts MakeResultTexts(const TSimulationResult& result, const TSimulationParams& params,
                                           char decimalSeparator);

}  // namespace quorvan
