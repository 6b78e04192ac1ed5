#pragma once
// The colours of a grid of risks of ruin, in steps rather than a smooth
// scale: a risk a trader would accept (under 1%, 1 to 2%) must not look like
// one of 7%, and no run ruined at all is a step of its own.

#include <array>
#include <cstddef>
#include <string_view>

namespace quorvan {

struct TRiskStep {
  // The step holds the risks from this percent (included) up to the next
  // step's; the first holds exactly 0.
  double From;
  std::string_view Label;
  std::string_view Colour;
};

inline constexpr std::array kRiskSteps = {
    TRiskStep{0.0, "0%, no run ruined", "hsl(140, 45%, 70%)"},        TRiskStep{0.0, "under 1%", "hsl(95, 55%, 76%)"},
    TRiskStep{1.0, "1–2%", "hsl(68, 70%, 74%)"},       TRiskStep{2.0, "2–5%", "hsl(50, 90%, 70%)"},
    TRiskStep{5.0, "5–10%", "hsl(36, 95%, 68%)"},      TRiskStep{10.0, "10–20%", "hsl(22, 90%, 66%)"},
    TRiskStep{20.0, "20–50%", "hsl(6, 78%, 64%)"},     TRiskStep{50.0, "50% and more", "hsl(348, 60%, 56%)"}};

// The index in kRiskSteps of a risk in percent; a risk below zero or not a
// number (no such point runs) counts as none.
[[nodiscard]] std::size_t RiskStepOf(double riskPercent);

}  // namespace quorvan
