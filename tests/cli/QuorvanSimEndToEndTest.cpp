// quorvan-sim as a user runs it: the real binary, its output and exit code,
// checked against what the core itself gives for the same inputs and seed.

#include <gtest/gtest.h>
#include <signal.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "simulation/ResultTexts.h"
#include "simulation/RuinSimulator.h"
#include "tests/cli/ChildProcess.h"
#include "tests/settings/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::RunProcess;
using testing::TChildProcess;
using testing::TProcessOutcome;
using testing::TProcessSetup;
using testing::TTemporaryDirectory;
using testing::WriteBytes;
using namespace std::chrono_literals;

const std::string kSim = QUORVAN_SIM_PATH;
// The locale must not pick the decimal mark unless a test asks it to.
const std::vector<std::string> kPlainLocale = {"LC_ALL=C"};

TProcessOutcome Sim(std::vector<std::string> arguments, std::vector<std::string> environment = kPlainLocale) {
  return RunProcess(kSim, TProcessSetup{std::move(arguments), std::move(environment), std::nullopt});
}

class TScriptedHost final : public TSimulationHost {
public:
  TScriptedHost(TSizingMode mode, std::int32_t stopAfter) : mode_(mode), stopAfter_(stopAfter) {}
  TSizingMode SizingMode() override { return mode_; }
  bool StopRequested() override { return finished_ >= stopAfter_; }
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
  const TFixedSeedClock clock(seed);
  TScriptedHost host(mode, stopAfter);
  TTradeRandom random;
  TCoreRun run;
  run.Result = TRuinSimulator(clock).Run(params, host, random);
  run.Texts = MakeResultTexts(run.Result, params, separator);
  return run;
}

double RawBalanceSum(const std::string& json) {
  const std::string key = "\"balance_sum\":";
  const std::size_t begin = json.find(key);
  EXPECT_NE(begin, std::string::npos) << json;
  const std::size_t start = begin == std::string::npos ? json.size() : begin + key.size();
  const std::string text = json.substr(start, json.find_first_of(",}", start) - start);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// The JSON output holds exactly the core's outcome and texts.
void ExpectJsonMatchesCore(const TProcessOutcome& outcome, const TCoreRun& core, std::uint32_t seed,
                           std::int32_t runsRequested) {
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  EXPECT_EQ(outcome.Err, "");
  const auto json = nlohmann::json::parse(outcome.Out);
  EXPECT_EQ(json["seed"], seed);
  EXPECT_EQ(json["runs_requested"], runsRequested);
  EXPECT_EQ(json["runs_completed"], core.Result.RunsCompleted);
  EXPECT_EQ(json["stopped"], core.Result.RunsCompleted < runsRequested);
  EXPECT_EQ(json["ruined_runs"], core.Result.RuinedRuns);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(RawBalanceSum(outcome.Out)),
            std::bit_cast<std::uint64_t>(core.Result.BalanceSum));
  EXPECT_EQ(json["risk_of_ruin"], core.Texts.RiskOfRuinText);
  EXPECT_EQ(json["balance"], core.Texts.BalanceText);
  EXPECT_EQ(json["return"], core.Texts.ReturnText);
  EXPECT_EQ(json["profit_per_trade"], core.Texts.ProfitPerTradeText);
}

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
};

TSimulationParams With(std::function<void(TSimulationParams&)> change) {
  TSimulationParams params;
  change(params);
  return params;
}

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
       p.Deposit = 2500, p.AvgProfit = 64, p.PercWins = 45, p.MaxDrawdown = 20, p.AvgLoss = 7, p.NumRuns = 150;
     }),
     TSizingMode::smNone,
     4294967295U},
    {"RunCountClampedTo100",
     {"--runs", "5", "--trades", "40", "--seed", "2"},
     With([](TSimulationParams& p) { p.NumRuns = 100, p.NumTrades = 40; }),
     TSizingMode::smNone,
     2},
};

class QuorvanSimModes : public ::testing::TestWithParam<TModeCase> {};

TEST_P(QuorvanSimModes, MatchTheCoreBitForBit) {
  const TModeCase& testCase = GetParam();
  std::vector<std::string> arguments = testCase.Arguments;
  arguments.push_back("--json");
  const TProcessOutcome outcome = Sim(arguments);
  ExpectJsonMatchesCore(outcome, Core(testCase.Params, testCase.Mode, testCase.Seed), testCase.Seed,
                        testCase.Params.NumRuns);
}

INSTANTIATE_TEST_SUITE_P(Inputs, QuorvanSimModes, ::testing::ValuesIn(kModeCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TFailureCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Stderr;
};

const TFailureCase kFailureCases[] = {
    {"EmptyField", {"--max-lots", ""}, "'' is not a valid integer value.\n"},
    {"RunsConvertedFirst", {"--deposit", "abc", "--runs", "x"}, "'x' is not a valid integer value.\n"},
    {"TradesBeforeDeposit", {"--deposit", "abc", "--trades", "5.0"}, "'5.0' is not a valid integer value.\n"},
    {"BlanksKept", {"--switch", " 12 "}, "' 12 ' is not a valid integer value.\n"},
    {"ControlCharactersShownEscaped", {"--deposit", "a\nb\x1b[31m"}, "'a\\x0Ab\\x1B[31m' is not a valid integer value.\n"},
    {"LotsOfAZeroPerLot", {"--sizing", "simple", "--per-lot", "0"}, "Floating point division by zero.\n"},
    {"ZeroOverZero", {"--sizing", "simple", "--per-lot", "0", "--deposit", "0"}, "Invalid floating point operation.\n"},
    {"ReturnOnAZeroDeposit", {"--deposit", "0", "--runs", "100", "--trades", "10", "--seed", "1"},
     "Floating point division by zero.\n"},
};

class QuorvanSimFailures : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(QuorvanSimFailures, PrintTheErrorBoxTextAndExit1) {
  const TProcessOutcome outcome = Sim(GetParam().Arguments);
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_EQ(outcome.Err, GetParam().Stderr);
  EXPECT_EQ(outcome.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, QuorvanSimFailures, ::testing::ValuesIn(kFailureCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(QuorvanSim, UsageErrorsExit2WithAShortMessage) {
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
  };
  for (const auto& arguments : usageErrors) {
    const TProcessOutcome outcome = Sim(arguments);
    EXPECT_EQ(outcome.ExitCode, 2) << arguments.front();
    EXPECT_EQ(outcome.Out, "");
    EXPECT_TRUE(outcome.Err.starts_with("quorvan-sim: ")) << outcome.Err;
    EXPECT_NE(outcome.Err.find("usage: quorvan-sim"), std::string::npos) << outcome.Err;
  }
  EXPECT_TRUE(Sim({"--sizing", "\x1b[2J"}).Err.starts_with(
      "quorvan-sim: --sizing takes none, simple or automatic, not '\\x1B[2J'\nusage: "));
}

TEST(QuorvanSim, DryRunPrintsTheTenTextsByteForByteWithoutConverting) {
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

  const TProcessOutcome dryRun = Sim({"--perc-wins", "55", "--settings", file, "--dry-run"});
  EXPECT_EQ(dryRun.ExitCode, 0);
  EXPECT_EQ(dryRun.Out,
            "deposit=5000\navg-profit=60\nperc-wins=55\nmax-drawdown=45\navg-loss=30\ntrades=200\nruns=300\n"
            "per-lot=1000\nswitch=10000\nmax-lots=100\n");

  const TProcessOutcome run = Sim({"--settings=" + file, "--avg-loss", "20", "--seed", "3", "--json"});
  const TSimulationParams params = With([](TSimulationParams& p) {
    p.Deposit = 5000, p.AvgProfit = 60, p.PercWins = 45, p.MaxDrawdown = 45, p.AvgLoss = 20, p.NumTrades = 200,
    p.NumRuns = 300;
  });
  ExpectJsonMatchesCore(run, Core(params, TSizingMode::smNone, 3), 3, 300);
}

TEST(QuorvanSim, ClockSeededRunReportsASeedThatRepeatsIt) {
  const TProcessOutcome first = Sim({"--json", "--runs", "100", "--trades", "50"});
  ASSERT_EQ(first.ExitCode, 0);
  const std::uint32_t seed = nlohmann::json::parse(first.Out)["seed"];
  const TProcessOutcome again = Sim({"--json", "--runs", "100", "--trades", "50", "--seed", std::to_string(seed)});
  EXPECT_EQ(again.Out, first.Out);
}

TEST(QuorvanSim, DecimalSeparatorOnlyChangesTheProfitPerTrade) {
  const std::vector<std::string> base = {"--avg-profit", "56", "--runs", "100", "--trades", "10", "--seed", "1"};
  auto with = [&base](std::vector<std::string> extra) {
    extra.insert(extra.begin(), base.begin(), base.end());
    return extra;
  };
  const TProcessOutcome plain = Sim(base);
  EXPECT_NE(plain.Out.find("Profit/trade: 15.5\n"), std::string::npos) << plain.Out;

  const TProcessOutcome comma = Sim(with({"--decimal-separator", ","}));
  EXPECT_NE(comma.Out.find("Profit/trade: 15,5\n"), std::string::npos) << comma.Out;
  EXPECT_NE(comma.Out.find("Return: "), std::string::npos);
  EXPECT_EQ(comma.Out.substr(comma.Out.find("Risk of ruin")), plain.Out.substr(plain.Out.find("Risk of ruin")));

  // Any one byte is kept in the JSON text, escaped as JSON needs.
  EXPECT_EQ(nlohmann::json::parse(Sim(with({"--decimal-separator", "\"", "--json"})).Out)["profit_per_trade"],
            "15\"5");
  EXPECT_EQ(nlohmann::json::parse(Sim(with({"--decimal-separator", "\xe9", "--json"})).Out)["profit_per_trade"],
            "15\u00e95");
}

TEST(QuorvanSim, DecimalSeparatorFollowsTheLocale) {
  // A German locale compiled for this test alone, so that none needs to be
  // installed on the machine.
  const TTemporaryDirectory directory;
  const std::string compile =
      "localedef -i de_DE -f UTF-8 '" + (directory / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(compile.c_str()) != 0) GTEST_SKIP() << "localedef or the de_DE source is not available";
  const std::vector<std::string> german = {"LOCPATH=" + directory.Path().string(), "LC_ALL=de_DE.UTF-8"};
  const std::vector<std::string> arguments = {"--avg-profit", "56", "--runs", "100", "--trades", "10", "--seed", "1"};

  const TProcessOutcome localised = Sim(arguments, german);
  std::string expected = Sim(arguments).Out;
  // Only the profit per trade follows the locale; the percentages keep their
  // point.
  expected.replace(expected.find("15.5"), 4, "15,5");
  EXPECT_EQ(localised.Out, expected);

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
  EXPECT_TRUE(shown.Err.starts_with("\r[")) << shown.Err;
  EXPECT_TRUE(shown.Err.ends_with("] 100% 300/300\n")) << shown.Err;

  withBar.push_back("--no-progress");
  EXPECT_EQ(Sim(withBar).Err, "");
}

// True once SIGINT of `pid` is no longer caught: its handler has run and
// given the signal back its default action.
bool InterruptHandlerHasRun(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("SigCgt:")) {
      const std::uint64_t caught = std::stoull(line.substr(7), nullptr, 16);
      return (caught & (1ULL << (SIGINT - 1))) == 0;
    }
  }
  return false;
}

TEST(QuorvanSim, FirstInterruptFinishesTheCurrentRunAndPrintsWhatWasDone) {
  // Long runs that are never ruined (a drawdown of 100% is never exceeded
  // while the balance drifts upward), so the interrupt arrives mid-run.
  TChildProcess child(kSim, TProcessSetup{{"--progress", "--json", "--runs", "1000", "--trades", "1000000",
                                           "--max-drawdown", "100", "--seed", "11"},
                                          kPlainLocale,
                                          std::nullopt});
  ASSERT_TRUE(child.WaitForStderr(1, 30s)) << "the bar is drawn once Ctrl-C is caught";
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(60s);
  ASSERT_FALSE(outcome.TimedOut);
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;

  const auto json = nlohmann::json::parse(outcome.Out);
  const std::int32_t completed = json["runs_completed"];
  EXPECT_GE(completed, 1);
  EXPECT_LT(completed, 1000);
  EXPECT_EQ(json["stopped"], true);
  TSimulationParams params;
  params.NumRuns = 1000, params.NumTrades = 1000000, params.MaxDrawdown = 100;
  // The core's outcome for the same runs; the averages are over the runs done.
  TProcessOutcome withoutBar = outcome;
  withoutBar.Err.clear();
  ExpectJsonMatchesCore(withoutBar, Core(params, TSizingMode::smNone, 11, completed), 11, 1000);
  EXPECT_TRUE(outcome.Err.ends_with(std::to_string(completed) + "/1000\n")) << outcome.Err;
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
  while (!InterruptHandlerHasRun(child.Pid()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(30s);
  EXPECT_FALSE(outcome.TimedOut);
  EXPECT_EQ(outcome.TermSignal, SIGINT);
  EXPECT_EQ(outcome.Out, "");
}

TEST(QuorvanSim, InterruptIgnoredAtStartStaysIgnored) {
  TProcessSetup setup{{"--progress", "--json", "--runs", "100", "--trades", "200000", "--max-drawdown", "100",
                       "--seed", "11"},
                      kPlainLocale,
                      std::nullopt};
  setup.InterruptIgnored = true;
  TChildProcess child(kSim, setup);
  ASSERT_TRUE(child.WaitForStderr(1, 30s));
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(60s);
  ASSERT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(nlohmann::json::parse(outcome.Out)["runs_completed"], 100);
}

TEST(QuorvanSim, OutputThatCannotBeWrittenIsAFailure) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const TProcessOutcome outcome =
      RunProcess(kSim, TProcessSetup{{"--runs", "100", "--trades", "10", "--seed", "1"}, kPlainLocale, "/dev/full"});
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_EQ(outcome.Err, "quorvan-sim: cannot write to standard output\n");
}

TEST(QuorvanSim, HelpAndVersion) {
  const TProcessOutcome help = Sim({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_TRUE(help.Out.starts_with("usage: quorvan-sim")) << help.Out;
  for (const char* option : {"--deposit", "--max-lots", "--sizing", "--settings", "--seed", "--decimal-separator",
                             "--json", "--no-progress", "--dry-run"}) {
    EXPECT_NE(help.Out.find(option), std::string::npos) << option;
  }
  const TProcessOutcome version = Sim({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, "quorvan-sim 0.1\n");
}

}  // namespace
}  // namespace quorvan
