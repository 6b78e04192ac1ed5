// The made-up exports in examples/exports, each shaped like a kind of export
// that trading platforms write: what the reader takes from each, which rows
// it skips and why, and how it reads their numbers.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "tradelist/TradeListReader.h"

namespace quorvan {

// Loads sample export files through LoadTradeList and compares what comes back with figures worked
// out beforehand. A table of cases drives the first test: each row names a file and its options,
// and the loop checks the trade count, the sum, the skipped rows and the decimal mark. Sums are
// brought to millionths first, so lists kept at different decimals compare on one scale. The
// second test looks at the account the reader gives of its columns. This printer stands outside
// the unnamed namespace so that GoogleTest finds it beside TSkippedRows and shows mismatches
// readably.
void PrintTo(const TSkippedRows& rows, std::ostream* out) {
  *out << "{'" << rows.Kind << "', reason " << static_cast<int>(rows.Reason) << ", " << rows.Rows << " rows}";
}

namespace {

const std::filesystem::path kExports = std::filesystem::path(QUORVAN_SOURCE_DIR) / "examples" / "exports";

// The sum of the list in millionths, whatever decimals it keeps.
std::int64_t SumInMillionths(const TTradeList& list) {
  // One power of ten for each decimal the list lacks: a tick sum of -3328 kept at 2 decimals is
  // multiplied by 10000 and gives -33280000, which is -33.28.
  std::int64_t factor = 1;
  for (std::int32_t i = list.Decimals; i < kMaxTradeListDecimals; ++i) factor *= 10;
  // The 64-bit zero sets the type the sum is kept in; a plain 0 would add in int.
  return std::accumulate(list.Ticks.begin(), list.Ticks.end(), std::int64_t{0}) * factor;
}

struct TExportCase {
  const char* What;
  const char* File;
  TTradeListReadOptions Options;
  std::size_t Trades;
  std::int64_t SumMillionths;
  // Compared element by element, so the order counts as well as the kinds, reasons and row counts.
  std::vector<TSkippedRows> Skipped;
  TDecimalMark Mark = TDecimalMark::dmPoint;
};

TEST(TradeListExports, ReadsEachShapeWithItsTradesAndSkippedRows) {
  const TSkippedRows statementBalances{"balance", TSkipReason::srNotATrade, 2};
  // With the 10 out deals taken as trades, these 11 rows account for 21 rows of the file.
  const std::vector<TSkippedRows> dealsSkipped{{"balance", TSkipReason::srNotATrade, 1}, {"in", TSkipReason::srEntry, 10}};
  const std::vector<TSkippedRows> testerEntries{{"Entry Short", TSkipReason::srEntry, 6},
                                                {"Entry Long", TSkipReason::srEntry, 6}};
  // Sums are in millionths, so the two account-statement cases differ by -41.45 of costs (-33.28
  // against -74.73). The per-lot sum is spelled out by trade because each quotient is rounded
  // before it is added: -270433333 and 490933333 are such rounded thirds, and the ten terms make
  // 2827030000.
  const TExportCase cases[] = {
      {"a statement's deposit and withdrawal rows are not trades", "account-statement.csv", {}, 12, -33280000,
       {statementBalances}},
      {"the same with its costs added", "account-statement.csv", {.NetColumns = {"Commission", "Swap"}}, 12, -74730000,
       {statementBalances}},
      {"a deals list counts its out deals only", "deals.tsv", {}, 10, 341830000, dealsSkipped},
      {"the same net of both deals' costs, an entry's going to the exit after it", "deals.tsv",
       {.NetColumns = {"Commission", "Swap"}}, 10, 241140000,
       dealsSkipped},
      {"per lot: each exit's profit over its volume, to the millionth", "deals.tsv", {.SizeColumn = "Volume"}, 10,
       177510000 + 49390000 - 270433333 - 45255000 - 61530000 - 9520000 + 2479200000 + 72275000 - 55540000 + 490933333,
       dealsSkipped},
      {"a tester's entry rows, listed after their exits, are skipped", "strategy-tester.csv", {}, 12, 162440000,
       testerEntries},
      {"dollar signs and parenthesised losses", "futures.csv", {}, 10, -611480000, {}},
      {"the same with a commission in parentheses added", "futures.csv", {.NetColumns = {"Commission"}}, 10, -652680000,
       {}},
      {"quoted decimal commas with three decimals in a file split by ';'", "decimal-comma.csv",
       {.Column = "Ergebnis"}, 10, 162979000, {}, TDecimalMark::dmComma},
      {"currency codes after the amounts", "crypto.csv", {}, 10, 118561200, {}},
      {"the same net of its fees", "crypto.csv", {.NetColumns = {"Fee"}}, 10, 114434700, {}},
      {"an HTML statement's trade table, its deposit row skipped", "statement.html", {}, 9, 6684850000,
       {{"balance", TSkipReason::srNotATrade, 1}}},
  };
  for (const TExportCase& c : cases) {
    // Names the case in a failure, since the checks below are shared by the whole table.
    SCOPED_TRACE(c.What);
    const TTradeListReading reading = LoadTradeList(kExports / c.File, c.Options);
    EXPECT_EQ(reading.List.Ticks.size(), c.Trades);
    // Checked along with the count because a lost row of zero profit would leave the sum
    // unchanged.
    EXPECT_EQ(SumInMillionths(reading.List), c.SumMillionths);
    EXPECT_EQ(reading.Source.Skipped, c.Skipped);
    EXPECT_EQ(reading.Source.DecimalMark, c.Mark);
  }
}

TEST(TradeListExports, SaysWhichColumnsMadeTheAmountsAndWhichItLeftOut) {
  const TTradeListReading plain = LoadTradeList(kExports / "account-statement.csv");
  EXPECT_EQ(plain.Source.ProfitColumn, "Profit");
  EXPECT_TRUE(plain.Source.NetColumns.empty());
  EXPECT_EQ(plain.Source.CostColumnsNotAdded, (std::vector<std::string>{"Commission", "Swap"}));
  EXPECT_EQ(plain.Source.SizeColumnNotUsed, "Size");
  EXPECT_EQ(plain.Source.KindColumns, (std::vector<std::string>{"Type"}));
  // Skipped rows count here too: 12 trades and 2 balance rows.
  EXPECT_EQ(plain.Source.Rows, 14);

  const TTradeListReading net =
      LoadTradeList(kExports / "deals.tsv", {.NetColumns = {"commission", "Swap"}, .SizeColumn = "Volume"});
  // The option said 'commission'; the reading reports the header's own spelling.
  EXPECT_EQ(net.Source.NetColumns, (std::vector<std::string>{"Commission", "Swap"}));
  EXPECT_EQ(net.Source.SizeColumn, "Volume");
  EXPECT_TRUE(net.Source.CostColumnsNotAdded.empty());
  EXPECT_FALSE(net.Source.SizeColumnNotUsed);
  EXPECT_EQ(net.Source.KindColumns, (std::vector<std::string>{"Type", "Direction"}));
  EXPECT_EQ(net.Source.Format, TTradeListFormat::tfDelimited);
  EXPECT_EQ(net.Source.Delimiter, '\t');
  // Equal to the number of 'in' rows skipped from this file in the test above: their profit is
  // left out, but their costs still count.
  EXPECT_EQ(net.Source.EntryRowsWithCosts, 10);

  const TTradeListReading tester = LoadTradeList(kExports / "strategy-tester.csv");
  EXPECT_EQ(tester.Source.ProfitColumn, "Profit USD");

  // A column number counts from 1, and the reading still reports the header's name for it.
  const TTradeListReading comma = LoadTradeList(kExports / "decimal-comma.csv", {.Column = "5"});
  EXPECT_EQ(comma.Source.ProfitColumn, "Ergebnis");
  EXPECT_FALSE(comma.Source.DecimalMarkGiven);
  EXPECT_EQ(LoadTradeList(kExports / "statement.html").Source.Format, TTradeListFormat::tfHtmlTable);
}

}  // namespace
}  // namespace quorvan
