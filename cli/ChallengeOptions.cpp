/*
 * Merges challenge options from two sources and turns them into the engine's rules. FillFrom
 * completes one set of options from another, and ChallengeRulesOf then checks that the result
 * makes sense together and builds TChallengeRules from it. The checks see only the options they
 * are called on, so the merge has to come first for a file's rule to complete one from the command
 * line. The name lookups and the choice texts both read the Describe functions, which keeps what
 * is accepted and what is offered the same.
 */
#include "cli/ChallengeOptions.h"

#include <string>

#include "cli/SimOptions.h"

namespace quorvan {
namespace {

// "--name needs --other".
[[noreturn]] void RefuseWithout(std::string_view option, std::string_view needed, std::string_view why) {
  std::string message = "--";
  message += option;
  message += " needs --";
  message += needed;
  message += why;
  throw EUsageError(message);
}

// The first rule given, to name in a usage error.
std::string_view FirstRule(const TChallengeOptions& options) {
  // Expects options for which IsChallenge() is true: when none of the tests matches, the fee is
  // the rule that is left. A fee given alone is thus reported as "--fee needs --goal".
  if (options.Goals.size() > 1) return "goal";
  if (options.TradesPerDay) return "trades-per-day";
  if (options.DailyLossPercent) return "daily-loss";
  if (options.DailyFrom) return "daily-from";
  if (options.TrailingLoss) return "trailing-loss";
  if (options.TrailAt) return "trail-at";
  if (options.LockAt) return "lock-at";
  if (options.MinDays) return "min-days";
  if (!options.MaxDays.empty()) return "max-days";
  return "fee";
}

template <typename T>
void Fill(std::optional<T>& value, const std::optional<T>& file) {
  // Tests whether a value is present, not what it is: a lock of 0 already set here is kept over a
  // file's 100.
  if (!value) value = file;
}

}  // namespace

std::optional<TDailyReference> DailyReferenceNamed(std::string_view name) {
  // The list is written out, so a new enumerator is not recognised until it is added here and to
  // DailyReferenceChoices().
  for (const TDailyReference reference : {TDailyReference::drDayStart, TDailyReference::drDeposit}) {
    if (DescribeDailyReference(reference).Name == name) return reference;
  }
  return std::nullopt;
}

std::optional<TTrailPoint> TrailPointNamed(std::string_view name) {
  for (const TTrailPoint point : {TTrailPoint::tpEveryTrade, TTrailPoint::tpDayEnd}) {
    if (DescribeTrailPoint(point).Name == name) return point;
  }
  return std::nullopt;
}

std::string DailyReferenceChoices() {
  // ChallengeFile.cpp splits this text, and that of TrailPointChoices(), at " or " to quote the
  // names, so the form has to stay two names with that separator.
  std::string choices(DescribeDailyReference(TDailyReference::drDayStart).Name);
  choices += " or ";
  choices += DescribeDailyReference(TDailyReference::drDeposit).Name;
  return choices;
}

std::string TrailPointChoices() {
  std::string choices(DescribeTrailPoint(TTrailPoint::tpEveryTrade).Name);
  choices += " or ";
  choices += DescribeTrailPoint(TTrailPoint::tpDayEnd).Name;
  return choices;
}

bool TChallengeOptions::IsChallenge() const {
  // A single goal alone does not count, but a single goal with any other option does. The
  // optionals count by presence, so a fee of 0 also makes the runs challenges.
  return Goals.size() > 1 || TradesPerDay || DailyLossPercent || DailyFrom || TrailingLoss || TrailAt || LockAt ||
         MinDays || !MaxDays.empty() || Fee;
}

void TChallengeOptions::FillFrom(const TChallengeOptions& file) {
  // A list is taken whole or not at all. With one goal here and goal = [8, 5], max_days = [30, 60]
  // in the file, the goal stays and both limits come over, which ChallengeRulesOf refuses as 2
  // limits for 1 phase.
  if (Goals.empty()) Goals = file.Goals;
  Fill(TradesPerDay, file.TradesPerDay);
  Fill(DailyLossPercent, file.DailyLossPercent);
  Fill(DailyFrom, file.DailyFrom);
  Fill(TrailingLoss, file.TrailingLoss);
  Fill(TrailAt, file.TrailAt);
  Fill(LockAt, file.LockAt);
  Fill(MinDays, file.MinDays);
  if (MaxDays.empty()) MaxDays = file.MaxDays;
  Fill(Fee, file.Fee);
}

std::optional<TChallengeRules> ChallengeRulesOf(const TChallengeOptions& options, bool daysFromList) {
  if (!options.IsChallenge()) return std::nullopt;
  if (options.Goals.empty()) RefuseWithout(FirstRule(options), "goal", ": the profit target a challenge is passed at");
  if (options.DailyFrom && !options.DailyLossPercent) RefuseWithout("daily-from", "daily-loss", "");
  if (options.TrailAt && !options.TrailingLoss) RefuseWithout("trail-at", "trailing-loss", "");
  if (options.LockAt && !options.TrailingLoss) RefuseWithout("lock-at", "trailing-loss", "");
  // Equal counts are what lets the loop below index MaxDays by phase.
  if (!options.MaxDays.empty() && options.MaxDays.size() != options.Goals.size()) {
    std::string message = "--max-days gives ";
    message += std::to_string(options.MaxDays.size());
    message += options.MaxDays.size() == 1 ? " limit" : " limits";
    message += " for the ";
    message += std::to_string(options.Goals.size());
    message += options.Goals.size() == 1 ? " phase" : " phases";
    message += " of --goal; give one per phase";
    throw EUsageError(message);
  }
  if (daysFromList && options.TradesPerDay) {
    throw EUsageError("--trades-per-day is not used with --draw days: the list's dates make the days");
  }

  TChallengeRules rules;
  // Each value_or falls back to what a fresh TChallengeRules holds, so the defaults are kept in
  // that type alone. The fee is not among the rules copied.
  rules.TradesPerDay = options.TradesPerDay.value_or(rules.TradesPerDay);
  rules.DailyLossPercent = options.DailyLossPercent;
  rules.DailyFrom = options.DailyFrom.value_or(rules.DailyFrom);
  rules.TrailingLoss = options.TrailingLoss;
  rules.TrailAt = options.TrailAt.value_or(rules.TrailAt);
  rules.LockAt = options.LockAt.value_or(rules.LockAt);
  rules.MinDays = options.MinDays.value_or(rules.MinDays);
  for (std::size_t i = 0; i < options.Goals.size(); ++i) {
    TChallengePhase phase{.GoalPercent = options.Goals[i], .MaxDays = std::nullopt};
    if (!options.MaxDays.empty()) {
      phase.MaxDays = options.MaxDays[i];
      // A limit equal to the minimum is allowed. With --min-days 10 and limits 30 and 5, phase 1
      // is accepted and phase 2 is refused because 5 < 10. rules.MinDays must be set before this
      // loop.
      if (*phase.MaxDays < rules.MinDays) {
        std::string message = "--min-days ";
        message += std::to_string(rules.MinDays);
        message += " is after the last day of phase ";
        message += std::to_string(i + 1);
        message += " (--max-days ";
        message += std::to_string(*phase.MaxDays);
        message += "): no run could pass it";
        throw EUsageError(message);
      }
    }
    rules.Phases.push_back(phase);
  }
  return rules;
}

}  // namespace quorvan
