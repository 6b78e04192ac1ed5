#pragma once
// quorvan-sim's command line. Options take the forms "--name value" and
// "--name=value"; a value is taken as it stands, so it may be empty or begin
// with "-". The ten input options, one per row of the input table, carry
// field texts exactly as they would be typed into the window; nothing is
// converted here.
// The parser is the option table's own rather than an option library's,
// which would read a value beginning with "-" as an option and word the
// usage errors its own way.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/ChallengeOptions.h"
#include "inputs/MainWindowView.h"
#include "simulation/RunRules.h"
#include "simulation/Exception.h"
#include "simulation/SimulationParams.h"
#include "study/SweepAxis.h"
#include "tradelist/DecimalMark.h"
#include "tradelist/TradeListReadOptions.h"

namespace quorvan {

// A command line that cannot be acted on; quorvan-sim exits with status 2.
class EUsageError : public Exception {
public:
  using Exception::Exception;
};

enum class TSimAction { saRun, saHelp, saVersion };

struct TSimOptions {
  TSimAction Action = TSimAction::saRun;
  // Field texts given on the command line, in the order given; a later one
  // for the same field wins.
  std::vector<std::pair<TControl, std::string>> FieldTexts;
  TSizingMode Sizing = TSizingMode::smNone;
  // --sizing percent: each trade risks RiskPercent of its base instead of
  // a mode's lots, and Sizing stays smNone. RiskPercent is unset when the
  // risk is swept instead.
  bool PercentSizing = false;
  std::optional<double> RiskPercent;
  TRiskBase RiskBase = TRiskBase::rbBalance;
  // With a trade list: what one lot loses at 1R as typed (currency, at most
  // the list's decimals), or the list in R multiples (--units r).
  std::optional<std::string> RiskUnit;
  bool UnitsR = false;
  // K of --lot-step 1/K; unset for fractional positions.
  std::optional<std::int64_t> StepsPerLot;
  std::optional<std::filesystem::path> SettingsFile;
  std::optional<std::uint32_t> Seed;
  std::optional<char> DecimalSeparator;
  bool Json = false;
  // Unset: a progress bar exactly when standard error is a terminal.
  std::optional<bool> Progress;
  bool DryRun = false;
  // The statistics beyond the four results, and the exact risk of ruin.
  bool Details = false;
  // Where to write one CSV line per run carried out, and the ruin curve.
  std::optional<std::filesystem::path> RunsCsvFile;
  std::optional<std::filesystem::path> RuinCurveFile;
  // The swept options in the order given (--sweep, and --sizing all); empty
  // for a single call.
  std::vector<TSweepAxis> Sweeps;
  // Points run at once; unset: the hardware threads.
  std::optional<int> Jobs;
  // Where to write one CSV line per point.
  std::optional<std::filesystem::path> CsvFile;
  // The user's own trades to draw from, the column that holds them, and the
  // trades taken per draw.
  std::optional<std::filesystem::path> TradeListFile;
  std::optional<std::string> Column;
  // How to read the list where the reader would otherwise choose: the
  // columns added to each amount, the size it is divided by, the rows that
  // are trades and the decimal mark.
  std::vector<std::string> NetColumns;
  std::optional<std::string> SizeColumn;
  std::optional<TRowsWhere> RowsWhere;
  std::optional<TDecimalMark> TradeListDecimalMark;
  std::optional<TDateOrder> TradeListDateOrder;
  std::int32_t Block = 1;
  // --draw days: each draw takes a whole trading day of the list.
  bool DrawDays = false;
  // The column of the list's dates, in place of the reader's choice.
  std::optional<std::string> DateColumn;
  // Unset: the peak rule, or the rules file's.
  std::optional<TRuinRule> Ruin;
  // The goal in percent above the deposit (or one per phase) and the rules of
  // a challenge, and the file they are read from beneath the command line's.
  TChallengeOptions Challenge;
  std::optional<std::filesystem::path> ChallengeFile;
  // The risk budget: the most risk of ruin in percent, and the step of the
  // risks played as written.
  std::optional<double> MaxRuinPercent;
  std::optional<std::string> RiskStep;
  // Where to write the HTML report, and the equity fan's bands.
  std::optional<std::filesystem::path> ReportFile;
  std::optional<std::filesystem::path> BandsCsvFile;
  // How sure the answer is: the lists to draw from the trade list, or the
  // trades the % wins was measured over.
  std::optional<std::int32_t> ResampleLists;
  std::optional<std::int64_t> ObservedTrades;

  [[nodiscard]] bool IsSweep() const { return !Sweeps.empty(); }
  [[nodiscard]] bool IsBudget() const { return MaxRuinPercent.has_value(); }

  friend bool operator==(const TSimOptions&, const TSimOptions&) = default;
};

// What an option's value is, which also says what the completion offers
// after it.
enum class TOptionValueKind {
  vkNone,         // a flag: "--name" alone
  vkText,         // a field text, a number, a character or a column
  vkChoice,       // one of the names that its usage error lists
  vkFileRead,     // a file the call reads
  vkFileWritten,  // a file the call writes
  vkSweepAxis,    // NAME=VALUES
};

using TSimOptionFile = std::optional<std::filesystem::path> TSimOptions::*;

// One option of quorvan-sim, described once: the parser, --help and the
// files written follow its row, and the drift test holds the manual page,
// the completion, the fuzz dictionary and the README to the table.
struct TSimOption {
  std::string_view Name{};
  TOptionValueKind Kind = TOptionValueKind::vkNone;
  // The value's placeholder in --help; empty for a flag.
  std::string_view Metavar{};
  // What --help says after "--name METAVAR", lines separated by "\n". A row
  // with neither Help nor HelpEntry is named in another row's entry.
  std::string_view Help{};
  // Set: Help is one line followed by "(Default)".
  std::string_view Default{};
  // An entry that --help computes (the sizing modes, the ruin rules), in
  // place of Help.
  std::string (*HelpEntry)(const TSimOption&) = nullptr;
  // Printed before the entry: a blank line, a section title.
  std::string_view Heading{};
  // Stores the value (empty for a flag), or raises EUsageError.
  void (*Set)(TSimOptions&, const TSimOption&, const std::string& value) = nullptr;
  // Where a file option keeps its file.
  TSimOptionFile File = nullptr;
  // The option without which this one is a usage error.
  std::string_view Needs{};
  // An option of percent sizing: a usage error without --sizing percent.
  bool NeedsPercent = false;
  // An output of the runs of one call, which a sweep does not have.
  bool SingleCallOnly = false;
  // A value that changes what the call does, for the test that every option
  // is acted on; empty for a flag.
  std::string_view Sample{};
};

// Every option, in the order of --help.
[[nodiscard]] std::span<const TSimOption> SimOptionTable();

// An output file and the option that named it.
struct TOutputFileOption {
  std::string_view Option;
  std::filesystem::path File;
};

// Every output file that `options` names, in the order of the options.
[[nodiscard]] std::vector<TOutputFileOption> OutputFiles(const TSimOptions& options);

// Raises EUsageError for an unknown option, a missing or malformed value, a
// stray argument, two output options that lead to one file or an output
// that leads to a file the call reads (--settings, --trade-list), a sweep that
// cannot be set up or asks for the files of one call, an input of the two
// outcomes given or swept beside --trade-list, an option of how to read the
// list (--column, --net, --size-column, --rows-where, --decimal-point,
// --decimal-comma) or --block without it, or both decimal marks; an option
// of percent sizing without --sizing percent, percent sizing without a risk
// (--risk or --sweep risk=) or beside the inputs it does not use; --resample-list
// without a list or beside --observed-trades, --observed-trades beside a list. --help and --version end the parsing where they stand.
[[nodiscard]] TSimOptions ParseSimOptions(const std::vector<std::string>& arguments);

// Reads --challenge's rules file, if one is named, into the options the
// command line left unset (its max_drawdown beneath the command line's
// field texts), then checks that the challenge's rules fit together (see
// ChallengeRulesOf). Raises EUsageError for a file that cannot be read, an
// unknown key, a value of the wrong type or out of range, naming the file,
// the line and the key, and for rules that mean nothing together.
void ResolveChallengeOptions(TSimOptions& options);

// The engine's rules for these options, with the list read from
// TradeListFile (null without one) and, for --draw days, the first entry of
// each of its trading days. With percent sizing and a list, the
// risk unit in the list's ticks: --risk-unit, one currency unit with
// --units r, else the magnitude of the list's largest loss; raises
// EUsageError for a --risk-unit finer than the list's ticks or too large,
// and for a list without a loss that has neither. A swept risk starts from
// the sweep's first value. MaxSteps is left to the call (PercentStepsBound).
[[nodiscard]] TRunRules RunRulesOf(const TSimOptions& options, std::shared_ptr<const TTradeList> tradeList,
                                   std::shared_ptr<const std::vector<std::int32_t>> tradeDayStarts = nullptr);

// Whether --max-lots bounds the steps of percent sizing: given or swept on
// the command line beside --lot-step.
[[nodiscard]] bool PercentStepsBound(const TSimOptions& options);

// What the reader is told about reading TradeListFile.
[[nodiscard]] TTradeListReadOptions TradeListReadOptionsOf(const TSimOptions& options);

[[nodiscard]] std::string_view SizingName(TSizingMode mode);
// Avg profit, Avg loss and % wins: the inputs a trade list replaces.
[[nodiscard]] bool IsTwoOutcomeInput(TControl field);

[[nodiscard]] std::string SimHelpText();
[[nodiscard]] std::string SimUsageLine();

}  // namespace quorvan
