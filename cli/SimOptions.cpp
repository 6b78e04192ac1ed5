#include "cli/SimOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "cli/RuinText.h"
#include "cli/SameFile.h"
#include "inputs/InputTable.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

constexpr std::string_view kAllSizingModes = "all";

// "none, simple or automatic", and "none, simple, automatic or all".
std::string SizingChoices(bool withAll = false) {
  std::vector<std::string_view> names;
  for (const TSizingMode mode : kSizingModes) names.push_back(SizingName(mode));
  if (withAll) names.push_back(kAllSizingModes);
  std::string choices;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) choices += i + 1 < names.size() ? ", " : " or ";
    choices += names[i];
  }
  return choices;
}

TSizingMode ParseSizing(std::string_view text) {
  for (const TSizingMode mode : kSizingModes) {
    if (SizingName(mode) == text) return mode;
  }
  throw EUsageError("--sizing takes " + SizingChoices(true) + ", not " + Quoted(text));
}

TSweepAxis ParseSweep(std::string_view text) {
  try {
    return ParseSweepAxis(text);
  } catch (const ESweepError& error) {
    throw EUsageError(error.Message());
  }
}

constexpr int kMaxJobs = 1024;

int ParseJobs(std::string_view text) {
  int jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size() || jobs < 1 ||
      jobs > kMaxJobs) {
    throw EUsageError("--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs) + ", not " + Quoted(text));
  }
  return jobs;
}

// "peak or deposit".
std::string RuinChoices() {
  std::string choices;
  for (std::size_t i = 0; i < kRuinRules.size(); ++i) {
    if (i > 0) choices += i + 1 < kRuinRules.size() ? ", " : " or ";
    choices += DescribeRuinRule(kRuinRules[i]).Name;
  }
  return choices;
}

TRuinRule ParseRuin(std::string_view text) {
  for (const TRuinRule rule : kRuinRules) {
    if (DescribeRuinRule(rule).Name == text) return rule;
  }
  throw EUsageError("--ruin takes " + RuinChoices() + ", not " + Quoted(text));
}

// A whole number from 1 to 2147483647 in plain decimal digits.
std::int32_t ParseCount(std::string_view option, std::string_view text) {
  std::int32_t value = 0;
  const bool digitsOnly =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!digitsOnly || error != std::errc() || end != text.data() + text.size() || value < 1) {
    throw EUsageError("--" + std::string(option) + " takes a whole number from 1 to 2147483647, not " + Quoted(text));
  }
  return value;
}

// The inputs of the two outcomes, which a trade list replaces.
constexpr std::array<TControl, 3> kTwoOutcomeInputs = {TControl::AvgProfitEdit, TControl::AvgLossEdit,
                                                       TControl::PercWinsEdit};

bool IsTwoOutcomeInput(TControl field) {
  return std::find(kTwoOutcomeInputs.begin(), kTwoOutcomeInputs.end(), field) != kTwoOutcomeInputs.end();
}

void RequireTradeListOptionsFit(const TSimOptions& options, bool columnGiven, bool blockGiven) {
  if (!options.TradeListFile) {
    if (columnGiven) throw EUsageError("--column needs --trade-list");
    if (blockGiven) throw EUsageError("--block needs --trade-list");
    return;
  }
  const auto refuse = [](TControl field) {
    throw EUsageError("--" + std::string(InputOf(field).OptionName) +
                      " is not used with --trade-list: the list's trades are the wins and losses");
  };
  for (const auto& [field, text] : options.FieldTexts) {
    if (IsTwoOutcomeInput(field)) refuse(field);
  }
  for (const TSweepAxis& axis : options.Sweeps) {
    if (axis.Field && IsTwoOutcomeInput(*axis.Field)) refuse(*axis.Field);
  }
}

// Plain decimal digits only: no sign, no blanks, no hexadecimal.
std::uint32_t ParseSeed(std::string_view text) {
  std::uint32_t seed = 0;
  const bool digitsOnly =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (!digitsOnly || error != std::errc() || end != text.data() + text.size()) {
    throw EUsageError("--seed takes a whole number from 0 to 4294967295, not " + Quoted(text));
  }
  return seed;
}

// The options that name an output file, with where each is kept. A new
// output file is added here, which also keeps it apart from the others.
using TOutputFileMember = std::optional<std::filesystem::path> TSimOptions::*;
constexpr std::array<std::pair<std::string_view, TOutputFileMember>, 5> kOutputFileOptions = {{
    {"runs-csv", &TSimOptions::RunsCsvFile},
    {"ruin-curve", &TSimOptions::RuinCurveFile},
    {"csv", &TSimOptions::CsvFile},
    {"report", &TSimOptions::ReportFile},
    {"bands-csv", &TSimOptions::BandsCsvFile},
}};

std::optional<TOutputFileMember> OutputFileMember(std::string_view name) {
  for (const auto& [option, member] : kOutputFileOptions) {
    if (option == name) return member;
  }
  return std::nullopt;
}

// The options that name a file the call reads. A new option that reads a
// file is added here, which keeps every output from writing over it.
using TInputFileMember = std::optional<std::filesystem::path> TSimOptions::*;
constexpr std::array<std::pair<std::string_view, TInputFileMember>, 2> kInputFileOptions = {{
    {"settings", &TSimOptions::SettingsFile},
    {"trade-list", &TSimOptions::TradeListFile},
}};

// Two options that lead to one file would keep only the file written last,
// losing the other without a word; an output over a file being read would
// destroy the user's strategy or trades with output.
void RequireDistinctOutputFiles(const TSimOptions& options) {
  const std::vector<TOutputFileOption> files = OutputFiles(options);
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (NameTheSameFile(files[i].File, files[j].File)) {
        throw EUsageError("--" + std::string(files[i].Option) + " and --" + std::string(files[j].Option) +
                          " name the same file");
      }
    }
    for (const auto& [option, member] : kInputFileOptions) {
      if (options.*member && NameTheSameFile(files[i].File, *(options.*member))) {
        throw EUsageError("--" + std::string(files[i].Option) + " and --" + std::string(option) +
                          " name the same file");
      }
    }
  }
}

// A sweep of at most two options and kMaxSweepPoints points, without the
// files that hold the runs of one call.
void RequireSweepThatCanRun(const TSimOptions& options) {
  if (!options.IsSweep()) return;
  try {
    CheckSweepAxes(options.Sweeps);
  } catch (const ESweepError& error) {
    throw EUsageError(error.Message());
  }
  for (const char* option : {"runs-csv", "ruin-curve", "bands-csv"}) {
    if (options.*(*OutputFileMember(option))) {
      throw EUsageError("--" + std::string(option) + " writes the runs of a single call; a sweep writes --csv");
    }
  }
}

std::filesystem::path ParseOutputFile(std::string_view option, std::string_view text) {
  if (text.empty()) throw EUsageError("--" + std::string(option) + " needs a file name");
  return std::filesystem::path(text);
}

// A mark that could be read as part of the number would change the figure
// it stands in: a digit ("348452"), a sign, the exponent's E, the letters
// of INF and NAN, a blank or a control byte. Any other byte is kept as it
// is, one of 0x80 or more too, as the window's 8-bit texts keep it.
char ParseSeparator(std::string_view text) {
  const auto mark = [](unsigned char c) {
    return c >= 0x80 || (c > ' ' && c < 0x7F && std::isalnum(c) == 0 && c != '+' && c != '-');
  };
  if (text.size() != 1 || !mark(static_cast<unsigned char>(text.front()))) {
    throw EUsageError("--decimal-separator takes one character that is no digit, letter, sign, blank or control "
                      "character, not " +
                      Quoted(text));
  }
  return text.front();
}

enum class TOptionKind { okValue, okFlag };

struct TOtherOption {
  std::string_view Name;
  TOptionKind Kind;
};

constexpr std::array<TOtherOption, 23> kOtherOptions = {{
    {"sizing", TOptionKind::okValue},
    {"trade-list", TOptionKind::okValue},
    {"column", TOptionKind::okValue},
    {"block", TOptionKind::okValue},
    {"ruin", TOptionKind::okValue},
    {"goal", TOptionKind::okValue},
    {"settings", TOptionKind::okValue},
    {"seed", TOptionKind::okValue},
    {"decimal-separator", TOptionKind::okValue},
    {"json", TOptionKind::okFlag},
    {"progress", TOptionKind::okFlag},
    {"no-progress", TOptionKind::okFlag},
    {"dry-run", TOptionKind::okFlag},
    {"details", TOptionKind::okFlag},
    {"runs-csv", TOptionKind::okValue},
    {"ruin-curve", TOptionKind::okValue},
    {"sweep", TOptionKind::okValue},
    {"jobs", TOptionKind::okValue},
    {"csv", TOptionKind::okValue},
    {"report", TOptionKind::okValue},
    {"bands-csv", TOptionKind::okValue},
    {"help", TOptionKind::okFlag},
    {"version", TOptionKind::okFlag},
}};

std::optional<TControl> InputField(std::string_view name) {
  for (const TInput& input : kInputs) {
    if (input.OptionName == name) return input.Control;
  }
  return std::nullopt;
}

// One line of the option list: the option, what it sets, its default.
std::string HelpLine(std::string_view option, std::string_view description, std::string_view defaultText) {
  constexpr std::size_t kOptionWidth = 21;
  constexpr std::size_t kDescriptionWidth = 37;
  std::string line = "  " + std::string(option);
  line.resize(std::max(line.size(), kOptionWidth), ' ');
  line += description;
  line.resize(std::max(line.size(), kOptionWidth + kDescriptionWidth), ' ');
  return line + " (" + std::string(defaultText) + ")\n";
}

// One line per ruin rule, for --help.
std::string RuinRuleLines() {
  std::string lines;
  for (const TRuinRule rule : kRuinRules) {
    std::string line = "                       " + std::string(DescribeRuinRule(rule).Name);
    line.resize(std::max(line.size(), std::size_t{32}), ' ');
    lines += line + RuinPhrase(rule, InputOf(TControl::MaxDrawdownEdit).Label) + "\n";
  }
  return lines;
}

std::optional<TOptionKind> OtherOptionKind(std::string_view name) {
  for (const TOtherOption& option : kOtherOptions) {
    if (option.Name == name) return option.Kind;
  }
  return std::nullopt;
}

}  // namespace

TSimOptions ParseSimOptions(const std::vector<std::string>& arguments) {
  TSimOptions options;
  bool columnGiven = false;
  bool blockGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument.substr(0, 2) != "--" || argument.size() == 2) {
      throw EUsageError("unexpected argument " + Quoted(argument));
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(2, equals == std::string_view::npos ? argument.npos : equals - 2);
    const std::optional<TControl> field = InputField(name);
    const std::optional<TOptionKind> kind = field ? TOptionKind::okValue : OtherOptionKind(name);
    if (!kind) throw EUsageError("unknown option " + Quoted("--" + std::string(name)));

    if (*kind == TOptionKind::okFlag) {
      if (equals != std::string_view::npos) throw EUsageError("--" + std::string(name) + " takes no value");
      if (name == "help") {
        options.Action = TSimAction::saHelp;
        return options;
      }
      if (name == "version") {
        options.Action = TSimAction::saVersion;
        return options;
      }
      if (name == "json") options.Json = true;
      if (name == "progress") options.Progress = true;
      if (name == "no-progress") options.Progress = false;
      if (name == "dry-run") options.DryRun = true;
      if (name == "details") options.Details = true;
      continue;
    }

    std::string value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      throw EUsageError("--" + std::string(name) + " needs a value");
    }

    if (field) {
      options.FieldTexts.emplace_back(*field, std::move(value));
    } else if (name == "sizing" && value == kAllSizingModes) {
      options.Sweeps.push_back(AllSizingModes());
    } else if (name == "sizing") {
      options.Sizing = ParseSizing(value);
    } else if (name == "sweep") {
      options.Sweeps.push_back(ParseSweep(value));
    } else if (name == "jobs") {
      options.Jobs = ParseJobs(value);
    } else if (name == "settings") {
      options.SettingsFile = std::filesystem::path(value);
    } else if (name == "trade-list") {
      if (value.empty()) throw EUsageError("--trade-list needs a file name");
      options.TradeListFile = std::filesystem::path(value);
    } else if (name == "column") {
      if (value.empty()) throw EUsageError("--column needs a column name or number");
      options.Column = value;
      columnGiven = true;
    } else if (name == "block") {
      options.Block = ParseCount(name, value);
      blockGiven = true;
    } else if (name == "ruin") {
      options.Ruin = ParseRuin(value);
    } else if (name == "goal") {
      options.GoalPercent = ParseCount(name, value);
    } else if (name == "seed") {
      options.Seed = ParseSeed(value);
    } else if (name == "decimal-separator") {
      options.DecimalSeparator = ParseSeparator(value);
    } else if (const std::optional<TOutputFileMember> member = OutputFileMember(name)) {
      options.**member = ParseOutputFile(name, value);
    }
  }
  RequireDistinctOutputFiles(options);
  RequireSweepThatCanRun(options);
  RequireTradeListOptionsFit(options, columnGiven, blockGiven);
  return options;
}

TRunRules RunRulesOf(const TSimOptions& options, std::shared_ptr<const TTradeList> tradeList) {
  TRunRules rules;
  rules.Ruin = options.Ruin;
  rules.GoalPercent = options.GoalPercent;
  rules.TradeList = std::move(tradeList);
  rules.Block = options.Block;
  return rules;
}

std::vector<TOutputFileOption> OutputFiles(const TSimOptions& options) {
  std::vector<TOutputFileOption> files;
  for (const auto& [option, member] : kOutputFileOptions) {
    if (options.*member) files.push_back({option, *(options.*member)});
  }
  return files;
}

std::string_view SizingName(TSizingMode mode) { return SizingRule(mode).Name; }

std::string SimUsageLine() {
  return "usage: quorvan-sim [--deposit T] [--runs T] ... [--sweep NAME=...] [--json] (see --help)\n";
}

std::string SimHelpText() {
  std::string text = R"(usage: quorvan-sim [OPTION]...
Estimates the risk of ruin of a trading strategy by Monte Carlo simulation,
with the same engine and the same texts as the Quorvan window.

Inputs are field texts, exactly as typed into the window (a value may be
empty or begin with "-"); the window's defaults are used for those not given.
A run count outside 100..1000000 is clamped, as in the window, and a line on
standard error says so. Each option takes "--name value" or "--name=value".
)";
  for (const TInput& input : kInputs) {
    text += HelpLine("--" + std::string(input.OptionName) + " T", input.Description, input.DefaultText);
  }
  text += HelpLine("--sizing MODE", SizingChoices(true), SizingName(TSimOptions().Sizing));
  text += R"(  --settings FILE    start from the seven strategy fields stored in FILE,
                     read as the window reads Quorvan.cfg; options given on
                     the command line override them

Your own trades, the ruin rule and a goal:
  --trade-list FILE  draw each trade from FILE, the profit or loss of one
                     trade per lot (a plain list of numbers, or a CSV export
                     with a header); lots and Max dd% apply as before, and
                     --avg-profit, --avg-loss and --perc-wins are not used
                     (giving or sweeping them is a usage error);
                     Profit/trade is then the mean of the list
  --column C         the column of FILE that holds the trades, by header or
                     1-based number (default: the first headed profit, P/L,
                     P&L, net profit or result, else the only numeric one)
  --block K          draw a starting trade and take K consecutive trades of
                     the list from it, so that streaks survive (default 1)
  --ruin RULE        when a run is ruined (default )" +
          std::string(DescribeRuinRule(TSimOptions().Ruin).Name) + "):\n" + RuinRuleLines() + R"(  --goal PCT         also report the share of runs whose balance reached the
                     deposit plus PCT percent (a whole number) before any
                     ruin, with its 95% interval, the shares ruined first
                     and neither, and the median trade of reaching it; the
                     runs still play all their trades

  --seed N           seed of the random source, 0..4294967295 (default: from
                     the clock's nanoseconds, so that calls a moment apart
                     differ; the window uses the clock's seconds); the JSON
                     and the sweep table print it, and --seed N repeats it
  --decimal-separator C
                     decimal mark of the profit per trade, of the balances
                     of --details and of the sweep table: one character
                     that is no digit, letter, sign or blank (default: the
                     locale's, "." unless it is exactly one character)
  --json             print one JSON object instead of four lines; it echoes
                     the ten input texts and their values, the sizing and
                     the seed
  --progress         draw a progress bar on standard error (the default when
                     it is a terminal); --no-progress never draws one
  --details          after the results, how far to trust them and how the
                     runs spread: what ruin means here and how many ruined
                     runs still ended at or above the deposit, the 95%
                     interval of the risk of ruin, the exact risk for one lot
                     per trade, percentiles of the ending balance, the
                     largest drawdown and the trade of ruin, the edge per
                     lot, the Kelly fraction and the share of the balance
                     the first trade risks; with --trade-list the list's
                     summary first, and the edge, Kelly and risk from its
                     entries, a lot risking its largest loss (with --json,
                     a "statistics" object)
  --runs-csv FILE    write one CSV line per run carried out to FILE: run,
                     ending_balance, ruined, trades, max_drawdown_percent
                     (and goal_trade with --goal)
  --ruin-curve FILE  write to FILE, per trade up to the last ruin and for the
                     last trade, the percent of the runs that were ruined at
                     or before it (trade,ruined_percent)
  --report FILE      write to FILE one HTML page that opens offline in a
                     browser: the inputs, the results with their interval and
                     the exact risk, and charts of the balance by trade (the
                     equity fan), the ending balances, the largest drawdowns
                     and the runs ruined by each trade
  --bands-csv FILE   write to FILE the equity fan's percentiles of the balance
                     after each trade (trade,p5,p25,p50,p75,p95), over the
                     runs carried out, at most the first 10000
  --dry-run          print the ten input texts as name=text (and a sweep's
                     points) and exit
  --help, --version

Studies:
  --sweep NAME=FROM:TO:STEP, --sweep NAME=A,B,C
                     one simulation per value of NAME (one of the ten inputs
                     above, or sizing), all with the same seed and otherwise
                     the same options; each point's figures are those of the
                     single call with its inputs. FROM, TO and STEP are whole
                     numbers, TO reached in whole steps; A,B,C are field
                     texts, and one that does not convert, or faults, is that
                     point's error. Two --sweep options make a grid (the
                     first varies slowest); at most 10000 points
  --sizing all       short for --sweep sizing=none,simple,automatic
  --jobs N           points run at once, 1 to 1024 (default: the hardware
                     threads; more than those run as many as there are, and
                     a line on standard error says so)
  --csv FILE         write one CSV line per point to FILE: the swept values
                     (a swept runs as sweep_runs), status, error and the
                     figures; a single call writes the same line without
                     swept values, its status done or stopped
A sweep prints the seed and a table, one row per point: the swept values, the
risk of ruin and its 95% interval, the mean (the Balance text) and median
ending balance, the share of runs that ended below the deposit, the return,
the share of the balance the first trade risks and its multiple of the Kelly
fraction ("-": no edge). With --json it prints the common inputs, the seed
and every point's inputs and status with its full result, as --json --details
gives it (without --json the exact risk is not computed). --report draws the
risk of ruin and the median ending balance against the swept values;
--runs-csv, --ruin-curve and --bands-csv are for single calls.

The first Ctrl-C lets the current run finish, starts no further run and
prints the results of the runs carried out (and writes their files); the
exact risk is then not computed. In a sweep it stops the points in flight
after their current run and prints the points finished, the others marked
"not run". Then a last line on standard error says how many were carried
out ("quorvan-sim: stopped after 37 of 10000 runs"); the exit status stays
0. A second one ends at once.
Exit status: 0 done, 1 an input that does not convert, a trade list that
cannot be read, a floating-point fault or a file that cannot be written (the
message is printed on standard error), or a sweep point that failed (the sweep still prints every point), 2 a usage
error.
)";
  return text;
}

}  // namespace quorvan
