/*
 * Checks, reads, rescales and prints unsigned decimal numbers given as text. The one syntax check
 * gates every reader, so the code after it can count on digits around at most one point. Exact
 * work goes through an integer and a count of decimals: parse, rescale, then format; only one
 * function turns text into a double.
 */
#include "simulation/DecimalText.h"

#include <charconv>
#include <stdexcept>

namespace quorvan {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::int64_t PowerOfTen(std::int32_t exponent) {
  std::int64_t power = 1;
  for (std::int32_t i = 0; i < exponent; ++i) power *= 10;
  return power;
}

}  // namespace

bool IsPlainDecimal(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digitsOnly = [](std::string_view part) {
    if (part.empty()) return false;
    for (const char c : part) {
      if (!IsDigit(c)) return false;
    }
    return true;
  };
  return digitsOnly(whole) && (point == std::string_view::npos || digitsOnly(fraction));
}

double PlainDecimalValue(std::string_view text) {
  if (!IsPlainDecimal(text)) throw std::invalid_argument("not a plain decimal text");
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A well-formed text can still fail here: from_chars reports a value outside the range of double
  // as an error.
  if (error != std::errc() || end != text.data() + text.size()) throw std::invalid_argument("not a plain decimal text");
  return value;
}

bool IsPercentAboveZero(std::string_view text) {
  if (!IsPlainDecimal(text)) return false;
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  const bool fractionZero = fraction.find_first_not_of('0') == std::string_view::npos;
  if (whole == "0") return !fractionZero;
  // With leading zeros gone, one or two digits mean 1 to 99, so the fraction no longer matters.
  return whole.size() < 3 || (whole == "100" && fractionZero);
}

std::optional<TDecimal> ParseDecimal(std::string_view text) {
  if (!IsPlainDecimal(text)) return std::nullopt;
  TDecimal value;
  const std::size_t point = text.find('.');
  if (point != std::string_view::npos) value.Decimals = static_cast<std::int32_t>(text.size() - point - 1);
  int significant = 0;
  for (const char c : text) {
    if (c == '.') continue;
    // Zeros after the point are skipped too, but Decimals already counts them: "0.05" gives Digits
    // 5, Decimals 2.
    if (significant == 0 && c == '0') continue;
    if (++significant > kMaxDecimalDigits) return std::nullopt;
    value.Digits = value.Digits * 10 + (c - '0');
  }
  // Needed besides the digit limit, since leading zeros escape that count.
  if (value.Decimals > kMaxDecimalDigits) return std::nullopt;
  return value;
}

TDecimal RescaleDecimal(TDecimal value, std::int32_t decimals) {
  if (decimals >= value.Decimals) {
    return {value.Digits * PowerOfTen(decimals - value.Decimals), decimals};
  }
  const std::int64_t divisor = PowerOfTen(value.Decimals - decimals);
  // Adding half the divisor makes the truncating division round half up: 2.25 to one decimal is
  // (225 + 5) / 10 = 23, or 2.3.
  return {(value.Digits + divisor / 2) / divisor, decimals};
}

std::string FormatDecimal(TDecimal value) {
  while (value.Decimals > 0 && value.Digits % 10 == 0) {
    value.Digits /= 10;
    --value.Decimals;
  }
  std::string digits = std::to_string(value.Digits);
  if (value.Decimals == 0) return digits;
  const auto decimals = static_cast<std::size_t>(value.Decimals);
  // Pads so a digit stands before the point: 5 with two decimals becomes "005", then "0.05".
  if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  digits.insert(digits.size() - decimals, 1, '.');
  return digits;
}

}  // namespace quorvan
