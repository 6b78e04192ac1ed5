#include "tradelist/AmountText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace quorvan {
namespace {

// Amounts are read in millionths.
constexpr std::size_t kDecimals = 6;
// Beyond 2^53 ticks nothing is kept anyway; 25 digits are plenty to tell.
constexpr std::size_t kMostSignificantDigits = 25;

constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kNarrowNoBreakSpace = "\u202F";
constexpr std::string_view kRightQuote = "\u2019";

// What an export puts around an amount and between it and its currency.
constexpr auto kBlanks = std::to_array<std::string_view>({" ", "\t", kNoBreakSpace, kNarrowNoBreakSpace});

// The longer first, so that "US$" at the end is not read as "$" after "US".
constexpr auto kSymbols = std::to_array<std::string_view>({
    "US$", "AU$", "CA$", "HK$", "NZ$", "A$", "C$", "S$", "R$", "$", "€", "£", "¥", "₿", "₹", "₽", "₩", "₺",
});

// Compared in any case; a code stands apart from letters next to it, so that
// "USDT" is not "USD" before a "T".
constexpr auto kCodes = std::to_array<std::string_view>({
    "USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "NZD", "SEK", "NOK", "DKK", "ISK", "PLN", "CZK", "HUF", "RON",
    "BGN", "ZAR", "HKD", "SGD", "CNY", "CNH", "TWD", "THB", "IDR", "INR", "ILS", "AED", "SAR", "BRL", "MXN", "TRY",
    "RUB", "KRW", "USDT", "USDC", "BUSD", "TUSD", "FDUSD", "DAI", "BTC", "XBT", "ETH", "PYUSD", "EURT",
});

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsCode(std::string_view text, std::string_view code) {
  return text.size() == code.size() && std::equal(text.begin(), text.end(), code.begin(), [](char t, char c) {
           return (t >= 'a' && t <= 'z' ? static_cast<char>(t - 'a' + 'A') : t) == c;
         });
}

std::string_view Trimmed(std::string_view text) {
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (const std::string_view blank : kBlanks) {
      if (text.starts_with(blank)) {
        text.remove_prefix(blank.size());
        trimmed = true;
      }
      if (text.ends_with(blank)) {
        text.remove_suffix(blank.size());
        trimmed = true;
      }
    }
  }
  return text;
}

// The bytes of the currency symbol or code `text` begins with, 0 for none.
std::size_t CurrencyAtFront(std::string_view text) {
  // No symbol or code begins with a digit: most amounts are done here.
  if (text.empty() || IsDigit(text.front())) return 0;
  for (const std::string_view symbol : kSymbols) {
    if (text.starts_with(symbol)) return symbol.size();
  }
  for (const std::string_view code : kCodes) {
    if (text.size() >= code.size() && IsCode(text.substr(0, code.size()), code) &&
        (text.size() == code.size() || !IsLetter(text[code.size()]))) {
      return code.size();
    }
  }
  return 0;
}

// The same for the symbol or code `text` ends with.
std::size_t CurrencyAtBack(std::string_view text) {
  if (text.empty() || IsDigit(text.back())) return 0;
  for (const std::string_view symbol : kSymbols) {
    if (text.ends_with(symbol)) return symbol.size();
  }
  for (const std::string_view code : kCodes) {
    if (text.size() >= code.size() && IsCode(text.substr(text.size() - code.size()), code) &&
        (text.size() == code.size() || !IsLetter(text[text.size() - code.size() - 1]))) {
      return code.size();
    }
  }
  return 0;
}

struct TNumberText {
  std::string_view Digits;  // the digits with their separators and mark
  bool Negative = false;
};

// The number inside the sign, the parentheses of a loss and the currency,
// each at most once: "-$12.00", "$-12.00", "$(25.00)", "($62.50)",
// "1 234,56 €". A blank may follow the currency or the opening parenthesis,
// not the sign.
std::optional<TNumberText> Unwrapped(std::string_view text) {
  text = Trimmed(text);
  TNumberText number;
  bool signed_ = false;
  bool opened = false;
  bool currency = false;
  while (!text.empty()) {
    const char c = text.front();
    std::size_t symbol = 0;
    if (c == '+' || c == '-' || c == '(') {
      if (signed_) return std::nullopt;  // "(-5)", "-(5)", "--5" say the sign twice
      signed_ = true;
      number.Negative = c != '+';
      opened = c == '(';
      text.remove_prefix(1);
      if (opened) text = Trimmed(text);
    } else if ((symbol = CurrencyAtFront(text)) != 0) {
      if (currency) return std::nullopt;
      currency = true;
      text = Trimmed(text.substr(symbol));
    } else {
      break;
    }
  }
  bool closed = false;
  while (!text.empty()) {
    std::size_t symbol = 0;
    if (text.back() == ')') {
      if (!opened || closed) return std::nullopt;
      closed = true;
      text = Trimmed(text.substr(0, text.size() - 1));
    } else if ((symbol = CurrencyAtBack(text)) != 0) {
      if (currency) return std::nullopt;
      currency = true;
      text = Trimmed(text.substr(0, text.size() - symbol));
    } else {
      break;
    }
  }
  if (text.empty() || opened != closed) return std::nullopt;
  number.Digits = text;
  return number;
}

// The thousands separator `text` begins with under `mark`, empty for none:
// the other mark's character, an apostrophe or a blank.
std::string_view GroupSeparatorAt(std::string_view text, TDecimalMark mark) {
  std::string_view other;
  switch (mark) {
    case TDecimalMark::dmPoint: other = ","; break;
    case TDecimalMark::dmComma: other = "."; break;
  }
  for (const std::string_view separator : {other, std::string_view("'"), kRightQuote, std::string_view(" "),
                                           kNoBreakSpace, kNarrowNoBreakSpace}) {
    if (text.starts_with(separator)) return separator;
  }
  return {};
}

// The digits of a whole part, plain or grouped: a first group of one to
// three digits, then groups of exactly three, one separator between them all.
// Indian grouping ("1,23,456") does not read.
bool AppendGroupedDigits(std::string_view whole, TDecimalMark mark, std::string& digits) {
  std::string_view separator;
  for (std::size_t i = 0, groups = 0;; ++groups) {
    const std::size_t start = i;
    while (i < whole.size() && IsDigit(whole[i])) ++i;
    const std::size_t size = i - start;
    if (groups > 0 && size != 3) return false;
    digits.append(whole.substr(start, size));
    if (i == whole.size()) return true;
    const std::string_view next = GroupSeparatorAt(whole.substr(i), mark);
    if (next.empty() || (!separator.empty() && next != separator)) return false;
    if (groups == 0 && (size < 1 || size > 3)) return false;
    separator = next;
    i += next.size();
  }
}

// The number in millionths under `mark`, rounded half to even. A decimal
// point may stand at either end (".5", "3."), as it always could; a decimal
// comma needs digits on both sides, since ",5" and "3," are more likely a
// stray separator than an amount.
std::optional<TInt128> ReadUnder(const TNumberText& number, TDecimalMark mark) {
  char decimal = '.';
  switch (mark) {
    case TDecimalMark::dmPoint: decimal = '.'; break;
    case TDecimalMark::dmComma: decimal = ','; break;
  }
  const std::string_view text = number.Digits;
  const std::size_t at = text.find(decimal);
  const std::string_view whole = text.substr(0, at);
  const std::string_view fraction = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (at != std::string_view::npos && decimal == ',' && (whole.empty() || fraction.empty())) return std::nullopt;
  if (!std::all_of(fraction.begin(), fraction.end(), IsDigit)) return std::nullopt;
  std::string digits;
  if (!AppendGroupedDigits(whole, mark, digits)) return std::nullopt;

  const std::size_t significant = digits.size() - std::min(digits.find_first_not_of('0'), digits.size());
  if (significant > kMostSignificantDigits) return std::numeric_limits<TInt128>::max();
  TInt128 value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  for (std::size_t i = 0; i < kDecimals; ++i) value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  if (fraction.size() > kDecimals) {
    const std::string_view rest = fraction.substr(kDecimals);
    const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
    const bool half = rest[0] == '5' && !aboveHalf;
    if (aboveHalf || (half && value % 2 != 0)) ++value;
  }
  return number.Negative ? -value : value;
}

}  // namespace

TAmountReadings ReadAmountText(std::string_view text) {
  const std::optional<TNumberText> number = Unwrapped(text);
  if (!number) return {};
  return {ReadUnder(*number, TDecimalMark::dmPoint), ReadUnder(*number, TDecimalMark::dmComma)};
}

bool BeginsLikeAmount(std::string_view text) {
  text = Trimmed(text);
  for (bool peeled = true; peeled && !text.empty();) {
    peeled = true;
    std::size_t symbol = 0;
    if (text.front() == '(') {
      text = Trimmed(text.substr(1));
    } else if (text.front() == '+' || text.front() == '-') {
      text.remove_prefix(1);
    } else if ((symbol = CurrencyAtFront(text)) != 0) {
      text = Trimmed(text.substr(symbol));
    } else {
      peeled = false;
    }
  }
  if (!text.empty() && IsDigit(text.front())) return true;
  if (text.size() >= 2 && text[0] == '.' && IsDigit(text[1])) return true;
  return IsCode(text, "NAN") || IsCode(text, "INF") || IsCode(text, "INFINITY");
}

}  // namespace quorvan
