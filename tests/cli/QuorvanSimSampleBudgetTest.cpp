// quorvan-sim's risk budget judged by the sample (--max-ruin with
// --resample-list or --observed-trades) as a user runs it: each row's p95
// against the study of the sample of the single call at that risk, the
// budget beside the one the simulation's interval alone gives, and the
// outputs whatever the jobs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/SimProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::ReadBytes;
using testing::Sim;
using testing::TProcessOutcome;
using testing::TTemporaryDirectory;

const std::string kSample = std::string(QUORVAN_SOURCE_DIR) + "/examples/trades.csv";

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Few runs and lists, so that the search is quick; the 60 trades of the
// example are a small enough sample that the p95 passes 5% at a few percent,
// where the simulation's interval is still far below it.
const std::vector<std::string> kList = {"--trade-list", kSample, "--sizing", "percent", "--seed", "5", "--runs", "300"};
const std::vector<std::string> kSearch = {"--max-ruin", "5", "--risk-step", "0.5", "--resample-list", "20"};

TEST(QuorvanSimSampleBudget, EachRowsP95IsTheSingleCallsAndTheBudgetTheLastWithin) {
  const TTemporaryDirectory directory;
  const auto csvFile = directory / "frontier.csv";
  const TProcessOutcome search = Sim(Joined(Joined(kList, kSearch), {"--json", "--csv", csvFile.string()}));
  ASSERT_EQ(search.ExitCode, 0) << search.Err;
  const auto json = nlohmann::ordered_json::parse(search.Out);
  EXPECT_EQ(json["criterion"], "sample_p95");
  EXPECT_EQ(json["samples"]["resample_list"], 20);
  ASSERT_EQ(json["end"], "limit_passed");
  const auto& frontier = json["frontier"];
  ASSERT_GE(frontier.size(), 2U);

  double lastWithin = -1.0;
  for (std::size_t i = 0; i < frontier.size(); ++i) {
    const auto& row = frontier[i];
    SCOPED_TRACE(row.dump());
    const std::string risk = nlohmann::json(row["risk"]).dump();
    const TProcessOutcome single =
        Sim(Joined(kList, {"--risk", risk, "--resample-list", "20", "--json"}));
    ASSERT_EQ(single.ExitCode, 0) << single.Err;
    const auto call = nlohmann::ordered_json::parse(single.Out);
    EXPECT_EQ(row["risk_of_ruin_p95"], call["uncertainty"]["risk_of_ruin_p95"]);
    const double p95 = row["risk_of_ruin_p95"].get<double>();
    // One figure: at or below the limit is within, above it past.
    EXPECT_EQ(row["standing"], p95 <= 5.0 ? "within" : "past");
    if (p95 <= 5.0) lastWithin = row["risk"].get<double>();
    EXPECT_EQ(p95 > 5.0, i + 1 == frontier.size()) << "the search ends at the first p95 above the limit";
  }
  ASSERT_GT(lastWithin, 0.0);
  EXPECT_EQ(json["budget"]["risk"], lastWithin);

  // What the small sample costs: the interval alone allows more.
  const auto& interval = json["interval_budget"];
  ASSERT_TRUE(interval["budget"].is_object()) << interval.dump();
  EXPECT_GT(interval["budget"]["risk"].get<double>(), lastWithin);
  const TProcessOutcome alone = Sim(Joined(kList, {"--max-ruin", "5", "--risk-step", "0.5", "--json"}));
  ASSERT_EQ(alone.ExitCode, 0) << alone.Err;
  const auto plain = nlohmann::ordered_json::parse(alone.Out);
  EXPECT_EQ(interval["budget"], plain["budget"]) << "the search by the interval alone, as without the sample";
  EXPECT_EQ(interval["played"], plain["frontier"].size());

  const std::string csv = ReadBytes(csvFile);
  EXPECT_TRUE(csv.starts_with("risk,status,error,standing,risk_of_ruin,risk_of_ruin_low,risk_of_ruin_high,"
                              "risk_of_ruin_p95,median_balance"))
      << csv;
}

TEST(QuorvanSimSampleBudget, TextSaysWhichCriterionChoseAndWhatTheIntervalAloneGives) {
  const TProcessOutcome search = Sim(Joined(kList, kSearch));
  ASSERT_EQ(search.ExitCode, 0) << search.Err;
  EXPECT_NE(search.Out.find("the largest risk whose p95 risk of ruin over 20 drawn lists is at most 5%\n"),
            std::string::npos)
      << search.Out;
  EXPECT_NE(search.Out.find("\nBy the simulation's 95% interval alone: "), std::string::npos) << search.Out;
  EXPECT_NE(search.Out.find("up to the first whose p95 lies above 5%"), std::string::npos) << search.Out;
  EXPECT_NE(search.Out.find("p95 risk"), std::string::npos) << "the frontier's column";
}

// The lists are drawn the same way for every risk and every job count.
TEST(QuorvanSimSampleBudget, OutputDoesNotDependOnTheJobs) {
  for (const std::vector<std::string>& output : {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
    const TProcessOutcome one = Sim(Joined(Joined(Joined(kList, kSearch), output), {"--jobs", "1"}));
    ASSERT_EQ(one.ExitCode, 0) << one.Err;
    for (const char* jobs : {"3", "8"}) {
      EXPECT_EQ(Sim(Joined(Joined(Joined(kList, kSearch), output), {"--jobs", jobs})).Out, one.Out) << jobs;
    }
  }
}

// A measured win rate is judged the same way, by its weighed percents.
TEST(QuorvanSimSampleBudget, ObservedTradesJudgeByTheirWeighedPercents) {
  const std::vector<std::string> twoOutcomes = {"--sizing", "percent", "--perc-wins", "55", "--avg-profit", "30",
                                                "--runs", "300", "--trades", "30", "--seed", "2"};
  const TProcessOutcome search =
      Sim(Joined(twoOutcomes, {"--max-ruin", "5", "--risk-step", "2", "--observed-trades", "60", "--json"}));
  ASSERT_EQ(search.ExitCode, 0) << search.Err;
  const auto json = nlohmann::ordered_json::parse(search.Out);
  EXPECT_EQ(json["samples"]["observed_trades"], 60);
  ASSERT_TRUE(json["budget"].is_object()) << search.Out;
  const std::string risk = nlohmann::json(json["budget"]["risk"]).dump();
  const TProcessOutcome single = Sim(Joined(twoOutcomes, {"--risk", risk, "--observed-trades", "60", "--json"}));
  ASSERT_EQ(single.ExitCode, 0) << single.Err;
  EXPECT_EQ(json["budget"]["risk_of_ruin_p95"], nlohmann::ordered_json::parse(single.Out)["uncertainty"]["risk_of_ruin_p95"]);
}

}  // namespace
}  // namespace quorvan
