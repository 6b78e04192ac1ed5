#pragma once
// Reads a list of trades, the profit or loss of each trade per lot in account
// currency: a plain list of numbers, one per line, or a CSV export with or
// without a header line. The column is the one named (by its header or its
// 1-based number), else the first whose header reads as profit, P/L, P&L,
// net profit or result (any case, blanks, "_" and "-" ignored, a trailing
// "(...)" such as a currency dropped), else the only column that holds a
// number on the first data line.
//
// A number has an optional leading sign, digits with an optional decimal
// point, thousands separators only inside double quotes ("1,234.50"), and
// may stand in parentheses for a negative amount ("(12.50)"); blanks around
// it are ignored. Fields are separated by the first of ",", ";" or a tab
// that the first line holds outside quotes, and may be quoted as CSV quotes
// them. Lines end as TTextLines ends them and are at most kMaxLineBytes
// long; blank lines are skipped. The first line is a header when none of its
// fields reads or begins as an amount and one holds a letter. Every line has
// the first line's fields (empty ones at the end of either aside), and an
// amount that a comma outside quotes cut at its thousands separator is
// refused where the next column holds no amounts elsewhere. Anything else on
// a data line is an error naming the file, the line and the text.
//
// The amounts are kept to the most decimals any of them needs, up to
// kMaxTradeListDecimals; finer digits are rounded to the nearest, a tie to
// the even digit. Only they are kept while the text is read, a line at a
// time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/TradeList.h"
#include "tradelist/TradeListError.h"
#include "tradelist/TradeListReadOptions.h"
#include "tradelist/TradeListSource.h"

namespace quorvan {

struct TTradeListReading {
  TTradeList List;
  TTradeListSource Source;
  // With a date column: the index of the first trade of each trading day
  // (the trades in a row of one calendar date), ascending from 0; empty
  // without dates.
  std::vector<std::int32_t> TradeDayStarts;
};

// The list held in `text`, `fileName` naming it in messages, read as
// `options` say. Raises ETradeListError, also for a list with no trades or
// only zero trades.
[[nodiscard]] TTradeListReading ReadTradeList(std::string_view text, std::string_view fileName,
                                              const TTradeListReadOptions& options = {});

// The same for a file; one that cannot be read is an ETradeListError too.
[[nodiscard]] TTradeListReading LoadTradeList(const std::filesystem::path& file,
                                              const TTradeListReadOptions& options = {});

}  // namespace quorvan
