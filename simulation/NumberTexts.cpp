#include "simulation/NumberTexts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "simulation/ErrorText.h"
#include "simulation/Exception.h"

#if QUORVAN_SOFTWARE_EXTENDED
#include <boost/multiprecision/cpp_int.hpp>
#endif

namespace quorvan {
namespace {

[[noreturn]] void ThrowNotAnInteger(std::string_view text) {
  throw EConvertError(Quoted(text) + " is not a valid integer value");
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

char g_decimalSeparator = '.';

}  // namespace

std::int32_t ParseFieldInteger(std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty()) ThrowNotAnInteger(text);

  std::size_t prefix = 0;
  if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
    prefix = 1;
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    prefix = 2;
  }
  if (prefix > 0) {
    std::string_view digits = rest.substr(prefix);
    // from_chars would accept neither a sign nor a prefix here, but an empty
    // digit run must fail too.
    if (digits.empty()) ThrowNotAnInteger(text);
    std::uint64_t pattern = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pattern, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) ThrowNotAnInteger(text);
    // Eight significant digits at most: leading zeros do not count.
    if (pattern > 0xFFFFFFFFULL) ThrowNotAnInteger(text);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
  }

  std::string_view number = rest;
  const bool plus = number[0] == '+';
  if (plus) number.remove_prefix(1);
  // One sign at most, and a digit right after it: this rejects "+-5" and "- 5".
  const std::size_t firstDigit = (!plus && !number.empty() && number[0] == '-') ? 1 : 0;
  if (number.size() <= firstDigit || !IsDecimalDigit(number[firstDigit])) ThrowNotAnInteger(text);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value, 10);
  if (error != std::errc() || end != number.data() + number.size()) ThrowNotAnInteger(text);
  return value;
}

std::string FormatInteger(std::int32_t value) {
  std::array<char, 16> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string FormatWholeNumber(Extended value) {
  using std::trunc;
  const Extended whole = trunc(value);
  // Negative zero, from values just below zero, is written without its sign.
  if (whole == 0) return "0";
#if QUORVAN_SOFTWARE_EXTENDED
  // A whole number is an integer exactly; the library's integer writes it.
  return static_cast<boost::multiprecision::cpp_int>(whole.Number()).str();
#else
  // A whole long double is an integer of up to 4933 digits. Without a
  // fraction to round, the fixed form with no decimals is its exact value.
  std::string text(static_cast<std::size_t>(std::numeric_limits<long double>::max_exponent10) + 3, '\0');
  const auto result = std::to_chars(text.data(), text.data() + text.size(), whole, std::chars_format::fixed, 0);
  text.resize(static_cast<std::size_t>(result.ptr - text.data()));
  return text;
#endif
}

std::string FormatFixed(double value, int decimals, char decimalSeparator) {
  // A double's fixed form has at most 309 integer digits.
  std::array<char, 400> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "?";
  std::string text(buffer.data(), end);
  if (decimalSeparator != '.') std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

std::string FormatPercent1(double value) {
  // to_chars writes "-0.0" for a negative zero and for negatives that round
  // to zero, as "%.1f" does.
  std::string text = FormatFixed(value, 1);
  text += '%';
  return text;
}

std::string FormatGeneral(double value, char decimalSeparator) {
  if (value == 0.0) return "0";
  const bool negative = std::signbit(value);
  // The results raise an error before they could become one of these; should
  // one come anyway, it is named as "%G" names it instead of being read as
  // digits that to_chars never wrote.
  if (!std::isfinite(value)) return std::string(negative ? "-" : "") + (std::isnan(value) ? "NAN" : "INF");
  const double magnitude = std::fabs(value);

  // 18 significant digits, exactly rounded: "d.ddddddddddddddddde±x".
  std::array<char, 40> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific, 17);
  const std::string_view scientific(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t ePos = scientific.find('e');
  std::array<char, 18> digits{};
  digits[0] = scientific[0];
  for (std::size_t i = 1; i < digits.size(); ++i) digits[i] = scientific[i + 1];
  int exponentOfFirstDigit = 0;
  {
    std::string_view exponentText = scientific.substr(ePos + 1);
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponentOfFirstDigit);
  }
  // magnitude = 0.d1d2... × 10^e
  int e = exponentOfFirstDigit + 1;

  // Shorten 18 digits to 15, rounding half up on the 16th.
  int k = 15;
  if (digits[15] >= '5') {
    int i = k - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') --i;
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
      k = i + 1;  // the nines after it became zeros, which are trailing
    } else {
      digits[0] = '1';
      k = 1;
      ++e;
    }
  }
  while (k > 1 && digits[static_cast<std::size_t>(k - 1)] == '0') --k;
  const auto digitRun = [&](int from, int to) {
    return std::string_view(digits.data() + from, static_cast<std::size_t>(to - from));
  };

  std::string text;
  if (negative) text += '-';
  if (e > 15 || e < -3) {
    text += digits[0];
    if (k > 1) {
      text += decimalSeparator;
      text += digitRun(1, k);
    }
    text += 'E';
    text += std::to_string(e - 1);
  } else if (e >= 1) {
    if (k <= e) {
      text += digitRun(0, k);
      text.append(static_cast<std::size_t>(e - k), '0');
    } else {
      text += digitRun(0, e);
      text += decimalSeparator;
      text += digitRun(e, k);
    }
  } else {
    text += '0';
    text += decimalSeparator;
    text.append(static_cast<std::size_t>(-e), '0');
    text += digitRun(0, k);
  }
  return text;
}

char DecimalSeparator() { return g_decimalSeparator; }

void SetDecimalSeparator(char separator) { g_decimalSeparator = separator; }

char DecimalSeparatorFromSymbol(std::string_view symbol) { return symbol.size() == 1 ? symbol[0] : '.'; }

}  // namespace quorvan
