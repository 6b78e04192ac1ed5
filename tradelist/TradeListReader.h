#pragma once
// Reads a list of trades, the profit or loss of each trade per lot in account
// currency: a plain list of numbers, one per line, or a CSV export with a
// header line. The column is the one named (by its header or its 1-based
// number), else the first whose header reads as profit, P/L, P&L, net profit
// or result (any case, blanks, "_" and "-" ignored, a trailing "(...)" such
// as a currency dropped), else the only column that holds a number on every
// data line.
//
// A number has an optional leading sign, digits with an optional decimal
// point, thousands separators only inside double quotes ("1,234.50"), and
// may stand in parentheses for a negative amount ("(12.50)"); blanks around
// it are ignored. Fields are separated by the first of ",", ";" or a tab
// that the first line holds, and may be quoted as CSV quotes them. Blank
// lines are skipped, a UTF-8 byte order mark and carriage returns ignored.
// Anything else on a data line is an error naming the file, the line and
// the text.
//
// The amounts are kept to the most decimals any of them needs, up to
// kMaxTradeListDecimals; finer digits are rounded to the nearest, a tie to
// the even digit.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "simulation/TradeList.h"
#include "tradelist/TradeListError.h"

namespace quorvan {

// The list held in `text`, `fileName` naming it in messages; `column` is the
// --column value, if one was given. Raises ETradeListError, also for a list
// with no trades or only zero trades.
[[nodiscard]] TTradeList ReadTradeList(std::string_view text, std::string_view fileName,
                                       const std::optional<std::string>& column = std::nullopt);

// The same for a file; one that cannot be read is an ETradeListError too.
[[nodiscard]] TTradeList LoadTradeList(const std::filesystem::path& file,
                                       const std::optional<std::string>& column = std::nullopt);

}  // namespace quorvan
