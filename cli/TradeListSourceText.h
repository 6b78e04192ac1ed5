#pragma once
// How a trade list was read, in lines a person checks against the file:
// what made each amount, the decimal mark, the rows that were not trades
// and the columns left out. --details prints them and the HTML report shows
// them, so that both say the same.

#include <string>
#include <string_view>
#include <vector>

#include "tradelist/TradeListSource.h"

namespace quorvan {

// "Read as: ...", "Amount per trade: ...", "Decimal mark: ...", and where
// there are any, "Rows skipped: ...", "Not added: ..." and "Not used: ...";
// each a plain line without its line end.
[[nodiscard]] std::vector<std::string> TradeListSourceLines(const TTradeListSource& source);

// The names the JSON gives the source's kinds: "plain", "delimited" or
// "html"; "point" or "comma"; "not_a_trade", "entry" or "not_chosen".
[[nodiscard]] std::string_view TradeListFormatName(TTradeListFormat format);
[[nodiscard]] std::string_view DecimalMarkName(TDecimalMark mark);
[[nodiscard]] std::string_view SkipReasonName(TSkipReason reason);

}  // namespace quorvan
