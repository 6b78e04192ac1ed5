#include "study/RiskGrid.h"

#include <algorithm>

namespace quorvan {
namespace {

std::int64_t PowerOfTen(int exponent) {
  std::int64_t power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TRiskGrid::TRiskGrid(std::string_view step) : step_(step) {
  const std::size_t point = step.find('.');
  const std::string_view whole = step.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : step.substr(point + 1);
  const bool plain = (!whole.empty() || !fraction.empty()) && std::all_of(whole.begin(), whole.end(), IsDigit) &&
                     std::all_of(fraction.begin(), fraction.end(), IsDigit) &&
                     (point == std::string_view::npos || !fraction.empty());
  if (!plain) throw ERiskGridError("the risk step must be a plain decimal number such as 0.05");
  if (fraction.size() > static_cast<std::size_t>(kMaxStepDecimals)) {
    throw ERiskGridError("the risk step takes at most " + std::to_string(kMaxStepDecimals) + " decimals");
  }
  decimals_ = static_cast<int>(fraction.size());
  const std::int64_t hundred = 100 * PowerOfTen(decimals_);
  // Leading zeros aside, a whole part of more than three digits is above 100.
  const std::string_view significant = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
  if (significant.size() > 3) throw ERiskGridError("the risk step must be at most 100");
  for (const char c : significant) units_ = units_ * 10 + (c - '0');
  for (const char c : fraction) units_ = units_ * 10 + (c - '0');
  if (significant.empty() && fraction.find_first_not_of('0') == std::string_view::npos) {
    throw ERiskGridError("the risk step must be above 0");
  }
  if (units_ > hundred) throw ERiskGridError("the risk step must be at most 100");
  size_ = std::min(kMaxBudgetRisks, static_cast<std::size_t>(hundred / units_));
}

std::string TRiskGrid::Text(std::size_t index) const {
  const std::int64_t units = static_cast<std::int64_t>(index + 1) * units_;
  const std::int64_t scale = PowerOfTen(decimals_);
  std::string text = std::to_string(units / scale);
  if (decimals_ == 0) return text;
  const std::string fraction = std::to_string(units % scale);
  text += '.';
  text.append(static_cast<std::size_t>(decimals_) - fraction.size(), '0');
  text += fraction;
  return text;
}

}  // namespace quorvan
