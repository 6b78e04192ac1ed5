// quorvan-sim's risk budget as a user runs it: every risk of the frontier
// against the single call with --risk at it, the answer against the rows,
// the outputs whatever the jobs, and the options it refuses.

#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/ChildProcess.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::kPlainLocale;
using testing::kSim;
using testing::ReadBytes;
using testing::Sim;
using testing::TChildProcess;
using testing::TProcessOutcome;
using testing::TProcessSetup;
using testing::TTemporaryDirectory;
using namespace std::chrono_literals;

// Takes the first list by value, so the shared option lists stay as they are and calls can be
// nested to add several groups of options.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A line counts once its line feed is found, and what follows the last line feed is dropped:
// "a\nb" gives just "a". Output that ends with a line feed therefore yields no empty last entry,
// which lets the table test use lines.back() as the last row.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

// A strategy whose risk of ruin passes 10% within a few steps of 0.5, with a
// goal so that its column shows.
const std::vector<std::string> kCommon = {"--sizing", "percent", "--perc-wins", "45", "--avg-profit", "40",
                                          "--runs",   "400",     "--trades",    "150", "--seed",       "3",
                                          "--goal",   "50"};
// Steps of 0.5% against a limit of 10% give a frontier of 0.5, 1.0, 1.5 and so on, short enough to
// replay each risk with a call of its own.
const std::vector<std::string> kSearch = {"--max-ruin", "10", "--risk-step", "0.5"};

TEST(QuorvanSimBudget, EveryRiskIsTheSingleCallWithThatRiskAndTheBudgetTheLastWithin) {
  const TTemporaryDirectory directory;
  const auto csvFile = directory / "frontier.csv";
  const TProcessOutcome search = Sim(Joined(Joined(kCommon, kSearch), {"--json", "--csv", csvFile.string()}));
  ASSERT_EQ(search.ExitCode, 0) << search.Err;
  EXPECT_EQ(search.Err, "");
  const auto json = nlohmann::ordered_json::parse(search.Out);
  EXPECT_EQ(json["seed"], 3);
  EXPECT_EQ(json["max_ruin"], 10);
  // The step is compared as a string while the limit above is compared as a number: the two have
  // different JSON types in the output.
  EXPECT_EQ(json["risk_step"], "0.5");
  EXPECT_EQ(json["end"], "limit_passed");
  const auto& frontier = json["frontier"];
  // Guards the checks below: with an empty frontier the loops would pass without comparing
  // anything, and frontier[0] would have nothing to read.
  ASSERT_GE(frontier.size(), 3U) << "the strategy passes the limit within a few steps";

  // Each risk is the single call with --risk at it, figure for figure.
  for (std::size_t i = 0; i < frontier.size(); ++i) {
    const auto& risk = frontier[i];
    ASSERT_EQ(risk["status"], "done");
    // Index 0 is 0.5 and index 2 is 1.5. Multiples of a half are exact in binary, so plain
    // equality is enough and a risk skipped or played twice shows at once.
    EXPECT_EQ(risk["risk"].get<double>(), 0.5 * static_cast<double>(i + 1));
    // The risk goes back to the program in the very digits the search printed, so the single call
    // is given the same number and not one rounded on the way.
    const std::string text = risk["risk"].dump();
    const TProcessOutcome single = Sim(Joined(kCommon, {"--risk", text, "--json", "--details"}));
    ASSERT_EQ(single.ExitCode, 0) << single.Err;
    const auto call = nlohmann::ordered_json::parse(single.Out);
    const auto& statistics = call["statistics"];
    EXPECT_EQ(risk["risk_of_ruin_interval"], statistics["risk_of_ruin_interval"]) << text;
    EXPECT_EQ(risk["median_balance"], statistics["ending_balance"]["median"]) << text;
    EXPECT_EQ(risk["p5_balance"], statistics["ending_balance"]["p5"]) << text;
    EXPECT_EQ(risk["median_drawdown"], statistics["max_drawdown"]["median"]) << text;
    EXPECT_EQ(risk["goal_reached"], call["goal"]["reached"]) << text;
    // The single call gives counts instead of this percentage, so it is worked out here: 30 ruined
    // of 400 would be 7.5. The order of the arithmetic may differ from the program's, hence a
    // comparison that allows for the last few bits.
    EXPECT_DOUBLE_EQ(risk["risk_of_ruin"].get<double>(),
                     100.0 * call["ruined_runs"].get<double>() / call["runs_completed"].get<double>());
  }

  // The last risk lies wholly above the limit, and the budget is the last
  // one before it whose whole interval is at or below it.
  const auto standing = [](const auto& risk) {
    // The upper end is tested first and a bound of exactly 10 is not above the limit. So 8 to 10
    // is "within", 9 to 12 and 10 to 12 are "straddles", and 10.5 to 14 is "past".
    if (risk["risk_of_ruin_interval"][1].template get<double>() <= 10.0) return std::string("within");
    return std::string(risk["risk_of_ruin_interval"][0].template get<double>() > 10.0 ? "past" : "straddles");
  };
  std::optional<std::size_t> budget;
  for (std::size_t i = 0; i < frontier.size(); ++i) {
    EXPECT_EQ(frontier[i]["standing"], standing(frontier[i])) << i;
    // Checks both directions at once: the last risk must be past the limit and no earlier one may
    // be, so the search has to stop at the first such risk.
    EXPECT_EQ(standing(frontier[i]) == "past", i + 1 == frontier.size()) << i;
    // A later match overwrites an earlier one. For within, straddles, within, past the budget is
    // index 2, although a risk before it already straddled the limit.
    if (standing(frontier[i]) == "within") budget = i;
  }
  ASSERT_TRUE(budget.has_value());
  EXPECT_EQ(json["budget"]["risk"], frontier[*budget]["risk"]);
  EXPECT_EQ(json["budget"]["risk_of_ruin_interval"], frontier[*budget]["risk_of_ruin_interval"]);
  EXPECT_EQ(json["budget"]["median_balance"], frontier[*budget]["median_balance"]);
  // 45% wins of 40 against 25: f* = 0.45 - 0.55 × 25 / 40, with the
  // generator's chance of a win, a hair off 45%.
  EXPECT_NEAR(json["kelly"]["percent"].get<double>(), 10.625, 1e-4);
  // Halving a binary floating-point number of this size is exact, so the two figures can be
  // compared without a tolerance.
  EXPECT_EQ(json["kelly"]["half_percent"].get<double>(), json["kelly"]["percent"].get<double>() / 2);

  // The CSV: one line per risk with the same figures.
  const std::vector<std::string> csv = Lines(ReadBytes(csvFile));
  ASSERT_EQ(csv.size(), frontier.size() + 1);
  EXPECT_EQ(csv[0],
            "risk,status,error,standing,risk_of_ruin,risk_of_ruin_low,risk_of_ruin_high,median_balance,p5_balance,"
            "median_drawdown,goal_reached");
  const auto& first = frontier[0];
  // The empty field after "done" is the error column. The other figures are the JSON's own texts,
  // so the CSV must show the same digits and not merely close values.
  EXPECT_EQ(csv[1], "0.5,done,," + first["standing"].get<std::string>() + "," + first["risk_of_ruin"].dump() + "," +
                        first["risk_of_ruin_interval"][0].dump() + "," + first["risk_of_ruin_interval"][1].dump() +
                        "," + first["median_balance"].dump() + "," + first["p5_balance"].dump() + "," +
                        first["median_drawdown"].dump() + "," + first["goal_reached"].dump());
}

TEST(QuorvanSimBudget, TheTableMarksTheBudgetAndTheRiskPastTheLimit) {
  const TProcessOutcome table = Sim(Joined(kCommon, kSearch));
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  // The table is checked against the same search printed as JSON, so no budget is written into the
  // test. Both calls have the seed from kCommon, without which they could differ.
  const auto json = nlohmann::ordered_json::parse(Sim(Joined(Joined(kCommon, kSearch), {"--json"})).Out);
  const std::string budget = json["budget"]["risk"].dump();
  const std::vector<std::string> lines = Lines(table.Out);
  ASSERT_GE(lines.size(), 10U);
  EXPECT_EQ(lines[0], "Seed: 3");
  EXPECT_TRUE(lines[1].starts_with("Sizing: percent, R of the balance before each trade")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("Risk budget: " + budget + "% per trade")) << lines[2];
  // The fraction is 10.625 to within a hair, shown as 10.63. The half is rounded from its own
  // value, 5.3125, and so shows as 5.31.
  EXPECT_EQ(lines[5], "Kelly fraction: 10.63% per trade, half Kelly 5.31%");
  EXPECT_TRUE(lines[6].ends_with(", up to the first whose whole interval lies above 10%")) << lines[6];
  EXPECT_EQ(lines[8].substr(0, 4), "Risk");
  std::size_t marked = 0;
  // The rows of risks start at index 10, after the lines above the table and its heading. Each
  // must fit a terminal of 80 columns, the budget mark included.
  for (std::size_t i = 10; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 80U) << lines[i];
    if (lines[i].find("<- budget") != std::string::npos) {
      ++marked;
      // The risk stands right-aligned in four columns, so "1.5" has one blank before it. std::min
      // keeps the unsigned subtraction from wrapping round if the text is longer than four
      // characters.
      EXPECT_TRUE(lines[i].starts_with(std::string(4 - std::min<std::size_t>(4, budget.size()), ' ') + budget + " "))
          << lines[i];
    }
  }
  EXPECT_EQ(marked, 1U);
  EXPECT_TRUE(lines.back().ends_with("<- past 10%")) << lines.back();
}

TEST(QuorvanSimBudget, OutputDoesNotDependOnTheJobs) {
  const std::vector<std::string> arguments = Joined(kCommon, {"--max-ruin", "20", "--risk-step", "0.25"});
  for (const std::vector<std::string>& output : {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
    // The output with one job is the reference for both formats. With 3 or 8 jobs the risks may
    // finish in another order, and nothing of that order may reach the output.
    const TProcessOutcome one = Sim(Joined(Joined(arguments, output), {"--jobs", "1"}));
    ASSERT_EQ(one.ExitCode, 0) << one.Err;
    for (const char* jobs : {"3", "8"}) {
      EXPECT_EQ(Sim(Joined(Joined(arguments, output), {"--jobs", jobs})).Out, one.Out) << jobs;
    }
  }
}

TEST(QuorvanSimBudget, NoBudgetWhenEvenTheFirstStepIsPastTheLimit) {
  // The first step of 5% is already past a limit of 1%, so the frontier ends with one row and
  // there is no budget. Kelly is null for another reason: 0.30 - 0.70 x 25 / 55 is about -0.018,
  // below zero.
  const TProcessOutcome search =
      Sim({"--sizing", "percent", "--perc-wins", "30", "--runs", "400", "--seed", "1", "--max-ruin", "1",
           "--risk-step", "5", "--json"});
  ASSERT_EQ(search.ExitCode, 0) << search.Err;
  const auto json = nlohmann::ordered_json::parse(search.Out);
  EXPECT_TRUE(json["budget"].is_null());
  EXPECT_TRUE(json["best_median"].is_null());
  EXPECT_TRUE(json["kelly"].is_null()) << "30% wins of 55 against 25 has no edge";
  EXPECT_EQ(json["frontier"].size(), 1U);
}

TEST(QuorvanSimBudget, OptionsItCannotRunWithAreUsageErrors) {
  const std::vector<std::string> percent = {"--sizing", "percent"};
  // Message is a part of what standard error must hold, since other text may stand around it. The
  // cases cover a missing partner option, the open range from 0 to 100, number forms that are not
  // plain decimals, and options that make no sense for a search.
  const struct {
    std::vector<std::string> Arguments;
    const char* Message;
  } cases[] = {
      {{"--max-ruin", "5"}, "quorvan-sim: --max-ruin needs --sizing percent\n"},
      {Joined(percent, {"--max-ruin", "0"}), "--max-ruin takes a plain decimal percent above 0 and below 100"},
      {Joined(percent, {"--max-ruin", "100"}), "--max-ruin takes a plain decimal percent above 0 and below 100"},
      {Joined(percent, {"--max-ruin", "5%"}), "not '5%'"},
      {Joined(percent, {"--max-ruin", "1e1"}), "not '1e1'"},
      {Joined(percent, {"--max-ruin", "5", "--risk-step", "0"}), "--risk-step: the risk step must be"},
      {Joined(percent, {"--max-ruin", "5", "--risk-step", "100.5"}), "not '100.5'"},
      {Joined(percent, {"--risk", "1", "--risk-step", "0.1"}), "--risk-step needs --max-ruin"},
      {Joined(percent, {"--max-ruin", "5", "--risk", "1"}), "--risk is what --max-ruin searches for"},
      {Joined(percent, {"--max-ruin", "5", "--sweep", "risk=1,2"}), "it cannot be combined with --sweep"},
      {Joined(percent, {"--max-ruin", "5", "--sweep", "deposit=1000,2000"}), "it cannot be combined with --sweep"},
      {Joined(percent, {"--max-ruin", "5", "--details"}), "--details prints the details of a single call"},
      {Joined(percent, {"--max-ruin", "5", "--runs-csv", "runs.csv"}), "--runs-csv writes the runs of a single call"},
  };
  for (const auto& c : cases) {
    const TProcessOutcome outcome = Sim(c.Arguments);
    EXPECT_EQ(outcome.ExitCode, 2) << c.Arguments.back();
    EXPECT_NE(outcome.Err.find(c.Message), std::string::npos) << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
  }
}

TEST(QuorvanSimBudget, InterruptPrintsTheRisksFinishedWithTheirBudget) {
  // One job and risks of 300000 runs: the first is done well before the
  // second, which the interrupt cuts short (tenths of a second a risk here,
  // seconds where the extended arithmetic is software).
  TChildProcess child(kSim, TProcessSetup{{"--sizing", "percent", "--progress", "--json", "--jobs", "1", "--runs",
                                           "300000", "--trades", "150", "--seed", "4", "--max-ruin", "50",
                                           "--risk-step", "0.01"},
                                          kPlainLocale,
                                          std::nullopt});
  // Waiting for this text rather than for a time makes sure that one risk is complete before the
  // signal. The 10000 comes from the step: 100% in steps of 0.01%.
  ASSERT_TRUE(child.WaitForStderrHolding("1 risk played, at most 10000", 60s)) << "the first risk is done";
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(60s);
  ASSERT_EQ(outcome.ExitCode, 0) << "signal " << outcome.TermSignal << ": " << outcome.Err;
  const auto json = nlohmann::ordered_json::parse(outcome.Out);
  EXPECT_EQ(json["end"], "stopped");
  const auto& frontier = json["frontier"];
  ASSERT_GE(frontier.size(), 1U);
  for (const auto& risk : frontier) EXPECT_EQ(risk["status"], "done") << "a risk cut short is not shown";
  // Each finished risk is expected to be within the limit, so the budget must be the last row,
  // however many risks were done when the signal arrived.
  EXPECT_EQ(json["budget"]["risk"], frontier.back()["risk"]) << "risks of 0.01% lie far below a limit of 50%";
  const std::string noun = frontier.size() == 1 ? " risk;" : " risks;";
  // The number of risks finished depends on timing, so the expected message takes it, and the
  // singular or plural, from the JSON. The leading line feed requires the message to begin on a
  // line of its own, after the progress line.
  EXPECT_TRUE(outcome.Err.ends_with("\nquorvan-sim: stopped after " + std::to_string(frontier.size()) + noun +
                                    " the budget is of those only\n"))
      << outcome.Err;
}

}  // namespace
}  // namespace quorvan
