/*
 * Turns the text of a TOML rules file into a TChallengeFile. ReadChallengeFile loads the bytes and
 * hands them to ParseChallengeFile, which refuses non-ASCII text, parses the rest and sends each
 * top-level key through a check for its kind of value. A key that is absent leaves its option
 * unset, so a caller can tell it from one that was given. A refusal of the content goes through
 * one TFileErrors, which throws EUsageError, so no partly filled result gets out.
 */
#include "cli/ChallengeFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#include <toml++/toml.h>

#include "cli/SimOptions.h"
#include "simulation/ErrorText.h"

namespace quorvan {
namespace {

// "rules.toml:3: " before what is wrong there.
class TFileErrors {
public:
  explicit TFileErrors(const std::string& name) : name_(name) {}

  // Never returns: the checks below rely on this when they dereference an optional straight after
  // the line that refuses an empty one.
  [[noreturn]] void At(const toml::source_region& where, std::string_view what) const {
    std::string message = name_;
    message += ':';
    message += std::to_string(where.begin.line);
    message += ": ";
    message += what;
    throw EUsageError(message);
  }

  // "daily_loss takes a number above 0, not a string".
  [[noreturn]] void Value(const toml::node& node, std::string_view key, std::string_view takes) const {
    std::string what(key);
    what += " takes ";
    what += takes;
    what += ", not ";
    what += Described(node);
    At(node.source(), what);
  }

private:
  // The optionals are dereferenced without a test because each case has already matched the node's
  // type.
  static std::string Described(const toml::node& node) {
    switch (node.type()) {
      case toml::node_type::none: return "nothing";
      case toml::node_type::table: return "a table";
      case toml::node_type::array: return "an array";
      case toml::node_type::string: return Quoted(*node.value<std::string>());
      case toml::node_type::integer: return std::to_string(*node.value<std::int64_t>());
      case toml::node_type::floating_point: {
        // A stream drops trailing zeros, so -5.5 reads "-5.5" where std::to_string would give
        // "-5.500000".
        std::ostringstream text;
        text << *node.value<double>();
        return text.str();
      }
      case toml::node_type::boolean: return *node.value<bool>() ? "true" : "false";
      case toml::node_type::date: return "a date";
      case toml::node_type::time: return "a time";
      case toml::node_type::date_time: return "a date and time";
    }
    return "that";
  }

  std::string name_;
};

constexpr std::string_view kCount = "a whole number from 1 to 2147483647";

std::int32_t Count(const TFileErrors& errors, const toml::node& node, std::string_view key) {
  // is_integer() is asked first because value<std::int64_t>() alone also converts a whole float
  // such as 8.0, and a boolean.
  const std::optional<std::int64_t> value = node.is_integer() ? node.value<std::int64_t>() : std::nullopt;
  // The range is tested on 64 bits, before the cast, so 2147483648 is refused rather than wrapped
  // to a negative count.
  if (!value || *value < 1 || *value > std::numeric_limits<std::int32_t>::max()) errors.Value(node, key, kCount);
  return static_cast<std::int32_t>(*value);
}

// One count, or an array of them, one per phase.
std::vector<std::int32_t> Counts(const TFileErrors& errors, const toml::node& node, std::string_view key) {
  const toml::array* array = node.as_array();
  // A single number becomes a list of one, so `goal = 10` and `goal = [10]` give equal options.
  if (array == nullptr) return {Count(errors, node, key)};
  // An empty list is how TChallengeOptions says "not given", so an empty array is refused instead
  // of passing for a missing key.
  if (array->empty()) errors.Value(node, key, "one whole number per phase");
  std::vector<std::int32_t> counts;
  for (const toml::node& element : *array) counts.push_back(Count(errors, element, key));
  return counts;
}

// An integer or a floating-point number, at least `least` (above it unless
// `orEqual`).
double Number(const TFileErrors& errors, const toml::node& node, std::string_view key, bool orEqual) {
  // value<double>() widens an integer, so 5 is read as 5.0; is_number() keeps booleans out.
  const std::optional<double> value = node.is_number() ? node.value<double>() : std::nullopt;
  // TOML can spell inf and nan, and inf would pass the comparison with 0, hence the test for a
  // finite value.
  const bool inRange = value && std::isfinite(*value) && (orEqual ? *value >= 0.0 : *value > 0.0);
  if (!inRange) errors.Value(node, key, orEqual ? "a number of 0 or more" : "a number above 0");
  return *value;
}

std::string Choice(const TFileErrors& errors, const toml::node& node, std::string_view key, const std::string& choices) {
  const std::optional<std::string> value = node.value_exact<std::string>();
  if (!value) errors.Value(node, key, choices);
  return *value;
}

// Looks the string up with `named`. A value that is no string and a string that names nothing get
// the same message, listing `choices`.
template <typename T>
T Named(const TFileErrors& errors, const toml::node& node, std::string_view key, const std::string& choices,
        std::optional<T> (*named)(std::string_view)) {
  const std::optional<T> value = named(Choice(errors, node, key, choices));
  if (!value) errors.Value(node, key, choices);
  return *value;
}

// The name must match exactly, case included.
std::optional<TRuinRule> RuinNamed(std::string_view name) {
  for (const TRuinRule rule : kRuinRules) {
    if (DescribeRuinRule(rule).Name == name) return rule;
  }
  return std::nullopt;
}

// Puts " or " before the last name and ", " before those in between: three names a, b and c give
// "a", "b" or "c", each in its quotes.
std::string RuinChoices() {
  std::string choices;
  for (std::size_t i = 0; i < kRuinRules.size(); ++i) {
    if (i > 0) choices += i + 1 < kRuinRules.size() ? ", " : " or ";
    choices += '"';
    choices += DescribeRuinRule(kRuinRules[i]).Name;
    choices += '"';
  }
  return choices;
}

// "\"day-start\" or \"deposit\"" from "day-start or deposit".
std::string QuotedChoices(const std::string& choices) {
  // The text must hold exactly two names joined by " or ". In "day-start or deposit" the separator
  // is found at 9, so the first name is the 9 characters before it and the second starts at 9 + 4
  // = 13.
  const std::size_t or_ = choices.find(" or ");
  std::string quoted = "\"";
  quoted += choices.substr(0, or_);
  quoted += "\" or \"";
  quoted += choices.substr(or_ + 4);
  quoted += '"';
  return quoted;
}

}  // namespace

TChallengeFile ParseChallengeFile(std::string_view text, const std::string& name) {
  const TFileErrors errors(name);
  // toml++ 3.3.0, as Debian 12 ships it, reaches a branch it marks
  // unreachable on some non-ASCII code points where it looks for blanks (the
  // fix came later); every key and value of a rules file is ASCII, so any
  // other byte is refused before it is parsed, comments included.
  const auto* const nonAscii =
      std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (nonAscii != text.end()) {
    toml::source_region where;
    where.begin.line = static_cast<toml::source_index>(1 + std::count(text.begin(), nonAscii, '\n'));
    errors.At(where, "a character other than ASCII; a rules file's keys, values and comments are ASCII");
  }
  toml::table table;
  try {
    // TOML forbids a key given twice, so the parser refuses duplicates and the loop below meets
    // each key once.
    table = toml::parse(text, name);
  } catch (const toml::parse_error& error) {
    errors.At(error.source(), error.description());
  }
  TChallengeFile file;
  TChallengeOptions& rules = file.Rules;
  // A toml::table iterates in key order, not file order, so of several wrong values the one whose
  // key sorts first is reported.
  for (const auto& [key, node] : table) {
    const std::string_view k = key.str();
    if (k == "goal") {
      rules.Goals = Counts(errors, node, k);
    } else if (k == "max_days") {
      rules.MaxDays = Counts(errors, node, k);
    } else if (k == "trades_per_day") {
      rules.TradesPerDay = Count(errors, node, k);
    } else if (k == "min_days") {
      rules.MinDays = Count(errors, node, k);
    } else if (k == "daily_loss") {
      rules.DailyLossPercent = Number(errors, node, k, false);
    } else if (k == "trailing_loss") {
      rules.TrailingLoss = Number(errors, node, k, false);
    } else if (k == "lock_at") {
      // 0 is accepted for lock_at and fee, while daily_loss and trailing_loss must lie above it.
      rules.LockAt = Number(errors, node, k, true);
    } else if (k == "fee") {
      rules.Fee = Number(errors, node, k, true);
    } else if (k == "daily_from") {
      rules.DailyFrom = Named(errors, node, k, QuotedChoices(DailyReferenceChoices()), DailyReferenceNamed);
    } else if (k == "trail_at") {
      rules.TrailAt = Named(errors, node, k, QuotedChoices(TrailPointChoices()), TrailPointNamed);
    } else if (k == "ruin") {
      file.Ruin = Named(errors, node, k, RuinChoices(), RuinNamed);
    } else if (k == "max_drawdown") {
      // value_exact does not convert, so 10.0 is refused; both 0 and 100 are accepted.
      const std::optional<std::int64_t> value = node.value_exact<std::int64_t>();
      if (!value || *value < 0 || *value > 100) errors.Value(node, k, "a whole percent from 0 to 100");
      file.MaxDrawdown = std::to_string(*value);
    } else {
      std::string what = "unknown key ";
      what += Quoted(k);
      what += " (the keys are goal, max_days, trades_per_day, daily_loss, daily_from, trailing_loss, trail_at, "
              "lock_at, min_days, fee, ruin and max_drawdown)";
      // Points at the key itself, since it is the name and not the value that is wrong.
      errors.At(key.source(), what);
    }
  }
  return file;
}

TChallengeFile ReadChallengeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Copying an empty file sets the fail bit on `text`, not on `in`, so an empty file is accepted
  // and leaves every option unset; a file that did not open fails here.
  if (!in || in.bad()) throw EUsageError("cannot read the challenge file " + Quoted(path.string()));
  return ParseChallengeFile(text.str(), path.string());
}

}  // namespace quorvan
