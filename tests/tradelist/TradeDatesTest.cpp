#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tradelist/TradeDate.h"
#include "tradelist/TradeListReader.h"

namespace quorvan {
namespace {

using TDays = std::vector<std::int32_t>;

TEST(TradeDates, ReadsTheFormsExportsWrite) {
  struct TCase {
    std::string Text;
    std::optional<std::int32_t> DayFirst;
    std::optional<std::int32_t> MonthFirst;
  };
  const std::vector<TCase> cases = {
      {"2024-01-31", 20240131, 20240131},           // ISO
      {"2024.01.31 23:59:59", 20240131, 20240131},  // the year first with dots, a time after it
      {"2024-01-31T10:00:00Z", 20240131, 20240131}, // ISO with its time
      {" 2024/1/5 ", 20240105, 20240105},           // the year first, single digits, blanks around
      {"31.01.2024 10:00", 20240131, 20240131},     // dots with the year last: the day first
      {"03/04/2024", 20240403, 20240304},           // slashes: either order
      {"13/04/2024", 20240413, std::nullopt},       // no month 13: day first only
      {"04/13/2024", std::nullopt, 20240413},       // month first only
      {"05-05-2024 9:30", 20240505, 20240505},      // both orders, one day
      {"2024-02-30", std::nullopt, std::nullopt},   // no such day
      {"2023-02-29", std::nullopt, std::nullopt},   // no leap year
      {"03/04/24", std::nullopt, std::nullopt},     // a two-digit year could be any century
      {"10:30:00", std::nullopt, std::nullopt},     // a time alone
      {"2024-01", std::nullopt, std::nullopt},      // no day
      {"2024-01-31-1", std::nullopt, std::nullopt}, // a part too many
      {"", std::nullopt, std::nullopt},
  };
  for (const TCase& c : cases) {
    const TDateReadings readings = ReadDateText(c.Text);
    EXPECT_EQ(readings.DayFirst, c.DayFirst) << c.Text;
    EXPECT_EQ(readings.MonthFirst, c.MonthFirst) << c.Text;
  }
}

TEST(TradeDates, TradingDaysAreRunsOfOneDateInTheFilesOrder) {
  const std::string text =
      "Open Time,Close Time,Profit\n"
      "2024-01-01 09:00,2024-01-02 10:00,5\n"   // the close names the day, not the open
      "2024-01-02 11:00,2024-01-02 12:00,-3\n"
      "2024-01-02 13:00,2024-01-03 09:00,2\n"
      "2024-01-03 10:00,2024-01-05 10:00,4\n"
      "2024-01-05 11:00,2024-01-03 11:00,1\n";  // back to an earlier date: a day of its own
  const TTradeListReading reading = ReadTradeList(text, "t.csv");
  EXPECT_EQ(reading.TradeDayStarts, (TDays{0, 2, 3, 4}));
  EXPECT_EQ(reading.Source.DateColumn, "Close Time");
  EXPECT_EQ(reading.Source.TradingDays, 4);
  EXPECT_FALSE(reading.Source.NewestFirst);

  // Without a date column, or with one naming none of the reader's names,
  // the list has no days.
  EXPECT_TRUE(ReadTradeList("Symbol,Profit\nX,1\nY,2\n", "t.csv").TradeDayStarts.empty());
  EXPECT_TRUE(ReadTradeList("1\n2\n", "t.csv").TradeDayStarts.empty());
  // --date-column takes any column, by name or number.
  const std::string when = "When,Profit\n05/01/2024,1\n05/01/2024,2\n13/01/2024,3\n";
  EXPECT_EQ(ReadTradeList(when, "t.csv", {.DateColumn = "When"}).TradeDayStarts, (TDays{0, 2}));
  EXPECT_EQ(ReadTradeList(when, "t.csv", {.DateColumn = "1"}).TradeDayStarts, (TDays{0, 2}));
}

TEST(TradeDates, ANewestFirstListIsTurnedRoundOnlyForItsDays) {
  const std::string text = "Date,Profit\n2024-01-03,1\n2024-01-03,2\n2024-01-02,3\n2024-01-01,4\n";
  const TTradeListReading asListed = ReadTradeList(text, "t.csv");
  EXPECT_TRUE(asListed.Source.NewestFirst);
  EXPECT_FALSE(asListed.Source.TurnedRound);
  EXPECT_EQ(asListed.List.Ticks, (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(asListed.TradeDayStarts, (TDays{0, 2, 3}));

  const TTradeListReading days = ReadTradeList(text, "t.csv", {.NeedTradeDays = true});
  EXPECT_TRUE(days.Source.TurnedRound);
  EXPECT_EQ(days.List.Ticks, (std::vector<std::int64_t>{4, 3, 2, 1}));
  EXPECT_EQ(days.TradeDayStarts, (TDays{0, 1, 2}));
}

TEST(TradeDates, SlashedDatesTakeTheOrderTheFileAllows) {
  // One date past the twelfth settles the whole file.
  const std::string dayFirst = "Date,Profit\n03/04/2024,1\n03/04/2024,2\n13/04/2024,3\n";
  EXPECT_EQ(ReadTradeList(dayFirst, "t.csv").TradeDayStarts, (TDays{0, 2}));
  const std::string monthFirst = "Date,Profit\n03/04/2024,1\n04/03/2024,2\n04/13/2024,3\n";
  EXPECT_EQ(ReadTradeList(monthFirst, "t.csv").TradeDayStarts, (TDays{0, 1, 2}));

  // Nothing settles it: the days are not guessed. Without a call for them
  // the list reads without days; with one, the message names the options.
  const std::string open = "Date,Profit\n03/04/2024,1\n03/04/2024,2\n04/03/2024,3\n";
  EXPECT_TRUE(ReadTradeList(open, "t.csv").TradeDayStarts.empty());
  try {
    (void)ReadTradeList(open, "t.csv", {.NeedTradeDays = true});
    ADD_FAILURE() << "an open order was guessed";
  } catch (const ETradeListError& error) {
    EXPECT_EQ(error.Message(), "t.csv:2: '03/04/2024' reads as one date day first and as another month first, and "
                               "no date of the file tells which; say which with --day-first or --month-first");
  }
  EXPECT_EQ(ReadTradeList(open, "t.csv", {.DateOrder = TDateOrder::doMonthFirst}).TradeDayStarts, (TDays{0, 2}));

  struct TCase {
    std::string Text;
    TTradeListReadOptions Options;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      // Dates of both orders in one file.
      {"Date,Profit\n13/04/2024,1\n04/13/2024,2\n", {.NeedTradeDays = true},
       "t.csv:3: '04/13/2024' reads only month first, and '13/04/2024' of line 2 only day first"},
      // A date the given order cannot read.
      {"Date,Profit\n13/04/2024,1\n", {.DateOrder = TDateOrder::doMonthFirst},
       "t.csv:2: '13/04/2024' is no date read month first (--month-first)"},
      // A date wanted that does not read, found by header or named.
      {"Date,Profit\n2024-01-01,1\nyesterday,2\n", {.NeedTradeDays = true},
       "t.csv:3: 'yesterday' is no date in column 'Date' (dates read as 2024-01-31, 2024.01.31, 31.01.2024, "
       "31/01/2024 or 01/31/2024, a time after them); name the dates' column with --date-column"},
      {"When,Profit\n,1\n", {.DateColumn = "When"},
       "t.csv:2: no date in column 'When' (dates read as 2024-01-31, 2024.01.31, 31.01.2024, 31/01/2024 or "
       "01/31/2024, a time after them)"},
      {"When,Profit\n2024-01-01,1\n", {.DateColumn = "Then"}, "t.csv: has no column 'Then' for --date-column (its columns: 'When', 'Profit')"},
  };
  for (const TCase& c : cases) {
    try {
      (void)ReadTradeList(c.Text, "t.csv", c.Options);
      ADD_FAILURE() << c.Text << " was read";
    } catch (const ETradeListError& error) {
      EXPECT_EQ(error.Message(), c.Message) << c.Text;
    }
  }
  // A header's dates that do not read, not asked for: a list without days,
  // as before dates were read.
  EXPECT_TRUE(ReadTradeList("Time,Profit\n10:30,1\n11:00,2\n", "t.csv").TradeDayStarts.empty());
}

}  // namespace
}  // namespace quorvan
