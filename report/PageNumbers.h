#pragma once
// The numbers a report writes itself: decimals always with '.', as the
// percent texts of the results have them, and thousands grouped by ','
// unless the window's texts on the same page (the profit per trade) use ','
// as their decimal mark. Then the thousands are grouped by a narrow no-break
// space, so that "15,5" beside "4 029.37" cannot be read as fifteen thousand.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvan {

class TPageNumbers {
public:
  explicit TPageNumbers(char resultsDecimalMark);

  // "1,234,567", or "1 234 567" beside a decimal comma.
  [[nodiscard]] std::string Integer(std::int64_t value) const;
  // Rounded to at most `maxDecimals`, trailing zeros kept as GroupedNumber
  // keeps them.
  [[nodiscard]] std::string Number(double value, int maxDecimals = 0) const;
  // A balance or another amount in currency: always two decimals,
  // "3,000.00" beside "4,029.37", as every amount of the page is written.
  [[nodiscard]] std::string Amount(double value) const;
  // What the page's script groups its chart labels by.
  [[nodiscard]] std::string_view GroupMark() const { return groupMark_; }

private:
  [[nodiscard]] std::string Regrouped(std::string commaGrouped) const;

  std::string_view groupMark_;
};

}  // namespace quorvan
