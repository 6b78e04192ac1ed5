// The trade-list reader: which column it takes, how it reads the amounts,
// and the messages for what it cannot read.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TemporaryDirectory.h"
#include "tradelist/TextLines.h"
#include "tradelist/TradeListReader.h"

namespace quorvan {
namespace {

// Feeds short texts to ReadTradeList, and files to LoadTradeList, and checks either the ticks and
// decimals that come back or the exact message of the ETradeListError thrown. Most tests walk a
// table with one loop, each row holding a text, its options and the expected result. The error
// loops call the reader inside a try block, where getting past the call is itself a failure. Later
// tests probe bounds: 2^53 ticks, 60 bytes of shown text, the longest line and the seams between
// the pieces a file is read in.
struct TReadCase {
  const char* What;
  std::string Text;
  TTradeListReadOptions Options;
  // Amounts as whole numbers, scaled by ten to the power of Decimals: 12.50 at 2 decimals is 1250.
  std::vector<std::int64_t> Ticks;
  // One scale for the whole list, the smallest that holds its finest amount: 12.500 and -7.0 need
  // one decimal and become 125 and -70.
  std::int32_t Decimals;
};

TEST(TradeListReader, ReadsListsAndExports) {
  // The rounding case works in half millionths: 0.0000005 lies midway between 0 and 1 and goes to
  // the even 0, 0.0000015 goes to 2, and 0.00000051 is past the middle and goes to 1. The 1 beside
  // them is then held as 1000000. In the late-decimals case 0.125 asks for three decimals, so the
  // 3 and -7 read before it become 3000 and -7000.
  const TReadCase cases[] = {
      {"a plain list", "12\n-7\n\n+3\n", {}, {12, -7, 3}, 0},
      {"cents, the fewest decimals kept", "12.50\n-7.25\n3\n", {}, {1250, -725, 300}, 2},
      {"trailing zeros need no decimals", "12.500\n-7.0\n", {}, {125, -70}, 1},
      {"a point with digits on one side", ".5\n-3.\n", {}, {5, -30}, 1},
      {"parentheses for negatives, quoted thousands", "P/L\n\"1,234.50\"\n(12)\n\"(1,000)\"\n", {}, {12345, -120, -10000}, 1},
      {"CRLF, a byte order mark, blanks around", "\xEF\xBB\xBF  5 \r\n\t-2\r\n", {}, {5, -2}, 0},
      {"finer than millionths rounds, a tie to even", "0.0000005\n0.0000015\n0.00000051\n1\n", {}, {0, 2, 1, 1000000}, 6},
      {"the profit column by its header", "Date,Symbol,Profit,Balance\n2024-01-02,EURUSD,15.5,1015.5\n2024-01-03,EURUSD,-4,1011.5\n",
       {}, {155, -40}, 1},
      {"header names in any case, blanks and units dropped", "time;Net Profit (USD);x\n1;2;3\n4;-5;6\n", {}, {2, -5}, 0},
      {"the first profit-like header wins", "result\tP&L\n1\t2\n", {}, {1}, 0},
      {"the only numeric column", "Date,Comment,Amount\n2024-01-02,win,30\n2024-01-03,loss,-10\n", {}, {30, -10}, 0},
      {"--column by name", "a,b,c\n1,2,3\n4,5,6\n", {.Column = "B"}, {2, 5}, 0},
      {"--column by number", "1,2,3\n4,5,6\n", {.Column = "3"}, {3, 6}, 0},
      {"a quoted field with the delimiter and quotes in it", "Note,Profit\n\"a, \"\"b\"\"\",7\n", {}, {7}, 0},
      {"empty fields after the header's", "Profit,\n7,,\n", {}, {7}, 0},
      {"an empty last field", "Date,Profit,Comment\n2025-01-06,5,\n2025-01-07,-2,stop\n", {}, {5, -2}, 0},
      {"decimals first met late scale the earlier amounts", "3\n-7\n0.125\n", {}, {3000, -7000, 125}, 3},
      {"a headerless export: a symbol makes no header", "2025-01-06,US500,90.35\n2025-01-07,US500,-64.21\n", {},
       {9035, -6421}, 2},
      {"the same by column number", "2025-01-06,US500,90.35\n2025-01-07,US500,-64.21\n", {.Column = "3"}, {9035, -6421}, 2},
      {"a header over a headerless export's rows", "Date,Symbol,Profit\n2025-01-06,US500,90.35\n", {}, {9035}, 2},
      {"carriage returns alone end lines, one blank between", "5\r-3\r\r7\r", {}, {5, -3, 7}, 0},
      {"CRCRLF, a file converted twice", "Profit\r\r\n5\r\r\n-3\r\r\n", {}, {5, -3}, 0},
      {"a column of amounts after the trades' cuts nothing", "Profit,Volume\n15,100\n-20,100\n", {}, {15, -20}, 0},
      {"quoted thousands beside a column of words", "Profit,Symbol\n\"1,234.50\",A\n5,B\n", {}, {12345, 50}, 1},
      {"currency marks before and after, a sign on either side", "Profit\n$637.50\n$(25.00)\n-$12.00\n12.5 USDT\n", {},
       {6375, -250, -120, 125}, 1},
      {"a currency code on the first line is data", "12.50 USD\n100\n", {}, {125, 1000}, 1},
      {"a quoted decimal comma in a file split by commas", "Profit\n\"12,34\"\n", {}, {1234}, 2},
      {"decimal commas and point thousands in a file split by ';'", "Profit;x\n1.234,56 \u20AC;a\n-7,5;b\n", {},
       {123456, -750}, 2},
      {"a lone comma is a decimal comma in a file split by ';'", "Profit;x\n\"109,564\";a\n-45,210;b\n", {},
       {109564, -45210}, 3},
      {"and thousands in a file split by commas", "Profit,x\n\"109,564\",a\n\"-45,210\",b\n", {},
       {109564, -45210}, 0},
      {"--decimal-point reads ';' files as before", "Profit;x\n\"109,564\";a\n", {.DecimalMark = TDecimalMark::dmPoint},
       {109564}, 0},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TTradeList list = ReadTradeList(c.Text, "t.csv", c.Options).List;
    EXPECT_EQ(list.Ticks, c.Ticks);
    // The ticks alone would not tell some cases apart: '109,564' gives 109564 both as 109.564 in a
    // file split by ';' and as a grouped whole number in one split by commas. The difference shows
    // in the decimals, 3 against 0.
    EXPECT_EQ(list.Decimals, c.Decimals);
  }
}

struct TErrorCase {
  const char* What;
  std::string Text;
  // Left empty, the reader must find the column itself; it is the one option these cases set.
  std::optional<std::string> Column;
  // The whole message, compared for equality, so a change of wording in the reader has to be made
  // here as well.
  std::string Message;
};

TEST(TradeListReader, NamesTheFileLineAndTextOfWhatItCannotRead) {
  const TErrorCase cases[] = {
      {"a word among numbers", "5\n\n12 apples\n", {}, "t.csv:3: '12 apples' is not an amount"},
      {"a total line at the end", "Profit\n5\n-2\nTotal: 3\n", {}, "t.csv:4: 'Total: 3' is not an amount"},
      {"thousands outside quotes split the line", "Profit\n1,234\n", {}, "t.csv:2: more fields than the header's 1 in '1,234'"},
      {"badly grouped thousands", "Profit\n\"1,23,456\"\n", {}, "t.csv:2: '1,23,456' is not an amount"},
      {"two signs", "(-5)\n", {}, "t.csv:1: '(-5)' is not an amount"},
      {"a short line", "a,Profit\n1,2\n3\n", {}, "t.csv:3: fewer fields than the header's 2 in '3'"},
      {"thousands outside quotes in a plain list", "100\n-50\n1,234.50\n", {}, "t.csv:3: more fields than the first line's 1 in '1,234.50'"},
      {"decimal commas in a plain list", "100\n12,5\n-7,25\n", {}, "t.csv:2: more fields than the first line's 1 in '12,5'"},
      {"a short line of a headerless export", "2025-01-06,US500,90.35\n2025-01-07,-64.21\n", {},
       "t.csv:2: fewer fields than the first line's 3 in '2025-01-07,-64.21'"},
      {"thousands cut on a line that left a field out", "Profit,Symbol,Comment\n100,A,x\n1,234.50,B\n-50,C,y\n", {},
       "t.csv:3: '1,234.50' is cut at a thousands separator outside quotes in '1,234.50,B'"},
      {"the cut line named when the words of the next column come after it", "Profit,Comment\n-1,234\n5,\n", {},
       "t.csv:2: '-1,234' is cut at a thousands separator outside quotes in '-1,234'"},
      {"an exponent on the first line is data", "1e5\n100\n", {}, "t.csv:1: '1e5' is not an amount"},
      {"NaN on the first line is data", "NaN\n100\n", {}, "t.csv:1: 'NaN' is not an amount"},
      {"a unit on the first line is data", "12.50 pips\n100\n", {}, "t.csv:1: '12.50 pips' is not an amount"},
      {"the same beside a symbol", "12.50 pips,A\n5,B\n", {}, "t.csv:1: '12.50 pips' is not an amount"},
      {"an open quote", "Profit\n\"5\n", {}, "t.csv:2: a quote that does not close in '\"5'"},
      {"nothing at all", "\n \r\n", {}, "t.csv: holds no trades"},
      {"a header alone", "Profit\n", {}, "t.csv: holds no trades"},
      {"only zero trades", "0\n0.00\n", {}, "t.csv: holds only trades of zero"},
      {"beyond 2^53", "9007199254740993\n", {}, "t.csv:1: '9007199254740993' is too large for a trade"},
      {"too far apart in decimals", "9007199254741\n0.001\n", {}, "t.csv: holds amounts too far apart: the largest with all the decimals of the finest is beyond 2^53"},
      {"the same, the finest first", "0.001\n9007199254741\n", {}, "t.csv: holds amounts too far apart: the largest with all the decimals of the finest is beyond 2^53"},
      {"no column to choose", "a,b\nx,y\n", {}, "t.csv: has no column of amounts (its columns: 'a', 'b'); name it with --column"},
      {"a later line of the only numeric column", "Date,Amount\n2024-01-02,5\n2024-01-03,n/a\n", {}, "t.csv:3: 'n/a' is not an amount"},
      {"two numeric columns", "a,b\n1,2\n", {}, "t.csv: has more than one column of amounts (its columns: 'a', 'b'); name the trades' with --column"},
      {"an unknown column name", "a,b\n1,2\n", "c", "t.csv: has no column 'c' (its columns: 'a', 'b')"},
      {"a name without a header", "1\n2\n", "Profit", "t.csv: has no header line to find the column 'Profit' in"},
      {"column 0", "1\n", "0", "t.csv: has no column '0'"},
      {"many columns, every one named", "a,b,c,d,e,f\n1,2,3,4,5,6\n", "g",
       "t.csv: has no column 'g' (its columns: 'a', 'b', 'c', 'd', 'e', 'f')"},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.What);
    try {
      (void)ReadTradeList(c.Text, "t.csv", {.Column = c.Column}).List;
      // Reached only when the reader accepted the text. It does not stop the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const ETradeListError& error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
  }
}

// Each spelling is placed in the same small file, where the profit column has to be recognised by
// its header.
TEST(TradeListReader, FindsTheProfitColumnByTheNamesExportsGiveIt) {
  const struct {
    const char* Header;
    const char* Why;
  } cases[] = {
      {"PnL", "the short form"},
      {"Net P&L", "net, with a blank"},
      {"Realized PnL", "as futures and crypto exchanges write it"},
      {"Realised P&L", "the British spelling"},
      {"Closed P&L", "closed positions' profit"},
      {"Profit USD", "a currency code after a blank"},
      {"Net USD", "net, in a currency"},
      {"Profit [USD]", "a unit in brackets"},
      {"NET_PROFIT", "upper case and an underscore"},
      {"Profit/Loss", "both words"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // Price is a second numeric column, so the reader cannot settle on the only column of numbers:
    // an unrecognised header would end in the error about more than one column of amounts. The
    // profits 12.5 and -3 come back as 125 and -30 at one decimal.
    const std::string text = std::string("Date,Price,") + c.Header + ",Note\n2025-01-06,1.5,12.5,a\n2025-01-07,1.6,-3,b\n";
    EXPECT_EQ(ReadTradeList(text, "t.csv").List.Ticks, (std::vector<std::int64_t>{125, -30}));
  }
}

// Checks both halves of the choice of rows: the amounts kept and the tally of what was passed
// over. Rows are told apart by a kind column, by a shared trade number, or by the caller's own
// RowsWhere, which takes precedence over the kinds: with it a 'balance' row is read as a trade
// when it is asked for.
TEST(TradeListReader, TakesOnlyTheRowsThatAreTrades) {
  const struct {
    const char* What;
    std::string Text;
    TTradeListReadOptions Options;
    std::vector<std::int64_t> Ticks;
    // One entry for each kind and reason, in the order first met. In the shared-number case,
    // trades 1 and 2 have two rows each and trade 3 has one, so five rows give three trades and
    // two srSameTrade rows.
    std::vector<TSkippedRows> Skipped;
  } cases[] = {
      {"balance, deposit and withdrawal rows by the kind column",
       "Type,Profit\nDeposit,1000\nbuy,5\nWithdrawal,-200\nsell,-3\nbalance,50\nCredit,10\n",
       {}, {5, -3}, {{"Deposit", TSkipReason::srNotATrade, 1}, {"Withdrawal", TSkipReason::srNotATrade, 1},
                     {"balance", TSkipReason::srNotATrade, 1}, {"Credit", TSkipReason::srNotATrade, 1}}},
      {"kinds counted in any case under the spelling first met", "Action,P/L\nBALANCE,9\nBuy,2\nbalance,8\n", {},
       {2}, {{"BALANCE", TSkipReason::srNotATrade, 2}}},
      {"entries skipped, exits and in/out deals taken", "Entry,Profit\nin,0\nout,7\nin/out,-2\nIN,0\nout,4\n", {},
       {7, -2, 4}, {{"in", TSkipReason::srEntry, 2}}},
      {"order kinds are trades", "Side,Type,Realized PnL\nBUY,MARKET,3\nSELL,LIMIT,-1\n", {}, {3, -1}, {}},
      {"a trade number joins an entry and an exit row: the exit holds the profit",
       "Trade #,Profit\n1,0\n1,15\n2,\n2,-6\n3,4\n", {}, {15, -6, 4},
       {{"", TSkipReason::srSameTrade, 2}}},
      {"the profit written on both rows counts once", "Trade,Profit\n7,12\n7,12\n8,-1\n8,-1\n", {}, {12, -1},
       {{"", TSkipReason::srSameTrade, 2}}},
      {"--rows-where chooses, in any case, over the kind column",
       "Type,Profit\nbalance,100\nbuy,5\nsell,-3\nbuy,2\n", {.RowsWhere = TRowsWhere{"type", {"BUY", "balance"}}},
       {100, 5, 2}, {{"sell", TSkipReason::srNotChosen, 1}}},
      {"--rows-where by column number in a file without a header", "x,5\ny,6\nx,7\n",
       {.RowsWhere = TRowsWhere{"1", {"x"}}}, {5, 7}, {{"y", TSkipReason::srNotChosen, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const TTradeListReading reading = ReadTradeList(c.Text, "t.csv", c.Options);
    EXPECT_EQ(reading.List.Ticks, c.Ticks);
    // Checking the tally too catches a row that is left out for the wrong reason, which the ticks
    // alone would not show.
    EXPECT_EQ(reading.Source.Skipped, c.Skipped);
  }
}

// Costs are added with the sign they have in the file, and the result is divided by the magnitude
// of the size. The order matters: 21 with a fee of -1 over 4 contracts is 20 / 4 = 5, whereas
// dividing first would give 4.25.
TEST(TradeListReader, AddsCostsAndDividesBySize) {
  const struct {
    const char* What;
    std::string Text;
    TTradeListReadOptions Options;
    // In the first case 10 - 0.5 + 0.25 is 9.75 and -4 - 0.5 is -4.5, held at two decimals as 975
    // and -450. Per lot, 30 / 0.3 is 100 and -5 / 2 is -2.5, held at one decimal as 1000 and -25.
    std::vector<std::int64_t> Ticks;
    std::int32_t Decimals;
  } cases[] = {
      {"costs with their signs as written, an empty one as none", "Profit,Commission,Swap\n10,-0.5,0.25\n-4,-0.5,\n",
       {.NetColumns = {"Commission", "Swap"}}, {975, -450}, 2},
      {"by column number", "10,2,1\n-4,1,3\n", {.Column = "1", .NetColumns = {"3"}}, {11, -1}, 0},
      {"per lot: the amount over the size", "Profit,Lots\n30,0.3\n-5,2\n", {.SizeColumn = "Lots"}, {1000, -25}, 1},
      {"a negative size, as a sale may write it, counts by its magnitude", "Profit,Qty\n-12,-4\n", {.SizeColumn = "Qty"},
       {-3}, 0},
      {"a quotient rounds to the millionth, a tie to even", "Profit,Size\n1,3\n0.0000025,1\n0.0000035,1\n",
       {.SizeColumn = "Size"}, {333333, 2, 4}, 6},
      {"net first, then per lot", "Profit,Fee,Contracts\n21,-1,4\n", {.NetColumns = {"Fee"}, .SizeColumn = "Contracts"},
       {5}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const TTradeList list = ReadTradeList(c.Text, "t.csv", c.Options).List;
    EXPECT_EQ(list.Ticks, c.Ticks);
    // A quotient may need more decimals than any amount in the text: 1 / 3 is kept to the
    // millionth as 333333 at 6 decimals.
    EXPECT_EQ(list.Decimals, c.Decimals);
  }
}

// Covers texts that could be read in more than one way, or that lack something an option needs,
// where the reader must stop with a message. An empty size is an error although an empty cost
// counts as none: a missing cost adds nothing, but there is no amount per lot without a size.
TEST(TradeListReader, SaysWhatItCannotTellRatherThanGuess) {
  const struct {
    const char* What;
    std::string Text;
    TTradeListReadOptions Options;
    std::string Message;
  } cases[] = {
      {"money moved and no column of row kinds", "Date,Comment,Profit\n2025-01-06,Deposit,1000\n2025-01-07,,5\n", {},
       "t.csv:2: 'Deposit' in 'Comment' may be money moved rather than a trade, and no column of row kinds tells; "
       "choose the rows with --rows-where COLUMN=VALUE[,VALUE]"},
      {"a kind it does not know", "Type,Profit\nbuy,5\nrebate,2\n", {},
       "t.csv:3: 'rebate' in column 'Type' is not a kind of row known as a trade or as none; choose the rows with "
       "--rows-where COLUMN=VALUE[,VALUE]"},
      {"a row whose kind is empty", "Type,Profit\nbuy,5\n,12\n", {},
       "t.csv:3: no kind of row in column 'Type'; choose the rows with --rows-where COLUMN=VALUE[,VALUE]"},
      {"two rows of one trade with different amounts", "Trade #,Profit\n1,5\n1,7\n", {},
       "t.csv:3: a second amount for trade '1' of line 2, and no column of row kinds tells its exit; choose the rows "
       "with --rows-where COLUMN=VALUE[,VALUE]"},
      {"a trade with no amount on any row", "Trade #,Profit\n1,5\n2,\n2,\n", {},
       "t.csv:3: no amount for trade '2' in column 'Profit'"},
      {"a size of zero", "Profit,Lots\n5,1\n3,0.00\n", {.SizeColumn = "Lots"},
       "t.csv:3: a size of '0.00' in column 'Lots' divides nothing"},
      {"an empty size", "Profit,Lots\n5,\n", {.SizeColumn = "Lots"}, "t.csv:2: no size in column 'Lots'"},
      {"a cost that is no amount", "Profit,Fee\n5,n/a\n", {.NetColumns = {"Fee"}}, "t.csv:2: 'n/a' is not an amount"},
      {"an unknown --net column", "Profit,Fee\n5,1\n", {.NetColumns = {"Swap"}},
       "t.csv: has no column 'Swap' for --net (its columns: 'Profit', 'Fee')"},
      {"an unknown --size-column", "Profit\n5\n", {.SizeColumn = "Lots"},
       "t.csv: has no column 'Lots' for --size-column (its columns: 'Profit')"},
      {"--rows-where by name without a header", "buy,5\n", {.RowsWhere = TRowsWhere{"Type", {"buy"}}},
       "t.csv: has no header line to find the column 'Type' for --rows-where in"},
      {"--rows-where that keeps nothing", "Type,Profit\nbuy,5\n", {.RowsWhere = TRowsWhere{"Type", {"sell"}}},
       "t.csv: holds no trades"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    try {
      (void)ReadTradeList(c.Text, "t.csv", c.Options);
      // Accepting the text counts as a failure here, whatever amounts were read from it.
      ADD_FAILURE() << "no error";
    } catch (const ETradeListError& error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
  }
}

// Quoted thousands under a decimal point: a first group of one to three
// digits, then groups of exactly three.
TEST(TradeListReader, ReadsThousandsGroupsOnlyOfTheirSizes) {
  // The cases step just past each bound of the grouping rule, with groups of two, four and no
  // digits beside the valid three.
  const struct {
    const char* Amount;
    std::optional<std::int64_t> Ticks;  // empty: not an amount
    const char* Why;
  } cases[] = {
      {"1,234", 1234, "a first group of one digit"},
      {"123,456", 123456, "a first group of three, the most it may have"},
      {"-12,345,678.5", -123456785, "several groups, a sign and decimals"},
      {"1234,567", {}, "a first group of four digits is no grouping"},
      {",234", {}, "an empty first group"},
      {"1,23", {}, "a later group of two"},
      {"1,2345", {}, "a later group of four"},
      {"1,234,", {}, "a separator with no group after it"},
      {"1,,234", {}, "an empty group between two separators"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // The quotes keep the commas inside one field; bare, they would split the line and raise the
    // error about too many fields.
    const std::string text = std::string("Profit\n\"") + c.Amount + "\"\n";
    // The mark is fixed because a quoted '12,34' is otherwise read as a decimal comma, and these
    // cases would then not test the grouping at all.
    const TTradeListReadOptions point{.DecimalMark = TDecimalMark::dmPoint};
    if (c.Ticks) {
      const TTradeList list = ReadTradeList(text, "t.csv", point).List;
      // Ticks without their decimals: '-12,345,678.5' is held at one decimal as -123456785.
      EXPECT_EQ(list.Ticks.at(0), *c.Ticks);
      continue;
    }
    try {
      (void)ReadTradeList(text, "t.csv", point).List;
      ADD_FAILURE() << "read " << c.Amount;
    } catch (const ETradeListError& error) {
      // Only the start of the message is fixed here; text may follow it.
      EXPECT_TRUE(error.Message().starts_with("t.csv:2: '" + std::string(c.Amount) + "' is not an amount"))
          << error.Message();
    }
  }
}

// 2^53 ticks at most, as the amount is written and after it is rounded to
// millionths.
TEST(TradeListReader, TakesAmountsUpTo2To53) {
  // The bound applies to ticks, not to the amount alone. 9007199254740992.0000004 rounds to a
  // whole 2^53 and needs no decimals, so it fits, while 9007199254740992.000001 needs six decimals
  // and goes far past the bound.
  const struct {
    const char* Amount;
    bool Read;
    const char* Why;
  } cases[] = {
      {"9007199254740992", true, "2^53 itself"},
      {"-9007199254740992", true, "and its negative"},
      {"9007199254740992.0000004", true, "past it by less than half a millionth: rounds to 2^53"},
      {"9007199254740993", false, "one past"},
      {"-9007199254740993", false, "one past below"},
      {"9007199254740992.000001", false, "a millionth past"},
      {"\"9,007,199,254,740,993\"", false, "one past, grouped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    const std::string text = std::string("1\n") + c.Amount + "\n";
    if (c.Read) {
      // The magnitude is compared, so one check serves both signs.
      EXPECT_EQ(std::abs(ReadTradeList(text, "t.csv").List.Ticks.at(1)), kMaxTradeTicks);
      continue;
    }
    try {
      (void)ReadTradeList(text, "t.csv").List;
      ADD_FAILURE() << "read " << c.Amount;
    } catch (const ETradeListError& error) {
      std::string shown = c.Amount;
      // The message shows the field's text without its quotes, so they are taken off the expected
      // text; the grouping commas stay.
      if (shown.front() == '"') shown = shown.substr(1, shown.size() - 2);
      EXPECT_EQ(error.Message(), "t.csv:2: '" + shown + "' is too large for a trade");
    }
  }
}

// A message shows a text of up to 60 bytes whole, a longer one cut at 60.
TEST(TradeListReader, CutsATextInAMessageAt60Bytes) {
  // Lengths 59, 60 and 61 stand around the bound, and the quoted lines show that the two quote
  // characters do not count towards it.
  const struct {
    std::string Line;
    std::string Shown;
    const char* Why;
  } cases[] = {
      {std::string(59, 'x'), std::string(59, 'x'), "short of the bound"},
      {std::string(60, 'x'), std::string(60, 'x'), "at the bound: whole, no dots"},
      {std::string(61, 'x'), std::string(60, 'x') + "...", "one past: cut at 60"},
      {'"' + std::string(60, 'y') + '"', std::string(60, 'y'), "a quoted field: its text, without the quotes"},
      {'"' + std::string(61, 'y') + '"', std::string(60, 'y') + "...", "the same one past"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    try {
      (void)ReadTradeList("1\n" + c.Line + "\n", "t.csv").List;
      ADD_FAILURE() << "no error";
    } catch (const ETradeListError& error) {
      EXPECT_EQ(error.Message(), "t.csv:2: '" + c.Shown + "' is not an amount");
    }
  }
}

TEST(TradeListReader, CutsALongTextShortInItsMessage) {
  // Far longer than the 60 bytes shown but well under the bound on a line, so the line is read
  // whole and fails only as an amount.
  const std::string line(100000, 'x');
  try {
    (void)ReadTradeList("1\n" + line + "\n", "t.csv").List;
    ADD_FAILURE() << "no error";
  } catch (const ETradeListError& error) {
    EXPECT_EQ(error.Message(), "t.csv:2: '" + std::string(60, 'x') + "...' is not an amount");
  }
}

TEST(TradeListReader, BoundsALinesLength) {
  // Exactly kMaxLineBytes characters: leading zeros and a final 1, which read as the amount 1.
  const std::string longest = std::string(kMaxLineBytes - 1, '0') + "1";
  EXPECT_EQ(ReadTradeList("2\n" + longest + "\n", "t.csv").List.Ticks, (std::vector<std::int64_t>{2, 1}));
  try {
    (void)ReadTradeList("2\r\n0" + longest + "\n", "t.csv").List;
    ADD_FAILURE() << "no error";
  } catch (const ETradeListError& error) {
    EXPECT_EQ(error.Message(), "t.csv:2: a line longer than 1048576 bytes");
  }
  // A file without line ends fails once it passes the bound, not at its end.
  try {
    (void)LoadTradeList("/dev/zero").List;
    ADD_FAILURE() << "no error";
  } catch (const ETradeListError& error) {
    EXPECT_EQ(error.Message(), "/dev/zero:1: a line longer than 1048576 bytes");
  }
}

// The file is read in pieces of 64 KiB: a line end and a line across the
// seams read as in one piece, and the lines keep their numbers.
TEST(TradeListReader, LoadsAFileInPiecesAsTheWholeText) {
  // The text is built so that a CRLF falls across the first seam and a long line across the
  // second. The same text read from memory gives the expected list.
  const testing::TTemporaryDirectory directory;
  const std::filesystem::path file = directory.Path() / "trades.csv";
  std::string text = "Profit\r\n";
  // Counts the lines written so far, the header being the first; the last check derives a line
  // number from it.
  std::size_t lines = 1;
  // A line added here has at most 7 bytes, as in '-48.5' and its CRLF, so the loop ends with the
  // text between 65527 and 65533 bytes. That leaves room for at least one blank of padding below.
  while (text.size() < 65535 - 8) {
    text += std::to_string(static_cast<int>(lines % 97) - 48) + ".5\r\n";
    ++lines;
  }
  // Blanks before the 7 put its CR last in the first piece, its LF first in
  // the next.
  text += std::string(65535 - 1 - text.size(), ' ') + "7\r\n";
  // Longer than a whole piece: it begins just after the first seam and its 70000 blanks run over
  // the next one at 131072. It ends in CRCRLF, which must still count as one line end.
  text += std::string(70000, ' ') + "-3.25\r\r\n";
  for (const char* end : {"\r", "\r\r\n", "\n"}) text += std::string("4") + end;
  testing::WriteBytes(file, text);
  const TTradeList whole = ReadTradeList(text, "t.csv").List;
  // Compares the lists and not the whole readings, because the two were read under different
  // names.
  EXPECT_EQ(LoadTradeList(file).List, whole);
  // Stops the test here if the list is too short, since end() - 5 below would otherwise point
  // before its start.
  ASSERT_GE(whole.Ticks.size(), 5U);
  // The -3.25 brings the whole list to two decimals, so the 7 is held as 700 and each 4 as 400,
  // whichever line end followed it.
  EXPECT_EQ(std::vector<std::int64_t>(whole.Ticks.end() - 5, whole.Ticks.end()),
            (std::vector<std::int64_t>{700, -325, 400, 400, 400}));

  testing::WriteBytes(file, text + "x\n");
  try {
    (void)LoadTradeList(file).List;
    ADD_FAILURE() << "no error";
  } catch (const ETradeListError& error) {
    // After the counted lines come the 7, the -3.25 and three 4s, which are five more, so the x
    // stands on line lines + 6.
    EXPECT_EQ(error.Message(), file.string() + ":" + std::to_string(lines + 6) + ": 'x' is not an amount");
  }
}

TEST(TradeListReader, LoadsAFileAndSaysWhenItCannot) {
  const testing::TTemporaryDirectory directory;
  const std::filesystem::path file = directory.Path() / "trades.csv";
  testing::WriteBytes(file, "Profit\n10\n-4.5\n");
  const TTradeList list = LoadTradeList(file).List;
  EXPECT_EQ(list.Ticks, (std::vector<std::int64_t>{100, -45}));
  // The directory itself is tried as well as a missing file: its path exists, yet it holds no text
  // to read.
  for (const std::filesystem::path& unreadable : {directory.Path() / "missing.csv", directory.Path()}) {
    try {
      (void)LoadTradeList(unreadable).List;
      ADD_FAILURE() << unreadable;
    } catch (const ETradeListError& error) {
      // No line number here, because the failure concerns the file as a whole.
      EXPECT_EQ(error.Message(), "cannot read the trade list '" + unreadable.string() + "'");
    }
  }
}

}  // namespace
}  // namespace quorvan
