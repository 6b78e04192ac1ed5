#pragma once
// How a trade list was read from its file: what made each amount, which
// rows were not trades, and the decimal mark, so that the user can check it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tradelist/DecimalMark.h"

namespace quorvan {

enum class TTradeListFormat { tfPlainList, tfDelimited, tfHtmlTable };

enum class TSkipReason {
  // A row of another kind than a trade: a balance, deposit, withdrawal,
  // credit or transfer.
  srNotATrade,
  // The entry of a trade written as an entry and an exit row.
  srEntry,
  // Not one of the rows --rows-where chose.
  srNotChosen,
  // Another row of a trade already counted, by the trade number it shares
  // with the row before it.
  srSameTrade,
};

// The rows of one kind that were skipped.
struct TSkippedRows {
  // The kind as the file first wrote it ("balance", "in", "Entry Long");
  // empty for srSameTrade.
  std::string Kind;
  TSkipReason Reason = TSkipReason::srNotATrade;
  std::int64_t Rows = 0;

  friend bool operator==(const TSkippedRows&, const TSkippedRows&) = default;
};

struct TTradeListSource {
  TTradeListFormat Format = TTradeListFormat::tfPlainList;
  // ',', ';' or '\t' for a delimited file.
  char Delimiter = ',';
  // The columns by their header's text, or "column N" without a header.
  std::string ProfitColumn;
  std::vector<std::string> NetColumns;
  std::optional<std::string> SizeColumn;
  // The columns whose row kinds chose the trades, and the column of trade
  // numbers that joined an entry and an exit row into one trade.
  std::vector<std::string> KindColumns;
  std::optional<std::string> TradeColumn;
  TDecimalMark DecimalMark = TDecimalMark::dmPoint;
  // Said by --decimal-point or --decimal-comma rather than found.
  bool DecimalMarkGiven = false;
  // The data rows, trades and skipped ones alike.
  std::int64_t Rows = 0;
  // In the order their kinds were first met.
  std::vector<TSkippedRows> Skipped;
  // Entry rows whose --net costs went to the trade of the next exit row.
  std::int64_t EntryRowsWithCosts = 0;
  // Cost columns the header names that --net did not add, and a size column
  // that --size-column did not use, so that the user can see they exist.
  std::vector<std::string> CostColumnsNotAdded;
  std::optional<std::string> SizeColumnNotUsed;
  // The column that dated the trades, and the trading days it makes (runs
  // of trades of one calendar date in the file's order).
  std::optional<std::string> DateColumn;
  std::int64_t TradingDays = 0;
  // The dates fall from the first trade to the last; with the days wanted
  // the list was turned round to run from the oldest.
  bool NewestFirst = false;
  bool TurnedRound = false;
};

}  // namespace quorvan
