#include "report/PageNumbers.h"

#include "texts/GroupedNumber.h"

namespace quorvan {
namespace {
// U+202F NARROW NO-BREAK SPACE, the grouping of ISO 31-0 beside a decimal
// comma; it keeps a number on one line.
constexpr std::string_view kNarrowNoBreakSpace = "\u202F";
}  // namespace

TPageNumbers::TPageNumbers(char resultsDecimalMark)
    : groupMark_(resultsDecimalMark == ',' ? kNarrowNoBreakSpace : std::string_view(",")) {}

std::string TPageNumbers::Integer(std::int64_t value) const { return Regrouped(GroupedInteger(value)); }

std::string TPageNumbers::Number(double value, int maxDecimals) const {
  return Regrouped(GroupedNumber(value, maxDecimals));
}

std::string TPageNumbers::Amount(double value) const { return Regrouped(GroupedFixed(value, 2)); }

// The grouped texts hold ',' only between groups of digits.
std::string TPageNumbers::Regrouped(std::string commaGrouped) const {
  if (groupMark_ == ",") return commaGrouped;
  std::string text;
  text.reserve(commaGrouped.size() * 2);
  for (const char c : commaGrouped) {
    if (c == ',') {
      text += groupMark_;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace quorvan
