// How sure the answer is, as a user asks quorvan-sim: the lists drawn from
// examples/trades.csv and a measured win rate, against the study of the
// core for the same inputs, in every output that shows them.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "inputs/InputTable.h"
#include "study/SampleUncertainty.h"
#include "tests/cli/ChildProcess.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tradelist/TradeListReader.h"

namespace quorvan {
namespace {

using testing::Sim;
using testing::TProcessOutcome;
using testing::TTemporaryDirectory;

const std::string kSample = std::string(QUORVAN_SOURCE_DIR) + "/examples/trades.csv";

// First the same call with one job and with three must print the same bytes, so the number of jobs
// cannot affect the answer. Then one of the outputs is compared with the study the core makes in
// this process.
TEST(QuorvanSimUncertainty, ResampledListsAreTheCoresStudyForAnyJobs) {
  const std::vector<std::string> arguments = {"--trade-list", kSample, "--seed", "11", "--runs", "400",
                                              "--resample-list", "20", "--goal", "30", "--json"};
  std::vector<std::string> oneJob = arguments;
  oneJob.insert(oneJob.end(), {"--jobs", "1"});
  std::vector<std::string> threeJobs = arguments;
  threeJobs.insert(threeJobs.end(), {"--jobs", "3"});
  const TProcessOutcome one = Sim(oneJob);
  const TProcessOutcome three = Sim(threeJobs);
  ASSERT_EQ(one.ExitCode, 0) << one.Err;
  EXPECT_EQ(one.Out, three.Out);

  // These inputs repeat the arguments above by hand: 400 runs, seed 11, goal 30 and 20 lists. A
  // change to one side must be made on both.
  TCallInputs inputs;
  inputs.Fields.SetText(TControl::NumRunsEdit, "400");
  inputs.Seed = 11;
  inputs.Rules.GoalPercent = 30;
  inputs.Rules.TradeList = std::make_shared<const TTradeList>(LoadTradeList(kSample).List);
  TSampleSettings settings;
  settings.Lists = 20;
  // The study may come back without a summary, so it is checked before anything is read through
  // the pointer.
  const std::optional<TSampleSummary> core = RunSampleUncertainty(inputs, settings);
  ASSERT_TRUE(core);
  const nlohmann::json uncertainty = nlohmann::json::parse(one.Out).at("uncertainty");
  EXPECT_EQ(uncertainty["kind"], "trade lists");
  EXPECT_EQ(uncertainty["samples"], 20);
  // Compared exactly, without a tolerance: the number printed in the JSON must parse back to the
  // same double the core computed.
  EXPECT_EQ(uncertainty["risk_of_ruin_p95"], core->RiskOfRuin.P95);
  EXPECT_EQ(uncertainty["median_balance_median"], core->MedianEndingBalance.Median);
  EXPECT_EQ(uncertainty["goal_reached_p5"], core->GoalReached->P5);
  EXPECT_EQ(uncertainty["mean_standard_error"], core->MeanStandardError);
  ASSERT_EQ(uncertainty["outcomes"].size(), 20U);
  // The index is compared too, so the outcomes must be numbered from 0 and stand in the order the
  // core drew the lists, whichever job finished first.
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(uncertainty["outcomes"][i]["list"], i);
    EXPECT_EQ(uncertainty["outcomes"][i]["risk_of_ruin"], core->Outcomes[i].RiskOfRuinPercent);
  }
}

// Looks for fixed pieces of text, in no particular order. Figures that depend on the draws are
// left out; only those that follow from the inputs, such as the list's mean of 24.11, are spelled
// out.
TEST(QuorvanSimUncertainty, TextSaysWhatTheSpreadIsAndIsNot) {
  const TProcessOutcome lists =
      Sim({"--trade-list", kSample, "--seed", "2", "--runs", "300", "--resample-list", "10", "--details"});
  ASSERT_EQ(lists.ExitCode, 0) << lists.Err;
  for (const char* line : {"\nHow sure: 10 lists drawn from the trade list with replacement",
                           "\nRisk of ruin over the lists: median ", "\nMedian ending balance over the lists: ",
                           "\nKelly fraction over the lists: ", "\nLists with no edge (mean at or below 0): ",
                           "\nThe list's mean: 24.11, standard error ", "\nThe call's risk of ruin (", ", 95% interval ", ") and its interval cover the noise of the runs only"}) {
    EXPECT_NE(lists.Out.find(line), std::string::npos) << line << "\n" << lists.Out;
  }
  // 45% of 80 trades is 36 wins and so 44 losses. The Beta distribution adds one half to each
  // count, which gives Beta(36.5, 44.5).
  const TProcessOutcome measured = Sim({"--perc-wins", "45", "--seed", "2", "--runs", "300", "--observed-trades", "80"});
  ASSERT_EQ(measured.ExitCode, 0) << measured.Err;
  for (const char* line : {"How sure: % wins measured as 36 wins of 80 trades, ", "under Beta(36.5, 44.5)",
                           "\nRisk of ruin over the win rates: median ", " (each the exact risk)\n"}) {
    EXPECT_NE(measured.Out.find(line), std::string::npos) << line << "\n" << measured.Out;
  }
}

// Checks the 95th percentile in a sweep's table and CSV file, then compares the last CSV row with
// a single call at the same drawdown.
TEST(QuorvanSimUncertainty, ASweepShowsThePointsP95Risk) {
  TTemporaryDirectory directory;
  const std::string csv = (directory.Path() / "points.csv").string();
  const std::vector<std::string> common = {"--trade-list", kSample, "--seed", "4", "--runs", "300",
                                           "--resample-list", "10"};
  std::vector<std::string> sweep = common;
  sweep.insert(sweep.end(), {"--sweep", "max-drawdown=20,40", "--csv", csv});
  const TProcessOutcome table = Sim(sweep);
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  EXPECT_NE(table.Out.find("p95 risk"), std::string::npos) << table.Out;
  const std::string lines = testing::ReadBytes(csv);
  const std::string header = lines.substr(0, lines.find('\n'));
  EXPECT_TRUE(header.ends_with(",sample_risk_of_ruin_p95")) << header;
  // The second point's last field is the single call's p95.
  std::vector<std::string> single = common;
  // 40 is the last value of the sweep, so this call must match the last row of the file.
  single.insert(single.end(), {"--max-drawdown", "40", "--json"});
  const TProcessOutcome call = Sim(single);
  ASSERT_EQ(call.ExitCode, 0) << call.Err;
  const double p95 = nlohmann::json::parse(call.Out)["uncertainty"]["risk_of_ruin_p95"];
  // Drops the line break that ends the file, so that the last one left stands before the last row.
  // The field after that row's last comma is the p95, as the header check above has shown.
  std::string last = lines.substr(0, lines.size() - 1);
  last = last.substr(last.rfind('\n') + 1);
  // The double read from the CSV must equal the one read from the JSON, so both files need enough
  // digits to give the value back unchanged.
  EXPECT_EQ(std::stod(last.substr(last.rfind(',') + 1)), p95) << last;
}

TEST(QuorvanSimUncertainty, ASampleThatSaysNothingOrAMisplacedOptionIsRefused) {
  TTemporaryDirectory directory;
  const std::string two = (directory.Path() / "two.txt").string();
  testing::WriteBytes(two, "120\n-80\n");
  struct TCase {
    std::vector<std::string> Arguments;
    int ExitCode;
    const char* Message;
  };
  // Exit code 1 stands for a list that was read but cannot answer the question, 2 for options used
  // wrongly. The 9 lies just below the lowest count of lists taken, 10.
  const std::vector<TCase> cases = {
      // Two trades make three distinct lists.
      {{"--trade-list", two, "--resample-list", "50"}, 1,
       "quorvan-sim: a list of 2 trades cannot say how sure the answer is"},
      {{"--resample-list", "50"}, 2, "quorvan-sim: --resample-list needs --trade-list"},
      {{"--trade-list", kSample, "--resample-list", "9"}, 2, "--resample-list takes a whole number from 10 to 10000"},
      {{"--trade-list", kSample, "--observed-trades", "100"}, 2, "--observed-trades is for the two outcomes"},
      {{"--trade-list", kSample, "--resample-list", "10", "--observed-trades", "100"}, 2,
       "cannot both be given"},
  };
  for (const TCase& c : cases) {
    const TProcessOutcome outcome = Sim(c.Arguments);
    EXPECT_EQ(outcome.ExitCode, c.ExitCode) << c.Message;
    EXPECT_NE(outcome.Err.find(c.Message), std::string::npos) << outcome.Err;
    // A refused call must leave standard output empty, so that a program reading it never takes
    // part of a result for an answer.
    EXPECT_TRUE(outcome.Out.empty()) << outcome.Out;
  }
}

}  // namespace
}  // namespace quorvan
