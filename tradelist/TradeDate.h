#pragma once
// The calendar date of a trade from its date text: 2024-01-31, 2024.01.31 or
// 2024/01/31 (the year first), 31.01.2024 (the day first, as dots write
// it), or 31/01/2024, 01/31/2024 and the same with "-" (day first or month
// first, which the file's dates decide), each perhaps with a time after a
// blank or a "T". A date is kept as the number yyyymmdd.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tradelist/DateOrder.h"

namespace quorvan {

struct TDateReadings {
  // Read day first and month first; the same for a date whose order its
  // form tells. Both empty: not a date.
  std::optional<std::int32_t> DayFirst;
  std::optional<std::int32_t> MonthFirst;

  [[nodiscard]] bool Any() const { return DayFirst || MonthFirst; }
  [[nodiscard]] const std::optional<std::int32_t>& Under(TDateOrder order) const {
    switch (order) {
      case TDateOrder::doDayFirst: return DayFirst;
      case TDateOrder::doMonthFirst: return MonthFirst;
    }
    return DayFirst;
  }
};

[[nodiscard]] TDateReadings ReadDateText(std::string_view text);

// The order of a file's slashed dates, chosen once from what they allow, as
// the decimal mark is: given by --day-first or --month-first, else the only
// order every date reads under. A file whose dates read as different days
// under both orders leaves the choice to those options.
class TDateOrderChoice {
public:
  explicit TDateOrderChoice(std::optional<TDateOrder> given) : given_(given) {}

  // One date of the file, read; `line` and `text` name it in a message.
  void Note(const TDateReadings& readings, std::size_t line, std::string_view text);

  // Whether the dates noted read under one order at least (and under the
  // given one, when one was given).
  [[nodiscard]] bool Fits() const;
  // The order, or a message of why none was chosen ("FILE:LINE: ..."),
  // after every date was noted.
  [[nodiscard]] std::optional<TDateOrder> Decide() const;
  [[nodiscard]] std::string WhyUndecided(std::string_view fileName) const;

private:
  std::optional<TDateOrder> given_;
  // The first date that reads only under each order, and the first whose
  // two readings are different days.
  std::optional<std::pair<std::size_t, std::string>> dayFirstOnly_, monthFirstOnly_, ambiguous_;
  std::optional<std::pair<std::size_t, std::string>> notUnderGiven_;
};

}  // namespace quorvan
