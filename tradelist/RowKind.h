#pragma once
// What the text of a row-kind column (type, action, entry, direction, side)
// says a row is: a closed trade, the entry of a trade whose exit has a row
// of its own, or a row that is no trade at all, such as a deposit.

#include <string_view>

namespace quorvan {

enum class TRowKind {
  // A trade of its own ("buy", "sell", "long", "short") or the row that
  // closes one ("out", "in/out", "exit long", "close", "sell to close").
  rkTrade,
  // The opening of a trade that another row closes ("in", "entry long",
  // "open", "buy to open").
  rkEntry,
  // Money moved, not traded: balance, deposit, withdrawal, credit,
  // transfer, bonus, correction.
  rkNotATrade,
  // Empty: the kind column says nothing of the row.
  rkBlank,
  // A text this list does not know.
  rkUnknown,
};

[[nodiscard]] TRowKind RowKindOf(std::string_view text);

// The text names money moved rather than a trade, as a balance or deposit
// row says in whatever column; for files with no column of row kinds.
[[nodiscard]] bool NamesMoneyMoved(std::string_view text);

}  // namespace quorvan
