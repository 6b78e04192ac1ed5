#include "cli/DecimalOption.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "cli/SimOptions.h"
#include "simulation/ErrorText.h"

namespace quorvan {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "12" or "12.5": digits, and after a point more digits.
bool IsPlainDecimal(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), IsDigit);
  };
  return digits(whole) && (point == std::string_view::npos || digits(fraction));
}

}  // namespace

double ParseDecimalOption(std::string_view option, std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!IsPlainDecimal(text) || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    std::string message = "--";
    message += option;
    message += " takes a decimal number such as 2.5 (digits and at most one point), not ";
    message += Quoted(text);
    throw EUsageError(message);
  }
  return value;
}

}  // namespace quorvan
