// quorvan-sim as a user runs it: the real binary, its output and exit code,
// checked against what the core itself gives for the same inputs and seed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "exact/ExactRuinRisk.h"
#include "simulation/DerivedResults.h"
#include "simulation/NumberTexts.h"
#include "simulation/ResultTexts.h"
#include "simulation/RuinSimulator.h"
#include "statistics/EquityFan.h"
#include "statistics/RunRecorder.h"
#include "statistics/RunStatistics.h"
#include "tests/cli/ChildProcess.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "texts/PercentText.h"

namespace quorvan {
namespace {

using testing::kSim;
using testing::kPlainLocale;
using testing::Sim;
using testing::RunProcess;
using testing::TChildProcess;
using testing::TProcessOutcome;
using testing::TProcessSetup;
using testing::ReadBytes;
using testing::TTemporaryDirectory;
using testing::WriteBytes;
using namespace std::chrono_literals;


// Stands in for the user when a call is replayed in the test's own process: it gives the sizing
// mode and asks for a stop once a set number of runs is done. The interrupt tests pass the count
// that the program reported, and so get the core's result for exactly those runs.
class TScriptedHost final : public TSimulationHost {
public:
  TScriptedHost(TSizingMode mode, std::int32_t stopAfter) : mode_(mode), stopAfter_(stopAfter) {}
  TSizingMode SizingMode() override { return mode_; }
  // With stopAfter 3, the end of run index 2 sets finished_ to 3 and the next question is answered
  // with yes. The default of INT32_MAX lies far above the largest run count of 1000000, so it
  // stands for no stop.
  bool StopRequested() override { return finished_ >= stopAfter_; }
  // The index counts from zero, hence the one added to turn it into a number of runs.
  void RunFinished(std::int32_t index) override { finished_ = index + 1; }

private:
  TSizingMode mode_;
  std::int32_t stopAfter_;
  std::int32_t finished_ = 0;
};

struct TCoreRun {
  TSimulationResult Result;
  TResultTexts Texts;
};

// What the core gives, with the run count already clamped in `params`.
TCoreRun Core(const TSimulationParams& params, TSizingMode mode, std::uint32_t seed,
              std::int32_t stopAfter = INT32_MAX, char separator = '.') {
  // The fixed clock supplies the seed where the program could otherwise take it from the time. The
  // generator and the host are created anew for each call, so one replay leaves nothing behind
  // that could change the next.
  const TFixedSeedClock clock(seed);
  TScriptedHost host(mode, stopAfter);
  TTradeRandom random;
  TCoreRun run;
  run.Result = TRuinSimulator(clock).Run(params, host, random);
  // The parameters are needed again for the texts, because the return is a share of the deposit
  // and the profit per trade follows from the inputs, not from the runs.
  run.Texts = MakeResultTexts(run.Result, params, separator);
  return run;
}

// Holds what one replay gives at each level of detail. Exact may be without a figure, in which
// case its Reason tells why, and the tests compare that reason with the program's.
struct TCoreDetails {
  TCoreRun Run;
  std::vector<TRunRecord> Records;
  TRunStatistics Statistics;
  TExactRuinRisk Exact;
};

// The core's run keeping every record, with the statistics and the exact
// risk that --details reports.
TCoreDetails CoreDetails(const TSimulationParams& params, TSizingMode mode, std::uint32_t seed,
                         std::int32_t stopAfter = INT32_MAX) {
  const TFixedSeedClock clock(seed);
  TScriptedHost host(mode, stopAfter);
  TTradeRandom random;
  // The recorder gets the number of runs asked for. After a stop it holds fewer records, and the
  // statistics are taken over those.
  TRunRecorder recorder(params.NumRuns);
  TCoreDetails core;
  core.Run.Result = TRuinSimulator(clock).Run(params, host, random, recorder);
  core.Run.Texts = MakeResultTexts(core.Run.Result, params, '.');
  // The records are copied because the recorder is local to this function and the caller reads
  // them after it is gone.
  core.Records.assign(recorder.Records().begin(), recorder.Records().end());
  core.Statistics = ComputeRunStatistics(recorder.Records(), params, core.Run.Result);
  core.Exact = ComputeExactRuinRisk(params, mode);
  return core;
}

// The equity fan's bands of the core's run.
std::vector<TEquityBand> CoreBands(const TSimulationParams& params, TSizingMode mode, std::uint32_t seed,
                                   std::int32_t stopAfter = INT32_MAX) {
  const TFixedSeedClock clock(seed);
  TScriptedHost host(mode, stopAfter);
  TTradeRandom random;
  // The fan takes the recorder's place in the run, so the bands need a replay of their own. The
  // same seed, mode and stop make it the same series of runs as the one in CoreDetails.
  TEquityFanRecorder fan(params);
  static_cast<void>(TRuinSimulator(clock).Run(params, host, random, fan));
  return fan.Bands();
}

// Requires the whole text to be a number: "1.5x" stops at the x and is reported, as is an empty
// field. std::from_chars ignores the locale and gives the nearest double, which the comparisons
// bit for bit rest on. After a failure the caller still gets a value and goes on.
double ReadDouble(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// Text that is no number leaves the starting value of -1, which is neither a run index nor a count
// of trades, so the caller's own comparison fails as well.
std::int64_t ReadInteger(std::string_view text) {
  std::int64_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// Keeps empty parts and returns at least one: "a,,b" gives three parts and "a\n" gives "a" and an
// empty one. FileLines removes that last empty part, while the test of the details block counts
// it.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (std::size_t end = text.find(separator); end != std::string::npos; end = text.find(separator, begin)) {
    parts.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  parts.push_back(text.substr(begin));
  return parts;
}

// The lines of a file that ends with a line feed, without their ends.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
  const std::string text = ReadBytes(file);
  EXPECT_TRUE(text.ends_with("\n")) << file;
  std::vector<std::string> lines = Split(text, '\n');
  // The part after the final line feed is empty and is no line. Split returns at least one part
  // even for an empty file, so there is something to remove in that case too.
  lines.pop_back();
  return lines;
}

// The fields are read back as numbers and compared for equality, so the file must hold enough
// digits to restore each double. An ASSERT in a helper like this one ends the helper and not the
// test that called it; it protects the indexing that follows.
void ExpectBandsCsvHoldsBands(const std::filesystem::path& file, const std::vector<TEquityBand>& bands) {
  const std::vector<std::string> lines = FileLines(file);
  ASSERT_EQ(lines.size(), bands.size() + 1);
  EXPECT_EQ(lines[0], "trade,p5,p25,p50,p75,p95");
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const std::vector<std::string> fields = Split(lines[i + 1], ',');
    ASSERT_EQ(fields.size(), 6U) << lines[i + 1];
    const TEquityBand read{.Trade = static_cast<std::int32_t>(ReadInteger(fields[0])),
                           .P5 = ReadDouble(fields[1]),
                           .P25 = ReadDouble(fields[2]),
                           .P50 = ReadDouble(fields[3]),
                           .P75 = ReadDouble(fields[4]),
                           .P95 = ReadDouble(fields[5])};
    EXPECT_EQ(read, bands[i]) << lines[i + 1];
  }
}

// The runs file read back: every field equals the core's record bit for bit.
void ExpectRunsCsvHoldsRecords(const std::filesystem::path& file, const std::vector<TRunRecord>& records) {
  const std::vector<std::string> lines = FileLines(file);
  ASSERT_EQ(lines.size(), records.size() + 1);
  EXPECT_EQ(lines[0], "run,ending_balance,ruined,trades,max_drawdown_percent");
  for (std::size_t run = 0; run < records.size(); ++run) {
    const std::vector<std::string> fields = Split(lines[run + 1], ',');
    ASSERT_EQ(fields.size(), 5U) << lines[run + 1];
    const TRunRecord& record = records[run];
    // Runs are numbered from zero in the file, so the row of index run stands at line run + 1,
    // after the header.
    EXPECT_EQ(ReadInteger(fields[0]), static_cast<std::int64_t>(run));
    // Comparing the bits is stricter than comparing the values: it tells -0 from 0, which == takes
    // as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ReadDouble(fields[1])), std::bit_cast<std::uint64_t>(record.EndingBalance))
        << lines[run + 1];
    EXPECT_EQ(fields[2], record.Ruined ? "1" : "0");
    EXPECT_EQ(ReadInteger(fields[3]), record.Trades);
    // The record holds the drawdown as a share and the file as a percentage, 0.25 against 25. The
    // factor is applied here to the double itself, so the product has the same rounding as the one
    // expected in the file.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ReadDouble(fields[4])),
              std::bit_cast<std::uint64_t>(100.0 * record.MaxDrawdown))
        << lines[run + 1];
  }
}

// Cuts the number out of the raw JSON text and reads it with std::from_chars, so that the bits
// compared come from the printed digits and not through a JSON library's own conversion. For
// "balance_sum":12.5, the text taken is 12.5, up to the comma or the closing brace.
double RawBalanceSum(const std::string& json) {
  const std::string key = "\"balance_sum\":";
  const std::size_t begin = json.find(key);
  EXPECT_NE(begin, std::string::npos) << json;
  // If the key is missing, the start is set to the end of the text. The substring is then empty
  // and the next check fails with a message, where an offset past the end would throw.
  const std::size_t start = begin == std::string::npos ? json.size() : begin + key.size();
  const std::string text = json.substr(start, json.find_first_of(",}", start) - start);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// The JSON output holds exactly the core's outcome and texts.
void ExpectJsonMatchesCore(const TProcessOutcome& outcome, const TCoreRun& core, std::uint32_t seed,
                           std::int32_t runsRequested, const std::string& expectedErr = "") {
  // Without success there may be no JSON at all, so this check has to come before the parsing,
  // which throws on empty text.
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  EXPECT_EQ(outcome.Err, expectedErr);
  const auto json = nlohmann::json::parse(outcome.Out);
  EXPECT_EQ(json["seed"], seed);
  // The count requested is the one after clamping: for --runs 5 both the JSON and the parameters
  // of that case say 100.
  EXPECT_EQ(json["runs_requested"], runsRequested);
  EXPECT_EQ(json["runs_completed"], core.Result.RunsCompleted);
  // A stop is derived from the two counts, so the helper serves complete and interrupted calls
  // alike.
  EXPECT_EQ(json["stopped"], core.Result.RunsCompleted < runsRequested);
  EXPECT_EQ(json["ruined_runs"], core.Result.RuinedRuns);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(RawBalanceSum(outcome.Out)),
            std::bit_cast<std::uint64_t>(core.Result.BalanceSum));
  EXPECT_EQ(json["risk_of_ruin"], core.Texts.RiskOfRuinText);
  EXPECT_EQ(json["balance"], core.Texts.BalanceText);
  EXPECT_EQ(json["return"], core.Texts.ReturnText);
  EXPECT_EQ(json["profit_per_trade"], core.Texts.ProfitPerTradeText);
}

// The complete standard output of a plain call. The tests compare it for equality, so a line added
// to the report for a call without extra options would break them.
std::string TextReportOf(const TResultTexts& texts) {
  return "Profit/trade: " + texts.ProfitPerTradeText + "\nRisk of ruin: " + texts.RiskOfRuinText +
         "\nBalance: " + texts.BalanceText + "\nReturn: " + texts.ReturnText + "\n";
}

TEST(QuorvanSim, DefaultsWithAFixedSeedGiveTheCoresResult) {
  const TCoreRun core = Core(TSimulationParams{}, TSizingMode::smNone, 20240601);

  const TProcessOutcome text = Sim({"--seed", "20240601"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Out, TextReportOf(core.Texts));
  EXPECT_EQ(text.Err, "");

  // Uses the form with an equals sign where the call above had a blank, so both spellings are
  // covered by the same expected result.
  const TProcessOutcome json = Sim({"--seed=20240601", "--json"});
  ExpectJsonMatchesCore(json, core, 20240601, 10000);
  EXPECT_EQ(nlohmann::json::parse(json.Out)["sizing"], "none");
}

struct TModeCase {
  const char* Name;
  std::vector<std::string> Arguments;
  TSimulationParams Params;
  TSizingMode Mode;
  std::uint32_t Seed;
  // What standard error holds: the note of a clamped run count.
  std::string Err = "";
};

// Names a table case in test listings instead of dumping its bytes.
template <typename TCase>
  requires requires(const TCase& c) { c.Name; }
// GoogleTest finds this function through the namespace of the case type. The constraint limits it
// to types with a Name, so other values keep their usual printing.
void PrintTo(const TCase& c, std::ostream* out) {
  *out << c.Name;
}

// Starts from the default parameters, so a case lists only what its arguments change, and an
// option that wrongly touched another field would show as a different result.
TSimulationParams With(std::function<void(TSimulationParams&)> change) {
  TSimulationParams params;
  change(params);
  return params;
}

// Params is worked out by hand from Arguments, so each case checks the reading of the options as
// well as the run. The automatic case has a switch of 4000 above the deposit of 3000, so its runs
// begin below the switch and can cross it.
const TModeCase kModeCases[] = {
    {"Simple",
     {"--sizing", "simple", "--per-lot=500", "--max-lots", "20", "--runs", "300", "--seed", "7"},
     With([](TSimulationParams& p) { p.PerLot = 500, p.MaxLots = 20, p.NumRuns = 300; }),
     TSizingMode::smSimple,
     7},
    {"AutomaticAcrossTheSwitch",
     {"--sizing=automatic", "--switch", "4000", "--per-lot", "300", "--max-lots", "50", "--runs", "250", "--trades",
      "200", "--seed", "99"},
     With([](TSimulationParams& p) { p.Switch = 4000, p.PerLot = 300, p.MaxLots = 50, p.NumRuns = 250, p.NumTrades = 200; }),
     TSizingMode::smAutomatic,
     99},
    {"FieldTextsAsTheWindowReadsThem",
     {"--deposit", " 2500", "--avg-profit", "$40", "--perc-wins", "+45", "--max-drawdown", "0x14", "--avg-loss",
      "007", "--runs", "150", "--seed", "4294967295"},
     With([](TSimulationParams& p) {
       // The texts come to these numbers as follows: "$40" is hexadecimal, 4 x 16 = 64, and "0x14"
       // is 16 + 4 = 20, while "007" is plain 7. A leading blank and a plus sign are accepted. The
       // seed of this case, 4294967295, is the largest that fits 32 bits.
       p.Deposit = 2500, p.AvgProfit = 64, p.PercWins = 45, p.MaxDrawdown = 20, p.AvgLoss = 7, p.NumRuns = 150;
     }),
     TSizingMode::smNone,
     4294967295U},
    {"RunCountClampedTo100",
     {"--runs", "5", "--trades", "40", "--seed", "2"},
     With([](TSimulationParams& p) { p.NumRuns = 100, p.NumTrades = 40; }),
     TSizingMode::smNone,
     2,
     "quorvan-sim: the run count is kept within 100..1000000: 5 -> 100\n"},
};

class QuorvanSimModes : public ::testing::TestWithParam<TModeCase> {};

TEST_P(QuorvanSimModes, MatchTheCoreBitForBit) {
  const TModeCase& testCase = GetParam();
  std::vector<std::string> arguments = testCase.Arguments;
  arguments.push_back("--json");
  const TProcessOutcome outcome = Sim(arguments);
  // The run count passed is the one from the parameters and not from the arguments, which differ
  // in the clamped case; there the note on standard error is expected too.
  ExpectJsonMatchesCore(outcome, Core(testCase.Params, testCase.Mode, testCase.Seed), testCase.Seed,
                        testCase.Params.NumRuns, testCase.Err);
}

TEST_P(QuorvanSimModes, RunsCsvHoldsTheCoresRecordsAndTheResultsStayTheSame) {
  const TModeCase& testCase = GetParam();
  const TTemporaryDirectory directory;
  std::vector<std::string> arguments = testCase.Arguments;
  // A call with text output this time: asking for the file must leave the report as it is, without
  // a word about the file, and must not change the random numbers the runs draw.
  arguments.insert(arguments.end(), {"--runs-csv", (directory / "runs.csv").string()});
  const TProcessOutcome outcome = Sim(arguments);
  const TCoreDetails core = CoreDetails(testCase.Params, testCase.Mode, testCase.Seed);
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  EXPECT_EQ(outcome.Out, TextReportOf(core.Run.Texts));
  ExpectRunsCsvHoldsRecords(directory / "runs.csv", core.Records);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Inputs, QuorvanSimModes, ::testing::ValuesIn(kModeCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TFailureCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Stderr;
};

// Two cases have two bad fields each and so fix the order of conversion: the message names --runs
// and --trades although --deposit is bad as well. " 12 " is refused where " 2500" is accepted
// above, so it is the blank at the end that counts. A zero per lot divides 3000 by 0, and with a
// zero deposit it is 0 by 0, which has a message of its own.
const TFailureCase kFailureCases[] = {
    {"EmptyField", {"--max-lots", ""}, "quorvan-sim: --max-lots: '' is not a valid integer value.\n"},
    {"RunsConvertedFirst", {"--deposit", "abc", "--runs", "x"}, "quorvan-sim: --runs: 'x' is not a valid integer value.\n"},
    {"TradesBeforeDeposit", {"--deposit", "abc", "--trades", "5.0"},
     "quorvan-sim: --trades: '5.0' is not a valid integer value.\n"},
    {"BlanksKept", {"--switch", " 12 "}, "quorvan-sim: --switch: ' 12 ' is not a valid integer value.\n"},
    {"ControlCharactersShownEscaped", {"--deposit", "a\nb\x1b[31m"},
     "quorvan-sim: --deposit: 'a\\x0Ab\\x1B[31m' is not a valid integer value.\n"},
    {"WholePercentOnly", {"--perc-wins", "45.5"}, "quorvan-sim: --perc-wins: '45.5' is not a valid integer value.\n"},
    {"LotsOfAZeroPerLot", {"--sizing", "simple", "--per-lot", "0"}, "Floating point division by zero.\n"},
    {"ZeroOverZero", {"--sizing", "simple", "--per-lot", "0", "--deposit", "0"}, "Invalid floating point operation.\n"},
    {"ReturnOnAZeroDeposit", {"--deposit", "0", "--runs", "100", "--trades", "10", "--seed", "1"},
     "Floating point division by zero.\n"},
};

class QuorvanSimFailures : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(QuorvanSimFailures, PrintTheErrorBoxTextAndExit1) {
  const TProcessOutcome outcome = Sim(GetParam().Arguments);
  // Exit code 1 means that the options were understood but a value could not be converted or the
  // arithmetic failed. A call that is itself wrong ends with 2, and the usage text is then
  // printed, which is absent here.
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_EQ(outcome.Err, GetParam().Stderr);
  EXPECT_EQ(outcome.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, QuorvanSimFailures, ::testing::ValuesIn(kFailureCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// Such inputs run as the window runs them: 150% wins plays every trade as a
// win, the same runs as 100%, and only the line on standard error differs
// (and Profit/trade, which takes the percentage as given).
TEST(QuorvanSim, InputsNoStrategyMeansRunWithAWarningEach) {
  const TProcessOutcome warned = Sim({"--perc-wins", "150", "--avg-loss", "-25", "--runs", "200", "--seed", "3"});
  const TProcessOutcome plain = Sim({"--perc-wins", "100", "--avg-loss", "-25", "--runs", "200", "--seed", "3"});
  ASSERT_EQ(warned.ExitCode, 0) << warned.Err;
  EXPECT_EQ(warned.Err,
            "quorvan-sim: --perc-wins 150: every trade wins, as at 100, but Profit/trade takes it as given\n"
            "quorvan-sim: --avg-loss -25: a losing trade makes money\n");
  // Cuts each output at its first line feed, which drops the Profit/trade line, the one result
  // that may differ between 150 and 100.
  EXPECT_EQ(warned.Out.substr(warned.Out.find('\n')), plain.Out.substr(plain.Out.find('\n')));
  EXPECT_EQ(plain.Err, "quorvan-sim: --avg-loss -25: a losing trade makes money\n");

  // A sweep says each line once, for the points it holds for.
  const TProcessOutcome sweep = Sim({"--sweep", "perc-wins=98:104:2", "--runs", "100", "--seed", "3", "--no-progress"});
  ASSERT_EQ(sweep.ExitCode, 0) << sweep.Err;
  // The range 98:104:2 gives the points 98, 100, 102 and 104. A warning comes for the two above
  // 100 and not for 100 itself, where the percentage is still a real one.
  EXPECT_EQ(sweep.Err, "quorvan-sim: --perc-wins 102: every trade wins, as at 100, but Profit/trade takes it as given\n"
                       "quorvan-sim: --perc-wins 104: every trade wins, as at 100, but Profit/trade takes it as given\n");
}

TEST(QuorvanSim, UsageErrorsExit2WithAShortMessage) {
  // The seeds -1 and 4294967296 lie just outside the 32-bit range on either side. The list also
  // has options without their value, switches given a value, a mode in the wrong case, empty file
  // names, and a separator that is not exactly one byte.
  const std::vector<std::vector<std::string>> usageErrors = {
      {"--foo"},
      {"--deposit"},
      {"3000"},
      {"--sizing", "Simple"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--seed", ""},
      {"--seed", "12x"},
      {"--json=1"},
      {"--decimal-separator", "ab"},
      {"--decimal-separator="},
      {"--settings", "/nonexistent/Quorvan.cfg"},
      {"--settings", "/"},
      {"--details=1"},
      {"--runs-csv"},
      {"--runs-csv="},
      {"--ruin-curve", ""},
  };
  for (const auto& arguments : usageErrors) {
    const TProcessOutcome outcome = Sim(arguments);
    EXPECT_EQ(outcome.ExitCode, 2) << arguments.front();
    EXPECT_EQ(outcome.Out, "");
    EXPECT_TRUE(outcome.Err.starts_with("quorvan-sim: ")) << outcome.Err;
    EXPECT_NE(outcome.Err.find("usage: quorvan-sim"), std::string::npos) << outcome.Err;
  }
  // The argument is a control sequence that would clear a terminal. It must come out as visible
  // text, so that a message cannot act on the screen it is printed on.
  EXPECT_TRUE(Sim({"--sizing", "\x1b[2J"}).Err.starts_with(
      "quorvan-sim: --sizing takes none, simple, automatic, percent or all, not '\\x1B[2J'\nusage: "));
}

TEST(QuorvanSim, SettingsFileThatIsNoRegularFileIsAUsageErrorWithoutWaiting) {
  const TTemporaryDirectory directory;
  // Nothing writes to the FIFO: opening it to read would wait forever.
  const std::string fifo = (directory / "Quorvan.cfg").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // The FIFO would block when opened and /dev/null would read as an empty file. Both must be
  // refused for what they are, with the same message, and a dry run must refuse them too.
  for (const std::string& file : {fifo, std::string("/dev/null")}) {
    const TProcessOutcome outcome = Sim({"--settings", file, "--dry-run"});
    // A program caught in the open shows up here as a timeout, apart from a wrong exit code.
    EXPECT_FALSE(outcome.TimedOut) << file;
    EXPECT_EQ(outcome.ExitCode, 2) << file;
    EXPECT_EQ(outcome.Out, "");
    EXPECT_TRUE(outcome.Err.starts_with("quorvan-sim: cannot read the settings file '" + file + "'\nusage: "))
        << outcome.Err;
  }
}

TEST(QuorvanSim, DryRunPrintsTheTenTextsByteForByteWithoutConverting) {
  // Shows how arguments become texts before any conversion. "--trades=1=2" is split at the first
  // equals sign only, --max-lots takes the next argument even though it looks like an option, and
  // of two --per-lot the later one counts. Fields that are not given print their defaults.
  const TProcessOutcome outcome = Sim({"--dry-run", "--deposit=-5", "--avg-profit", "", "--switch", " x\ty",
                                       "--max-lots", "--runs", "--trades=1=2", "--per-lot", "1", "--per-lot", "2"});
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Err, "");
  EXPECT_EQ(outcome.Out,
            "deposit=-5\navg-profit=\nperc-wins=50\nmax-drawdown=30\navg-loss=25\ntrades=1=2\nruns=10000\n"
            "per-lot=2\nswitch= x\ty\nmax-lots=--runs\n");
}

TEST(QuorvanSim, SettingsFileGivesTheStrategyAndOptionsOverrideIt) {
  const TTemporaryDirectory directory;
  const auto file = (directory / "study.cfg").string();
  // Loaded by the window's rules: first token only, a blank line repeats the
  // token before it.
  WriteBytes(file, "  5000 USD\r\n60\r\n45\r\n\r\n30\r\n200\r\n300\r\n");

  // The option stands before --settings and still wins, so the order on the command line does not
  // matter. The file gives 5000, 60, 45, again 45 for the blank line, then 30, 200 and 300; the
  // last three fields are not in it and keep their defaults.
  const TProcessOutcome dryRun = Sim({"--perc-wins", "55", "--settings", file, "--dry-run"});
  EXPECT_EQ(dryRun.ExitCode, 0);
  EXPECT_EQ(dryRun.Out,
            "deposit=5000\navg-profit=60\nperc-wins=55\nmax-drawdown=45\navg-loss=30\ntrades=200\nruns=300\n"
            "per-lot=1000\nswitch=10000\nmax-lots=100\n");

  const TProcessOutcome run = Sim({"--settings=" + file, "--avg-loss", "20", "--seed", "3", "--json"});
  const TSimulationParams params = With([](TSimulationParams& p) {
    // The drawdown of 45 is the repeated token of the blank line, and the loss of 20 replaces the
    // 30 from the file.
    p.Deposit = 5000, p.AvgProfit = 60, p.PercWins = 45, p.MaxDrawdown = 45, p.AvgLoss = 20, p.NumTrades = 200,
    p.NumRuns = 300;
  });
  ExpectJsonMatchesCore(run, Core(params, TSizingMode::smNone, 3), 3, 300);
}

TEST(QuorvanSim, BalanceBeyond32BitsKeepsEveryDigitInTextAndJson) {
  struct TBalanceCase {
    std::vector<std::string> Arguments;
    std::string Balance;
    const char* Why;
  };
  // The chances of 100 and 0 percent make every run end the same way, so the averages are known
  // without a replay. The second case is 2147483647 + 55, the default profit, and the third is
  // 3000 - 3500000000. Each result lies outside the signed 32-bit range.
  const TBalanceCase cases[] = {
      {{"--avg-profit", "10000000", "--perc-wins", "100", "--trades", "350", "--runs", "100", "--seed", "1"},
       "3500003000", "every run ends at 3000 + 350 x 10000000"},
      {{"--deposit", "2147483647", "--perc-wins", "100", "--trades", "1", "--runs", "100"}, "2147483702",
       "the largest deposit and one win"},
      {{"--avg-loss", "10000000", "--perc-wins", "0", "--trades", "350", "--runs", "100", "--max-drawdown",
        "2147483647", "--seed", "1"},
       "-3499997000", "every run loses, far below zero and never ruined"},
  };
  for (const TBalanceCase& c : cases) {
    const TProcessOutcome text = Sim(c.Arguments);
    ASSERT_EQ(text.ExitCode, 0) << c.Why << text.Err;
    EXPECT_NE(text.Out.find("\nBalance: " + c.Balance + "\n"), std::string::npos) << c.Why << "\n" << text.Out;
    std::vector<std::string> json = c.Arguments;
    json.push_back("--json");
    // The balance is compared as a string: in the JSON it is the text of the report and not a
    // number, so no reader can round it.
    EXPECT_EQ(nlohmann::json::parse(Sim(json).Out)["balance"], c.Balance) << c.Why;
  }
}

TEST(QuorvanSim, ClockSeededRunReportsASeedThatRepeatsIt) {
  const TProcessOutcome first = Sim({"--json", "--runs", "100", "--trades", "50"});
  ASSERT_EQ(first.ExitCode, 0);
  // No seed was given, so this is the one the program took for itself. Passing it on must repeat
  // the output byte for byte, the seed field included.
  const std::uint32_t seed = nlohmann::json::parse(first.Out)["seed"];
  const TProcessOutcome again = Sim({"--json", "--runs", "100", "--trades", "50", "--seed", std::to_string(seed)});
  EXPECT_EQ(again.Out, first.Out);
}

TEST(QuorvanSim, DecimalSeparatorOnlyChangesTheProfitPerTrade) {
  const std::vector<std::string> base = {"--avg-profit", "56", "--runs", "100", "--trades", "10", "--seed", "1"};
  // The extra options go behind the base ones. The list is taken by value, so the base stays as it
  // is for the next call.
  auto with = [&base](std::vector<std::string> extra) {
    extra.insert(extra.begin(), base.begin(), base.end());
    return extra;
  };
  const TProcessOutcome plain = Sim(base);
  // Half of 56 less half of 25 is 28 - 12.5 = 15.5. The profit of 56 is chosen for this fraction,
  // as a whole number would show no separator.
  EXPECT_NE(plain.Out.find("Profit/trade: 15.5\n"), std::string::npos) << plain.Out;

  const TProcessOutcome comma = Sim(with({"--decimal-separator", ","}));
  EXPECT_NE(comma.Out.find("Profit/trade: 15,5\n"), std::string::npos) << comma.Out;
  EXPECT_NE(comma.Out.find("Return: "), std::string::npos);
  // From the risk of ruin on, the two reports must be the same, so the separator may not reach the
  // percentages.
  EXPECT_EQ(comma.Out.substr(comma.Out.find("Risk of ruin")), plain.Out.substr(plain.Out.find("Risk of ruin")));

  // Any one byte is kept in the JSON text, escaped as JSON needs.
  EXPECT_EQ(nlohmann::json::parse(Sim(with({"--decimal-separator", "\"", "--json"})).Out)["profit_per_trade"],
            "15\"5");
  // The byte E9 alone is not valid UTF-8 and could not stand in JSON as it is. It is expected as
  // the character U+00E9, so each byte maps to the code point of the same number.
  EXPECT_EQ(nlohmann::json::parse(Sim(with({"--decimal-separator", "\xe9", "--json"})).Out)["profit_per_trade"],
            "15\u00e95");
}

TEST(QuorvanSim, DecimalSeparatorFollowsTheLocale) {
  // A German locale compiled for this test alone, so that none needs to be
  // installed on the machine.
  const TTemporaryDirectory directory;
  const std::string compile =
      "localedef -i de_DE -f UTF-8 '" + (directory / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  // The test is skipped and not failed where the locale cannot be compiled, as that says nothing
  // about the program.
  if (std::system(compile.c_str()) != 0) GTEST_SKIP() << "localedef or the de_DE source is not available";
  // LOCPATH makes the C library look for locales in the temporary directory. The settings go to
  // the program that is started, and the test's own process keeps its locale.
  const std::vector<std::string> german = {"LOCPATH=" + directory.Path().string(), "LC_ALL=de_DE.UTF-8"};
  const std::vector<std::string> arguments = {"--avg-profit", "56", "--runs", "100", "--trades", "10", "--seed", "1"};

  const TProcessOutcome localised = Sim(arguments, german);
  std::string expected = Sim(arguments).Out;
  // Only the profit per trade follows the locale; the percentages keep their
  // point.
  expected.replace(expected.find("15.5"), 4, "15,5");
  EXPECT_EQ(localised.Out, expected);

  // An explicit separator must win over the one from the locale.
  std::vector<std::string> pinned = arguments;
  pinned.insert(pinned.end(), {"--decimal-separator", "."});
  EXPECT_NE(Sim(pinned, german).Out.find("Profit/trade: 15.5\n"), std::string::npos);
}

TEST(QuorvanSim, ProgressBarGoesToStandardErrorOnlyAndChangesNoResult) {
  const std::vector<std::string> arguments = {"--runs", "300", "--trades", "10", "--seed", "1"};
  const TProcessOutcome quiet = Sim(arguments);
  EXPECT_EQ(quiet.Err, "") << "no bar by default when standard error is not a terminal";

  std::vector<std::string> withBar = arguments;
  withBar.push_back("--progress");
  const TProcessOutcome shown = Sim(withBar);
  EXPECT_EQ(shown.ExitCode, 0);
  EXPECT_EQ(shown.Out, quiet.Out);
  // The bar begins with a carriage return so that each drawing covers the one before. The last
  // must be the full bar with a line feed, or a later message would land on the same line.
  EXPECT_TRUE(shown.Err.starts_with("\r[")) << shown.Err;
  EXPECT_TRUE(shown.Err.ends_with("] 100% 300/300\n")) << shown.Err;

  // Both switches are now in the arguments, and the later --no-progress decides.
  withBar.push_back("--no-progress");
  EXPECT_EQ(Sim(withBar).Err, "");
}

// True once SIGINT of `pid` is no longer caught: its handler has run and
// given the signal back its default action.
bool InterruptHandlerHasRun(pid_t pid) {
  // Linux lists the caught signals of a process in this file, which lets the test see the state of
  // the handler from outside without any help from the program.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("SigCgt:")) {
      // The value is a hexadecimal mask in which signal n is bit n - 1. SIGINT is 2, so its bit is
      // 1 and a mask of 4002 means it is still caught, while 4000 means it is not.
      const std::uint64_t caught = std::stoull(line.substr(7), nullptr, 16);
      return (caught & (1ULL << (SIGINT - 1))) == 0;
    }
  }
  // Reached when the status cannot be read, for instance where there is no /proc. The callers then
  // go on asking until their deadline passes.
  return false;
}

TEST(QuorvanSim, FirstInterruptFinishesTheCurrentRunAndPrintsWhatWasDone) {
  // Long runs that are never ruined (a drawdown of 100% is never exceeded
  // while the balance drifts upward), so the interrupt arrives mid-run.
  TChildProcess child(kSim, TProcessSetup{{"--progress", "--json", "--runs", "1000", "--trades", "1000000",
                                           "--max-drawdown", "100", "--seed", "11"},
                                          kPlainLocale,
                                          std::nullopt});
  // The signal must not be sent before the handler is in place, or it would end the program by its
  // default action. The first byte of the bar is the sign that it is.
  ASSERT_TRUE(child.WaitForStderr(1, 30s)) << "the bar is drawn once Ctrl-C is caught";
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(60s);
  ASSERT_FALSE(outcome.TimedOut);
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;

  const auto json = nlohmann::json::parse(outcome.Out);
  const std::int32_t completed = json["runs_completed"];
  EXPECT_GE(completed, 1);
  // Fewer runs than asked for shows that the interrupt arrived in time. Had all 1000 been
  // finished, the checks below would say nothing about stopping.
  EXPECT_LT(completed, 1000);
  EXPECT_EQ(json["stopped"], true);
  TSimulationParams params;
  params.NumRuns = 1000, params.NumTrades = 1000000, params.MaxDrawdown = 100;
  // The core's outcome for the same runs; the averages are over the runs done.
  TProcessOutcome withoutBar = outcome;
  // The helper expects an empty standard error. The bar and the note about the stop are taken out
  // here and checked separately below.
  withoutBar.Err.clear();
  // How many runs were done depends on timing, so the core is replayed with a stop after just that
  // number. The count requested stays 1000, from which the helper concludes that the call was
  // stopped.
  ExpectJsonMatchesCore(withoutBar, Core(params, TSizingMode::smNone, 11, completed), 11, 1000);
  // The bar's last state, then what the stop left out.
  EXPECT_TRUE(outcome.Err.ends_with(std::to_string(completed) + "/1000\nquorvan-sim: stopped after " +
                                    std::to_string(completed) + " of 1000 runs\n"))
      << outcome.Err;
}

TEST(QuorvanSim, InterruptedRunWritesTheRunsCarriedOut) {
  const TTemporaryDirectory directory;
  const std::string runsFile = (directory / "runs.csv").string();
  const std::string bandsFile = (directory / "bands.csv").string();
  TChildProcess child(kSim, TProcessSetup{{"--progress", "--json", "--runs", "1000", "--trades", "1000000",
                                           "--max-drawdown", "100", "--seed", "11", "--runs-csv", runsFile,
                                           "--bands-csv", bandsFile},
                                          kPlainLocale,
                                          std::nullopt});
  ASSERT_TRUE(child.WaitForStderr(1, 30s));
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(60s);
  ASSERT_FALSE(outcome.TimedOut);
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  const std::int32_t completed = nlohmann::json::parse(outcome.Out)["runs_completed"];
  // Makes sure that the call was really cut short; only then do the replays below test what a stop
  // leaves in the files.
  ASSERT_LT(completed, 1000);
  TSimulationParams params;
  params.NumRuns = 1000, params.NumTrades = 1000000, params.MaxDrawdown = 100;
  // Both files are compared with replays that stop after the same number of runs. The run cut off
  // after the signal must be finished or absent, as half a run would match no record.
  ExpectRunsCsvHoldsRecords(runsFile, CoreDetails(params, TSizingMode::smNone, 11, completed).Records);
  ExpectBandsCsvHoldsBands(bandsFile, CoreBands(params, TSizingMode::smNone, 11, completed));
}

TEST(QuorvanSim, BandsAndReportFollowTheRunAndTheReportNeedsNothingBesideIt) {
  const TTemporaryDirectory directory;
  const auto bands = directory / "bands.csv";
  const auto report = directory / "report.html";
  const TProcessOutcome outcome = Sim({"--sizing", "simple", "--runs", "2000", "--trades", "120", "--seed", "5",
                                       "--bands-csv", bands.string(), "--report", report.string()});
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  TSimulationParams params;
  params.NumRuns = 2000, params.NumTrades = 120;
  // The bands come from the core's own fan over the same runs. The next check then shows that
  // writing both files leaves the text report unchanged.
  ExpectBandsCsvHoldsBands(bands, CoreBands(params, TSizingMode::smSimple, 5));
  EXPECT_EQ(outcome.Out, TextReportOf(Core(params, TSizingMode::smSimple, 5).Texts));

  const std::string page = ReadBytes(report);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n")) << page.substr(0, 100);
  EXPECT_NE(page.find(" * Released under the MIT License\n"), std::string::npos) << "Chart.js keeps its licence";
  // Nothing to fetch: no file beside the page, no network.
  for (const char* reference : {" src=", " href=", "<link", "url(", "@import", "fetch(", "XMLHttpRequest"}) {
    // Each of these is a way for a page to load something. Searching the whole page covers the
    // chart library embedded in it as well.
    EXPECT_EQ(page.find(reference), std::string::npos) << reference;
  }
  // The directory must hold just the two files asked for: no script or style sheet beside the
  // report and no temporary file left over.
  EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"bands.csv", "report.html"}));
}

TEST(QuorvanSim, SecondInterruptEndsTheProgramAtOnce) {
  // One run of this size takes far longer than the test may.
  TChildProcess child(kSim, TProcessSetup{{"--progress", "--runs", "100", "--trades", "2000000000",
                                           "--max-drawdown", "100", "--seed", "11"},
                                          kPlainLocale,
                                          std::nullopt});
  ASSERT_TRUE(child.WaitForStderr(1, 30s));
  child.Signal(SIGINT);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Two signals of the same kind that are both pending count as one, so the second may be sent
  // only after the first has been handled. The state of the handler is asked for every
  // millisecond, with a limit in case it does not change.
  while (!InterruptHandlerHasRun(child.Pid()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(30s);
  EXPECT_FALSE(outcome.TimedOut);
  // The program must be ended by the signal itself and not by an exit of its own. A shell can then
  // tell that it was interrupted, and no partial result is printed.
  EXPECT_EQ(outcome.TermSignal, SIGINT);
  EXPECT_EQ(outcome.Out, "");
}

TEST(QuorvanSim, InterruptIgnoredAtStartStaysIgnored) {
  TProcessSetup setup{{"--progress", "--json", "--runs", "100", "--trades", "200000", "--max-drawdown", "100",
                       "--seed", "11"},
                      kPlainLocale,
                      std::nullopt};
  // Starts the program with SIGINT already ignored, as nohup does for SIGHUP or a shell does for
  // background jobs. A program that set its handler regardless would take interrupts not meant for
  // it.
  setup.InterruptIgnored = true;
  TChildProcess child(kSim, setup);
  ASSERT_TRUE(child.WaitForStderr(1, 30s));
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(60s);
  ASSERT_EQ(outcome.ExitCode, 0);
  // All runs must be done, as if no signal had been sent.
  EXPECT_EQ(nlohmann::json::parse(outcome.Out)["runs_completed"], 100);
}

// The exact risk of a statistics run that was stopped: not computed, for
// the reason "stopped".
void ExpectExactRiskStopped(const nlohmann::json& json) {
  const auto& statistics = json["statistics"];
  EXPECT_TRUE(statistics["exact_risk_of_ruin"].is_null()) << statistics;
  EXPECT_EQ(statistics["exact_risk_of_ruin_reason"], "stopped");
  EXPECT_TRUE(statistics["exact_in_interval"].is_null());
}

TEST(QuorvanSim, InterruptDuringTheRunsAlsoStopsTheExactComputation) {
  TChildProcess child(kSim, TProcessSetup{{"--progress", "--json", "--details", "--runs", "1000", "--trades",
                                           "1000000", "--max-drawdown", "100", "--seed", "11"},
                                          kPlainLocale,
                                          std::nullopt});
  // The signal comes while runs are still being played, before the exact risk is due. The stop has
  // to be remembered, or the program would start the long computation after the user asked it to
  // end.
  ASSERT_TRUE(child.WaitForStderr(1, 30s));
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(60s);
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  const auto json = nlohmann::json::parse(outcome.Out);
  EXPECT_EQ(json["stopped"], true);
  ExpectExactRiskStopped(json);
}

TEST(QuorvanSim, InterruptDuringTheExactComputationStopsItAndStillPrints) {
  // Quick runs, and an exact computation that takes over a second to reach
  // its budget.
  TChildProcess child(kSim, TProcessSetup{{"--progress", "--json", "--details", "--trades", "20000", "--max-drawdown",
                                           "90", "--perc-wins", "51", "--avg-loss", "54", "--runs", "100", "--seed",
                                           "1"},
                                          kPlainLocale,
                                          std::nullopt});
  // The line feed after 100/100 ends the bar, so by then the runs are over and the signal falls
  // into the exact computation.
  ASSERT_TRUE(child.WaitForStderrEnding(" 100/100\n", 30s)) << "the runs are done";
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(60s);
  ASSERT_EQ(outcome.ExitCode, 0) << "ended by signal " << outcome.TermSignal;
  const auto json = nlohmann::json::parse(outcome.Out);
  EXPECT_EQ(json["runs_completed"], 100);
  // The flag speaks of the runs, and all 100 were done. That the exact risk was given up is told
  // by its reason alone.
  EXPECT_EQ(json["stopped"], false);
  ExpectExactRiskStopped(json);
}

TEST(QuorvanSim, InterruptWhileTheFilesAreWrittenStillWritesThemAndPrints) {
  const TTemporaryDirectory directory;
  const auto fifo = directory / "runs.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nothing reads the FIFO yet, so quorvan-sim waits in its open until the
  // interrupt has been taken.
  TChildProcess child(kSim, TProcessSetup{{"--progress", "--json", "--runs", "100", "--trades", "50", "--seed", "3",
                                           "--runs-csv", fifo.string()},
                                          kPlainLocale,
                                          std::nullopt});
  ASSERT_TRUE(child.WaitForStderrEnding(" 100/100\n", 30s)) << "the runs are done";
  child.Signal(SIGINT);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Waits until the interrupt has been handled while the program is still held in its open of the
  // FIFO. Opening the reading end sooner would let the program go on and finish before the signal
  // counted.
  while (!InterruptHandlerHasRun(child.Pid()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  // The few kilobytes of the runs fit in the FIFO: quorvan-sim can finish
  // before they are read.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const TProcessOutcome outcome = child.Finish(60s);
  std::string written;
  std::array<char, 4096> chunk{};
  // The program has ended by now, so no writer is left: the reads give what the FIFO still holds
  // and then 0 for its end. Before that, a read without waiting could fail for lack of data and
  // lose the rest.
  for (ssize_t got = 0; (got = ::read(reader, chunk.data(), chunk.size())) > 0;) {
    written.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(reader);
  ASSERT_EQ(outcome.ExitCode, 0) << "ended by signal " << outcome.TermSignal;
  EXPECT_EQ(nlohmann::json::parse(outcome.Out)["runs_completed"], 100);

  const auto copy = directory / "copy.csv";
  // The bytes are copied into an ordinary file because the checker reads from a path, and the FIFO
  // has already been emptied.
  WriteBytes(copy, written);
  TSimulationParams params;
  params.NumRuns = 100, params.NumTrades = 50;
  ExpectRunsCsvHoldsRecords(copy, CoreDetails(params, TSizingMode::smNone, 3).Records);
}

TEST(QuorvanSim, OutputThatCannotBeWrittenIsAFailure) {
  // This device accepts an open and then fails writes as a full disk does, which reaches the error
  // that appears only when buffered output is written out.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const TProcessOutcome outcome =
      RunProcess(kSim, TProcessSetup{{"--runs", "100", "--trades", "10", "--seed", "1"}, kPlainLocale, "/dev/full"});
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_EQ(outcome.Err, "quorvan-sim: cannot write to standard output\n");
}

struct TDetailsCase {
  const char* Name;
  std::vector<std::string> Arguments;
  TSimulationParams Params;
  TSizingMode Mode;
  std::uint32_t Seed;
  // States what the case is there for. The test compares it with the core's result, so a changed
  // seed or parameter cannot quietly turn a case with ruined runs into one without.
  bool SomeRuined;
};

// The cases cover the branches of the report: some runs ruined, none ruined so that there is no
// ruin trade to show, and lots that follow the balance, for which no exact risk is computed.
const TDetailsCase kDetailsCases[] = {
    {"SomeRunsRuined",
     {"--perc-wins", "35", "--runs", "2000", "--trades", "300", "--seed", "5"},
     With([](TSimulationParams& p) { p.PercWins = 35, p.NumRuns = 2000, p.NumTrades = 300; }),
     TSizingMode::smNone,
     5,
     true},
    {"NoRunRuined",
     {"--runs", "500", "--trades", "100", "--seed", "1"},
     With([](TSimulationParams& p) { p.NumRuns = 500, p.NumTrades = 100; }),
     TSizingMode::smNone,
     1,
     false},
    {"ProportionalLotsHaveNoExactRisk",
     {"--sizing", "simple", "--perc-wins", "40", "--runs", "300", "--seed", "8"},
     With([](TSimulationParams& p) { p.PercWins = 40, p.NumRuns = 300; }),
     TSizingMode::smSimple,
     8,
     true},
};

class QuorvanSimDetails : public ::testing::TestWithParam<TDetailsCase> {};

TEST_P(QuorvanSimDetails, JsonStatisticsAreTheCoresStatistics) {
  const TDetailsCase& testCase = GetParam();
  std::vector<std::string> arguments = testCase.Arguments;
  arguments.insert(arguments.end(), {"--details", "--json"});
  const TProcessOutcome outcome = Sim(arguments);
  const TCoreDetails core = CoreDetails(testCase.Params, testCase.Mode, testCase.Seed);
  ExpectJsonMatchesCore(outcome, core.Run, testCase.Seed, testCase.Params.NumRuns);

  // The ordered type keeps the keys as they were printed. The plain one sorts them by name, and
  // the comparison of the key order below would be lost.
  const auto statistics = nlohmann::ordered_json::parse(outcome.Out).at("statistics");
  std::vector<std::string> keys;
  for (const auto& item : statistics.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"risk_of_ruin_interval", "exact_risk_of_ruin", "exact_risk_of_ruin_reason",
                                            "exact_in_interval", "ending_balance", "max_drawdown", "ruin_trade",
                                            "percentiles", "ruin_definition", "ruined_at_or_above_deposit",
                                            "trade_risk"}));

  const TRunStatistics& expected = core.Statistics;
  // No goal and no list: the table's three rows of every call.
  const auto& percentiles = statistics["percentiles"];
  EXPECT_EQ(percentiles.size(), 4U) << percentiles;
  EXPECT_EQ(percentiles["ending_balance"], nlohmann::ordered_json(expected.Percentiles.EndingBalance));
  EXPECT_EQ(percentiles["return"], nlohmann::ordered_json(*expected.Percentiles.ReturnPercent));
  EXPECT_EQ(percentiles["max_drawdown"], nlohmann::ordered_json(expected.Percentiles.MaxDrawdownPercent));
  EXPECT_EQ(statistics["risk_of_ruin_interval"][0], expected.RiskOfRuinInterval.Low);
  EXPECT_EQ(statistics["risk_of_ruin_interval"][1], expected.RiskOfRuinInterval.High);
  // Either the figure or the reason is set and the other is null. Whether the figure lies in the
  // interval can be said only in the first case, and both ends of the interval belong to it.
  if (core.Exact.RiskPercent) {
    EXPECT_EQ(statistics["exact_risk_of_ruin"], *core.Exact.RiskPercent);
    EXPECT_TRUE(statistics["exact_risk_of_ruin_reason"].is_null());
    EXPECT_EQ(statistics["exact_in_interval"], expected.RiskOfRuinInterval.Low <= *core.Exact.RiskPercent &&
                                                   *core.Exact.RiskPercent <= expected.RiskOfRuinInterval.High);
  } else {
    EXPECT_TRUE(statistics["exact_risk_of_ruin"].is_null());
    EXPECT_EQ(statistics["exact_risk_of_ruin_reason"], core.Exact.Reason);
    EXPECT_TRUE(statistics["exact_in_interval"].is_null());
  }
  // Ties the two sides together: in these cases the exact risk is there for the mode smNone and
  // for no other. Without it, a core that gave no figure at all would pass through the second
  // branch.
  EXPECT_EQ(testCase.Mode == TSizingMode::smNone, core.Exact.RiskPercent.has_value()) << core.Exact.Reason;

  const auto& balance = statistics["ending_balance"];
  const TEndingBalanceStatistics& ending = expected.EndingBalance;
  EXPECT_EQ(balance["mean"], ending.Mean);
  EXPECT_EQ(balance["min"], ending.Min);
  EXPECT_EQ(balance["max"], ending.Max);
  EXPECT_EQ(balance["median"], ending.Median);
  EXPECT_EQ(balance["p5"], ending.P5);
  EXPECT_EQ(balance["p25"], ending.P25);
  EXPECT_EQ(balance["p75"], ending.P75);
  EXPECT_EQ(balance["p95"], ending.P95);
  EXPECT_EQ(balance["below_deposit"], ending.BelowDepositPercent);
  EXPECT_EQ(statistics["max_drawdown"]["median"], expected.MaxDrawdown.Median);
  EXPECT_EQ(statistics["max_drawdown"]["p95"], expected.MaxDrawdown.P95);
  EXPECT_EQ(statistics["max_drawdown"]["max"], expected.MaxDrawdown.Max);
  if (expected.RuinTrade) {
    EXPECT_EQ(statistics["ruin_trade"]["median"], expected.RuinTrade->Median);
    EXPECT_EQ(statistics["ruin_trade"]["p5"], expected.RuinTrade->P5);
    EXPECT_EQ(statistics["ruin_trade"]["p95"], expected.RuinTrade->P95);
  } else {
    // Without a ruined run the object stays and its three fields are null, so a reader finds the
    // same keys in every output. The dump compares keys, order and values in one step.
    EXPECT_EQ(statistics["ruin_trade"].dump(), R"({"median":null,"p5":null,"p95":null})");
  }
  EXPECT_EQ(core.Run.Result.RuinedRuns > 0, testCase.SomeRuined);
  EXPECT_EQ(expected.RuinTrade.has_value(), testCase.SomeRuined);
}

TEST_P(QuorvanSimDetails, TextBlockFollowsTheFourResults) {
  const TDetailsCase& testCase = GetParam();
  std::vector<std::string> arguments = testCase.Arguments;
  // A comma is set here so that the numbers of the block are seen to use the separator as well.
  // The tests with JSON do not cover that.
  arguments.insert(arguments.end(), {"--details", "--decimal-separator", ","});
  const TProcessOutcome outcome = Sim(arguments);
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  const TCoreDetails core = CoreDetails(testCase.Params, testCase.Mode, testCase.Seed);
  const TResultTexts texts = MakeResultTexts(core.Run.Result, testCase.Params, ',');

  // The block follows the four results after one blank line. Requiring this start shows that
  // --details adds to the report and changes none of it.
  const std::string results = TextReportOf(texts) + "\n";
  ASSERT_TRUE(outcome.Out.starts_with(results)) << outcome.Out;
  const std::vector<std::string> block = Split(outcome.Out.substr(results.size()), '\n');
  // The block has 17 lines, and the line feed at its end leaves one empty part more. The exact
  // size also protects the fixed indexes that follow.
  ASSERT_EQ(block.size(), 18U) << outcome.Out;
  EXPECT_EQ(block[0], "Ruin: the balance fell more than 30% below its running peak");
  const std::int32_t ruined = core.Run.Result.RuinedRuns;
  // Zero ruined runs have a wording of their own, because "0 of 0" would read like a measured
  // share.
  EXPECT_EQ(block[1], "Ruined runs that ended at or above the deposit: " +
                          (ruined == 0 ? std::string("no run was ruined")
                                       : std::to_string(core.Statistics.RuinedAtOrAboveDeposit) + " of " +
                                             std::to_string(ruined)));
  EXPECT_TRUE(block[2].starts_with("Risk of ruin, 95% interval: ")) << block[2];
  const char* const exactStart = core.Exact.RiskPercent ? "Exact risk of ruin: " : "Exact risk of ruin: not computed (";
  EXPECT_TRUE(block[3].starts_with(exactStart)) << block[3];
  const TEndingBalanceStatistics& ending = core.Statistics.EndingBalance;
  EXPECT_TRUE(block[4].starts_with("Ending balance: mean " + FormatGeneral(ending.Mean, ',') + ", median " +
                                   FormatGeneral(ending.Median, ',') + ", p5 " + FormatGeneral(ending.P5, ',')))
      << block[4];
  EXPECT_TRUE(block[4].ends_with(", max " + FormatGeneral(ending.Max, ','))) << block[4];
  // The median run's return beside the mean's, which the Return line shows.
  ASSERT_TRUE(ending.MedianReturnPercent.has_value());
  // The two percentages are formatted without the separator: they keep their point even though the
  // balances in the line before show a comma.
  EXPECT_EQ(block[5], "Return on the deposit: mean " + FormatPercent2(ReturnPercent(core.Run.Result, testCase.Params)) +
                          ", median " + FormatPercent2(*ending.MedianReturnPercent));
  EXPECT_TRUE(block[6].starts_with("Ended below the deposit: ")) << block[6];
  EXPECT_TRUE(block[7].starts_with("Largest drawdown: median ")) << block[7];
  const std::optional<TRuinTradeStatistics>& ruin = core.Statistics.RuinTrade;
  EXPECT_EQ(block[8], ruin ? "Ruin came at trade: p5 " + std::to_string(ruin->P5) + ", median " +
                                 std::to_string(ruin->Median) + ", p95 " + std::to_string(ruin->P95)
                           : std::string("Ruin came at trade: no run was ruined"));
  EXPECT_TRUE(block[9].starts_with("Percentiles: ")) << block[9];
  EXPECT_TRUE(block[10].starts_with("Ending balance ")) << block[10];
  // The row must end with the last percentile, so neither a column cut off nor text after it goes
  // unnoticed.
  EXPECT_TRUE(block[10].ends_with(" " + FormatGeneral(core.Statistics.Percentiles.EndingBalance.back(), ',')))
      << block[10];
  EXPECT_TRUE(block[11].starts_with("Return ")) << block[11];
  EXPECT_TRUE(block[12].starts_with("Largest drawdown ")) << block[12];
  EXPECT_TRUE(block[13].starts_with("Edge per lot per trade: ")) << block[13];
  EXPECT_TRUE(block[14].starts_with("Kelly fraction: ")) << block[14];
  EXPECT_TRUE(block[15].starts_with("Risk per trade: ")) << block[15];
  EXPECT_TRUE(block[16].starts_with("Risk by the rule: ")) << block[16];
  EXPECT_EQ(block[17], "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, QuorvanSimDetails, ::testing::ValuesIn(kDetailsCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(QuorvanSim, RuinCurveEndsOnTheRiskOfRuinOverTheRunsCarriedOut) {
  const TTemporaryDirectory directory;
  const auto curveFile = directory / "curve.csv";
  const TProcessOutcome outcome = Sim({"--perc-wins", "35", "--runs", "1000", "--trades", "300", "--seed", "3",
                                       "--ruin-curve", curveFile.string(), "--json"});
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  TSimulationParams params;
  params.PercWins = 35, params.NumRuns = 1000, params.NumTrades = 300;
  const TCoreDetails core = CoreDetails(params, TSizingMode::smNone, 3);
  ASSERT_GT(core.Run.Result.RuinedRuns, 0);

  // Every trade up to the last ruin, then the last trade.
  std::int32_t lastRuin = 0;
  // For a ruined run, Trades is the trade at which ruin came. Runs that were not ruined count as
  // 0, so they cannot push the maximum up.
  for (const TRunRecord& record : core.Records) lastRuin = std::max(lastRuin, record.Ruined ? record.Trades : 0);
  ASSERT_LT(lastRuin, 299) << "the case needs a share that stops changing before the end";
  const std::vector<std::string> lines = FileLines(curveFile);
  // One header, one line for each trade up to the last ruin, and one for the final trade. With the
  // last ruin at trade 120 that is 122 lines: the header, 1 to 120, and 300.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(lastRuin) + 2);
  EXPECT_EQ(lines[0], "trade,ruined_percent");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::vector<std::string> fields = Split(line, ',');
    ASSERT_EQ(fields.size(), 2U);
    const std::int64_t trade = ReadInteger(fields[0]);
    // The line number is the trade number for all lines but the last, which jumps to 300. The
    // share does not change in between, so the file leaves those trades out.
    EXPECT_EQ(trade, i + 1 < lines.size() ? static_cast<std::int64_t>(i) : 300) << line;
    std::int32_t ruinedSoFar = 0;
    // Counts anew for each line the runs ruined at or before that trade. This is slow but separate
    // from any running total in the program, so an error in one is not repeated in the other.
    for (const TRunRecord& record : core.Records) ruinedSoFar += record.Ruined && record.Trades <= trade ? 1 : 0;
    EXPECT_EQ(ReadDouble(fields[1]), RiskOfRuin(TSimulationResult{.RuinedRuns = ruinedSoFar, .RunsCompleted = 1000}))
        << line;
  }
  const double last = ReadDouble(Split(lines.back(), ',')[1]);
  // The curve must end on the very double the core gives and not on one added up in steps, which
  // could differ in the last bits. The rounded form then has to match the risk in the JSON.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(last), std::bit_cast<std::uint64_t>(RiskOfRuin(core.Run.Result)));
  EXPECT_EQ(FormatPercent1(last), nlohmann::json::parse(outcome.Out)["risk_of_ruin"]);

  // No trades: the header alone.
  ASSERT_EQ(Sim({"--trades", "0", "--runs", "100", "--seed", "1", "--ruin-curve", curveFile.string()}).ExitCode, 0);
  // The same file held the longer curve of the call before, so this also shows that old contents
  // are replaced and not left behind the header.
  EXPECT_EQ(ReadBytes(curveFile), "trade,ruined_percent\n");
}

TEST(QuorvanSim, FileThatCannotBeWrittenIsAFailureAndNoResultIsPrinted) {
  const TTemporaryDirectory directory;
  // Each target fails in its own way: a folder that does not exist, a path that is a directory,
  // and a name with an escape character. /dev/full, where there is one, can be opened and fails
  // only at the writing.
  std::vector<std::string> targets = {(directory / "no such folder" / "runs.csv").string(), directory.Path().string(),
                                      (directory / "no\x1b[2Jfolder" / "x.csv").string()};
  if (std::filesystem::exists("/dev/full")) targets.push_back("/dev/full");
  for (const char* option : {"--runs-csv", "--ruin-curve", "--report", "--bands-csv"}) {
    for (const std::string& target : targets) {
      const TProcessOutcome outcome = Sim({"--runs", "100", "--trades", "10", "--seed", "1", option, target});
      EXPECT_EQ(outcome.ExitCode, 1) << option << " " << target;
      std::string shown = target;
      // The message shows the escape character as four visible characters, so the expected text is
      // changed in the same way.
      if (const std::size_t escape = shown.find('\x1b'); escape != std::string::npos) shown.replace(escape, 1, "\\x1B");
      EXPECT_EQ(outcome.Err, "quorvan-sim: cannot write '" + shown + "'\n");
      // The report may be printed only once the files are written; otherwise a script could take
      // the result of a failed call as good.
      EXPECT_EQ(outcome.Out, "");
    }
  }
}

TEST(QuorvanSim, OneFileUnderTwoNamesIsAUsageErrorAndNothingIsWritten) {
  const TTemporaryDirectory directory;
  const auto runs = directory / "a.csv";
  // The target of the link is relative and so is looked up beside the link. The file a.csv does
  // not exist yet, which leaves the link pointing at nothing.
  std::filesystem::create_symlink("a.csv", directory / "link.csv");
  // Three other spellings of the same path: relative to the working directory, through a "." step,
  // and through the link. As the file is not there yet, the program cannot find the match by
  // comparing two existing files.
  for (const std::filesystem::path& curve :
       {std::filesystem::relative(runs), directory / "." / "a.csv", directory / "link.csv"}) {
    const TProcessOutcome outcome = Sim({"--runs", "100", "--trades", "10", "--seed", "1", "--runs-csv",
                                         runs.string(), "--ruin-curve", curve.string()});
    EXPECT_EQ(outcome.ExitCode, 2) << curve;
    EXPECT_TRUE(outcome.Err.starts_with("quorvan-sim: --runs-csv and --ruin-curve name the same file\nusage: "))
        << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
    // The link made above is the single entry, so a.csv was not even created empty before the call
    // was refused.
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"link.csv"}) << curve;
  }
}

TEST(QuorvanSim, FailedConversionOrFaultWritesNoFile) {
  const TTemporaryDirectory directory;
  const std::string runs = (directory / "runs.csv").string();
  const std::string curve = (directory / "curve.csv").string();
  const std::string report = (directory / "report.html").string();
  const std::string bands = (directory / "bands.csv").string();
  // The three calls fail at different stages: a text that is no number, a division in the lot
  // size, and a return on a zero deposit, which needs the runs first. No file may appear in any of
  // them, so writing has to wait until the results are complete.
  for (const std::vector<std::string>& failing :
       {std::vector<std::string>{"--deposit", "abc"}, {"--sizing", "simple", "--per-lot", "0"},
        {"--deposit", "0", "--runs", "100", "--trades", "10"}}) {
    std::vector<std::string> arguments = failing;
    arguments.insert(arguments.end(), {"--runs-csv", runs, "--ruin-curve", curve, "--report", report, "--bands-csv",
                                       bands, "--details", "--seed", "1"});
    const TProcessOutcome outcome = Sim(arguments);
    EXPECT_EQ(outcome.ExitCode, 1) << failing[1];
    EXPECT_TRUE(directory.Entries().empty()) << failing[1];
  }
}

// "0.1.0" from "project(Quorvan VERSION 0.1.0 ...)", read from the source.
std::string ProjectVersion() {
  const std::string lists = ReadBytes(std::filesystem::path(QUORVAN_SOURCE_DIR) / "CMakeLists.txt");
  const std::string key = "project(Quorvan VERSION ";
  const std::size_t at = lists.find(key);
  // A text that is no version makes the comparison fail with a readable message, where going on
  // with the missing position would cut out something arbitrary.
  if (at == std::string::npos) return "?";
  const std::size_t begin = at + key.size();
  return lists.substr(begin, lists.find(' ', begin) - begin);
}

TEST(QuorvanSim, HelpAndVersion) {
  const TProcessOutcome help = Sim({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_TRUE(help.Out.starts_with("usage: quorvan-sim")) << help.Out;
  // The list is a sample of the options. "--ruin RULE" carries its argument because "--ruin" alone
  // would also be found inside "--ruin-curve".
  for (const char* option : {"--deposit", "--max-lots", "--sizing", "--settings", "--seed", "--decimal-separator",
                             "--json", "--no-progress", "--dry-run", "--details", "--runs-csv", "--ruin-curve",
                             "--trade-list", "--column", "--block", "--ruin RULE", "--goal", "--report", "--bands-csv"}) {
    EXPECT_NE(help.Out.find(option), std::string::npos) << option;
  }
  const TProcessOutcome version = Sim({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  // The package's version in full, as the top CMakeLists.txt sets it.
  EXPECT_EQ(version.Out, "quorvan-sim " + ProjectVersion() + "\n");
}

}  // namespace
}  // namespace quorvan
