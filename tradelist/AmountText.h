#pragma once
// An amount as exports write it: an optional sign, a currency symbol or code
// before or after the number ("$", "€", "£", "USD", "USDT", ...), the sign
// before or after the symbol ("-$12.00", "$-12.00"), parentheses for a loss
// ("(12.50)", "$(25.00)", "($62.50)"), thousands grouped by ",", ".", "'",
// a blank or a non-breaking space, and a decimal point or comma. Blanks
// around the amount are ignored.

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

// Begins as an amount would, so that a first line such as "1e5", "NaN" or
// "12.50 USD" is data that does not read rather than a header.
[[nodiscard]] bool BeginsLikeAmount(std::string_view text);

}  // namespace quorvan
