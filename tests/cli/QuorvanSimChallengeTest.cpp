// quorvan-sim with a challenge's rules, as a user runs it: the figures of
// every output against the engine's own records for the same file, rules and
// seed.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "simulation/RuinSimulator.h"
#include "simulation/SeedClock.h"
#include "statistics/ChallengeStatistics.h"
#include "statistics/RunRecorder.h"
#include "tests/cli/ChildProcess.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tradelist/TradeListReader.h"

namespace quorvan {
namespace {

using testing::ReadBytes;
using testing::Sim;
using testing::TProcessOutcome;
using testing::TTemporaryDirectory;
using testing::WriteBytes;

const std::string kSample = std::string(QUORVAN_SOURCE_DIR) + "/examples/trades.csv";
const std::string kTwoPhase = std::string(QUORVAN_SOURCE_DIR) + "/examples/challenges/two-phase-8-then-5-static.toml";

// Fixes the sizing mode and does not ask for a stop, so the engine plays the full number of runs;
// the notice of each finished run is ignored.
class TNoneHost final : public TSimulationHost {
public:
  TSizingMode SizingMode() override { return TSizingMode::smNone; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t) override {}
};

// The engine's records for the rules of the two-phase example file with 3
// trades a day, over examples/trades.csv.
TChallengeStatistics EngineStatistics(std::int32_t runs, std::uint32_t seed) {
  // The rules are typed in here and not loaded from the example file. The comparison therefore
  // also covers how the program reads that file and how it combines it with the command line.
  TSimulationParams params;
  params.NumRuns = runs;
  params.NumTrades = 200;
  params.MaxDrawdown = 10;
  TRunRules rules;
  rules.Ruin = TRuinRule::rrDeposit;
  rules.TradeList = std::make_shared<const TTradeList>(LoadTradeList(kSample).List);
  TChallengeRules challenge;
  challenge.TradesPerDay = 3;
  challenge.DailyLossPercent = 5.0;
  challenge.MinDays = 4;
  // Each phase is a goal in percent and a limit in days: 8% within 30 days, then 5% within 60, the
  // same figures that the text report is checked for.
  challenge.Phases = {{8, 30}, {5, 60}};
  rules.Challenge = challenge;
  TNoneHost host;
  TTradeRandom random;
  TRunRecorder recorder(runs);
  const TFixedSeedClock clock(seed);
  // The result of the run is dropped on purpose: the statistics are made from the records that the
  // recorder collected on the way.
  static_cast<void>(TRuinSimulator(clock).Run(params, rules, host, random, recorder));
  return ComputeChallengeStatistics(recorder.TakeRecords(), 2, 500.0);
}

TEST(QuorvanSimChallenge, TheRulesFilesFiguresAreTheEnginesInEveryOutput) {
  const std::vector<std::string> arguments = {"--trade-list", kSample, "--challenge", kTwoPhase, "--trades-per-day",
                                              "3", "--trades", "200", "--runs", "2000", "--seed", "11"};
  // Uses the runs and the seed of the arguments above. The three must change together, or the two
  // sides play different runs and every figure below differs.
  const TChallengeStatistics expected = EngineStatistics(2000, 11);

  std::vector<std::string> json = arguments;
  json.push_back("--json");
  const TProcessOutcome outcome = Sim(json);
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  const nlohmann::json parsed = nlohmann::json::parse(outcome.Out);
  const nlohmann::json& challenge = parsed.at("challenge");
  EXPECT_FALSE(parsed.contains("goal")) << "a challenge's goals are its phases";
  // The percentages are compared for equality, so the JSON has to carry enough digits to give back
  // the same double.
  EXPECT_EQ(challenge["passed"].get<double>(), expected.Overall.Passed.Percent);
  EXPECT_EQ(challenge["daily_loss"].get<double>(), expected.Overall.DailyLoss.Percent);
  EXPECT_EQ(challenge["max_loss"].get<double>(), expected.Overall.MaxLoss.Percent);
  EXPECT_EQ(challenge["out_of_time"].get<double>(), expected.Overall.OutOfTime.Percent);
  // The median and the expected fees are optional in the engine's statistics and are read here
  // without a test for a value, so a new seed or rule must still leave some runs that pass.
  EXPECT_EQ(challenge["days_to_pass_median"].get<std::int32_t>(), expected.DaysToPass->Median);
  EXPECT_EQ(challenge["expected_fees"].get<double>(), *expected.ExpectedFees) << "the file's fee";
  ASSERT_EQ(challenge["phases"].size(), 2U);
  EXPECT_EQ(challenge["phases"][1]["runs"].get<std::int64_t>(), expected.Phases[1].Runs);
  EXPECT_EQ(challenge["phases"][0]["max_days"].get<std::int32_t>(), 30);
  EXPECT_EQ(challenge["rules"]["min_days"].get<std::int32_t>(), 4);
  // The failed runs are the ruined ones.
  EXPECT_EQ(parsed["ruined_runs"].get<std::int64_t>(),
            expected.Overall.DailyLoss.Runs + expected.Overall.MaxLoss.Runs + expected.Overall.TrailingFloor.Runs);

  const TProcessOutcome text = Sim(arguments);
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  // The balances are worked from the deposit of 3000: 3000 x 1.08 = 3240 and 3000 x 1.05 = 3150.
  // The second goal is not added to the first, which would give 3402.
  EXPECT_NE(text.Out.find("\nChallenge: +8% (balance 3240) within 30 days, then +5% (balance 3150) within 60 days; "
                          "3 trades a day; the goal from day 4; a daily loss of at most 5% of the day's starting "
                          "balance\n"),
            std::string::npos)
      << text.Out;
  EXPECT_NE(text.Out.find("\nPhase 2: " + std::to_string(expected.Phases[1].Runs) + " runs started it; "),
            std::string::npos);
  EXPECT_NE(text.Out.find("\nFee 500: "), std::string::npos);

  // The command line overrides the file: without the daily limit no run
  // fails by it.
  std::vector<std::string> overridden = json;
  // The file sets a daily loss of 5%. The option raises it to 100%, and the rules in the JSON must
  // show the value in force and not the file's.
  overridden.insert(overridden.end(), {"--daily-loss", "100"});
  const nlohmann::json loose = nlohmann::json::parse(Sim(overridden).Out)["challenge"];
  EXPECT_EQ(loose["daily_loss"].get<double>(), 0.0);
  EXPECT_EQ(loose["rules"]["daily_loss"].get<double>(), 100.0);
}

TEST(QuorvanSimChallenge, SweepsShowThePassRateAndTheFailures) {
  const TTemporaryDirectory directory;
  const auto csv = directory / "points.csv";
  // A goal together with a daily loss makes this a challenge without any rules file. The sweep has
  // two points, 500 and 1000 per lot.
  const TProcessOutcome outcome =
      Sim({"--goal", "10", "--daily-loss", "4", "--trades-per-day", "3", "--sizing", "simple", "--runs", "300",
           "--seed", "4", "--sweep", "per-lot=500,1000", "--csv", csv.string(), "--no-progress"});
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  EXPECT_NE(outcome.Out.find(" Pass  Pass 95% Daily"), std::string::npos) << outcome.Out;
  const std::string lines = ReadBytes(csv);
  const std::string header = lines.substr(0, lines.find('\n'));
  // The challenge columns must be the last of the header, in this order, so that a reader of the
  // CSV can find them by position from the end.
  EXPECT_TRUE(header.ends_with(",challenge_passed,challenge_passed_low,challenge_passed_high,challenge_daily_loss,"
                               "challenge_max_loss,challenge_trailing_floor,challenge_out_of_time"))
      << header;
  EXPECT_EQ(header.find("goal_reached"), std::string::npos) << "no goal beside the challenge";
}

TEST(QuorvanSimChallenge, WholeDaysNeedTheListsDates) {
  const TTemporaryDirectory directory;
  const auto undated = directory / "undated.csv";
  // The list has a profit column and no dates, so there are no days to draw, and the call must be
  // refused as a usage error instead of falling back to single trades.
  WriteBytes(undated, "Profit\n10\n-5\n");
  const TProcessOutcome refused = Sim({"--trade-list", undated.string(), "--draw", "days", "--runs", "100"});
  EXPECT_EQ(refused.ExitCode, 2);
  EXPECT_TRUE(refused.Err.starts_with("quorvan-sim: --draw days needs a trade list with a date column")) << refused.Err;

  // Three days of the list, the second of two trades: the details say so.
  const auto dated = directory / "dated.csv";
  WriteBytes(dated, "Close Time,Profit\n2024-01-02 10:00,10\n2024-01-03 09:00,-5\n2024-01-03 15:00,-5\n"
                    "2024-01-04 11:00,8\n");
  // The goal is 2% of 3000, which is 60, so a run needs several winning days to pass and has the
  // chance to draw the losing day first.
  const TProcessOutcome days = Sim({"--trade-list", dated.string(), "--draw", "days", "--goal", "2", "--daily-loss",
                                    "0.2", "--runs", "100", "--seed", "1", "--details"});
  ASSERT_EQ(days.ExitCode, 0) << days.Err;
  EXPECT_NE(days.Out.find("\nDates: 'Close Time', 3 trading days\n"), std::string::npos) << days.Out;
  // A day of two losses of 5 breaks a limit of 0.2% of 3000 (6) only whole:
  // drawing whole days is what fails runs by the daily limit.
  EXPECT_EQ(days.Out.find("Failed by the daily limit: 0.00%"), std::string::npos) << days.Out;
}

}  // namespace
}  // namespace quorvan
