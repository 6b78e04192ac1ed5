#pragma once
// The options of a funded-account challenge as quorvan-sim takes them, from
// the command line or a rules file (--challenge): each unset until given, so
// that the command line can override the file one rule at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/ChallengeRules.h"

namespace quorvan {

struct TChallengeOptions {
  // --goal: one percent, or one per phase.
  std::vector<std::int32_t> Goals;
  std::optional<std::int32_t> TradesPerDay;
  std::optional<double> DailyLossPercent;
  std::optional<TDailyReference> DailyFrom;
  std::optional<double> TrailingLoss;
  std::optional<TTrailPoint> TrailAt;
  std::optional<double> LockAt;
  std::optional<std::int32_t> MinDays;
  // One per phase, as --goal.
  std::vector<std::int32_t> MaxDays;
  std::optional<double> Fee;

  // Whether any rule beyond a single goal is given: the runs are then
  // challenges, each ending at its pass, its failure or its time limit.
  [[nodiscard]] bool IsChallenge() const;

  // Each option unset here takes its value from `file`.
  void FillFrom(const TChallengeOptions& file);

  friend bool operator==(const TChallengeOptions&, const TChallengeOptions&) = default;
};

// The rule a --daily-from or --trail-at name stands for; empty for another.
[[nodiscard]] std::optional<TDailyReference> DailyReferenceNamed(std::string_view name);
[[nodiscard]] std::optional<TTrailPoint> TrailPointNamed(std::string_view name);
// "day-start or deposit", "trade or day-end".
[[nodiscard]] std::string DailyReferenceChoices();
[[nodiscard]] std::string TrailPointChoices();

// The engine's rules for these options, or none when IsChallenge() is false.
// Raises EUsageError for rules that mean nothing together: a rule without
// --goal, a count of --max-days that is not the count of phases, --daily-from
// without --daily-loss, --trail-at or --lock-at without --trailing-loss, or
// --fee without a challenge. `daysFromList`: the list's dated days are drawn
// whole (--draw days), so --trades-per-day has no say.
[[nodiscard]] std::optional<TChallengeRules> ChallengeRulesOf(const TChallengeOptions& options, bool daysFromList);

}  // namespace quorvan
