// What quorvan-sim writes beside its results, as a user runs it: the single
// call's CSV line, what a stop leaves on standard error, the edge of a
// strategy that never loses, the sweep's CSV columns, table cells and jobs,
// the decimal mark and the counts in its texts.

#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
using testing::WriteBytes;
using namespace std::chrono_literals;


// Works on a copy of first, so one strategy or base list can serve several calls with different
// endings.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Returns only lines that end in a newline: "a\nb" gives just "a", and an empty text gives no
// lines. The size checks below therefore also notice a last line left without its newline.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  // The body moves begin past the newline before the loop's step searches again, so each newline
  // is found once.
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

// Splits at each comma and knows nothing of quotes, so it suits only rows whose fields hold no
// comma. Empty fields are kept: "50,done,,100" gives four, which keeps the column positions used
// below right.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (std::size_t end = line.find(','); end != std::string::npos; end = line.find(',', begin)) {
    fields.push_back(line.substr(begin, end - begin));
    begin = end + 1;
  }
  // The rest after the last comma is always added, so there is one field more than there are
  // commas, and an empty line gives one empty field.
  fields.push_back(line.substr(begin));
  return fields;
}

// Runs each strategy once alone and once as a sweep over a single value equal to the default. The
// two CSV files must then differ only by the swept column in front.
TEST(QuorvanSimOutputs, SingleCallCsvLineIsTheRowOfASweepOfThatOnePoint) {
  const TTemporaryDirectory directory;
  const auto list = directory / "trades.csv";
  WriteBytes(list, "Profit\n120.50\n-80\n45.25\n-130\n60\n");
  const std::vector<std::vector<std::string>> strategies = {
      // The call: every statistic was 0 without --details.
      {"--perc-wins", "35", "--seed", "1"},
      // Lots by the balance, often ruined: the interval and the median move.
      {"--sizing", "simple", "--perc-wins", "40", "--runs", "500", "--seed", "2"},
      // No loss: Kelly and its multiple are empty, not 0.
      {"--avg-loss", "0", "--runs", "300", "--seed", "3"},
      // A trade list, the deposit rule and a goal.
      {"--trade-list", list.string(), "--ruin", "deposit", "--goal", "20", "--runs", "400", "--seed", "4"},
  };
  for (const std::vector<std::string>& strategy : strategies) {
    const auto single = directory / "single.csv";
    const auto sweep = directory / "sweep.csv";
    const TProcessOutcome call = Sim(Joined(strategy, {"--csv", single.string()}));
    ASSERT_EQ(call.ExitCode, 0) << call.Err;
    // The CSV's statistics show nowhere else: the printed results stay the four lines.
    EXPECT_EQ(call.Out, Sim(strategy).Out) << strategy.front();
    // max-lots is left at its default by every strategy.
    ASSERT_EQ(Sim(Joined(strategy, {"--sweep", "max-lots=100", "--csv", sweep.string()})).ExitCode, 0);

    const std::vector<std::string> callLines = Lines(ReadBytes(single));
    const std::vector<std::string> sweepLines = Lines(ReadBytes(sweep));
    // Asserted, not expected, because the lines are indexed next: one header and one row in either
    // file.
    ASSERT_EQ(callLines.size(), 2U);
    ASSERT_EQ(sweepLines.size(), 2U);
    // The sweep puts its own column first. A single row "done,..." becomes "100,done,..." and the
    // header gains "max-lots," in the same place.
    EXPECT_EQ("max-lots," + callLines[0], sweepLines[0]);
    EXPECT_EQ("100," + callLines[1], sweepLines[1]) << strategy.front();
    const std::vector<std::string> fields = Fields(callLines[1]);
    EXPECT_EQ(fields[0], "done");
    // The median ending balance is never 0 for these strategies.
    EXPECT_NE(fields[9], "0") << callLines[1];
  }
}

// Interrupts a long call and compares its two accounts of the stop: the completed count is read
// from the CSV and then looked for in the message on standard error.
TEST(QuorvanSimOutputs, AStopSaysOnStandardErrorHowManyRunsWereCarriedOut) {
  const TTemporaryDirectory directory;
  const auto csv = directory / "one.csv";
  // Long runs that are never ruined, so the interrupt arrives mid-run.
  TChildProcess child(kSim, TProcessSetup{{"--progress", "--runs", "1000", "--trades", "1000000", "--max-drawdown",
                                           "100", "--seed", "11", "--csv", csv.string()},
                                          kPlainLocale,
                                          std::nullopt});
  // The signal has to wait for the bar. By default SIGINT ends a process, so one sent before the
  // program catches it would leave no results to check.
  ASSERT_TRUE(child.WaitForStderr(1, 30s)) << "the bar is drawn once Ctrl-C is caught";
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(60s);
  // Checked before the exit code, so that a child that never stopped is reported as that and not
  // as a wrong code.
  ASSERT_FALSE(outcome.TimedOut);
  // A stop asked for by the user, with its results printed, is no failure.
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  EXPECT_EQ(Lines(outcome.Out).size(), 4U) << outcome.Out;

  // at() throws if the row is missing, which fails the test instead of reading past the end of the
  // list.
  const std::vector<std::string> fields = Fields(Lines(ReadBytes(csv)).at(1));
  // The columns start with status, error, runs and runs_completed, so field 2 is the count asked
  // for and field 3 the count carried out.
  EXPECT_EQ(fields[0], "stopped");
  EXPECT_EQ(fields[2], "1000");
  const std::string& completed = fields[3];
  // Shows that the interrupt really came in time; with all 1000 runs done the test would prove
  // nothing about a stop.
  EXPECT_LT(std::stoi(completed), 1000);
  // The leading newline requires the message to start on a line of its own, after the bar.
  EXPECT_TRUE(outcome.Err.ends_with("\nquorvan-sim: stopped after " + completed + " of 1000 runs\n")) << outcome.Err;
}

// Kelly's formula uses the ratio of the average win to the average loss and divides by it. Without
// a loss the ratio has no value; without a win it is 0 and cannot be divided by. The fraction is
// undefined on both sides, and only has_edge tells them apart.
TEST(QuorvanSimOutputs, AStrategyThatNeverLosesHasAnEdgeAndNoKellyFraction) {
  const TTemporaryDirectory directory;
  const auto winsOnly = directory / "wins.csv";
  WriteBytes(winsOnly, "12.5\n30\n4\n");
  const auto lossesOnly = directory / "losses.csv";
  // The 0 is there on purpose: a trade that breaks even must not count as a win, or the reason
  // given would be wrong.
  WriteBytes(lossesOnly, "-12.5\n0\n-4\n");
  const struct {
    std::vector<std::string> Arguments;
    bool Edge;
    const char* Reason;
  } cases[] = {
      {{"--avg-loss", "0"}, true, "a losing trade loses nothing"},
      {{"--trade-list", winsOnly.string()}, true, "no trade of the list loses"},
      {{"--trade-list", lossesOnly.string()}, false, "no trade of the list wins"},
      {{"--avg-profit", "0"}, false, "a winning trade wins nothing"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> arguments = Joined(c.Arguments, {"--runs", "100", "--trades", "20", "--seed", "1"});
    // The same arguments are run twice, as JSON and as text, so that both forms are held to the
    // same reason.
    const TProcessOutcome json = Sim(Joined(arguments, {"--details", "--json"}));
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    const auto parsed = nlohmann::json::parse(json.Out);
    // The parsed document is const, and there the library's [] does not add a missing key but
    // requires that it exists. Names used here must be ones the program writes.
    const auto& risk = parsed["statistics"]["trade_risk"];
    EXPECT_EQ(risk["has_edge"], c.Edge) << c.Reason;
    // Null is wanted, not 0: a Kelly fraction of 0 would be a result, while here there is none.
    EXPECT_TRUE(risk["kelly_percent"].is_null()) << c.Reason;
    EXPECT_EQ(risk["kelly_reason"], c.Reason);
    const TProcessOutcome text = Sim(Joined(arguments, {"--details"}));
    EXPECT_NE(text.Out.find("Kelly fraction: not defined, " + std::string(c.Reason) + "\n"), std::string::npos)
        << text.Out;
  }
}

TEST(QuorvanSimOutputs, SweptRunsHaveAColumnOfTheirOwnBesideTheRunsUsed) {
  const TTemporaryDirectory directory;
  const auto csv = directory / "runs.csv";
  const TProcessOutcome outcome =
      Sim({"--sweep", "runs=50,200", "--trades", "10", "--seed", "1", "--csv", csv.string(), "--no-progress"});
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  const std::vector<std::string> lines = Lines(ReadBytes(csv));
  ASSERT_EQ(lines.size(), 3U);
  const std::vector<std::string> header = Fields(lines[0]);
  // A set drops repeats, so the sizes agree only if no column name occurs twice. Sweeping runs is
  // the case at risk, as the CSV has a runs column of its own.
  EXPECT_EQ(std::set<std::string>(header.begin(), header.end()).size(), header.size()) << lines[0];
  EXPECT_TRUE(lines[0].starts_with("sweep_runs,status,error,runs,runs_completed,")) << lines[0];
  // The text as swept, then the count the point used after the clamp.
  EXPECT_TRUE(lines[1].starts_with("50,done,,100,100,")) << lines[1];
  // 200 is not changed by the clamp, so both columns show it, while the 50 above was raised to
  // 100.
  EXPECT_TRUE(lines[2].starts_with("200,done,,200,200,")) << lines[2];

  // Another swept input keeps its own name.
  ASSERT_EQ(Sim({"--sweep", "trades=10,20", "--seed", "1", "--runs", "100", "--csv", csv.string()}).ExitCode, 0);
  // The second sweep writes to the same path, so this also needs the old content to be replaced,
  // not added to.
  EXPECT_TRUE(ReadBytes(csv).starts_with("trades,status,error,runs,")) << ReadBytes(csv);
}

// Runs one seeded sweep with a single job and with far more jobs than threads. The results must be
// the same to the byte, and only standard error may differ.
TEST(QuorvanSimOutputs, MoreJobsThanHardwareThreadsAreSaidOnceAndChangeNothing) {
  const std::vector<std::string> sweep = {
      "--sweep", "deposit=1000:4000:1000", "--runs", "200", "--trades", "50", "--seed", "5", "--json"};
  const TProcessOutcome one = Sim(Joined(sweep, {"--jobs", "1"}));
  ASSERT_EQ(one.ExitCode, 0) << one.Err;
  EXPECT_EQ(one.Err, "");
  // 1024 is the documented most, above the threads of any machine this runs on.
  const TProcessOutcome most = Sim(Joined(sweep, {"--jobs", "1024"}));
  ASSERT_EQ(most.ExitCode, 0) << most.Err;
  // Holds only while a point's numbers do not depend on the job that computes it or on the order
  // in which points finish.
  EXPECT_EQ(most.Out, one.Out);
  EXPECT_EQ(most.Err.find("TBB"), std::string::npos) << most.Err;
  // The comparison stops before the thread count, which differs from machine to machine.
  EXPECT_TRUE(most.Err.starts_with("quorvan-sim: --jobs 1024 is more than the ")) << most.Err;
  // One line for the whole call, though the sweep has several points.
  EXPECT_EQ(Lines(most.Err).size(), 1U) << most.Err;
}

TEST(QuorvanSimOutputs, SweepTableWritesControlBytesOfListedValuesEscaped) {
  // The commas make three values: two escape sequences that would clear and colour a terminal, a 7
  // and 00 parted by a carriage return, and a plain 700 that converts.
  const TProcessOutcome outcome = Sim({"--sweep", "per-lot=\x1b[2J\x1b[31m,7\r00,700", "--runs", "100", "--seed", "1"});
  ASSERT_EQ(outcome.ExitCode, 1) << "two values do not convert: " << outcome.Err;
  for (const char c : outcome.Out) {
    // Where char is signed, a byte of 0x80 or more is negative and fails this test as well, so the
    // whole output has to be plain ASCII.
    EXPECT_TRUE(c == '\n' || (c >= ' ' && c != 0x7F)) << "control byte " << static_cast<int>(c) << " in\n"
                                                      << outcome.Out;
  }
  // The newline in front and the blank behind place the escaped text in the first cell of a table
  // row; the next check finds it again in the error message.
  EXPECT_NE(outcome.Out.find("\n\\x1B[2J\\x1B[31m "), std::string::npos) << outcome.Out;
  EXPECT_NE(outcome.Out.find(" error: '\\x1B[2J\\x1B[31m' is not a valid integer value.\n"), std::string::npos)
      << outcome.Out;
  EXPECT_NE(outcome.Out.find("7\\x0D00"), std::string::npos) << outcome.Out;
}

TEST(QuorvanSimOutputs, DecimalSeparatorIsACharacterThatCannotBePartOfTheNumber) {
  // With the other inputs at their defaults, an average profit of 56 gives 15.5 per trade, a text
  // in which the mark shows.
  const std::vector<std::string> base = {"--avg-profit", "56", "--runs", "100", "--trades", "10", "--seed", "1"};
  const struct {
    const char* Mark;
    const char* Reason;
  } refused[] = {
      {"5", "a digit: 15.5 would read 1555"},
      {"0", "a digit"},
      {"-", "a sign"},
      {"+", "a sign"},
      {"E", "the exponent of 1E-5"},
      {"n", "a letter of NAN"},
      {" ", "a blank"},
      {"\t", "a control character"},
      {"", "no character"},
      {",,", "two characters"},
  };
  for (const auto& c : refused) {
    const TProcessOutcome outcome = Sim(Joined(base, {"--decimal-separator", c.Mark}));
    // A refused mark is a usage error, so the call ends with 2 and prints no results.
    EXPECT_EQ(outcome.ExitCode, 2) << c.Reason;
    EXPECT_NE(outcome.Err.find("--decimal-separator takes one character that is no digit, letter, sign, blank or "
                               "control character"),
              std::string::npos)
        << c.Reason << ": " << outcome.Err;
    EXPECT_EQ(outcome.Out, "") << c.Reason;
  }
  // A byte of 0x80 or more is the 8-bit text's character, as the window has it.
  for (const auto& [mark, text] : std::vector<std::pair<std::string, std::string>>{
           {",", "15,5"}, {"'", "15'5"}, {";", "15;5"}, {"\xB7", "15\u00B75"}}) {
    // The mark \xB7 is passed as a single byte, which is not valid UTF-8 alone. The JSON must hold
    // the character U+00B7 instead, as the expected text does.
    const TProcessOutcome outcome = Sim(Joined(base, {"--decimal-separator", mark, "--details", "--json"}));
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    // Parsing is a check in itself: a number written with the comma as its mark, such as 15,5,
    // would not be valid JSON and would throw.
    const auto json = nlohmann::json::parse(outcome.Out);
    // The JSON's numbers keep their point; only the texts take the mark.
    EXPECT_TRUE(json["statistics"]["ending_balance"]["mean"].is_number()) << mark;
    EXPECT_NE(outcome.Out.find("\"balance_sum\":"), std::string::npos);
    // This field is a string, which is why it carries the mark while the mean above stays a
    // number.
    EXPECT_EQ(json["profit_per_trade"], text);
  }
}

// Sets the list's length, the trades per run and the number of points to 1 in turn, looks for the
// singular in the printed text and on the pages, then searches all three texts for a wrong plural.
TEST(QuorvanSimOutputs, ACountOfOneTakesTheSingular) {
  const TTemporaryDirectory directory;
  const auto list = directory / "one.csv";
  WriteBytes(list, "25\n");
  const auto report = directory / "one.html";
  // Two separate counts are 1 here: the list has one trade, and --trades makes each run one trade
  // long. The page shows both, and they are checked separately.
  const TProcessOutcome call = Sim({"--trade-list", list.string(), "--trades", "1", "--runs", "100", "--seed", "1",
                                    "--details", "--report", report.string()});
  ASSERT_EQ(call.ExitCode, 0) << call.Err;
  EXPECT_NE(call.Out.find("Trade list: 1 trade, "), std::string::npos) << call.Out;
  const std::string page = ReadBytes(report);
  EXPECT_NE(page.find("100 runs of 1 trade,"), std::string::npos);
  EXPECT_NE(page.find("</span>, 1 trade;"), std::string::npos);

  const auto sweepReport = directory / "sweep.html";
  // One swept value still makes a sweep, so its report counts a single point.
  ASSERT_EQ(Sim({"--sweep", "deposit=3000", "--runs", "100", "--seed", "1", "--report", sweepReport.string()}).ExitCode,
            0);
  const std::string sweepPage = ReadBytes(sweepReport);
  EXPECT_NE(sweepPage.find("1 point over"), std::string::npos);
  for (const std::string& text : {call.Out, page, sweepPage}) {
    // The blank or > in front ties the match to a count of exactly 1; without it "21 trades" would
    // be taken for an error.
    for (const char* wrong : {" 1 trades", " 1 runs", " 1 points", ">1 trades", ">1 points"}) {
      EXPECT_EQ(text.find(wrong), std::string::npos) << wrong;
    }
  }
}

}  // namespace
}  // namespace quorvan
