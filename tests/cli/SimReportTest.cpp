/*
 * Checks how a simulation's results are written out as text lines and as JSON, without running a
 * simulation. The statistics are written by hand in one fixture; a second wraps them in a report
 * and computes the trade risk from that report's own inputs, and a third adds the source of a
 * trade list. Each test builds its own report, changes the few fields it is about and compares the
 * output with literal text, so no state passes between tests. A changed number in a fixture
 * therefore shifts the expected strings of several tests at once.
 */
#include "cli/SimReport.h"

#include "exact/TradeRisk.h"
#include "texts/PercentText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorvan {
namespace {

// Gives the line figures and the percentile table partly different values, such as a p5 balance of
// 2100 here and 900 in the table, so the expected text shows which field each line was read from.
TSimDetails StudyDetails() {
  TSimDetails details;
  TRunStatistics& statistics = details.Statistics;
  statistics.RiskOfRuinInterval = {.Low = 12.345, .High = 13.1};
  // The maximum has 16 digits on purpose: the text report shortens it to 1,23456789012346E15,
  // while the JSON must give back the whole number.
  statistics.EndingBalance = {.Mean = 5423.25,
                              .Min = 150.0,
                              .Max = 1234567890123456.0,
                              .Median = 5400.0,
                              .P5 = 2100.0,
                              .P25 = 4800.0,
                              .P75 = 6000.0,
                              .P95 = 9100.0,
                              .BelowDepositPercent = 4.2,
                              .MedianReturnPercent = 80.0};
  // 28.125 is exact in binary and lies halfway between two printable values. The text expects
  // 28.12%, the JSON the full 28.125.
  statistics.MaxDrawdown = {.Median = 12.5, .P95 = 28.125, .Max = 31.2};
  statistics.RuinTrade = TRuinTradeStatistics{.Median = 40, .P5 = 12, .P95 = 200};
  // Lies between the interval's ends, 12.345 and 13.1, so the reports call it inside until a test
  // changes it.
  details.Exact.RiskPercent = 12.714;
  // Nine values a row, for the percents 1, 5, 10, 25, 50, 75, 90, 95 and 99 in that order. The
  // goal's row is filled here too, although the text leaves it out while the report has no goal.
  TPercentileTable& table = statistics.Percentiles;
  table.EndingBalance = {150, 900, 1500.5, 4800, 5400, 6000, 8000, 9100, 1234567890123456.0};
  table.ReturnPercent = TPercentileRow<double>{-95, -70, -49.98, 60, 80, 100, 166.6666, 203.33, 4.1e13};
  table.MaxDrawdownPercent = {1, 2.5, 3, 7.25, 12.5, 20, 26, 28.125, 30.5};
  table.GoalTrade = TPercentileRow<std::int32_t>{3, 9, 14, 30, 62, 120, 200, 251, 340};
  table.LosingStreak = {2, 3, 3, 4, 5, 6, 8, 9, 11};
  return details;
}

// A report of 300 ruined runs at the window's defaults with Simple sizing.
TSimReport ReportWith(const TSimDetails& details) {
  // The sum over 1000 completed runs gives 5423.25, the same mean as in the statistics. The
  // expected mean return of 80.78% follows from it on a deposit of 3000: 5423.25 / 3000 = 1.80775.
  TSimReport report;
  report.Sizing = TSizingMode::smSimple;
  report.Result.RuinedRuns = 300;
  report.Result.RunsCompleted = 1000;
  report.Result.BalanceSum = 5423250.0;
  report.Details = details;
  // Written through the report's copy, so it has to come after the details are assigned, and it
  // replaces whatever count the caller passed in.
  report.Details->Statistics.RuinedAtOrAboveDeposit = 214;
  // Derived from the inputs and the sizing as they stand now. A test that changes either one
  // afterwards has to compute the trade risk again, or the report mixes old and new figures.
  report.Details->TradeRisk = ComputeTradeRisk(report.InputValues, report.Sizing);
  return report;
}

TEST(DetailsReport, ReadableBlock) {
  // The decimal mark passed in applies to amounts only: balances and the edge take the comma,
  // while percentages and the multiple of Kelly keep the point. The risk figures hang together:
  // 2.50% of 3000 is 75, or 25 for each of the 3 lots, and 2.50 / 27.27 gives the 0.092.
  EXPECT_EQ(DetailsReport(ReportWith(StudyDetails()), ','),
            "Ruin: the balance fell more than 30% below its running peak\n"
            "Ruined runs that ended at or above the deposit: 214 of 300\n"
            "Risk of ruin, 95% interval: 12.35% to 13.10%\n"
            "Exact risk of ruin: 12.71% (inside the interval)\n"
            "Ending balance: mean 5423,25, median 5400, p5 2100, p25 4800, p75 6000, p95 9100, min 150, "
            "max 1,23456789012346E15\n"
            "Return on the deposit: mean 80.78%, median 80.00%\n"
            "Ended below the deposit: 4.20% of runs\n"
            "Largest drawdown: median 12.50%, p95 28.12%, max 31.20%\n"
            "Ruin came at trade: p5 12, median 40, p95 200\n"
            // Each column as wide as its widest cell; no goal and no list: no
            // rows of the goal's trade or the losing streak.
            "Percentiles:           p1       p5      p10     p25     p50      p75      p90      p95                  p99\n"
            "Ending balance        150      900   1500,5    4800    5400     6000     8000     9100  1,23456789012346E15\n"
            "Return            -95.00%  -70.00%  -49.98%  60.00%  80.00%  100.00%  166.67%  203.33%   41000000000000.00%\n"
            "Largest drawdown    1.00%    2.50%    3.00%   7.25%  12.50%   20.00%   26.00%   28.12%               30.50%\n"
            "Edge per lot per trade: 15,00 (the generator wins a trade with chance 50.00%)\n"
            "Kelly fraction: 27.27% of the balance per trade\n"
            "Risk per trade: 2.50% of the balance on the first trade (3 lots), 0.092 x Kelly\n"
            "Risk by the rule: 2.50% of the balance (Avg loss / One mini-lot per)\n");
}

// A trade list's Kelly fraction is a share of its largest loss, and the
// jump of Automatic sizing to whole standard lots is stated.
TEST(DetailsReport, KellyOfAListAndTheJumpAtTheSwitch) {
  TSimReport report = ReportWith(StudyDetails());
  const TTradeList list{{1200, -400, -800, 600}, 2};
  report.Details->TradeRisk = ComputeTradeRisk(report.InputValues, TSizingMode::smSimple, &list);
  // A reference into the report, so computing the risk again for Automatic sizing further down
  // overwrites what it shows. The list's expectations have to come before that.
  const TTradeRisk& risk = report.Details->TradeRisk;
  std::string text = DetailsReport(report, '.');
  // The expected line is built from the computed figures, so this checks the wording and which
  // figure goes where, not the values themselves. Both figures must be present, as they are
  // dereferenced here.
  EXPECT_NE(text.find("\nKelly fraction: " + FormatPercent2(*risk.KellyPercent) +
                      " of the balance per trade, the share the list's largest loss would take (the optimal fraction "
                      "of the largest loss); at the list's average loss that bet loses " +
                      FormatPercent2(*risk.KellyAtAverageLossPercent) + " of the balance\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Switch to standard lots"), std::string::npos) << "Simple never switches";

  report.Sizing = TSizingMode::smAutomatic;
  // With one mini lot per 2500, a balance of 10000 gives 4 mini lots. At 25 lost per mini lot that
  // is 100, the rule's 1.00%; one standard lot is 10 mini lots and loses 250, or 2.50%.
  report.InputValues.PerLot = 2500;
  report.Details->TradeRisk = ComputeTradeRisk(report.InputValues, report.Sizing);
  text = DetailsReport(report, '.');
  EXPECT_NE(text.find("\nSwitch to standard lots: at a balance of 10000 the trade goes from 4 mini lots to 1 "
                      "standard lot (10 mini lots), 2.50% of the balance, not the rule's 1.00%\n"),
            std::string::npos)
      << text;
}

TEST(DetailsReport, TheTradeListLineWritesEveryAmountWithTwoDecimals) {
  TSimReport report = ReportWith(StudyDetails());
  report.Details->TradeList = TTradeListSummary{10, 50.0, 274.56, -18.03, 2480.5, -288.633333, 6.59};
  // Here 2480.5 becomes 2480,50, unlike the balances in the percentile table, where 1500.5 stays
  // 1500,5. Matching from the start also pins this line as the first of the report.
  EXPECT_TRUE(DetailsReport(report, ',').starts_with(
      "Trade list: 10 trades, 50.00% winners, mean 274,56, median -18,03, largest win 2480,50, largest loss "
      "-288,63, profit factor 6,59\n"))
      << DetailsReport(report, ',');
}

TEST(GoalReport, SaysHowManyRuinedRunsHadReachedTheGoal) {
  TSimGoal goal{50, 4500.0, {}};
  goal.Statistics.RuinedRuns = 221;
  goal.Statistics.RuinedAfterGoal = 214;
  EXPECT_NE(GoalReport(goal, '.').find(
                "\nRuined after reaching the goal: 214 of the 221 ruined runs (the risk of ruin counts them)\n"),
            std::string::npos)
      << GoalReport(goal, '.');
  // With no ruined run the line is dropped altogether rather than written as 0 of 0.
  goal.Statistics.RuinedRuns = 0;
  goal.Statistics.RuinedAfterGoal = 0;
  EXPECT_EQ(GoalReport(goal, '.').find("Ruined after"), std::string::npos) << "no ruined run, no line";
}

TEST(DetailsReport, NoRuinAndNoExactRisk) {
  TSimDetails details = StudyDetails();
  details.Statistics.RuinTrade.reset();
  details.Exact.RiskPercent.reset();
  details.Exact.Reason = "the sizing is Simple, not None";
  TSimReport report = ReportWith(details);
  // Set after the report is built, because the fixture always puts in 300. The count of 214 at or
  // above the deposit is still there, and the line must not print it.
  report.Result.RuinedRuns = 0;
  const std::string text = DetailsReport(report, '.');
  EXPECT_NE(text.find("\nRuined runs that ended at or above the deposit: no run was ruined\n"), std::string::npos);
  EXPECT_NE(text.find("\nExact risk of ruin: not computed (the sizing is Simple, not None)\n"), std::string::npos);
  EXPECT_NE(text.find("\nRuin came at trade: no run was ruined\n"), std::string::npos) << text;
}

TEST(DetailsReport, SmallSharesKeepTwoSignificantDigits) {
  struct {
    double Low, High, Exact;
    const char* Interval;
    const char* ExactLine;
  } const cases[] = {
      {0.0, 0.03839983706765957, 1.447554619793461e-06, "0.00% to 0.038%", "0.0000014% (inside"},
      {0.0001020, 0.000882, 0.0996, "0.00010% to 0.00088%", "0.10% (outside"},
      {0.1, 0.12, 3.2e-9, "0.10% to 0.12%", "3.2e-09% (outside"},
  };
  for (const auto& testCase : cases) {
    TSimDetails details = StudyDetails();
    details.Statistics.RiskOfRuinInterval = {testCase.Low, testCase.High};
    details.Exact.RiskPercent = testCase.Exact;
    const std::string text = DetailsReport(ReportWith(details), '.');
    EXPECT_NE(text.find(std::string("\nRisk of ruin, 95% interval: ") + testCase.Interval + "\n"), std::string::npos)
        << text;
    // The expected text stops after the word inside or outside, so only the figure and the verdict
    // are compared.
    EXPECT_NE(text.find(std::string("Exact risk of ruin: ") + testCase.ExactLine), std::string::npos) << text;
  }
}

TEST(ExactInInterval, EndsIncluded) {
  TSimDetails details = StudyDetails();
  // The comparison uses the unrounded values: 13.100000001 would print as 13.10%, just like the
  // upper end, and still counts as outside.
  for (const auto& [exact, inside] : std::vector<std::pair<double, bool>>{
           {12.345, true}, {13.1, true}, {12.344999999, false}, {13.100000001, false}}) {
    details.Exact.RiskPercent = exact;
    EXPECT_EQ(ExactInInterval(details), inside) << exact;
  }
  details.Exact.RiskPercent.reset();
  // Without an exact risk the answer is empty, neither inside nor outside.
  EXPECT_EQ(ExactInInterval(details), std::nullopt);
}

TEST(JsonReport, StatisticsObjectInItsOrder) {
  TSimReport report;
  report.Details = StudyDetails();
  // The ordered type keeps the keys as they were written; the plain json type sorts them by name,
  // which would hide a change of order. The parsed value is kept in a variable because the
  // statistics below are a reference into it.
  const auto json = nlohmann::ordered_json::parse(JsonReport(report));
  const auto& statistics = json.at("statistics");

  std::vector<std::string> keys;
  for (const auto& item : statistics.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"risk_of_ruin_interval", "exact_risk_of_ruin", "exact_risk_of_ruin_reason",
                                            "exact_in_interval", "ending_balance", "max_drawdown", "ruin_trade", "percentiles",
                                            "ruin_definition", "ruined_at_or_above_deposit", "trade_risk"}));
  // Reading a const object with brackets requires the key to exist, whereas at() throws when it is
  // missing. A key renamed in the report has to be renamed here as well.
  EXPECT_EQ(statistics["risk_of_ruin_interval"], nlohmann::ordered_json::array({12.345, 13.1}));
  EXPECT_EQ(statistics["exact_risk_of_ruin"], 12.714);
  EXPECT_TRUE(statistics["exact_risk_of_ruin_reason"].is_null());
  EXPECT_EQ(statistics["exact_in_interval"], true);

  std::vector<std::string> balanceKeys;
  for (const auto& item : statistics["ending_balance"].items()) balanceKeys.push_back(item.key());
  EXPECT_EQ(balanceKeys, (std::vector<std::string>{"mean", "min", "max", "median", "median_return", "p5", "p25",
                                                   "p75", "p95", "below_deposit"}));
  EXPECT_EQ(statistics["ending_balance"]["median_return"], 80.0);
  EXPECT_EQ(statistics["ending_balance"]["mean"], 5423.25);
  EXPECT_EQ(statistics["ending_balance"]["max"], 1234567890123456.0);
  EXPECT_EQ(statistics["ending_balance"]["below_deposit"], 4.2);
  // Comparing the dumped text checks the order of the keys along with the values.
  EXPECT_EQ(statistics["max_drawdown"].dump(), R"({"median":12.5,"p95":28.125,"max":31.2})");
  EXPECT_EQ(statistics["ruin_trade"].dump(), R"({"median":40,"p5":12,"p95":200})");
}

TEST(JsonReport, NullsWithoutRuinOrExactRisk) {
  TSimReport report;
  report.Details = StudyDetails();
  report.Details->Statistics.RuinTrade.reset();
  report.Details->Exact.RiskPercent.reset();
  // The quotes test the escaping: written raw, they would end the string early and the parse would
  // throw.
  report.Details->Exact.Reason = "over the \"budget\"";
  // Copied by value, since the parsed document is a temporary that is gone after this statement.
  const auto statistics = nlohmann::ordered_json::parse(JsonReport(report)).at("statistics");
  EXPECT_TRUE(statistics["exact_risk_of_ruin"].is_null());
  EXPECT_EQ(statistics["exact_risk_of_ruin_reason"], "over the \"budget\"");
  EXPECT_TRUE(statistics["exact_in_interval"].is_null());
  // The object keeps its three keys with null in each, so a reader finds the same shape with or
  // without ruin.
  EXPECT_EQ(statistics["ruin_trade"].dump(), R"({"median":null,"p5":null,"p95":null})");

  // Without details the whole key is absent, not null.
  report.Details.reset();
  EXPECT_FALSE(nlohmann::json::parse(JsonReport(report)).contains("statistics"));
}

// A list read from an export with costs, a size and skipped rows.
TSimReport ReportWithTradeList() {
  TSimReport report = ReportWith(StudyDetails());
  TTradeListSource source;
  source.Format = TTradeListFormat::tfDelimited;
  source.Delimiter = ';';
  source.ProfitColumn = "Profit";
  source.NetColumns = {"Commission"};
  source.SizeColumn = "Volume";
  source.KindColumns = {"Type"};
  source.DecimalMark = TDecimalMark::dmComma;
  source.Rows = 62;
  // The counts add up: 1 balance row and 30 entry rows are skipped, which leaves 31 trades of the
  // 62 rows.
  source.Skipped = {{"balance", TSkipReason::srNotATrade, 1}, {"in", TSkipReason::srEntry, 30}};
  source.CostColumnsNotAdded = {"Swap"};
  // This is how the list was read, a separate field from the summary of its trades inside the
  // details. The summary stays unset, so the text has no line starting with "Trade list:".
  report.TradeList = TSimTradeList{"trades.csv", 31, 1, source};
  return report;
}

TEST(JsonReport, TradeListSaysHowItWasRead) {
  const auto json = nlohmann::ordered_json::parse(JsonReport(ReportWithTradeList()));
  // The profit column and the net columns come out as one list of amount columns, in that order,
  // and settings without a value are written as null instead of being left out.
  EXPECT_EQ(json.at("trade_list").dump(),
            R"({"file":"trades.csv","trades":31,"block":1,"format":"delimited","delimiter":";",)"
            R"("amount_columns":["Profit","Commission"],"size_column":"Volume","decimal_mark":"comma",)"
            R"("decimal_mark_given":false,"rows":62,"kind_columns":["Type"],"trade_column":null,)"
            R"("skipped_rows":[{"kind":"balance","reason":"not_a_trade","rows":1},{"kind":"in","reason":"entry",)"
            R"("rows":30}],"entry_rows_with_costs":0,"costs_not_added":["Swap"],"size_column_not_used":null,)"
            R"("date_column":null,"trading_days":null,"newest_first":false,"turned_round":false})");

  // A plain list has no columns and no delimiter.
  TSimReport plain = ReportWithTradeList();
  // An empty source keeps its lists as empty arrays, while a single value such as the delimiter
  // turns null.
  plain.TradeList->Source = TTradeListSource{};
  const auto list = nlohmann::json::parse(JsonReport(plain)).at("trade_list");
  EXPECT_EQ(list["format"], "plain");
  EXPECT_TRUE(list["delimiter"].is_null());
  EXPECT_EQ(list["amount_columns"], nlohmann::json::array());
  EXPECT_EQ(list["skipped_rows"], nlohmann::json::array());
  EXPECT_EQ(list["decimal_mark"], "point");
}

// The goal's row is null where no run reached it; counts are whole numbers.
TEST(JsonReport, PercentileTableRowsFollowTheGoalAndTheList) {
  TSimReport report = ReportWithTradeList();
  // Having a goal, even an empty one, is what brings its row in; clearing the trades then leaves
  // the row with nine nulls.
  report.Goal = TSimGoal{};
  report.Details->Statistics.Percentiles.GoalTrade.reset();
  const auto table = nlohmann::ordered_json::parse(JsonReport(report)).at("statistics").at("percentiles");
  // Whole numbers in the literal match the report's floating-point values, because the library
  // compares numbers by value.
  EXPECT_EQ(table, nlohmann::ordered_json::parse(
                       R"({"percents":[1,5,10,25,50,75,90,95,99],)"
            R"("ending_balance":[150,900,1500.5,4800,5400,6000,8000,9100,1234567890123456],)"
            R"("return":[-95,-70,-49.98,60,80,100,166.6666,203.33,41000000000000],)"
            R"("max_drawdown":[1,2.5,3,7.25,12.5,20,26,28.125,30.5],)"
            R"("goal_trade":[null,null,null,null,null,null,null,null,null],)"
            R"("losing_streak":[2,3,3,4,5,6,8,9,11]})"));
  // The same rows in the text, below the drawdown's.
  const std::string text = DetailsReport(report, '.');
  // Returns one line without its line breaks. With breaks at 10 and 20 it takes 9 characters from
  // 11. The label must follow a line break, so the first line of the text is never found, and a
  // missing row gives an empty string that fails the comparison.
  const auto row = [&text](std::string_view label) {
    const std::size_t start = text.find("\n" + std::string(label));
    return start == std::string::npos ? std::string() : text.substr(start + 1, text.find('\n', start + 1) - start - 1);
  };
  // Missing values are dashes, set right in columns whose widths come from the other rows: the 7
  // characters of -95.00% plus two spaces put the first dash at the ninth place.
  EXPECT_EQ(row("Goal reached at trade"),
            "Goal reached at trade        -        -        -       -       -        -        -        -                    -");
  EXPECT_EQ(row("Longest losing streak"),
            "Longest losing streak        2        3        3       4       5        6        8        9                   11");
}

TEST(DetailsReport, TradeListLinesComeBeforeTheRuin) {
  const std::string text = DetailsReport(ReportWithTradeList(), '.');
  // Cuts the text at the ruin definition and compares all that precedes it, so an extra line at
  // the top fails the test too.
  EXPECT_EQ(text.substr(0, text.find("Ruin: ")),
            "Read as: columns split by ';'\n"
            "Amount per trade: 'Profit' + 'Commission', per lot by 'Volume'\n"
            "Decimal mark: comma (found in the amounts)\n"
            "Rows skipped: 31 of 62, kinds from column 'Type': 1 'balance' (not trades), 30 'in' (entries of trades "
            "written in two rows)\n"
            "Not added: 'Swap' (--net adds them)\n");
}

}  // namespace
}  // namespace quorvan
