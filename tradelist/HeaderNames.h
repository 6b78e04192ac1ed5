#pragma once
// The names exports give their columns, so that the profit, the costs, the
// size, the kind of each row and the trade it belongs to are found by header.
// Headers compare in any case, blanks, "_", "-" and "." ignored, a unit
// after them dropped: in brackets ("Profit (USD)", "Profit [USD]") or after
// a blank when it is a currency code or symbol ("Profit USD", "Net $").

#include <optional>
#include <string>
#include <string_view>

namespace quorvan {

enum class TColumnRole {
  // The profit or loss of a trade: profit, P/L, P&L, PnL, net profit, net,
  // result, realized or closed P&L and their relatives.
  crProfit,
  // A cost beside the profit: commission, fee, swap, rollover, financing,
  // taxes.
  crCost,
  // The size traded: volume, size, lots, qty, quantity, contracts, units.
  crSize,
  // The kind of row: type, action, entry, direction, side, deal type and the
  // like; its texts tell trades from balance rows and entries.
  crRowKind,
  // The number of the trade a row belongs to, shared by an entry and an
  // exit row: trade, trade #, trade number, trade ID, position ID.
  crTradeNumber,
};

// The text a header compares by.
[[nodiscard]] std::string HeaderKey(std::string_view header);

[[nodiscard]] bool HeaderHasRole(std::string_view header, TColumnRole role);

// How well a header names the dates of the trades, the lower the better: 0
// for the close of a trade (Close Time, Exit Time, Close Date), 1 for a date
// or time alone (Date, Time, Date/Time, Timestamp); empty for another.
[[nodiscard]] std::optional<int> DateHeaderRank(std::string_view header);

}  // namespace quorvan
