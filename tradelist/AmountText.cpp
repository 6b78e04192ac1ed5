// TEMPORARY STUB
#include "tradelist/AmountText.h"
#include <algorithm>
#include <limits>
#include <string>
namespace quorvan {
namespace {
constexpr std::int32_t kReadDecimals = 6;
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
struct TField { std::string Text; bool Quoted = true; };
// The amount of a field in millionths, rounded half to even, or empty when
// the field is not a number. Thousands separators are read only in a quoted
// field, where the delimiter cannot have split them.
std::optional<TInt128> ParseAmount(const TField& field) {
  std::string_view text = Trimmed(field.Text);
  bool negative = false;
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    negative = true;
    text = Trimmed(text.substr(1, text.size() - 2));
  }
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    if (negative) return std::nullopt;  // "(-5)" says minus twice
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!std::all_of(fraction.begin(), fraction.end(), IsDigit)) return std::nullopt;

  // The whole part: plain digits, or groups of three after the first.
  std::string digits;
  if (field.Quoted && whole.find(',') != std::string_view::npos) {
    std::size_t group = 0;
    for (std::size_t start = 0; start <= whole.size(); ++group) {
      const std::size_t comma = std::min(whole.find(',', start), whole.size());
      const std::string_view part = whole.substr(start, comma - start);
      const bool sized = group == 0 ? part.size() >= 1 && part.size() <= 3 : part.size() == 3;
      if (!sized || !std::all_of(part.begin(), part.end(), IsDigit)) return std::nullopt;
      digits += part;
      start = comma + 1;
    }
  } else {
    if (!std::all_of(whole.begin(), whole.end(), IsDigit)) return std::nullopt;
    digits = whole;
  }

  // Beyond 2^53 ticks nothing is kept anyway; 25 digits are plenty to tell.
  const std::size_t significant = digits.size() - std::min(digits.find_first_not_of('0'), digits.size());
  if (significant > 25) return std::numeric_limits<TInt128>::max();
  TInt128 value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  for (std::int32_t i = 0; i < kReadDecimals; ++i) {
    value = value * 10 + (static_cast<std::size_t>(i) < fraction.size() ? fraction[static_cast<std::size_t>(i)] - '0' : 0);
  }
  if (fraction.size() > static_cast<std::size_t>(kReadDecimals)) {
    const std::string_view rest = fraction.substr(static_cast<std::size_t>(kReadDecimals));
    const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
    const bool half = rest[0] == '5' && !aboveHalf;
    if (aboveHalf || (half && value % 2 != 0)) ++value;
  }
  return negative ? -value : value;
}

}
TAmountReadings ReadAmountText(std::string_view text) { auto v = ParseAmount(TField{std::string(text)}); return {v, v}; }
// Begins as an amount would, so that a first line such as "1e5", "NaN" or
// "12.50 USD" is data that does not read rather than a header: an opening
// parenthesis or sign, then a digit or a point and a digit; or a word of the
// floating-point texts for what is not a number.
bool BeginsLikeAmount(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '(') text = Trimmed(text.substr(1));
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (!text.empty() && IsDigit(text.front())) return true;
  if (text.size() >= 2 && text[0] == '.' && IsDigit(text[1])) return true;
  std::string word;
  for (const char c : text) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word == "nan" || word == "inf" || word == "infinity";
}

}
