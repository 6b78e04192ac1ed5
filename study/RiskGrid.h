#pragma once
// The risks the risk budget plays: one step, two steps, ... of --risk-step,
// each written as the risk sweep writes its values: the decimal text of
// i × step on its digits (i × 0.05 is "0.15", never 0.15000000000000002),
// with the step's decimals and the trailing zeros dropped ("0.1", "1"), so
// that each risk is the text --risk would be given. The grid ends at 10000 risks or at the last
// risk at or below 100 percent, whichever comes first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "simulation/DecimalText.h"
#include "simulation/Exception.h"

namespace quorvan {

// A step that is not a plain decimal above 0 and at most 100.
class ERiskGridError : public Exception {
public:
  using Exception::Exception;
};

// What --risk-step is without one.
inline constexpr std::string_view kDefaultRiskStep = "0.05";

// The most risks one search plays.
inline constexpr std::size_t kMaxBudgetRisks = 10000;

// Digits past the point a step may have, as a risk sweep's: its multiples
// stay exact in 64 bits up to 100 percent.
inline constexpr int kMaxStepDecimals = 15;

class TRiskGrid {
public:
  // From a step text such as "0.05" or "1": a plain decimal
  // (simulation/DecimalText.h) above 0 and at most 100. Raises
  // ERiskGridError.
  explicit TRiskGrid(std::string_view step);

  // The risks on the grid, 1 to kMaxBudgetRisks.
  [[nodiscard]] std::size_t Size() const { return size_; }
  // The risk of `index` (0 for one step), as its text.
  [[nodiscard]] std::string Text(std::size_t index) const;
  [[nodiscard]] const std::string& Step() const { return step_; }

private:
  std::string step_;
  TDecimal units_;
  std::size_t size_ = 0;
};

}  // namespace quorvan
