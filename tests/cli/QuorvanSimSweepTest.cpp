// quorvan-sim's sweeps as a user runs them: every point against the single
// call with the same inputs and seed, byte for byte, whatever the jobs.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "simulation/NumberTexts.h"
#include "tests/cli/ChildProcess.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::kSim;
using testing::kPlainLocale;
using testing::Sim;
using testing::ReadBytes;
using testing::TChildProcess;
using testing::TProcessOutcome;
using testing::TProcessSetup;
using testing::TTemporaryDirectory;
using namespace std::chrono_literals;


std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

// The fields of a CSV line without quotes.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (std::size_t end = line.find(','); ; end = line.find(',', begin)) {
    fields.push_back(line.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return fields;
}

// The single call a point stands for: the common options, then the point's
// own values, as a user would type them.
std::vector<std::string> SingleCall(const std::vector<std::string>& common, const nlohmann::ordered_json& values) {
  std::vector<std::string> arguments = common;
  for (const auto& [name, value] : values.items()) arguments.push_back("--" + name + "=" + value.get<std::string>());
  return arguments;
}

// Every mode, a per-lot of 0 that faults only where lots are sized, and a
// text that does not convert.
const std::vector<std::string> kCommon = {"--perc-wins", "45", "--runs", "400", "--trades", "200", "--seed", "9"};
const std::vector<std::string> kGrid = {"--sweep", "sizing=none,simple,automatic", "--sweep", "per-lot=0,700,x"};

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(QuorvanSimSweep, EveryPointIsTheSingleCallByteForByte) {
  const TTemporaryDirectory directory;
  const auto csvFile = directory / "points.csv";
  const TProcessOutcome sweep =
      Sim(Joined(Joined(kCommon, kGrid), {"--json", "--jobs", "3", "--csv", csvFile.string()}));
  ASSERT_EQ(sweep.ExitCode, 1) << "points failed: " << sweep.Err;
  EXPECT_EQ(sweep.Err, "");
  const auto json = nlohmann::ordered_json::parse(sweep.Out);
  EXPECT_EQ(json["seed"], 9);
  const auto& points = json["points"];
  ASSERT_EQ(points.size(), 9U);

  std::vector<std::string> statuses;
  for (const auto& point : points) {
    statuses.push_back(point["status"]);
    const TProcessOutcome single = Sim(Joined(SingleCall(kCommon, point["inputs"]), {"--json", "--details"}));
    if (point["status"] == "done") {
      ASSERT_EQ(single.ExitCode, 0) << single.Err;
      // The same bytes: every figure, every text, the echo of the inputs.
      EXPECT_EQ(point["result"].dump(), nlohmann::ordered_json::parse(single.Out).dump()) << point["inputs"];
    } else {
      ASSERT_EQ(point["status"], "error");
      EXPECT_EQ(single.ExitCode, 1);
      // The point's error is the window's text; the single call's line
      // names the option whose text did not convert before it.
      const std::string error = point["error"];
      const std::string named = error.starts_with("'") ? "quorvan-sim: --per-lot: " : "";
      EXPECT_EQ(named + error + "\n", single.Err) << point["inputs"];
    }
  }
  // The first swept option varies slowest.
  EXPECT_EQ(points[1]["inputs"].dump(), R"({"sizing":"none","per-lot":"700"})");
  EXPECT_EQ(points[3]["inputs"].dump(), R"({"sizing":"simple","per-lot":"0"})");
  EXPECT_EQ(statuses, (std::vector<std::string>{"done", "done", "error", "error", "done", "error", "error", "done",
                                                "error"}));
  EXPECT_EQ(points[3]["error"], "Floating point division by zero.");
  EXPECT_EQ(points[2]["error"], "'x' is not a valid integer value.");

  // The CSV holds the same figures, one line per point.
  const std::vector<std::string> csv = Lines(ReadBytes(csvFile));
  ASSERT_EQ(csv.size(), 10U);
  EXPECT_TRUE(csv[0].starts_with("sizing,per-lot,status,error,runs,runs_completed,ruined_runs,risk_of_ruin,"))
      << csv[0];
  const auto& statistics = points[1]["result"]["statistics"];
  EXPECT_TRUE(csv[2].starts_with("none,700,done,,400,400," + points[1]["result"]["ruined_runs"].dump() + ","))
      << csv[2];
  EXPECT_NE(csv[2].find("," + statistics["ending_balance"]["mean"].dump() + "," +
                        statistics["ending_balance"]["median"].dump() + ","),
            std::string::npos)
      << csv[2];
  EXPECT_EQ(csv[3], "none,x,error,'x' is not a valid integer value.,,,,,,,,,,,,,,");
}

// Points of unequal cost (the low win rates ruin often), more of them than
// jobs and long enough for pilots, so that the costliest go out first: the
// order they finish in shows in no output.
TEST(QuorvanSimSweep, OutputDoesNotDependOnTheJobs) {
  const TTemporaryDirectory directory;
  const std::vector<std::string> arguments = Joined(
      kCommon, {"--sweep", "perc-wins=31:42:1", "--sweep", "sizing=none,simple", "--runs", "50000", "--trades", "40"});
  struct TOutputs {
    std::string Table, Json, Csv, Report;
  };
  const auto outputs = [&](const char* jobs) {
    const std::string csv = (directory.Path() / (std::string("points") + jobs + ".csv")).string();
    const std::string report = (directory.Path() / (std::string("points") + jobs + ".html")).string();
    const TProcessOutcome table = Sim(Joined(arguments, {"--jobs", jobs, "--csv", csv, "--report", report}));
    EXPECT_EQ(table.ExitCode, 0) << table.Err;
    return TOutputs{table.Out, Sim(Joined(arguments, {"--jobs", jobs, "--json"})).Out, ReadBytes(csv),
                    ReadBytes(report)};
  };
  const TOutputs one = outputs("1");
  for (const char* jobs : {"3", "8"}) {
    const TOutputs many = outputs(jobs);
    EXPECT_EQ(many.Table, one.Table) << jobs;
    EXPECT_EQ(many.Json, one.Json) << jobs;
    EXPECT_EQ(many.Csv, one.Csv) << jobs;
    // Hundreds of kilobytes: not printed when they differ.
    EXPECT_TRUE(many.Report == one.Report) << jobs;
  }
}

TEST(QuorvanSimSweep, TableFitsEightyColumnsAndShowsEachPointsTexts) {
  const TProcessOutcome table =
      Sim({"--sweep", "perc-wins=40:50:5", "--sweep", "avg-profit=30:50:10", "--seed", "3", "--runs", "2000"});
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  const std::vector<std::string> lines = Lines(table.Out);
  ASSERT_EQ(lines.size(), 3U + 9U) << table.Out;
  EXPECT_EQ(lines[0], "Seed: 3");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80U) << line;

  // The row of perc-wins 45, avg-profit 40 carries the single call's texts.
  const auto single = nlohmann::json::parse(
      Sim({"--perc-wins", "45", "--avg-profit", "40", "--seed", "3", "--runs", "2000", "--json"}).Out);
  const std::string& row = lines[3 + 4];
  EXPECT_TRUE(row.find(" 45 ") != std::string::npos && row.find(" 40 ") != std::string::npos) << row;
  for (const char* text : {"risk_of_ruin", "balance", "return"}) {
    EXPECT_NE(row.find(" " + single[text].get<std::string>() + " "), std::string::npos) << text << ": " << row;
  }
}

TEST(QuorvanSimSweep, SetUpErrorsAreUsageErrors) {
  const struct {
    std::vector<std::string> Arguments;
    const char* Message;
  } cases[] = {
      {{"--sweep", "per-lot=100:1000:0"}, "--sweep per-lot: the step is 0"},
      {{"--sweep", "per-lot=100:1000:400"}, "--sweep per-lot=100:1000:400 does not reach 1000 from 100 in whole steps"},
      {{"--sweep", "per-lot=1000:100:100"}, "does not reach 100 from 1000"},
      {{"--sweep", "runs=1:20000:1"}, "has 20000 values, more than the 10000 points a sweep may have"},
      {{"--sweep", "runs=1:200:1", "--sweep", "trades=1:51:1"}, "the sweep has 10200 points, more than the 10000"},
      {{"--sweep", "per-lot=1:x:1"}, "--sweep per-lot: the end 'x' is not a whole number"},
      {{"--sweep", "colour=1,2"}, "--sweep: unknown name 'colour'; it sweeps deposit, avg-profit"},
      {{"--sweep", "per-lot"}, "--sweep takes NAME=FROM:TO:STEP or NAME=A,B,C, not 'per-lot'"},
      {{"--sweep", "sizing=none,kelly"}, "--sweep sizing takes a list of none, simple, automatic, not 'kelly'"},
      {{"--sizing", "all", "--sweep", "sizing=none"}, "sizing is swept twice"},
      {{"--sizing", "all", "--sweep", "deposit=1,2", "--sweep", "trades=1,2"}, "at most two sweeps make a grid"},
      {{"--sweep", "deposit=1,2", "--runs-csv", "r.csv"}, "--runs-csv writes the runs of a single call"},
      {{"--sweep", "deposit=1,2", "--jobs", "0"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
      // The table has no room for the details; the JSON holds each point's.
      {{"--sweep", "deposit=1,2", "--details"},
       "--details prints the details of a single call; with a sweep, --json gives each point's"},
      {{"--sizing", "all", "--details", "--csv", "p.csv"}, "--details prints the details of a single call"},
  };
  for (const auto& testCase : cases) {
    const TProcessOutcome outcome = Sim(testCase.Arguments);
    EXPECT_EQ(outcome.ExitCode, 2) << testCase.Message;
    EXPECT_NE(outcome.Err.find(testCase.Message), std::string::npos) << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
  }
}

// With a goal every output of the sweep has the share that reached it, its
// interval and the share ruined first: the JSON's figures of each point.
TEST(QuorvanSimSweep, AGoalShowsInTheTableAndTheCsv) {
  const TTemporaryDirectory directory;
  const auto csvFile = directory / "points.csv";
  const std::vector<std::string> common = {"--sweep", "perc-wins=36,44", "--goal", "40", "--runs", "400",
                                           "--seed", "5", "--max-drawdown", "20", "--no-progress"};
  const TProcessOutcome table = Sim(Joined(common, {"--csv", csvFile.string()}));
  const TProcessOutcome json = Sim(Joined(common, {"--json"}));
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const auto points = nlohmann::json::parse(json.Out)["points"];
  const std::vector<std::string> lines = Lines(table.Out);
  ASSERT_EQ(lines.size(), 5U) << table.Out;
  EXPECT_TRUE(lines[1].ends_with("Goal   Goal 95% Ruined")) << lines[1];
  EXPECT_TRUE(lines[2].ends_with("reached   interval  first")) << lines[2];
  const std::vector<std::string> csv = Lines(ReadBytes(csvFile));
  ASSERT_EQ(csv.size(), 3U);
  EXPECT_TRUE(csv[0].ends_with(",goal_reached,goal_reached_low,goal_reached_high,goal_ruined_first")) << csv[0];
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& goal = points[i]["result"]["goal"];
    const std::vector<std::string> fields = Fields(csv[i + 1]);
    ASSERT_GE(fields.size(), 4U);
    EXPECT_EQ(std::stod(fields[fields.size() - 4]), goal["reached"].get<double>());
    EXPECT_EQ(std::stod(fields[fields.size() - 3]), goal["reached_interval"][0].get<double>());
    EXPECT_EQ(std::stod(fields[fields.size() - 2]), goal["reached_interval"][1].get<double>());
    EXPECT_EQ(std::stod(fields[fields.size() - 1]), goal["ruined_first"].get<double>());
    // The table's cells: one decimal, as the risk of ruin.
    EXPECT_NE(lines[i + 3].find(FormatPercent1(goal["reached"].get<double>())), std::string::npos) << lines[i + 3];
  }
  // Without a goal none of the three.
  const TProcessOutcome plain = Sim({"--sweep", "perc-wins=36,44", "--runs", "400", "--seed", "5", "--no-progress"});
  EXPECT_EQ(plain.Out.find("Goal"), std::string::npos) << plain.Out;
}

TEST(QuorvanSimSweep, ClampedRunCountsAreNotedOnce) {
  const TProcessOutcome outcome = Sim({"--sweep", "runs=5,50,5,200", "--seed", "1", "--trades", "10"});
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  EXPECT_EQ(outcome.Err, "quorvan-sim: the run count is kept within 100..1000000: 5 -> 100, 50 -> 100\n");
}

TEST(QuorvanSimSweep, DryRunListsThePoints) {
  const TProcessOutcome outcome = Sim({"--sizing", "all", "--sweep", "deposit=1000,2000", "--dry-run"});
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  EXPECT_TRUE(outcome.Out.ends_with("max-lots=100\n"
                                    "point 1: sizing=none deposit=1000\n"
                                    "point 2: sizing=none deposit=2000\n"
                                    "point 3: sizing=simple deposit=1000\n"
                                    "point 4: sizing=simple deposit=2000\n"
                                    "point 5: sizing=automatic deposit=1000\n"
                                    "point 6: sizing=automatic deposit=2000\n"))
      << outcome.Out;
}

TEST(QuorvanSimSweep, InterruptPrintsThePointsFinishedAndMarksTheRestNotRun) {
  // One job and points of a million runs: the first is done well before the
  // second, which the interrupt cuts short.
  TChildProcess child(kSim, TProcessSetup{{"--progress", "--json", "--jobs", "1", "--runs", "1000000", "--trades",
                                           "300", "--seed", "4", "--sweep", "deposit=3000:3500:100"},
                                          kPlainLocale,
                                          std::nullopt});
  ASSERT_TRUE(child.WaitForStderrHolding(" 1/6 points, about", 60s)) << "the first point is done";
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(60s);
  ASSERT_EQ(outcome.ExitCode, 0) << "signal " << outcome.TermSignal << ": " << outcome.Err;
  const auto json = nlohmann::ordered_json::parse(outcome.Out);
  std::vector<std::string> statuses;
  for (const auto& point : json["points"]) statuses.push_back(point["status"]);
  ASSERT_EQ(statuses.size(), 6U);
  EXPECT_EQ(statuses[0], "done");
  EXPECT_TRUE(std::all_of(statuses.begin() + 1, statuses.end(), [](const std::string& s) { return s == "not run"; }))
      << outcome.Out;
  // The point that finished is the single call's.
  const TProcessOutcome single =
      Sim({"--json", "--details", "--runs", "1000000", "--trades", "300", "--seed", "4", "--deposit", "3000"});
  EXPECT_EQ(json["points"][0]["result"].dump(), nlohmann::ordered_json::parse(single.Out).dump());
  EXPECT_TRUE(outcome.Err.ends_with("\nquorvan-sim: stopped after 1 of 6 points\n")) << outcome.Err;
}

TEST(QuorvanSimSweep, ClockSeedsOfQuickCallsDiffer) {
  std::vector<std::uint32_t> seeds;
  for (int call = 0; call < 3; ++call) {
    const TProcessOutcome outcome = Sim({"--runs", "100", "--trades", "1", "--json"});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    seeds.push_back(nlohmann::json::parse(outcome.Out)["seed"]);
  }
  EXPECT_NE(seeds[0], seeds[1]);
  EXPECT_NE(seeds[1], seeds[2]);
}

}  // namespace
}  // namespace quorvan
