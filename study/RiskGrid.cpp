/*
 * Lays out risks as whole multiples of one step, held as an integer with a count of decimals so
 * that no multiple drifts by rounding.
 */
#include "study/RiskGrid.h"

#include <algorithm>

namespace quorvan {

TRiskGrid::TRiskGrid(std::string_view step) : step_(step) {
  const std::optional<TDecimal> value = ParseDecimal(step);
  if (!IsPercentAboveZero(step) || !value || value->Decimals > kMaxStepDecimals) {
    throw ERiskGridError("the risk step must be a plain decimal above 0 and at most 100 with at most " +
                         std::to_string(kMaxStepDecimals) + " decimals");
  }
  units_ = *value;
  std::int64_t hundred = 100;
  for (std::int32_t i = 0; i < units_.Decimals; ++i) hundred *= 10;
  // Step 0.25 is 25 with 2 decimals, so 10000 / 25 gives 400 risks unless the cap is lower.
  size_ = std::min(kMaxBudgetRisks, static_cast<std::size_t>(hundred / units_.Digits));
}

// Index 0 is one step, so index 2 of step 0.25 reads 0.75.
std::string TRiskGrid::Text(std::size_t index) const {
  // At most 100 percent on the grid: the product stays within 10^17.
  return FormatDecimal({static_cast<std::int64_t>(index + 1) * units_.Digits, units_.Decimals});
}

}  // namespace quorvan
