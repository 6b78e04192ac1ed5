#pragma once
// An amount as exports write it: an optional sign, a currency symbol or code
// before or after the number ("$", "€", "£", "US$", "USD", "USDT", ...; one
// at most), the sign before or after the symbol ("-$12.00", "$-12.00"),
// parentheses for a loss ("(12.50)", "$(25.00)", "($62.50)"), thousands
// grouped by ",", ".", "'", "’", a blank, a non-breaking or a narrow
// no-break space, and a decimal point or comma. Blanks around the amount and
// between it and its currency are ignored. Thousands come in groups of three
// after a first of one to three digits, so Indian grouping ("1,23,456") does
// not read; neither does an exponent, "NaN", "inf" or a second sign ("(-5)").

#include <optional>
#include <string_view>

#include "simulation/Int128.h"
#include "tradelist/DecimalMark.h"

namespace quorvan {

// An amount in millionths, rounded to the nearest, a tie to the even digit,
// read under each decimal mark; empty where the text does not read under
// that mark. "12.50" reads only with a point, "12,5" only with a comma,
// "1,234" as 1234 with a point and 1.234 with a comma, "12" alike under both.
struct TAmountReadings {
  std::optional<TInt128> Point;
  std::optional<TInt128> Comma;

  [[nodiscard]] const std::optional<TInt128>& Under(TDecimalMark mark) const {
    switch (mark) {
      case TDecimalMark::dmPoint: return Point;
      case TDecimalMark::dmComma: return Comma;
    }
    return Point;
  }
};

[[nodiscard]] TAmountReadings ReadAmountText(std::string_view text);

// Begins as an amount would: a digit, or a point and a digit, after any
// parenthesis, sign and currency ("$12", "-$5", "USD 3", "€-2"), or a word
// for what is not a number; so that a first line such as "1e5", "NaN" or
// "1,23,456" is data that does not read rather than a header.
[[nodiscard]] bool BeginsLikeAmount(std::string_view text);

}  // namespace quorvan
