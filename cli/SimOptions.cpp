/*
 * Turns the command line into a checked TSimOptions, and prints the help, from one table of option
 * rows built at compile time. The parser looks a row up by name, takes its value and calls the
 * row's setter, which judges that value alone. Rules between options wait until the whole line is
 * read, since options may come in any order. ResolveChallengeOptions then merges a challenge file
 * beneath the command line's values, and has to run before RunRulesOf, which builds the engine's
 * rules from the merged options and the trade list already read. What is refused here leaves as
 * EUsageError.
 */
#include "cli/SimOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <iterator>

#include "cli/ChallengeFile.h"
#include "cli/DecimalOption.h"
#include "cli/RuinText.h"
#include "cli/SameFile.h"
#include "inputs/InputTable.h"
#include "simulation/DecimalText.h"
#include "simulation/ErrorText.h"
#include "simulation/SizingRule.h"
#include "study/RiskGrid.h"
#include "study/SampleUncertainty.h"

namespace quorvan {
namespace {

// Not a mode the engine plays: SetSizing turns this word into a sweep axis, so it is subject to
// the same checks as an axis given by --sweep.
constexpr std::string_view kAllSizingModes = "all";
// Sizing by the percent a trade risks, beside the window's modes of lots.
constexpr std::string_view kPercentSizing = "percent";

// "none, simple or automatic", and "none, simple, automatic, percent or
// all": "all" sweeps the window's three modes, which percent sizing, with
// a risk of its own, is not one of.
std::string SizingChoices(bool withAll = false) {
  // The names are gathered first, because the joining below has to know which one is last.
  std::vector<std::string_view> names;
  for (const TSizingMode mode : kSizingModes) names.push_back(SizingName(mode));
  if (withAll) {
    names.push_back(kPercentSizing);
    names.push_back(kAllSizingModes);
  }
  std::string choices;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Chooses what stands before name i. With five names, i = 1, 2 and 3 have a name after them
    // and get a comma, while i = 4 gives 5 < 5, which is false, and gets " or ".
    if (i > 0) choices += i + 1 < names.size() ? ", " : " or ";
    choices += names[i];
  }
  return choices;
}

// Compares the exact spelling, so "Simple" is refused. SetSizing takes "percent" and "all" before
// it calls this, yet the message lists them, because the user may type them for the same option.
TSizingMode ParseSizing(std::string_view text) {
  for (const TSizingMode mode : kSizingModes) {
    if (SizingName(mode) == text) return mode;
  }
  throw EUsageError("--sizing takes " + SizingChoices(true) + ", not " + Quoted(text));
}

// Translates the study's own error into a usage error with the same message, so that whoever calls
// the parser meets a bad axis as the same type as a bad option.
TSweepAxis ParseSweep(std::string_view text) {
  try {
    return ParseSweepAxis(text);
  } catch (const ESweepError& error) {
    throw EUsageError(error.Message());
  }
}

// The bound lives here alone: both the check and the message of ParseJobs read it. The help text
// of --jobs writes the number out and has to be changed with it.
constexpr int kMaxJobs = 1024;

int ParseJobs(std::string_view text) {
  int jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  // from_chars stops at the first character that is no digit and calls that a success: "4x" gives
  // 4 with `end` before the x, which only the comparison with the text's end refuses. The test for
  // an empty text comes before front(), which needs at least one character. A number too large for
  // an int sets `error`.
  if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size() || jobs < 1 ||
      jobs > kMaxJobs) {
    throw EUsageError("--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs) + ", not " + Quoted(text));
  }
  return jobs;
}

// "peak or deposit".
std::string RuinChoices() {
  // Joins the rules as SizingChoices joins the modes. With two rules, i = 1 is the last one and
  // gets " or "; a third rule added to kRuinRules would bring in the comma by itself.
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
  // all_of is true for an empty range, so emptiness is tested apart. The digit test also refuses a
  // minus sign, which from_chars would accept for a signed type.
  const bool digitsOnly =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone do not make the value fit: 2147483648 passes the digit test, but from_chars
  // reports it as out of range. Zero converts without an error and is refused by the last
  // condition, so callers may rely on a result of at least 1.
  if (!digitsOnly || error != std::errc() || end != text.data() + text.size() || value < 1) {
    throw EUsageError("--" + std::string(option) + " takes a whole number from 1 to 2147483647, not " + Quoted(text));
  }
  return value;
}

// --risk: a plain decimal percent, read by std::from_chars.
double ParseRisk(std::string_view text) {
  // Form and range are both settled on the text before it is converted, so the value returned is
  // above 0 and at most 100.
  if (!IsPercentAboveZero(text)) {
    throw EUsageError("--risk takes a plain decimal above 0 and at most 100, such as 0.5 or 2.25, not " +
                      Quoted(text));
  }
  return PlainDecimalValue(text);
}

TRiskBase ParseRiskBase(std::string_view text) {
  // The two bases are written out here and again in the message below, so a further base has to be
  // added in both places to be accepted and named.
  for (const TRiskBase base : {TRiskBase::rbBalance, TRiskBase::rbDeposit}) {
    if (DescribeRiskBase(base).Name == text) return base;
  }
  throw EUsageError("--risk-from takes " + std::string(DescribeRiskBase(TRiskBase::rbBalance).Name) + " or " +
                    std::string(DescribeRiskBase(TRiskBase::rbDeposit).Name) + ", not " + Quoted(text));
}

// The texts of --lot-step and the steps per lot they make.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 4> kLotSteps = {
    {{"1", 1}, {"0.1", 10}, {"0.01", 100}, {"0.001", 1000}}};

// Matches the text, not its value: "0.10" is refused although it equals 0.1. The result counts the
// steps in one lot, 100 for "0.01", which is a whole number, where the step itself has no exact
// binary fraction.
std::int64_t ParseLotStep(std::string_view text) {
  for (const auto& [name, steps] : kLotSteps) {
    if (name == text) return steps;
  }
  throw EUsageError("--lot-step takes 1, 0.1, 0.01 or 0.001, not " + Quoted(text));
}

// The inputs of the two outcomes, which a trade list replaces.
constexpr std::array<TControl, 3> kTwoOutcomeInputs = {TControl::AvgProfitEdit, TControl::AvgLossEdit,
                                                       TControl::PercWinsEdit};

}  // namespace

// Stands between two unnamed namespaces because code outside this file can call it; the helpers
// around it stay private to the file.
bool IsTwoOutcomeInput(TControl field) {
  return std::find(kTwoOutcomeInputs.begin(), kTwoOutcomeInputs.end(), field) != kTwoOutcomeInputs.end();
}

namespace {

// Every input of the two outcomes given or swept beside a trade list.
void RequireTradeListOptionsFit(const TSimOptions& options) {
  if (!options.TradeListFile) return;
  // Shared by the two loops below, so that an input typed as an option and the same input swept
  // are refused in the same words. It takes the option's name from the input table.
  const auto refuse = [](TControl field) {
    throw EUsageError("--" + std::string(InputOf(field).OptionName) +
                      " is not used with --trade-list: the list's trades are the wins and losses");
  };
  // Typed inputs are looked at before swept ones, so when both are at fault the message names the
  // typed one.
  for (const auto& [field, text] : options.FieldTexts) {
    if (IsTwoOutcomeInput(field)) refuse(field);
  }
  for (const TSweepAxis& axis : options.Sweeps) {
    // An axis need not sweep an input, since sizing and risk are swept too, so Field is tested
    // before it is read.
    if (axis.Field && IsTwoOutcomeInput(*axis.Field)) refuse(*axis.Field);
  }
}

// Plain decimal digits only: no sign, no blanks, no hexadecimal.
std::uint32_t ParseSeed(std::string_view text) {
  std::uint32_t seed = 0;
  // Works as in ParseCount but without a lower bound, because 0 is a seed like any other. The
  // upper bound comes from the type: 4294967296 does not fit 32 unsigned bits, and from_chars
  // reports it as out of range.
  const bool digitsOnly =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (!digitsOnly || error != std::errc() || end != text.data() + text.size()) {
    throw EUsageError("--seed takes a whole number from 0 to 4294967295, not " + Quoted(text));
  }
  return seed;
}

// A mark that could be read as part of the number would change the figure
// it stands in: a digit ("348452"), a sign, the exponent's E, the letters
// of INF and NAN, a blank or a control byte. Any other byte is kept as it
// is, one of 0x80 or more too, as the window's 8-bit texts keep it.
char ParseSeparator(std::string_view text) {
  // The parameter is unsigned because isalnum is undefined for negative values, which a plain char
  // of 0x80 or more may have. Such bytes are accepted before isalnum is asked, so the locale has
  // no say in them. The range from above the blank to below 0x7F leaves out the control bytes at
  // both ends.
  const auto mark = [](unsigned char c) {
    return c >= 0x80 || (c > ' ' && c < 0x7F && std::isalnum(c) == 0 && c != '+' && c != '-');
  };
  // The size is tested first, so front() is read only from a text of exactly one byte. It counts
  // bytes, not characters: a mark that UTF-8 writes in two bytes is refused here.
  if (text.size() != 1 || !mark(static_cast<unsigned char>(text.front()))) {
    throw EUsageError("--decimal-separator takes one character that is no digit, letter, sign, blank or control "
                      "character, not " +
                      Quoted(text));
  }
  return text.front();
}


// A plain decimal: digits with at most one point between them, nothing
// else; empty when the text is not one.
std::optional<double> PlainDecimal(std::string_view text) {
  // Without a point find gives npos, and substr(0, npos) is then the whole text, so an integer
  // passes through the same test as the digits before a point.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Requires digits on both sides of a point: ".5" fails with an empty whole part, "5." with an
  // empty fraction, and "1.2.3" because its fraction is "2.3", which holds a second point. The
  // empty text fails as an empty whole part.
  if (whole.empty() || !digits(whole) || !digits(fraction) || (point != std::string_view::npos && fraction.empty())) {
    return std::nullopt;
  }
  double value = 0.0;
  // The form is already settled, so what can still fail is the range: a number of several hundred
  // digits has no finite double, and from_chars reports that instead of giving infinity.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The risk of ruin a budget allows: a percent above 0 and below 100.
double ParseMaxRuin(std::string_view text) {
  const std::optional<double> value = PlainDecimal(text);
  // Both ends are excluded. At 100 no interval of a risk could lie above the limit, which is what
  // ends the search that --max-ruin describes.
  if (!value || *value <= 0.0 || *value >= 100.0) {
    throw EUsageError("--max-ruin takes a plain decimal percent above 0 and below 100, such as 5 or 2.5, not " +
                      Quoted(text));
  }
  return *value;
}

// Checked by the grid it makes.
std::string ParseRiskStep(std::string_view text) {
  try {
    // The grid is made only to see whether its constructor raises an error, and is dropped at
    // once.
    static_cast<void>(TRiskGrid(text));
  } catch (const ERiskGridError& error) {
    throw EUsageError("--risk-step: " + error.Message() + ", not " + Quoted(text));
  }
  // Returns the text and not a double, because the risks of the grid are worked out on the decimal
  // digits: three steps of "0.05" have to be exactly 0.15, which a sum of binary fractions need
  // not be.
  return std::string(text);
}

// The setters of the rows: each stores its option's value, checked, or
// raises EUsageError.

std::optional<TControl> InputField(std::string_view name) {
  // Empty when the name belongs to an option that is not one of the inputs.
  for (const TInput& input : kInputs) {
    if (input.OptionName == name) return input.Control;
  }
  return std::nullopt;
}

void SetFieldText(TSimOptions& options, const TSimOption& row, const std::string& value) {
  // The result of InputField is read without a test: AllOptions gives this setter only to rows
  // whose name comes from kInputs, so the search finds it. Whether the text converts is not asked
  // here. Texts are appended and none is replaced, so the order of the command line is kept;
  // ResolveChallengeOptions relies on that order when it puts a file's text in front.
  options.FieldTexts.emplace_back(*InputField(row.Name), value);
}

// The later --sizing wins, percent too.
void SetSizing(TSimOptions& options, const TSimOption&, const std::string& value) {
  // Assigned at every --sizing and not just at "percent", so that "--sizing percent --sizing
  // simple" ends with percent sizing off.
  options.PercentSizing = value == kPercentSizing;
  if (value == kAllSizingModes) {
    options.Sweeps.push_back(AllSizingModes());
  } else if (options.PercentSizing) {
    // Percent sizing is a flag of its own and not a TSizingMode. The mode is put back to smNone so
    // that one chosen by an earlier --sizing does not linger beside the flag.
    options.Sizing = TSizingMode::smNone;
  } else {
    options.Sizing = ParseSizing(value);
  }
}

void SetRisk(TSimOptions& options, const TSimOption&, const std::string& value) {
  options.RiskPercent = ParseRisk(value);
}

void SetRiskBase(TSimOptions& options, const TSimOption&, const std::string& value) {
  options.RiskBase = ParseRiskBase(value);
}

// Checked against the list's decimals once it is read.
void SetRiskUnit(TSimOptions& options, const TSimOption&, const std::string& value) {
  const std::optional<TDecimal> amount = ParseDecimal(value);
  // Digits holds the amount with its point taken out, so "0" and "0.00" are both caught as zero
  // whatever their decimals. Since the text passed ParseDecimal here, RiskUnitTicks can parse it
  // again without a test.
  if (!amount || amount->Digits == 0) {
    throw EUsageError("--risk-unit takes an amount above 0 in plain decimals, such as 25 or 12.5, not " +
                      Quoted(value));
  }
  options.RiskUnit = value;
}

void SetUnits(TSimOptions& options, const TSimOption&, const std::string& value) {
  if (value != "r") throw EUsageError("--units takes r, not " + Quoted(value));
  options.UnitsR = true;
}

void SetLotStep(TSimOptions& options, const TSimOption&, const std::string& value) {
  options.StepsPerLot = ParseLotStep(value);
}

void SetSweep(TSimOptions& options, const TSimOption&, const std::string& value) {
  options.Sweeps.push_back(ParseSweep(value));
}

void SetJobs(TSimOptions& options, const TSimOption&, const std::string& value) { options.Jobs = ParseJobs(value); }

// Any text, the empty one too: a settings file that cannot be read is
// reported when it is read.
void SetFile(TSimOptions& options, const TSimOption& row, const std::string& value) {
  // File is a pointer to a member of TSimOptions, taken from the row, so one setter serves options
  // that store into different fields. The expression reads as options.*(row.File), and
  // RowsAreComplete makes sure that each file option has such a pointer.
  options.*row.File = std::filesystem::path(value);
}

void SetNamedFile(TSimOptions& options, const TSimOption& row, const std::string& value) {
  // Refuses at once the empty name that "--report=" gives, unlike SetFile. The rows of the trade
  // list, the challenge and the output files use this setter.
  if (value.empty()) throw EUsageError("--" + std::string(row.Name) + " needs a file name");
  options.*row.File = std::filesystem::path(value);
}

void SetColumn(TSimOptions& options, const TSimOption&, const std::string& value) {
  if (value.empty()) throw EUsageError("--column needs a column name or number");
  options.Column = value;
}

// A name that is blanks only names no column anyone means.
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// "Commission+Swap": each name as written, none of them empty or twice.
void SetNetColumns(TSimOptions& options, const TSimOption&, const std::string& value) {
  // Collected in a local list and stored after the loop, so options.NetColumns changes only when
  // each name has passed.
  std::vector<std::string> columns;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = value.find('+', start);
    const std::string name = value.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    // IsBlank is true for the empty text as well, which covers "A++B" and a '+' at either end.
    // After "Swap+" the next start equals the length of the value, where substr still gives an
    // empty string instead of raising an error.
    if (IsBlank(name)) throw EUsageError("--net takes column names joined by '+', not " + Quoted(value));
    if (std::find(columns.begin(), columns.end(), name) != columns.end()) {
      throw EUsageError("--net names the column " + Quoted(name) + " twice");
    }
    columns.push_back(name);
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  // Replaces the whole list, so a second --net takes the place of the first and does not add to
  // it.
  options.NetColumns = std::move(columns);
}

void SetSizeColumn(TSimOptions& options, const TSimOption&, const std::string& value) {
  if (value.empty()) throw EUsageError("--size-column needs a column name or number");
  options.SizeColumn = value;
}

// "Type=buy,sell": the column as written, up to the first "="; the values
// are compared without the blanks around them, so those are dropped here.
void SetRowsWhere(TSimOptions& options, const TSimOption&, const std::string& value) {
  // Only the first '=' separates, so a value may hold one: "Type=a=b" is the column "Type" with
  // the value "a=b", while a column whose name holds '=' cannot be given by that name.
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos) {
    throw EUsageError("--rows-where takes COLUMN=VALUE[,VALUE...], not " + Quoted(value));
  }
  TRowsWhere rows;
  rows.Column = value.substr(0, equals);
  if (rows.Column.empty()) throw EUsageError("--rows-where needs a column before '=' in " + Quoted(value));
  std::size_t start = equals + 1;
  while (true) {
    const std::size_t comma = value.find(',', start);
    // A view into `value`, which outlives the loop; emplace_back below makes the string that is
    // kept.
    std::string_view text = std::string_view(value).substr(start, comma == std::string::npos ? std::string::npos
                                                                                              : comma - start);
    const std::size_t first = text.find_first_not_of(" \t");
    // Has to come before the trimming, which needs at least one character that is no blank. It
    // refuses "Type=", "Type=buy," and "Type=buy, ,sell" alike.
    if (first == std::string_view::npos) {
      throw EUsageError("--rows-where needs values after '=', none of them empty, not " + Quoted(value));
    }
    // For " buy " the first such character is at 1 and the last at 3, so the length is 3 + 1 - 1 =
    // 3 and "buy" is left. Blanks inside a value stay.
    text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    rows.Values.emplace_back(text);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  options.RowsWhere = std::move(rows);
}

void SetDecimalMark(TSimOptions& options, TDecimalMark mark) {
  // Both flags store into one optional, which is how either order of the two is noticed. The same
  // flag given twice agrees with itself and passes.
  if (options.TradeListDecimalMark && *options.TradeListDecimalMark != mark) {
    throw EUsageError("--decimal-point and --decimal-comma cannot both be given");
  }
  options.TradeListDecimalMark = mark;
}

void SetBlock(TSimOptions& options, const TSimOption& row, const std::string& value) {
  options.Block = ParseCount(row.Name, value);
}

void SetRuin(TSimOptions& options, const TSimOption&, const std::string& value) { options.Ruin = ParseRuin(value); }

// "8" or "8,5": whole numbers from 1, one per phase.
std::vector<std::int32_t> ParseCounts(std::string_view option, std::string_view text) {
  std::vector<std::int32_t> counts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // For "8,5" the first round parses "8" up to the comma at 1 and goes on from 2, and the second
    // finds no comma, parses "5" and returns. An empty piece, as in "8,,5" or "8,", reaches
    // ParseCount as an empty text and is refused there, so the list returned holds at least one
    // number.
    counts.push_back(ParseCount(option, text.substr(start, comma == std::string_view::npos ? text.npos : comma - start)));
    if (comma == std::string_view::npos) return counts;
    start = comma + 1;
  }
}

void SetGoal(TSimOptions& options, const TSimOption& row, const std::string& value) {
  // One goal or several go into the same list. Whether they are the phases of a challenge or the
  // plain goal of a call is decided by RunRulesOf, once the other challenge rules are known.
  options.Challenge.Goals = ParseCounts(row.Name, value);
}

void SetMaxDays(TSimOptions& options, const TSimOption& row, const std::string& value) {
  // Not compared with the number of goals here, because --goal may still follow on the command
  // line or come from the challenge file.
  options.Challenge.MaxDays = ParseCounts(row.Name, value);
}

// A decimal above zero.
double ParsePositiveDecimal(const TSimOption& row, const std::string& value) {
  const double parsed = ParseDecimalOption(row.Name, value);
  // Written as a negated comparison, which is also true for a NaN, where "parsed <= 0.0" would let
  // one through.
  if (!(parsed > 0.0)) {
    std::string message = "--";
    message += row.Name;
    message += " takes a number above 0, not ";
    message += Quoted(value);
    throw EUsageError(message);
  }
  return parsed;
}

void SetDailyLoss(TSimOptions& options, const TSimOption& row, const std::string& value) {
  options.Challenge.DailyLossPercent = ParsePositiveDecimal(row, value);
}

void SetTrailingLoss(TSimOptions& options, const TSimOption& row, const std::string& value) {
  options.Challenge.TrailingLoss = ParsePositiveDecimal(row, value);
}

void SetLockAt(TSimOptions& options, const TSimOption& row, const std::string& value) {
  // Has no lower bound here, unlike the trailing loss: 0 is a meaningful value, which locks the
  // floor at the deposit.
  options.Challenge.LockAt = ParseDecimalOption(row.Name, value);
}

void SetFee(TSimOptions& options, const TSimOption& row, const std::string& value) {
  options.Challenge.Fee = ParseDecimalOption(row.Name, value);
}

void SetDailyFrom(TSimOptions& options, const TSimOption&, const std::string& value) {
  // The lookup's result is stored first and tested after. An empty one does not get out of
  // ParseSimOptions, because the exception abandons the options being filled.
  options.Challenge.DailyFrom = DailyReferenceNamed(value);
  if (!options.Challenge.DailyFrom) throw EUsageError("--daily-from takes " + DailyReferenceChoices() + ", not " + Quoted(value));
}

void SetTrailAt(TSimOptions& options, const TSimOption&, const std::string& value) {
  options.Challenge.TrailAt = TrailPointNamed(value);
  if (!options.Challenge.TrailAt) throw EUsageError("--trail-at takes " + TrailPointChoices() + ", not " + Quoted(value));
}

void SetTradesPerDay(TSimOptions& options, const TSimOption& row, const std::string& value) {
  options.Challenge.TradesPerDay = ParseCount(row.Name, value);
}

void SetMinDays(TSimOptions& options, const TSimOption& row, const std::string& value) {
  options.Challenge.MinDays = ParseCount(row.Name, value);
}

// "trades" draws entries (or --block's blocks), "days" whole trading days.
constexpr std::string_view kDrawTrades = "trades";
constexpr std::string_view kDrawDays = "days";

void SetDraw(TSimOptions& options, const TSimOption&, const std::string& value) {
  if (value != kDrawTrades && value != kDrawDays) {
    throw EUsageError("--draw takes " + std::string(kDrawTrades) + " or " + std::string(kDrawDays) + ", not " +
                      Quoted(value));
  }
  // Stores the answer for both words, so a later "--draw trades" takes back an earlier "--draw
  // days".
  options.DrawDays = value == kDrawDays;
}

void SetDateColumn(TSimOptions& options, const TSimOption&, const std::string& value) {
  if (value.empty()) throw EUsageError("--date-column needs a column name or number");
  options.DateColumn = value;
}

void SetDateOrder(TSimOptions& options, TDateOrder order) {
  // Follows the rule of SetDecimalMark: a repeated flag is accepted, and the opposite one is
  // refused in whichever order they come.
  if (options.TradeListDateOrder && *options.TradeListDateOrder != order) {
    throw EUsageError("--day-first and --month-first cannot both be given");
  }
  options.TradeListDateOrder = order;
}

void SetSeed(TSimOptions& options, const TSimOption&, const std::string& value) { options.Seed = ParseSeed(value); }

void SetMaxRuin(TSimOptions& options, const TSimOption&, const std::string& value) {
  options.MaxRuinPercent = ParseMaxRuin(value);
}

void SetRiskStep(TSimOptions& options, const TSimOption&, const std::string& value) {
  options.RiskStep = ParseRiskStep(value);
}

void SetResampleLists(TSimOptions& options, const TSimOption& row, const std::string& value) {
  // Two checks in turn: ParseCount refuses what is no whole number from 1, with its own range in
  // the message, and the bounds below then refuse a count that is too small or too large for the
  // study.
  const std::int32_t lists = ParseCount(row.Name, value);
  if (lists < kMinResampledLists || lists > kMaxResampledLists) {
    throw EUsageError("--resample-list takes a whole number from " + std::to_string(kMinResampledLists) + " to " +
                      std::to_string(kMaxResampledLists) + ", not " + Quoted(value));
  }
  options.ResampleLists = lists;
}

void SetObservedTrades(TSimOptions& options, const TSimOption& row, const std::string& value) {
  options.ObservedTrades = ParseCount(row.Name, value);
}

void SetSeparator(TSimOptions& options, const TSimOption&, const std::string& value) {
  options.DecimalSeparator = ParseSeparator(value);
}

// The entries of --help: "  --name METAVAR", the text from column 21 (on
// a line of its own below a longer term), each further line indented to it.
constexpr std::size_t kHelpTextColumn = 21;

// Appended piece by piece here and below: GCC 12's -O3 sees an overlapping
// copy in "-" + text where there is none.
std::string Term(const TSimOption& row) {
  std::string term = "--";
  term += row.Name;
  if (!row.Metavar.empty()) {
    term += ' ';
    term += row.Metavar;
  }
  return term;
}

std::string Entry(std::string_view term, std::string_view text) {
  const std::string indent(kHelpTextColumn, ' ');
  std::string entry = "  " + std::string(term);
  // An empty text leaves the term on its line without padding, as the entry of --help and
  // --version needs it.
  if (text.empty()) return entry + "\n";
  // The comparison is strict so that at least one blank separates term and text. "
  // --trades-per-day N" has 20 characters and gets one blank; "  --decimal-separator C" has 23, so
  // its text starts on the next line.
  if (entry.size() < kHelpTextColumn) {
    entry.resize(kHelpTextColumn, ' ');
  } else {
    entry += "\n" + indent;
  }
  // The indent follows each line break, so the table's help texts are written without one at their
  // end; a final break would leave a line of blanks.
  for (const char c : text) {
    entry += c;
    if (c == '\n') entry += indent;
  }
  return entry + "\n";
}

// One line of the option list: the option, what it sets, its default.
std::string HelpLine(std::string_view option, std::string_view description, std::string_view defaultText) {
  constexpr std::size_t kDescriptionWidth = 37;
  std::string line = "  " + std::string(option);
  // resize also shortens, so the max keeps a long option whole instead of cutting it at the
  // column. The same holds for the description below: the default starts after column 21 + 37 =
  // 58, or right after a description that runs past it.
  line.resize(std::max(line.size(), kHelpTextColumn), ' ');
  line += description;
  line.resize(std::max(line.size(), kHelpTextColumn + kDescriptionWidth), ' ');
  return line + " (" + std::string(defaultText) + ")\n";
}

std::string SizingHelp(const TSimOption& row) {
  // Reads the default from a freshly made TSimOptions, so the help follows the member's initial
  // value and needs no text of its own.
  return HelpLine(Term(row), SizingChoices(true), SizingName(TSimOptions().Sizing));
}

// The rule by default, then one line per rule.
std::string RuinHelp(const TSimOption& row) {
  // The default is asked of TRunRules, which is also where RunRulesOf takes it from when no rule
  // is given, so the help and the runs cannot disagree.
  std::string entry = Entry(
      Term(row), "when a run is ruined (default " + std::string(DescribeRuinRule(TRunRules().Ruin).Name) + "):");
  for (const TRuinRule rule : kRuinRules) {
    std::string line = std::string(kHelpTextColumn + 2, ' ') + std::string(DescribeRuinRule(rule).Name);
    // The names start two columns inside the help text, at 23, and the phrases at 32. "deposit"
    // ends at 30 and is padded by two; a name that reaches 32 or more is kept whole.
    line.resize(std::max(line.size(), std::size_t{32}), ' ');
    // The help knows no limit yet, so the label of the drawdown input takes the place of a figure
    // such as "30%" in the phrase.
    entry += line + RuinPhrase(rule, InputOf(TControl::MaxDrawdownEdit).Label) + "\n";
  }
  return entry;
}

// Both forms of a sweep, and --sizing all, which is one.
std::string SweepHelp(const TSimOption& row) {
  // The modes are joined by bare commas, the form in which --sweep takes a list of values, so the
  // line printed can be typed as it stands.
  std::string modes;
  for (const TSizingMode mode : kSizingModes) {
    if (!modes.empty()) modes += ',';
    modes += SizingName(mode);
  }
  return Entry(Term(row) + ", --" + std::string(row.Name) + " NAME=A,B,C", row.Help) +
         Entry("--sizing " + std::string(kAllSizingModes), "short for --sweep sizing=" + modes);
}

using enum TOptionValueKind;

// The rows stand in the order in which --help prints them, each Heading just before its row, so
// moving a row moves its section. A flag leaves out Kind, Metavar and Sample. Needs names an
// option that has to be given too, and NeedsPercent asks for --sizing percent; both are checked
// after the parsing. A row without Help and HelpEntry, such as decimal-comma, prints nothing, its
// partner's entry naming both. SingleCallOnly marks files that a sweep and a budget search refuse.
constexpr std::array kOtherOptions = std::to_array<TSimOption>({
    {.Name = "sizing", .Kind = vkChoice, .Metavar = "MODE", .HelpEntry = SizingHelp, .Set = SetSizing,
     .Sample = "simple"},
    {.Name = "risk",
     .Kind = vkText,
     .Metavar = "R",
     .Help = "with --sizing percent, each trade risks R percent of its\n"
             "base: a plain decimal above 0 and at most 100, such as\n"
             "0.5, 1 or 2.25; a loss takes R% of the base, a win adds\n"
             "R% times Avg profit / Avg loss (with --trade-list, each\n"
             "entry is R% times entry / --risk-unit); One mini-lot\n"
             "per and Mini 2 standard are not used (giving or sweeping\n"
             "them is a usage error), Max # of lots only with\n"
             "--lot-step",
     .Set = SetRisk,
     .NeedsPercent = true,
     .Sample = "2"},
    {.Name = "risk-from",
     .Kind = vkChoice,
     .Metavar = "BASE",
     .Help = "what R is a percent of: balance, the balance before each\n"
             "trade (compounding), or deposit, a fixed amount per trade\n"
             "(default balance)",
     .Set = SetRiskBase,
     .NeedsPercent = true,
     .Sample = "deposit"},
    {.Name = "risk-unit",
     .Kind = vkText,
     .Metavar = "AMOUNT",
     .Help = "with --trade-list, what one lot of the list loses at 1R,\n"
             "in currency, with at most the list's decimals (default:\n"
             "the magnitude of the list's largest loss; a list without\n"
             "a loss needs it)",
     .Set = SetRiskUnit,
     .Needs = "trade-list",
     .NeedsPercent = true,
     .Sample = "50"},
    {.Name = "units",
     .Kind = vkChoice,
     .Metavar = "UNIT",
     .Help = "r: the list's entries are already multiples of R (a loss\n"
             "of 1R is -1), so the unit is 1",
     .Set = SetUnits,
     .Needs = "trade-list",
     .NeedsPercent = true,
     .Sample = "r"},
    {.Name = "lot-step",
     .Kind = vkChoice,
     .Metavar = "STEP",
     .Help = "positions in whole steps of 1, 0.1, 0.01 or 0.001 lots,\n"
             "rounded down, at least one step; with --max-lots given,\n"
             "at most that many lots (default: fractional positions,\n"
             "not bounded by a lot count)",
     .Set = SetLotStep,
     .NeedsPercent = true,
     .Sample = "0.01"},
    {.Name = "settings",
     .Kind = vkFileRead,
     .Metavar = "FILE",
     .Help = "start from the seven strategy fields stored in FILE,\n"
             "read as the window reads Quorvan.cfg; options given on\n"
             "the command line override them",
     .Set = SetFile,
     .File = &TSimOptions::SettingsFile,
     .Sample = "Quorvan.cfg"},
    {.Name = "trade-list",
     .Kind = vkFileRead,
     .Metavar = "FILE",
     .Help = "draw each trade from FILE, the profit or loss of one\n"
             "trade per lot (a plain list of numbers, or a CSV export\n"
             "with a header); lots and Max dd% apply as before, and\n"
             "--avg-profit, --avg-loss and --perc-wins are not used\n"
             "(giving or sweeping them is a usage error);\n"
             "Profit/trade is then the mean of the list",
     .Heading = "\nYour own trades, the ruin rule and a goal:\n",
     .Set = SetNamedFile,
     .File = &TSimOptions::TradeListFile,
     .Sample = "trades.csv"},
    {.Name = "column",
     .Kind = vkText,
     .Metavar = "C",
     .Help = "the column of FILE that holds the trades, by header or\n"
             "1-based number (default: the first headed profit, P/L,\n"
             "P&L, net profit or result, else the only numeric one)",
     .Set = SetColumn,
     .Needs = "trade-list",
     .Sample = "Net profit"},
    {.Name = "net",
     .Kind = vkText,
     .Metavar = "C[+C...]",
     .Help = "add these columns of FILE to each trade's amount, with\n"
             "their signs as written, such as Commission+Swap+Fee\n"
             "(default: none; the details name cost columns not added)",
     .Set = SetNetColumns,
     .Needs = "trade-list",
     .Sample = "Commission+Swap"},
    {.Name = "size-column",
     .Kind = vkText,
     .Metavar = "C",
     .Help = "divide each trade's amount by its size in this column\n"
             "(lots, contracts or units), so that the list holds the\n"
             "amount per lot (default: the amounts as they stand)",
     .Set = SetSizeColumn,
     .Needs = "trade-list",
     .Sample = "Volume"},
    {.Name = "rows-where",
     .Kind = vkText,
     .Metavar = "C=V[,V...]",
     .Help = "only the rows whose column C holds one of the values V\n"
             "(any case) are trades, in place of the reader's choice,\n"
             "which skips balance, deposit and other rows that are\n"
             "no trades and the entries of trades written in two rows",
     .Set = SetRowsWhere,
     .Needs = "trade-list",
     .Sample = "Type=buy,sell"},
    {.Name = "decimal-point",
     .Help = "the decimal mark of FILE's amounts: a point (1,234.50)\n"
             "or a comma (1.234,50), not both (default: the one mark\n"
             "every amount reads under; a file whose amounts read\n"
             "differently under both is an error)",
     .HelpEntry = [](const TSimOption& row) { return Entry("--decimal-point, --decimal-comma", row.Help); },
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) {
       SetDecimalMark(options, TDecimalMark::dmPoint);
     },
     .Needs = "trade-list"},
    {.Name = "decimal-comma",
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) {
       SetDecimalMark(options, TDecimalMark::dmComma);
     },
     .Needs = "trade-list"},
    {.Name = "draw",
     .Kind = vkChoice,
     .Metavar = "UNIT",
     .Help = "what each draw takes from the list: trades, one entry\n"
             "(or --block's K) at a time (default), or days, a whole\n"
             "trading day of a list with dates, its trades in order",
     .Set = SetDraw,
     .Needs = "trade-list",
     .Sample = "days"},
    {.Name = "date-column",
     .Kind = vkText,
     .Metavar = "C",
     .Help = "the column of FILE that dates its trades, by header or\n"
             "1-based number (default: the first headed Close Time,\n"
             "Exit Time, Close Date, Date or Time); consecutive\n"
             "trades of one calendar date are a trading day",
     .Set = SetDateColumn,
     .Needs = "trade-list",
     .Sample = "Close Time"},
    {.Name = "day-first",
     .Help = "read dates such as 03/04/2024 day first (3 April) or\n"
             "month first (March 4), where the file's dates leave it\n"
             "open (default: the one order every date reads under)",
     .HelpEntry = [](const TSimOption& row) { return Entry("--day-first, --month-first", row.Help); },
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) {
       SetDateOrder(options, TDateOrder::doDayFirst);
     },
     .Needs = "trade-list"},
    {.Name = "month-first",
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) {
       SetDateOrder(options, TDateOrder::doMonthFirst);
     },
     .Needs = "trade-list"},
    {.Name = "block",
     .Kind = vkText,
     .Metavar = "K",
     .Help = "draw a starting trade and take K consecutive trades of\n"
             "the list from it, so that streaks survive (default 1)",
     .Set = SetBlock,
     .Needs = "trade-list",
     .Sample = "5"},
    {.Name = "resample-list",
     .Kind = vkText,
     .Metavar = "B",
     .Help = "how sure the answer is, given only the list: also play\n"
             "B lists (10 to 10000), each drawn from the list with\n"
             "replacement to its length, with the same options and\n"
             "seed, and report the risk of ruin over them (median,\n"
             "p5, p95, the shares above 1%, 5% and 10%), the same of\n"
             "the median ending balance, the Kelly fraction and the\n"
             "share reaching the goal, the share of lists with no\n"
             "edge, and the list's mean with its standard error",
     .Set = SetResampleLists,
     .Needs = "trade-list",
     .Sample = "20"},
    {.Name = "observed-trades",
     .Kind = vkText,
     .Metavar = "N",
     .Help = "the % wins was measured over N trades: play each whole\n"
             "% wins weighed by its chance under the Jeffreys\n"
             "posterior of the wins of N, with the same seed, and\n"
             "report the figures of --resample-list over them,\n"
             "weighted (with sizing none the exact risk where it is\n"
             "computed); not with --trade-list",
     .Set = SetObservedTrades,
     .Sample = "200"},
    {.Name = "ruin", .Kind = vkChoice, .Metavar = "RULE", .HelpEntry = RuinHelp, .Set = SetRuin, .Sample = "deposit"},
    {.Name = "goal",
     .Kind = vkText,
     .Metavar = "PCT[,PCT...]",
     .Help = "also report the share of runs whose balance reached the\n"
             "deposit plus PCT percent (a whole number) before any\n"
             "ruin, with its 95% interval, the shares ruined first\n"
             "and neither, and the median trade of reaching it; the\n"
             "runs still play all their trades. Several values, or\n"
             "any challenge rule below, make the runs challenges,\n"
             "one phase per value",
     .Set = SetGoal,
     .Sample = "20"},
    {.Name = "challenge",
     .Kind = vkFileRead,
     .Metavar = "FILE",
     .Help = "read a challenge's rules from the TOML file FILE, one\n"
             "key per option (goal, max_days, trades_per_day,\n"
             "daily_loss, daily_from, trailing_loss, trail_at,\n"
             "lock_at, min_days, fee) and ruin and max_drawdown;\n"
             "options given on the command line override them",
     .Heading = "\nA funded-account challenge (any of these rules makes each run a challenge\n"
                "that ends at its pass, its failure or its time limit; --goal PCT[,PCT...]\n"
                "gives the target of each phase, each phase starting again at the deposit\n"
                "with at most --trades trades):\n",
     .Set = SetNamedFile,
     .File = &TSimOptions::ChallengeFile,
     .Sample = "challenge.toml"},
    {.Name = "trades-per-day",
     .Kind = vkText,
     .Metavar = "N",
     .Help = "trade t (from 0) of a phase falls on day t / N + 1,\n"
             "rounded down (default 1: each trade a day of its own)",
     .Set = SetTradesPerDay,
     .Sample = "3"},
    {.Name = "daily-loss",
     .Kind = vkText,
     .Metavar = "PCT",
     .Help = "fail a run whose balance falls, during a day, more than\n"
             "PCT percent (a decimal such as 4.5) of the day's\n"
             "reference below the balance the day started with",
     .Set = SetDailyLoss,
     .Sample = "5"},
    {.Name = "daily-from",
     .Kind = vkChoice,
     .Metavar = "REF",
     .Help = "the daily limit's reference: day-start, the balance the\n"
             "day started with (default), or deposit",
     .Set = SetDailyFrom,
     .Sample = "deposit"},
    {.Name = "trailing-loss",
     .Kind = vkText,
     .Metavar = "AMOUNT",
     .Help = "fail a run whose balance falls below a floor AMOUNT\n"
             "below its highest balance so far; the floor stops rising\n"
             "once it reaches the deposit plus --lock-at",
     .Set = SetTrailingLoss,
     .Sample = "2500"},
    {.Name = "trail-at",
     .Kind = vkChoice,
     .Metavar = "WHEN",
     .Help = "when the trailing floor's highest balance is taken:\n"
             "after every trade (default) or at each day's end",
     .Set = SetTrailAt,
     .Sample = "day-end"},
    {.Name = "lock-at",
     .Kind = vkText,
     .Metavar = "AMOUNT",
     .Help = "the trailing floor locks at the deposit plus AMOUNT\n"
             "(default 0: at the deposit)",
     .Set = SetLockAt,
     .Sample = "100"},
    {.Name = "min-days",
     .Kind = vkText,
     .Metavar = "N",
     .Help = "the goal counts only at a trade of day N or later",
     .Set = SetMinDays,
     .Sample = "4"},
    {.Name = "max-days",
     .Kind = vkText,
     .Metavar = "D[,D...]",
     .Help = "a phase ends, out of time, after its day D (one per\n"
             "phase of --goal; default: all its trades)",
     .Set = SetMaxDays,
     .Sample = "30"},
    {.Name = "fee",
     .Kind = vkText,
     .Metavar = "AMOUNT",
     .Help = "the fee of one attempt: also report the expected\n"
             "attempts until a pass (1 / pass rate) and the fees paid\n"
             "until then",
     .Set = SetFee,
     .Sample = "99"},
    {.Name = "seed",
     .Kind = vkText,
     .Metavar = "N",
     .Help = "seed of the random source, 0..4294967295 (default: from\n"
             "the clock's nanoseconds, so that calls a moment apart\n"
             "differ; the window uses the clock's seconds); the JSON\n"
             "and the sweep table print it, and --seed N repeats it",
     .Heading = "\n",
     .Set = SetSeed,
     .Sample = "7"},
    {.Name = "decimal-separator",
     .Kind = vkText,
     .Metavar = "C",
     .Help = "decimal mark of the profit per trade, of the balances\n"
             "of --details and of the sweep table: one character\n"
             "that is no digit, letter, sign or blank (default: the\n"
             "locale's, \".\" unless it is exactly one character)",
     .Set = SetSeparator,
     .Sample = ","},
    {.Name = "json",
     .Help = "print one JSON object instead of four lines; it echoes\n"
             "the ten input texts and their values, the sizing and\n"
             "the seed",
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) { options.Json = true; }},
    {.Name = "progress",
     .Help = "draw a progress bar on standard error (the default when\n"
             "it is a terminal); --no-progress never draws one",
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) { options.Progress = true; }},
    {.Name = "no-progress",
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) { options.Progress = false; }},
    {.Name = "details",
     .Help = "after the results, how far to trust them and how the\n"
             "runs spread: what ruin means here and how many ruined\n"
             "runs still ended at or above the deposit, the 95%\n"
             "interval of the risk of ruin, the exact risk for one lot\n"
             "per trade, percentiles of the ending balance, the\n"
             "largest drawdown and the trade of ruin, a table of their\n"
             "p1 to p99 (and of the return, the trade of the goal and\n"
             "a trade list's longest losing streak), the edge per\n"
             "lot, the Kelly fraction and the share of the balance\n"
             "the first trade risks; with --trade-list the list's\n"
             "summary first, and the edge, Kelly and risk from its\n"
             "entries, a lot risking its largest loss; with a\n"
             "challenge, its exact pass rate beside the simulated one\n"
             "(with --json, a \"statistics\" object)",
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) { options.Details = true; }},
    {.Name = "runs-csv",
     .Kind = vkFileWritten,
     .Metavar = "FILE",
     .Help = "write one CSV line per run carried out to FILE: run,\n"
             "ending_balance, ruined, trades, max_drawdown_percent\n"
             "(and goal_trade with --goal)",
     .Set = SetNamedFile,
     .File = &TSimOptions::RunsCsvFile,
     .SingleCallOnly = true,
     .Sample = "runs.csv"},
    {.Name = "ruin-curve",
     .Kind = vkFileWritten,
     .Metavar = "FILE",
     .Help = "write to FILE, per trade up to the last ruin and for the\n"
             "last trade, the percent of the runs that were ruined at\n"
             "or before it (trade,ruined_percent)",
     .Set = SetNamedFile,
     .File = &TSimOptions::RuinCurveFile,
     .SingleCallOnly = true,
     .Sample = "curve.csv"},
    {.Name = "report",
     .Kind = vkFileWritten,
     .Metavar = "FILE",
     .Help = "write to FILE one HTML page that opens offline in a\n"
             "browser: the inputs, the results with their interval and\n"
             "the exact risk, and charts of the balance by trade (the\n"
             "equity fan), the ending balances, the largest drawdowns\n"
             "and the runs ruined by each trade, the percentile table\n"
             "and, with --trade-list, the list's own entries; with\n"
             "--resample-list or --observed-trades a histogram of\n"
             "the risk of ruin over the samples beside the interval;\n"
             "with a challenge its outcomes and the days to pass",
     .Set = SetNamedFile,
     .File = &TSimOptions::ReportFile,
     .Sample = "report.html"},
    {.Name = "bands-csv",
     .Kind = vkFileWritten,
     .Metavar = "FILE",
     .Help = "write to FILE the equity fan's percentiles of the balance\n"
             "after each trade (trade,p5,p25,p50,p75,p95), over the\n"
             "runs carried out, at most the first 10000",
     .Set = SetNamedFile,
     .File = &TSimOptions::BandsCsvFile,
     .SingleCallOnly = true,
     .Sample = "bands.csv"},
    {.Name = "dry-run",
     .Help = "print the ten input texts as name=text (and a sweep's\n"
             "points) and exit",
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) { options.DryRun = true; }},
    {.Name = "help",
     .HelpEntry = [](const TSimOption&) { return Entry("--help, --version", ""); },
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) { options.Action = TSimAction::saHelp; }},
    {.Name = "version",
     .Set = [](TSimOptions& options, const TSimOption&, const std::string&) { options.Action = TSimAction::saVersion; }},
    {.Name = "sweep",
     .Kind = vkSweepAxis,
     .Metavar = "NAME=FROM:TO:STEP",
     .Help = "one simulation per value of NAME (one of the ten inputs\n"
             "above, sizing, or risk with --sizing percent), all with\n"
             "the same seed and otherwise the same options; each\n"
             "point's figures are those of the single call with its\n"
             "inputs. FROM, TO and STEP are whole numbers, TO reached\n"
             "in whole steps; A,B,C are field texts, and one that does\n"
             "not convert, or faults, is that point's error. For risk\n"
             "they are decimal percents as --risk takes them, each\n"
             "value FROM + i x STEP on the decimal digits, rounded to\n"
             "STEP's decimals. Two --sweep options make a grid (the\n"
             "first varies slowest); at most 10000 points",
     .HelpEntry = SweepHelp,
     .Heading = "\nStudies:\n",
     .Set = SetSweep,
     .Sample = "per-lot=500,1000"},
    {.Name = "jobs",
     .Kind = vkText,
     .Metavar = "N",
     .Help = "points run at once, 1 to 1024 (default: the hardware\n"
             "threads; more than those run as many as there are, and\n"
             "a line on standard error says so); also the lists or\n"
             "win rates of --resample-list and --observed-trades",
     .Set = SetJobs,
     .Sample = "2"},
    {.Name = "csv",
     .Kind = vkFileWritten,
     .Metavar = "FILE",
     .Help = "write one CSV line per point to FILE: the swept values\n"
             "(a swept runs as sweep_runs), status, error and the\n"
             "figures; a single call writes the same line without\n"
             "swept values, its status done or stopped",
     .Set = SetNamedFile,
     .File = &TSimOptions::CsvFile,
     .Sample = "points.csv"},
    {.Name = "max-ruin",
     .Kind = vkText,
     .Metavar = "X",
     .Help = "with --sizing percent, find the risk budget: play the\n"
             "risks of --risk-step, one step, two steps and on, each\n"
             "with the same seed, until a risk's 95% interval of the\n"
             "risk of ruin lies wholly above X percent (a decimal\n"
             "above 0 and below 100; at most 10000 risks, none above\n"
             "100); print the largest risk whose whole interval is at\n"
             "or below X, the risk with the best median ending balance\n"
             "up to it, the Kelly fraction and half of it, and a row\n"
             "per risk played (--json, --csv and --report too); with\n"
             "--resample-list or --observed-trades each risk also plays\n"
             "its samples and is judged by their p95 risk of ruin (the\n"
             "budget the largest at or below X, the search ending at the\n"
             "first above it), the interval's own budget said beside\n"
             "it; not with --sweep or --risk",
     .Set = SetMaxRuin,
     .NeedsPercent = true,
     .Sample = "5"},
    {.Name = "risk-step",
     .Kind = vkText,
     .Metavar = "S",
     .Help = "the step of the risks --max-ruin plays, in percent: a\n"
             "plain decimal above 0 and at most 100 (default 0.05);\n"
             "each risk is i x S worked out on the digits, written\n"
             "as a --sweep risk= value",
     .Set = SetRiskStep,
     .Needs = "max-ruin",
     .NeedsPercent = true,
     .Sample = "0.25"},
});

// The ten inputs, from the input table, then the other options.
consteval std::array<TSimOption, kInputs.size() + kOtherOptions.size()> AllOptions() {
  // Sized by the two tables, so a row added to either is taken in without a count to change.
  std::array<TSimOption, kInputs.size() + kOtherOptions.size()> rows{};
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    // OptionName becomes the row's name, which is what lets SetFieldText find its input again.
    // Kind is vkText for each of these, so the parser always takes a value for them, an empty one
    // included.
    rows[i] = {.Name = kInputs[i].OptionName,
               .Kind = vkText,
               .Metavar = "T",
               .Help = kInputs[i].Description,
               .Default = kInputs[i].DefaultText,
               .Set = SetFieldText,
               .Sample = "1"};
  }
  // Starts behind the inputs. The inputs therefore come first in the help, ahead of the first
  // Heading in the other table.
  std::copy(kOtherOptions.begin(), kOtherOptions.end(), rows.begin() + kInputs.size());
  return rows;
}

// Lives as long as the program, so the row pointers of FindOption and the span of SimOptionTable
// stay valid. Only one copy may be meant: RowsAreComplete and OptionIndex compare and subtract
// addresses within it.
constexpr std::array kOptions = AllOptions();

// Matches whole names only, so "--trade" is not taken as short for a longer option. It is
// constexpr because RowsAreComplete calls it while compiling.
constexpr const TSimOption* FindOption(std::string_view name) {
  for (const TSimOption& row : kOptions) {
    if (row.Name == name) return &row;
  }
  return nullptr;
}

// The row of an option that the table holds.
constexpr std::size_t OptionIndex(std::string_view name) {
  // The name has to be in the table: for an unknown one FindOption gives null, and the subtraction
  // would be undefined. Callers pass a row's own name, a Needs that is not empty, or a name from
  // kOutputFileOrder, and RowsAreComplete has checked the last two.
  return static_cast<std::size_t>(FindOption(name) - kOptions.data());
}

// The output files in the order in which two of them naming one file are
// reported.
constexpr std::array<std::string_view, 5> kOutputFileOrder = {"runs-csv", "ruin-curve", "csv", "report", "bands-csv"};

// A row the parser could not act on fails the build.
consteval bool RowsAreComplete() {
  for (const TSimOption& row : kOptions) {
    const bool flag = row.Kind == vkNone;
    const bool file = row.Kind == vkFileRead || row.Kind == vkFileWritten;
    // The comparisons work in both directions: a flag has neither Metavar nor Sample and each
    // other option has both, and a File pointer is present exactly on the file options. The last
    // condition finds a name used twice: the search stops at the first row of that name, so the
    // second would never be reached.
    if (row.Name.empty() || row.Set == nullptr || flag != row.Metavar.empty() || flag != row.Sample.empty() ||
        file != (row.File != nullptr) || (!row.Needs.empty() && FindOption(row.Needs) == nullptr) ||
        (row.SingleCallOnly && row.Kind != vkFileWritten) || FindOption(row.Name) != &row) {
      return false;
    }
    // Ties the order list to the table: an output option missing from the list would be left out
    // by OutputFiles, and so by the check that no two files are the same. An option in the list
    // that writes no file fails as well.
    const bool ordered = std::find(kOutputFileOrder.begin(), kOutputFileOrder.end(), row.Name) !=
                         kOutputFileOrder.end();
    if (ordered != (row.Kind == vkFileWritten)) return false;
  }
  // The other direction: a name in the order list that no row carries would give OptionIndex a
  // null pointer.
  return std::all_of(kOutputFileOrder.begin(), kOutputFileOrder.end(),
                     [](std::string_view name) { return FindOption(name) != nullptr; });
}
static_assert(RowsAreComplete(), "every option has a name, a setter, a sample, its file and its place");

// Two options that lead to one file would keep only the file written last,
// losing the other without a word; an output over a file being read would
// destroy the user's strategy or trades with output.
void RequireDistinctOutputFiles(const TSimOptions& options) {
  // Holds just the output options that were given, so files[i].File is a real path throughout.
  const std::vector<TOutputFileOption> files = OutputFiles(options);
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Starts after i, so each pair is compared once and no file with itself: three outputs make
    // the pairs 0-1, 0-2 and 1-2.
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      // Compares what the paths lead to and not their spelling, so "a.csv" and "./a.csv" clash
      // even when the file does not exist yet.
      if (NameTheSameFile(files[i].File, files[j].File)) {
        throw EUsageError("--" + std::string(files[i].Option) + " and --" + std::string(files[j].Option) +
                          " name the same file");
      }
    }
    // Goes through the table rather than a list of inputs, so a new option of kind vkFileRead is
    // protected without a change here. Two inputs may be the same file; only an output is compared
    // with them. Kind is tested first because rows without a file have a null File pointer.
    for (const TSimOption& row : kOptions) {
      if (row.Kind == vkFileRead && options.*row.File && NameTheSameFile(files[i].File, *(options.*row.File))) {
        throw EUsageError("--" + std::string(files[i].Option) + " and --" + std::string(row.Name) +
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
    // Judges the axes together, which ParseSweep cannot do, since it sees one at a time.
    CheckSweepAxes(options.Sweeps);
  } catch (const ESweepError& error) {
    throw EUsageError(error.Message());
  }
  for (const TSimOption& row : kOptions) {
    // File may be used without a test for null: RowsAreComplete allows SingleCallOnly only on
    // options that write a file, and those have the pointer.
    if (row.SingleCallOnly && options.*row.File) {
      throw EUsageError("--" + std::string(row.Name) + " writes the runs of a single call; a sweep writes --csv");
    }
  }
  // The table has a row per point and no room for a block of details; the
  // JSON holds every point's.
  if (options.Details && !options.Json) {
    throw EUsageError("--details prints the details of a single call; with a sweep, --json gives each point's");
  }
}

// The inputs of the window's modes of lots, which percent sizing does not
// use; Max # of lots bounds its steps only with --lot-step.
constexpr std::array<TControl, 2> kLotModeInputs = {TControl::PerLotEdit, TControl::SwitchEdit};

// Asks whether the user set the field, not what its value is. During the parsing a settings file
// is still only a path, so the fields stored in it do not count as given. An axis without a Field
// compares unequal to each input.
bool GivenOrSwept(const TSimOptions& options, TControl field) {
  return std::any_of(options.FieldTexts.begin(), options.FieldTexts.end(),
                     [field](const auto& text) { return text.first == field; }) ||
         std::any_of(options.Sweeps.begin(), options.Sweeps.end(),
                     [field](const TSweepAxis& axis) { return axis.Field == field; });
}

bool SweepsRisk(const TSimOptions& options) {
  return std::any_of(options.Sweeps.begin(), options.Sweeps.end(), [](const TSweepAxis& axis) { return axis.IsRisk(); });
}

void RequirePercentOptionsFit(const TSimOptions& options, const std::vector<bool>& given) {
  for (const TSimOption& row : kOptions) {
    // Uses `given` and not the stored values, because a field such as RiskBase has a value even
    // when its option was left out: "--risk-from balance" without percent sizing has to be refused
    // although it changes nothing.
    if (given[OptionIndex(row.Name)] && row.NeedsPercent && !options.PercentSizing) {
      throw EUsageError("--" + std::string(row.Name) + " needs --sizing percent");
    }
  }
  const bool riskSwept = SweepsRisk(options);
  // Stands before the return below because it speaks of calls without percent sizing; the rules
  // after the return hold only with it.
  if (riskSwept && !options.PercentSizing) throw EUsageError("--sweep risk= needs --sizing percent");
  if (!options.PercentSizing) return;
  // The risk comes from one of three places: --risk, a risk sweep or the budget search. This line
  // asks for at least one. The next check refuses the first two together, and
  // RequireBudgetThatCanRun, which has run before, refuses the search beside either.
  if (!options.RiskPercent && !riskSwept && !options.IsBudget()) {
    throw EUsageError("--sizing percent needs --risk R, the percent each trade risks, or --sweep risk=");
  }
  if (options.RiskPercent && riskSwept) throw EUsageError("--risk and --sweep risk= both set the risk");
  // Also catches "--sizing all --sizing percent", where the first leaves its axis in Sweeps and
  // the second sets the flag.
  if (std::any_of(options.Sweeps.begin(), options.Sweeps.end(), [](const TSweepAxis& axis) { return axis.IsSizing(); })) {
    throw EUsageError("--sizing percent is not one of the modes a sizing sweep plays");
  }
  if (options.RiskUnit && options.UnitsR) {
    throw EUsageError("--risk-unit and --units r cannot both be given: with --units r the unit is 1");
  }
  // Max # of lots is not in this list because it has a use with --lot-step; the check after the
  // loop covers it.
  for (const TControl field : kLotModeInputs) {
    if (GivenOrSwept(options, field)) {
      throw EUsageError("--" + std::string(InputOf(field).OptionName) +
                        " is not used with --sizing percent: each trade risks R percent, not lots by the balance");
    }
  }
  // Without a step the positions are fractional and no lot count bounds them, so the given value
  // would have no effect.
  if (!options.StepsPerLot && GivenOrSwept(options, TControl::MaxLotsEdit)) {
    throw EUsageError("--max-lots bounds percent sizing only with --lot-step");
  }
}

// A search plays the risks itself: a swept option, the details of one call
// or the files of one call's runs have no place in it.
void RequireBudgetThatCanRun(const TSimOptions& options) {
  if (!options.IsBudget()) return;
  // --sizing all is named in the message because it counts as a sweep, though the user typed no
  // --sweep.
  if (options.IsSweep()) {
    throw EUsageError("--max-ruin plays a sweep of its own over the risk; it cannot be combined with --sweep or "
                      "--sizing all");
  }
  for (const TSimOption& row : kOptions) {
    if (row.SingleCallOnly && options.*row.File) {
      throw EUsageError("--" + std::string(row.Name) + " writes the runs of a single call; --max-ruin writes --csv");
    }
  }
  // Refused with --json too, unlike in a sweep, where JSON has room for the details of each point.
  if (options.Details) throw EUsageError("--details prints the details of a single call, not of --max-ruin");
  // Checked here, before RequirePercentOptionsFit, so "--max-ruin 5 --risk 1" gets this message
  // even when --sizing percent is missing too.
  if (options.RiskPercent) throw EUsageError("--risk is what --max-ruin searches for; give one or the other");
}

// One study of the sample at a time, of the kind of trades the call has.
void RequireOneSampleStudy(const TSimOptions& options) {
  // --resample-list without a trade list needs no rule here, since its row says so in Needs.
  if (options.ResampleLists && options.ObservedTrades) {
    throw EUsageError("--resample-list and --observed-trades cannot both be given: a list's trades are its sample");
  }
  if (options.ObservedTrades && options.TradeListFile) {
    throw EUsageError("--observed-trades is for the two outcomes; with --trade-list, --resample-list draws from the "
                      "list");
  }
}

void RequireNeededOptions(const std::vector<bool>& given) {
  for (const TSimOption& row : kOptions) {
    // Needs is tested for being empty before it is looked up, because OptionIndex accepts only
    // names in the table. Working from `given` lets the needed option stand anywhere on the
    // command line, before or after the one that needs it.
    if (given[OptionIndex(row.Name)] && !row.Needs.empty() && !given[OptionIndex(row.Needs)]) {
      throw EUsageError("--" + std::string(row.Name) + " needs --" + std::string(row.Needs));
    }
  }
}

}  // namespace

// A read-only view of the whole table, inputs first, for code that has to go through the options
// without a list of its own.
std::span<const TSimOption> SimOptionTable() { return kOptions; }

TSimOptions ParseSimOptions(const std::vector<std::string>& arguments) {
  TSimOptions options;
  // One mark per row of the table, set whether or not the value differs from the default. The
  // checks after the loop need it to tell an option that was typed from one left alone.
  std::vector<bool> given(kOptions.size(), false);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // There are no positional arguments, so a word without "--", a single dash and a bare "--" are
    // all errors. A value never gets here, because the step that takes it also moves past it.
    if (argument.substr(0, 2) != "--" || argument.size() == 2) {
      throw EUsageError("unexpected argument " + Quoted(argument));
    }
    const std::size_t equals = argument.find('=');
    // Two dashes are cut off and the name ends at the first '=': in "--seed=7" that is at 6, which
    // leaves 6 - 2 = 4 characters, "seed".
    const std::string_view name = argument.substr(2, equals == std::string_view::npos ? argument.npos : equals - 2);
    const TSimOption* row = FindOption(name);
    if (row == nullptr) throw EUsageError("unknown option " + Quoted("--" + std::string(name)));

    std::string value;
    if (row->Kind == vkNone) {
      // Refuses "--json=" as well: the '=' itself counts, even with nothing after it.
      if (equals != std::string_view::npos) throw EUsageError("--" + std::string(name) + " takes no value");
    } else if (equals != std::string_view::npos) {
      // Takes what follows the first '=', so "--rows-where=Type=buy" keeps "Type=buy" whole, and
      // "--deposit=" gives an empty value, which is a legal field text.
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // Takes the next argument whatever it looks like, because a field text may begin with "-".
      // In "--deposit --json" the word "--json" is therefore the deposit's text. The increment
      // keeps the loop from reading it again as an option.
      value = arguments[++i];
    } else {
      throw EUsageError("--" + std::string(name) + " needs a value");
    }
    // Setters run in the order of the command line, so for a plain value the last option given
    // wins. One that raises an error ends the parsing there, before later arguments are looked at.
    row->Set(options, *row, value);
    given[OptionIndex(row->Name)] = true;
    // --help and --version end the parsing where they stand.
    if (options.Action != TSimAction::saRun) return options;
  }
  // From here on the options are judged together. The first broken rule is the one reported, so
  // the order of these calls decides which message a line with several errors gets. A call that
  // ended at --help or --version has already returned and meets none of them.
  RequireDistinctOutputFiles(options);
  RequireSweepThatCanRun(options);
  RequireBudgetThatCanRun(options);
  RequireNeededOptions(given);
  RequireTradeListOptionsFit(options);
  RequirePercentOptionsFit(options, given);
  RequireOneSampleStudy(options);
  return options;
}

namespace {

// --risk-unit in whole ticks of the list.
double RiskUnitTicks(const std::string& text, const TTradeList& list) {
  // value() has a value here, because SetRiskUnit stored the text only after the same function had
  // parsed it.
  const TDecimal amount = ParseDecimal(text).value();
  // More decimals than the list has would need a fraction of a tick. Refusing them also makes sure
  // that the loop below only has to scale up.
  if (amount.Decimals > list.Decimals) {
    std::string message = "--risk-unit ";
    message += text;
    message += " has more decimals than the trade list's amounts, which have ";
    message += std::to_string(list.Decimals);
    throw EUsageError(message);
  }
  std::int64_t scale = 1;
  // Raises the amount to the list's decimals. "12.5" is Digits 125 with one decimal; in a list
  // with two, the loop runs once, scale is 10, and the result is 1250 ticks.
  for (std::int32_t i = amount.Decimals; i < list.Decimals; ++i) scale *= 10;
  // Divides the limit instead of multiplying the amount, so that the test itself cannot overflow.
  // The product returned below is then at most kMaxTradeTicks.
  if (amount.Digits > kMaxTradeTicks / scale) {
    throw EUsageError("--risk-unit " + text + " is larger than any amount a trade list holds");
  }
  return static_cast<double>(amount.Digits * scale);
}

// The magnitude of the list's largest loss, in ticks.
double LargestLossTicks(const TTradeList& list, const TSimOptions& options) {
  std::int64_t largest = 0;
  // Negating turns a loss of -250 ticks into 250, while wins turn negative and never pass the
  // starting 0. A result of 0 therefore means that no entry is a loss.
  for (const std::int64_t ticks : list.Ticks) largest = std::max(largest, -ticks);
  if (largest == 0) {
    // Stops here because the magnitude would serve as the unit that each entry is measured by, and
    // a unit of 0 measures nothing. The message reads TradeListFile without a test, so the option
    // has to be set when a list is passed in.
    throw EUsageError("the trade list " + Quoted(options.TradeListFile->string()) +
                      " has no loss to size a risk by: give --risk-unit AMOUNT, what one lot loses at 1R, or "
                      "--units r");
  }
  return static_cast<double>(largest);
}

TPercentRisk PercentRiskOf(const TSimOptions& options, const TTradeList* list) {
  TPercentRisk percent;
  // With neither --risk nor a risk sweep, as in a budget search, Percent keeps the value it was
  // made with.
  if (options.RiskPercent) {
    percent.Percent = *options.RiskPercent;
  } else {
    for (const TSweepAxis& axis : options.Sweeps) {
      // A sweep has no single risk, so its first value fills the field here.
      if (axis.IsRisk()) percent.Percent = axis.Risks.front();
    }
  }
  percent.Base = options.RiskBase;
  // The unit belongs to a trade list. For the two outcomes it stays as TPercentRisk sets it.
  if (list != nullptr) {
    if (options.UnitsR) {
      // Amounts of the list are held in ticks, so a unit of 1 has to be put into ticks too, and
      // Scale() is that many.
      percent.Unit = static_cast<double>(list->Scale());
    } else if (options.RiskUnit) {
      percent.Unit = RiskUnitTicks(*options.RiskUnit, *list);
    } else {
      // Comes last because it raises an error for a list without a loss; with --units r or
      // --risk-unit such a list can still be used.
      percent.Unit = LargestLossTicks(*list, options);
    }
  }
  percent.StepsPerLot = options.StepsPerLot;
  return percent;
}

}  // namespace

void ResolveChallengeOptions(TSimOptions& options) {
  if (options.ChallengeFile) {
    const TChallengeFile file = ReadChallengeFile(*options.ChallengeFile);
    // The command line's rules go before the file's, as the help promises, so this has to come
    // after the parsing, when those rules are known.
    options.Challenge.FillFrom(file.Rules);
    // Ruin is an optional for this reason: "--ruin peak" on the command line has to win over the
    // file even where it equals the default, and an unset value is what tells the two cases apart.
    if (!options.Ruin) options.Ruin = file.Ruin;
    // Beneath the command line's texts, which are set after it.
    if (file.MaxDrawdown) {
      std::vector<std::pair<TControl, std::string>> texts;
      texts.reserve(options.FieldTexts.size() + 1);
      texts.emplace_back(TControl::MaxDrawdownEdit, *file.MaxDrawdown);
      // Moves the texts out of the old list, which the next statement replaces, so the emptied
      // strings are not read again.
      std::move(options.FieldTexts.begin(), options.FieldTexts.end(), std::back_inserter(texts));
      options.FieldTexts = std::move(texts);
    }
  }
  // Runs with or without a challenge file. It looks at the value and not at whether the option was
  // given, so "--block 1" beside "--draw days" passes: it asks for no block.
  if (options.DrawDays && options.Block > 1) {
    throw EUsageError("--block and --draw days cannot both be given: a draw takes a block or a day");
  }
  // The result is dropped on purpose: the call shows whether rules can be made from the options as
  // merged, and RunRulesOf makes them again for the runs. It has to follow the merge, since a
  // conflict may lie between a rule of the file and one of the command line.
  static_cast<void>(ChallengeRulesOf(options.Challenge, options.DrawDays));
}

TRunRules RunRulesOf(const TSimOptions& options, std::shared_ptr<const TTradeList> tradeList,
                     std::shared_ptr<const std::vector<std::int32_t>> tradeDayStarts) {
  TRunRules rules;
  // Falls back on the rule that a fresh TRunRules holds, the same one that the help prints as the
  // default.
  rules.Ruin = options.Ruin.value_or(rules.Ruin);
  // Empty when the options make no challenge. The next step depends on it: a lone --goal then
  // becomes the plain goal of the call, while in a challenge the goals stay with its phases.
  rules.Challenge = ChallengeRulesOf(options.Challenge, options.DrawDays);
  // A challenge's phases hold its goals.
  if (!rules.Challenge && !options.Challenge.Goals.empty()) rules.GoalPercent = options.Challenge.Goals.front();
  // Has to come before the move below, which leaves `tradeList` null: PercentRiskOf would then
  // take the call for one without a list and never set the unit.
  if (options.PercentSizing) rules.PercentRisk = PercentRiskOf(options, tradeList.get());
  rules.TradeList = std::move(tradeList);
  rules.Block = options.Block;
  // Handed over only with --draw days. Without it TradeDayStarts stays unset, even if the caller
  // passes day starts in.
  if (options.DrawDays) rules.TradeDayStarts = std::move(tradeDayStarts);
  return rules;
}

// True only when the user gave or swept --max-lots: the input's default is no bound, so
// "--lot-step 0.01" alone leaves the positions unbounded. Calls that size by lots give false.
bool PercentStepsBound(const TSimOptions& options) {
  return options.PercentSizing && options.StepsPerLot && GivenOrSwept(options, TControl::MaxLotsEdit);
}

TTradeListReadOptions TradeListReadOptionsOf(const TSimOptions& options) {
  // Options left out are passed on unset, which leaves the choice of column, mark or date order to
  // the reader. The initialisers have to keep the order in which the members are declared.
  // NeedTradeDays is set by --draw days alone, not by --date-column.
  return {.Column = options.Column,
          .NetColumns = options.NetColumns,
          .SizeColumn = options.SizeColumn,
          .RowsWhere = options.RowsWhere,
          .DecimalMark = options.TradeListDecimalMark,
          .DateColumn = options.DateColumn,
          .DateOrder = options.TradeListDateOrder,
          .NeedTradeDays = options.DrawDays};
}

// Lists the files in the fixed order of kOutputFileOrder, so the pair named by
// RequireDistinctOutputFiles does not depend on the order on the command line. Options not given
// are left out.
std::vector<TOutputFileOption> OutputFiles(const TSimOptions& options) {
  std::vector<TOutputFileOption> files;
  for (const std::string_view name : kOutputFileOrder) {
    const TSimOption& row = kOptions[OptionIndex(name)];
    if (options.*row.File) files.push_back({row.Name, *(options.*row.File)});
  }
  return files;
}

// The one source of the mode names here: ParseSizing compares against it, and the help and the
// error messages print it, so a renamed mode stays the same in all of them.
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
  // Each row is printed in the first form that fits: its own HelpEntry, one line with the default,
  // or an indented block. A row that has none of them adds only its Heading, which is usually
  // empty.
  for (const TSimOption& row : kOptions) {
    text += row.Heading;
    if (row.HelpEntry != nullptr) {
      text += row.HelpEntry(row);
    } else if (!row.Default.empty()) {
      text += HelpLine(Term(row), row.Help, row.Default);
    } else if (!row.Help.empty()) {
      text += Entry(Term(row), row.Help);
    }
  }
  // This prose is not made from the table, and neither is the usage text above it. An option
  // renamed there, or a change to the sweep's table, has to be carried over here by hand.
  return text + R"(A sweep prints the seed and a table, one row per point: the swept values, the
risk of ruin and its 95% interval, the mean (the Balance text) and median
ending balance, the share of runs that ended below the deposit, the return,
the share of the balance the first trade risks and its multiple of the Kelly
fraction ("-": no edge), and with --goal the share reaching the goal, its
interval and the share ruined first, and with a challenge the pass rate, its
interval and the share failed by each rule. With --json it prints the common inputs, the seed
and every point's inputs and status with its full result, as --json --details
gives it (without --json the exact risk is not computed). --report draws the
risk of ruin and the median ending balance against the swept values;
--runs-csv, --ruin-curve and --bands-csv are for single calls, and --details
without --json too.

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
}

}  // namespace quorvan
