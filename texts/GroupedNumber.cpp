/*
 * Turns numbers into text with a comma between groups of three digits. Integers go from
 * std::to_string to GroupDigits; doubles are first rounded to text by FormatFixed, then cut into
 * sign, whole part and fraction, so that only the whole digits are grouped. The two public
 * functions for doubles differ only in whether trailing zeros of the fraction stay.
 */
#include "texts/GroupedNumber.h"

#include <cmath>
#include <string_view>

#include "simulation/NumberTexts.h"

namespace quorvan {
namespace {

std::string GroupDigits(std::string_view digits) {
  std::string grouped;
  // The first group takes what is left over from threes, or three when nothing is: 1234567 has a
  // lead of 1 and gets commas before indexes 1 and 4, while 123456 has a lead of 3 and one comma.
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i >= lead && (i - lead) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

std::string GroupedInteger(std::int64_t value) {
  const std::string digits = std::to_string(value);
  if (value >= 0) return GroupDigits(digits);
  // Appended, not prefixed: GCC 12's -O3 sees an overlapping copy in
  // "-" + text where there is none (here and below).
  std::string negative = "-";
  // The sign is cut from the text instead of negating the value, which would overflow for the
  // smallest int64.
  negative += GroupDigits(std::string_view(digits).substr(1));
  return negative;
}

namespace {

std::string Grouped(double value, int decimals, bool keepZeros) {
  // NaN fails both comparisons and so ends as "?".
  if (!std::isfinite(value)) return value > 0 ? "∞" : value < 0 ? "-∞" : "?";
  std::string fixed = FormatFixed(value, decimals);
  if (fixed == "?") return fixed;
  std::string_view text = fixed;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::string_view whole = text;
  std::string_view fraction;
  if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
    whole = text.substr(0, point);
    fraction = text.substr(point + 1);
    while (!keepZeros && !fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  }
  std::string out = GroupDigits(whole);
  if (!fraction.empty()) {
    out += '.';
    out += fraction;
  }
  // A negative value that rounds to zero reads as zero.
  if (!negative || out.find_first_not_of("0.,") == std::string::npos) return out;
  std::string withSign = "-";
  withSign += out;
  return withSign;
}

}  // namespace

std::string GroupedNumber(double value, int maxDecimals) { return Grouped(value, maxDecimals, false); }

std::string GroupedFixed(double value, int decimals) { return Grouped(value, decimals, true); }

}  // namespace quorvan
