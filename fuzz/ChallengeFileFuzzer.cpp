// ParseChallengeFile on arbitrary bytes. Whatever the file holds, the reading
// ends with rules whose every value is in its option's range, or with a usage
// error that names the file and a line and is one printable line; the rules
// read make a challenge or a usage error, never anything else.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/ChallengeFile.h"
#include "cli/ErrorLine.h"
#include "cli/SimOptions.h"
#include "fuzz/FuzzCheck.h"

namespace quorvan::fuzz {
namespace {

bool IsOnePrintableLine(const std::string& line) {
  return !line.empty() && line.back() == '\n' &&
         std::none_of(line.begin(), line.end() - 1, [](char c) { return c == '\n' || c == '\r'; });
}

void RequireRulesInRange(const TChallengeFile& file) {
  const TChallengeOptions& rules = file.Rules;
  const auto atLeastOne = [](std::int32_t count) { return count >= 1; };
  Require(std::all_of(rules.Goals.begin(), rules.Goals.end(), atLeastOne), "goals of 1 or more");
  Require(std::all_of(rules.MaxDays.begin(), rules.MaxDays.end(), atLeastOne), "time limits of 1 or more");
  Require(!rules.TradesPerDay || *rules.TradesPerDay >= 1, "a day of 1 trade or more");
  Require(!rules.MinDays || *rules.MinDays >= 1, "a first day of 1 or more");
  Require(!rules.DailyLossPercent || *rules.DailyLossPercent > 0.0, "a daily limit above 0");
  Require(!rules.TrailingLoss || *rules.TrailingLoss > 0.0, "a trailing loss above 0");
  Require(!rules.LockAt || *rules.LockAt >= 0.0, "a lock of 0 or more");
  Require(!rules.Fee || *rules.Fee >= 0.0, "a fee of 0 or more");
  Require(!file.MaxDrawdown || (!file.MaxDrawdown->empty() &&
                                std::all_of(file.MaxDrawdown->begin(), file.MaxDrawdown->end(),
                                            [](char c) { return c >= '0' && c <= '9'; })),
          "a Max dd% of digits");
}

}  // namespace
}  // namespace quorvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvan;
  using namespace quorvan::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TChallengeFile file;
  try {
    file = ParseChallengeFile(text, "rules.toml");
  } catch (const EUsageError& error) {
    Require(error.Message().starts_with("rules.toml:"), "an error names the file and a line", error.Message());
    Require(IsOnePrintableLine(PrintableLine("quorvan-sim: " + error.Message())), "an error is one printable line",
            error.Message());
    return 0;
  }
  RequireRulesInRange(file);
  try {
    const std::optional<TChallengeRules> rules = ChallengeRulesOf(file.Rules, false);
    Require(rules.has_value() == file.Rules.IsChallenge(), "rules make a challenge exactly when one is given");
    if (rules) Require(rules->Phases.size() == file.Rules.Goals.size(), "one phase per goal");
  } catch (const EUsageError&) {
    return 0;
  }
  return 0;
}
