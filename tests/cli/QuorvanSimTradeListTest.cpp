// quorvan-sim with a trade list, a ruin rule and a goal, as a user runs it:
// the real binary against what the core gives for the same file, inputs and
// seed.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "simulation/NumberTexts.h"
#include "simulation/ResultTexts.h"
#include "simulation/RuinSimulator.h"
#include "statistics/GoalStatistics.h"
#include "statistics/RunRecorder.h"
#include "statistics/TradeListSummary.h"
#include "tests/cli/ChildProcess.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tradelist/TradeListReader.h"

namespace quorvan {
namespace {

using testing::Sim;
using testing::TProcessOutcome;
using testing::TTemporaryDirectory;
using testing::WriteBytes;

// The fixed figures in the tests below, such as 60 trades, a mean of 24.11 and a largest loss of
// 221.09, belong to the contents of this file. Changing the sample means changing them too.
const std::string kSample = std::string(QUORVAN_SOURCE_DIR) + "/examples/trades.csv";

// Plays the part of the program around the core: it answers with one sizing mode for the whole
// simulation and never asks to stop, so the core goes through the full number of runs, as the
// binary does when left alone.
class TOneModeHost final : public TSimulationHost {
public:
  explicit TOneModeHost(TSizingMode mode) : mode_(mode) {}
  TSizingMode SizingMode() override { return mode_; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t) override {}

private:
  TSizingMode mode_;
};

// One call told twice: Arguments for the binary, and Params, Mode and Rules for the core. The two
// sides must describe the same inputs, so an option added to one has to be set on the other as
// well.
struct TCase {
  const char* Name;
  std::vector<std::string> Arguments;
  TSimulationParams Params;
  TSizingMode Mode = TSizingMode::smNone;
  TRunRules Rules;
};

// Builds the cases from common parts: `params` and `listed` are copied into each case, and only
// what its extra options change is then set on the copy. Fields left alone rely on the core's
// defaults matching what the binary takes when an option is not given.
std::vector<TCase> Cases() {
  const auto sample = std::make_shared<const TTradeList>(LoadTradeList(kSample).List);
  TSimulationParams params;
  params.NumRuns = 2000;
  TRunRules listed;
  listed.TradeList = sample;
  TCase plain{"sample", {"--runs", "2000"}, params, TSizingMode::smNone, listed};
  TCase blocks{"blocks_simple_deposit", {"--runs", "2000", "--block", "7", "--sizing", "simple", "--ruin", "deposit"},
               params, TSizingMode::smSimple, listed};
  blocks.Rules.Block = 7;
  blocks.Rules.Ruin = TRuinRule::rrDeposit;
  // Automatic sizing needs both halves here too: --switch 4000 goes into Params, the goal into
  // Rules, and the mode is handed over by the host.
  TCase goal{"goal_automatic", {"--runs", "2000", "--goal", "15", "--sizing", "automatic", "--switch", "4000"}, params,
             TSizingMode::smAutomatic, listed};
  goal.Params.Switch = 4000;
  goal.Rules.GoalPercent = 15;
  return {plain, blocks, goal};
}

// Runs the binary first, then the core in this process with the same seed, and compares the JSON
// with the core's result. An exit code other than 0 ends the test before the output is parsed,
// with the error text shown.
TEST(QuorvanSimTradeList, MatchesTheCoreBitForBit) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> arguments = {"--trade-list", kSample, "--seed", "11", "--json"};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const TProcessOutcome outcome = Sim(arguments);
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    const nlohmann::json json = nlohmann::json::parse(outcome.Out);

    // The core takes its seed from the clock it is given, so this 11 must stay equal to the --seed
    // 11 above.
    const TFixedSeedClock clock(11);
    TOneModeHost host(c.Mode);
    TTradeRandom random;
    // The recorder is sized for the number of runs and filled while the simulator runs, so its
    // records can be used only after Run has returned.
    TRunRecorder recorder(c.Params.NumRuns);
    const TSimulationResult result = TRuinSimulator(clock).Run(c.Params, c.Rules, host, random, recorder);
    EXPECT_EQ(json["ruined_runs"], result.RuinedRuns);
    // Comparing the 64 bits is stricter than ==, which takes 0.0 and -0.0 as equal. The result of
    // a floating-point sum depends on the order of adding, so runs summed in another order could
    // already show here.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(json["balance_sum"].get<double>()),
              std::bit_cast<std::uint64_t>(result.BalanceSum));
    EXPECT_EQ(json["risk_of_ruin"], ResultText(TResultKind::rkRiskOfRuin, result, c.Params, '.'));
    EXPECT_EQ(json["profit_per_trade"], FormatGeneral(SummarizeTradeList(*c.Rules.TradeList).Mean, '.'));
    EXPECT_EQ(json["ruin"], DescribeRuinRule(c.Rules.Ruin).Name);
    EXPECT_EQ(json["trade_list"]["trades"], 60);
    EXPECT_EQ(json["trade_list"]["block"], c.Rules.Block);
    // Only goal_automatic sets a goal. For the other two cases the JSON must leave the goal object
    // out altogether, not write an empty one.
    if (c.Rules.GoalPercent) {
      const TGoalStatistics goal = ComputeGoalStatistics(recorder.Records());
      EXPECT_EQ(json["goal"]["percent"], *c.Rules.GoalPercent);
      // The goal lies 15% above the deposit of 3000: 3000 + 450 = 3450.
      EXPECT_EQ(json["goal"]["balance"], 3450);
      EXPECT_EQ(json["goal"]["reached"], goal.ReachedPercent);
      EXPECT_EQ(json["goal"]["ruined_first"], goal.RuinedFirstPercent);
      EXPECT_EQ(json["goal"]["neither"], goal.NeitherPercent);
      // MedianTrade is read through *, so this case's goal, runs and seed must be ones that give
      // it a value.
      EXPECT_EQ(json["goal"]["median_trade"], *goal.MedianTrade);
    } else {
      EXPECT_FALSE(json.contains("goal"));
    }
  }
}

// Checks that the lines are there and in what order they come, by the position of each in the
// output. The search texts start with a line break, so they match only at the start of a line.
TEST(QuorvanSimTradeList, TextReportShowsTheGoalAndTheListsSummary) {
  const TProcessOutcome outcome =
      Sim({"--trade-list", kSample, "--seed", "3", "--runs", "500", "--goal", "10", "--details", "--runs-csv",
           "/dev/null"});
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  const std::string& out = outcome.Out;
  const std::size_t goal = out.find("\nGoal of +10% (balance 3300): reached by ");
  const std::size_t ruinedFirst = out.find("\nRuined before the goal: ");
  // 53.33% winners is 32 of the 60 trades. The text ends with a line break, so nothing may follow
  // the profit factor on that line.
  const std::size_t list = out.find("\nTrade list: 60 trades, 53.33% winners, mean 24.11, median 28.46, largest win "
                                    "155.14, largest loss -221.09, profit factor 1.95\n");
  const std::size_t interval = out.find("\nRisk of ruin, 95% interval: ");
  // The edge, Kelly and risk come from the list's entries, a lot risking
  // its largest loss of 221.09 on a deposit of 3000.
  const std::size_t edge = out.find("\nEdge per lot per trade: 24.11 (53.33% of the list's trades win)\n");
  // 221.09 / 3000 = 0.0737, hence 7.37%.
  const std::size_t risk = out.find(
      "\nRisk per trade: 7.37% of the deposit on the first trade (one lot, at the list's largest loss), ");
  // A text not found has the position npos, the largest value there is. It would pass as the right
  // side of a comparison but fails as the left side of the next one, so only the first and the
  // last position need their own check.
  ASSERT_NE(goal, std::string::npos) << out;
  EXPECT_LT(goal, ruinedFirst);
  EXPECT_LT(ruinedFirst, list);
  EXPECT_LT(list, interval);
  EXPECT_LT(interval, edge);
  EXPECT_LT(edge, risk);
  EXPECT_NE(risk, std::string::npos) << out;
}

// Writes the same file twice, with a goal and then without. The second header can stand at the
// start only if the second call replaced the file instead of adding to it.
TEST(QuorvanSimTradeList, RunsFileGainsTheGoalTrade) {
  const TTemporaryDirectory directory;
  const std::string runs = (directory.Path() / "runs.csv").string();
  ASSERT_EQ(Sim({"--trade-list", kSample, "--seed", "3", "--goal", "10", "--runs-csv", runs}).ExitCode, 0);
  const std::string text = testing::ReadBytes(runs);
  EXPECT_TRUE(text.starts_with("run,ending_balance,ruined,trades,max_drawdown_percent,goal_trade\n")) << text;
  ASSERT_EQ(Sim({"--trade-list", kSample, "--seed", "3", "--runs-csv", runs}).ExitCode, 0);
  // The "0," after the header also fixes that rows follow at once and that runs are counted from
  // 0.
  EXPECT_TRUE(testing::ReadBytes(runs).starts_with("run,ending_balance,ruined,trades,max_drawdown_percent\n0,"));
}

// Faults in the list's contents or in reaching the file exit with 1, unlike wrong options, which
// exit with 2.
TEST(QuorvanSimTradeList, AListThatDoesNotReadNamesFileLineAndTextAndExits1) {
  const TTemporaryDirectory directory;
  const std::string file = (directory.Path() / "bad.csv").string();
  WriteBytes(file, "Profit\n12.5\n(7)\n1O\n");
  const TProcessOutcome bad = Sim({"--trade-list", file});
  EXPECT_EQ(bad.ExitCode, 1);
  EXPECT_EQ(bad.Out, "");
  EXPECT_EQ(bad.Err, "quorvan-sim: " + file + ":4: '1O' is not an amount\n");

  const TProcessOutcome missing = Sim({"--trade-list", file + ".missing"});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Err, "quorvan-sim: cannot read the trade list '" + file + ".missing'\n");

  // Here the list as a whole is at fault, so the message names the file but no line.
  WriteBytes(file, "0\n0\n");
  EXPECT_EQ(Sim({"--trade-list", file}).Err, "quorvan-sim: " + file + ": holds only trades of zero\n");
}

// Sweeping avg-loss counts as giving --avg-loss, so both forms must be refused with the same
// message.
TEST(QuorvanSimTradeList, TwoOutcomeInputsBesideAListAreAUsageError) {
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"--avg-loss", "25"},
                                                std::vector<std::string>{"--sweep", "avg-loss=1,2"}}) {
    std::vector<std::string> arguments = {"--trade-list", kSample};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const TProcessOutcome outcome = Sim(arguments);
    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_TRUE(outcome.Err.starts_with("quorvan-sim: --avg-loss is not used with --trade-list")) << outcome.Err;
  }
}

// How the reader read the list reaches every output: the JSON as data, the
// details and the report as the same lines. What the lines say is the
// reader's (tests/tradelist) and the renderer's (TradeListSourceTextTest).
TEST(QuorvanSimTradeList, EveryOutputSaysHowTheListWasRead) {
  const TTemporaryDirectory directory;
  const auto page = directory / "report.html";
  const TProcessOutcome json = Sim({"--trade-list", kSample, "--runs", "200", "--seed", "3", "--json", "--report",
                                    page.string(), "--decimal-point"});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  // The ordered type keeps the keys as the binary wrote them; plain nlohmann::json would sort them
  // by name and the comparison of the order below would mean nothing.
  const auto list = nlohmann::ordered_json::parse(json.Out)["trade_list"];
  std::vector<std::string> keys;
  for (const auto& item : list.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"file", "trades", "block", "format", "delimiter", "amount_columns",
                                            "size_column", "decimal_mark", "decimal_mark_given", "rows",
                                            "kind_columns", "trade_column", "skipped_rows", "entry_rows_with_costs", "costs_not_added",
                                            "size_column_not_used", "date_column", "trading_days", "newest_first",
                                            "turned_round"}));
  // Read with the same decimal mark as --decimal-point gives the binary, or DecimalMarkGiven would
  // differ.
  const TTradeListSource source = LoadTradeList(kSample, {.DecimalMark = TDecimalMark::dmPoint}).Source;
  EXPECT_EQ(list["rows"], source.Rows);
  EXPECT_EQ(list["decimal_mark_given"], source.DecimalMarkGiven);
  EXPECT_EQ(list["skipped_rows"].size(), source.Skipped.size());

  const TProcessOutcome text =
      Sim({"--trade-list", kSample, "--runs", "200", "--seed", "3", "--details", "--decimal-point"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  const std::size_t decimalMark = text.Out.find("\nDecimal mark: ");
  ASSERT_NE(decimalMark, std::string::npos) << text.Out;
  // Cuts out the one line without the breaks at its two ends, so that it can be looked for inside
  // a list item of the page.
  const std::string line = text.Out.substr(decimalMark + 1, text.Out.find('\n', decimalMark + 1) - decimalMark - 1);
  EXPECT_NE(testing::ReadBytes(page).find("<li>" + line + "</li>"), std::string::npos) << line;
}

TEST(QuorvanSimTradeList, EverySweepPointIsTheSingleCallWithTheSameListRuleAndGoal) {
  const std::vector<std::string> common = {"--trade-list", kSample, "--ruin",  "deposit", "--goal",
                                           "10",           "--seed", "5",      "--runs",  "300", "--trades", "30"};
  std::vector<std::string> sweep = common;
  // 10:20:10 runs from 10 to 20 in steps of 10, which makes the two points 10 and 20.
  sweep.insert(sweep.end(), {"--sweep", "max-drawdown=10:20:10", "--json"});
  const TProcessOutcome swept = Sim(sweep);
  ASSERT_EQ(swept.ExitCode, 0) << swept.Err;
  const auto points = nlohmann::ordered_json::parse(swept.Out)["points"];
  ASSERT_EQ(points.size(), 2U);
  for (const auto& point : points) {
    std::vector<std::string> single = common;
    // The value goes back in as the very text the sweep reported, so no conversion can come
    // between the two calls.
    single.insert(single.end(),
                  {"--max-drawdown", point["inputs"]["max-drawdown"].get<std::string>(), "--json", "--details"});
    const TProcessOutcome call = Sim(single);
    ASSERT_EQ(call.ExitCode, 0) << call.Err;
    // Comparing the dumped text of ordered JSON checks the order of the keys as well as their
    // values.
    EXPECT_EQ(point["result"].dump(), nlohmann::ordered_json::parse(call.Out).dump());
  }
}

}  // namespace
}  // namespace quorvan
