/*
 * Checks that TradeListSourceLines turns the description of how a trade list was read into the
 * lines that report it. Builders fill a TTradeListSource by hand, without reading a file, and a
 * table pairs each with its full expected lines. The format and the decimal mark are reported in
 * every case, the amount once there are columns, and skipped rows or unused columns only where the
 * source has them.
 */
#include "cli/TradeListSourceText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvan {
namespace {

// The base of the delimited cases. What is not set here keeps its default, which the table shows
// to be a decimal point found in the amounts.
TTradeListSource Delimited(char delimiter, std::string profitColumn) {
  TTradeListSource source;
  source.Format = TTradeListFormat::tfDelimited;
  source.Delimiter = delimiter;
  source.ProfitColumn = std::move(profitColumn);
  return source;
}

TTradeListSource WithNetAndSize() {
  TTradeListSource source = Delimited(';', "Profit");
  source.NetColumns = {"Commission", "Swap"};
  source.SizeColumn = "Volume";
  source.DecimalMark = TDecimalMark::dmComma;
  // Chooses the words in brackets: set, they name the option that gave the mark; unset, they say
  // it was found in the amounts.
  source.DecimalMarkGiven = true;
  return source;
}

// An export that writes balances, deposits and the entry of each trade as
// rows of their own, met in this order.
TTradeListSource WithSkippedRows() {
  TTradeListSource source;
  source.Format = TTradeListFormat::tfHtmlTable;
  source.ProfitColumn = "Profit";
  source.KindColumns = {"Type"};
  source.Rows = 305;
  // Kept apart from the count of skipped entry rows, though both are 150 here: this one fills the
  // words about costs that went to the next exit row.
  source.EntryRowsWithCosts = 150;
  // Met as balance, in, deposit, yet reported as balance, deposit, in, because both srNotATrade
  // kinds join the group met first. The total is the sum of the counts, 1 + 150 + 1 = 152.
  source.Skipped = {{"balance", TSkipReason::srNotATrade, 1},
                    {"in", TSkipReason::srEntry, 150},
                    {"deposit", TSkipReason::srNotATrade, 1}};
  return source;
}

// Entry and exit rows that only a shared trade number joins.
TTradeListSource WithJoinedRows() {
  TTradeListSource source = Delimited(',', "Profit");
  source.TradeColumn = "Trade #";
  source.Rows = 24;
  // With an empty kind and no KindColumns, the line gives the bare count 12 and leaves out the
  // words about the kinds' column.
  source.Skipped = {{"", TSkipReason::srSameTrade, 12}};
  return source;
}

TTradeListSource WithRowsNotChosen() {
  TTradeListSource source = Delimited(',', "P/L");
  source.KindColumns = {"Side"};
  source.Rows = 10;
  source.Skipped = {{"Cancelled", TSkipReason::srNotChosen, 3}};
  // Columns that are present but were left out each lead to a line naming the option that would
  // use them.
  source.CostColumnsNotAdded = {"Commission", "Swap"};
  source.SizeColumnNotUsed = "Volume";
  return source;
}

TTradeListSource WithOddHeaders() {
  TTradeListSource source = Delimited('\t', "Net\nprofit");
  // Near misses of the numbered form: one has a letter after the number, the other no number at
  // all, so both are quoted. The size column below fits the form and stays bare.
  source.NetColumns = {"column 3x", "column "};
  source.SizeColumn = "column 12";
  return source;
}

TEST(TradeListSourceLines, SayHowTheListWasRead) {
  struct TCase {
    TTradeListSource Source;
    std::vector<std::string> Lines;
    const char* Why;
  };
  const TCase cases[] = {
      {TTradeListSource{},
       {"Read as: a plain list, one amount per line", "Decimal mark: point (found in the amounts)"},
       "a plain list has no columns, but its mark still decides every amount"},
      {Delimited(',', "Profit"),
       {"Read as: columns split by ','", "Amount per trade: 'Profit'", "Decimal mark: point (found in the amounts)"},
       "the plain case: nothing added, nothing skipped, nothing left out"},
      {WithNetAndSize(),
       {"Read as: columns split by ';'", "Amount per trade: 'Profit' + 'Commission' + 'Swap', per lot by 'Volume'",
        "Decimal mark: comma (--decimal-comma)"},
       "the columns added and divided by, and a mark that was given"},
      {Delimited('\t', "column 3"),
       {"Read as: columns split by tabs", "Amount per trade: column 3", "Decimal mark: point (found in the amounts)"},
       "a file without a header names its columns by number, unquoted"},
      {WithSkippedRows(),
       {"Read as: an HTML table", "Amount per trade: 'Profit'", "Decimal mark: point (found in the amounts)",
        "Rows skipped: 152 of 305, kinds from column 'Type': 1 'balance', 1 'deposit' (not trades), 150 'in' "
        "(entries of trades written in two rows; the costs of 150 went to the trade of the next exit row)"},
       "the kinds of one reason together, the reasons in the order first met"},
      {WithJoinedRows(),
       {"Read as: columns split by ','", "Amount per trade: 'Profit'", "Decimal mark: point (found in the amounts)",
        "Rows skipped: 12 of 24: 12 (more rows of a trade already counted, by the number in 'Trade #')"},
       "rows joined by their trade number have no kind to name"},
      {WithRowsNotChosen(),
       {"Read as: columns split by ','", "Amount per trade: 'P/L'", "Decimal mark: point (found in the amounts)",
        "Rows skipped: 3 of 10, kinds from column 'Side': 3 'Cancelled' (not chosen by --rows-where)",
        "Not added: 'Commission', 'Swap' (--net adds them)", "Not used: 'Volume' (--size-column divides by it)"},
       "rows --rows-where left out, and the columns the header has that were not used"},
      {WithOddHeaders(),
       {"Read as: columns split by tabs",
        "Amount per trade: 'Net\\x0Aprofit' + 'column 3x' + 'column ', per lot by column 12",
        "Decimal mark: point (found in the amounts)"},
       "a quoted header's line break cannot break the line; only 'column N' itself stays unquoted"},
  };
  // Whole lists are compared, so a surplus line, such as a report of skipped rows where none were
  // skipped, fails too.
  for (const TCase& c : cases) EXPECT_EQ(TradeListSourceLines(c.Source), c.Lines) << c.Why;
}

}  // namespace
}  // namespace quorvan
