#pragma once
// What the user says about how to read a trade list; every part may be left
// out, and the reader then finds it from the file.

#include <optional>
#include <string>
#include <vector>

#include "tradelist/DateOrder.h"
#include "tradelist/DecimalMark.h"

namespace quorvan {

// --rows-where COLUMN=VALUE[,VALUE]: the rows that are trades.
struct TRowsWhere {
  std::string Column;
  // Compared with the column's text in any case, blanks around ignored.
  std::vector<std::string> Values;

  friend bool operator==(const TRowsWhere&, const TRowsWhere&) = default;
};

struct TTradeListReadOptions {
  // --column: the profit column by header or 1-based number.
  std::optional<std::string> Column = std::nullopt;
  // --net: columns added to the profit, as written (commission, swap, fee).
  std::vector<std::string> NetColumns = {};
  // --size-column: each trade's amount is divided by this column's size.
  std::optional<std::string> SizeColumn = std::nullopt;
  // --rows-where, in place of the reader's own choice of rows.
  std::optional<TRowsWhere> RowsWhere = std::nullopt;
  // --decimal-point or --decimal-comma.
  std::optional<TDecimalMark> DecimalMark = std::nullopt;
  // --date-column: the column that dates the trades, by header or 1-based
  // number, in place of the reader's choice.
  std::optional<std::string> DateColumn = std::nullopt;
  // --day-first or --month-first.
  std::optional<TDateOrder> DateOrder = std::nullopt;
  // The trading days are wanted (--draw days): a date that does not read,
  // or an order the dates leave open, is then an error rather than a list
  // without days; and a list dated newest first is turned round, so that a
  // day's trades play in the order they were made.
  bool NeedTradeDays = false;
};

}  // namespace quorvan
