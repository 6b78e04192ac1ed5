/*
 * Turns an option's text into a double in two stages, a check of its form and then the conversion,
 * and answers a failure of either with one usage error.
 */
#include "cli/DecimalOption.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "cli/SimOptions.h"
#include "simulation/DecimalText.h"
#include "simulation/ErrorText.h"

namespace quorvan {

double ParseDecimalOption(std::string_view option, std::string_view text) {
  bool plain = IsPlainDecimal(text);
  double value = 0.0;
  if (plain) {
    try {
      value = PlainDecimalValue(text);
    } catch (const std::invalid_argument&) {
      // Digits beyond the range of a double.
      plain = false;
    }
  }
  // After a failed stage the value is still 0.0, so the flag tells it from a real "0".
  if (!plain || !std::isfinite(value)) {
    std::string message = "--";
    message += option;
    message += " takes a decimal number such as 2.5 (digits and at most one point), not ";
    message += Quoted(text);
    throw EUsageError(message);
  }
  return value;
}

}  // namespace quorvan
