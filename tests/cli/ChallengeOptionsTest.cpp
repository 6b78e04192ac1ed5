/*
 * Turns command-line words and TOML rule texts into options, then checks either the values that
 * come out or the exact usage message. Most cases go through one helper that parses and then
 * resolves the options; where the engine's view matters, the result is passed on to RunRulesOf.
 * Mistakes are kept in tables that pair an input with its full message, so a change of wording has
 * to be made here too. The TOML cases feed text straight to the parser, while the file cases go
 * through --challenge as a user would.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/ChallengeFile.h"
#include "cli/DecimalOption.h"
#include "cli/SimOptions.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::TTemporaryDirectory;
using testing::WriteBytes;

// Runs the two steps in the order they need: parsing yields the options, and resolving then
// changes them in place. An EUsageError from either step passes through to the caller.
TSimOptions Resolved(const std::vector<std::string>& arguments) {
  TSimOptions options = ParseSimOptions(arguments);
  ResolveChallengeOptions(options);
  return options;
}

// Gives the message of a usage error from either step. Another kind of exception is not caught and
// fails the test, and input that is accepted gives "no error", which matches no message in the
// tables.
std::string UsageErrorOf(const std::vector<std::string>& arguments) {
  try {
    static_cast<void>(Resolved(arguments));
  } catch (const EUsageError& error) {
    return error.Message();
  }
  return "no error";
}

TEST(ChallengeOptions, DecimalOptionsTakePlainDecimalsOnly) {
  // Exact comparison works here because 2, 4.5 and 0.25 all have an exact binary form.
  EXPECT_EQ(ParseDecimalOption("fee", "2"), 2.0);
  EXPECT_EQ(ParseDecimalOption("fee", "4.5"), 4.5);
  EXPECT_EQ(ParseDecimalOption("fee", "0.25"), 0.25);
  // Each is a form std::from_chars or a locale would take and a user may not mean.
  for (const std::string text : {"", ".5", "5.", "-1", "+1", "1e2", "inf", "nan", " 1", "1 ", "1,5", "0x1", "1.2.3"}) {
    EXPECT_THROW(static_cast<void>(ParseDecimalOption("fee", text)), EUsageError) << text;
  }
  try {
    static_cast<void>(ParseDecimalOption("daily-loss", "5%"));
    // Reached only if nothing was thrown; without it the test would pass unnoticed, as the
    // comparison sits in the handler.
    FAIL();
  } catch (const EUsageError& error) {
    EXPECT_EQ(error.Message(), "--daily-loss takes a decimal number such as 2.5 (digits and at most one point), not '5%'");
  }
}

// Sets every rule to something other than its default where a default is checked below, so a value
// that got lost on the way to the engine would show.
TEST(ChallengeOptions, RulesReachTheEngine) {
  const TSimOptions options =
      Resolved({"--goal", "8,5", "--max-days", "30,60", "--trades-per-day", "3", "--daily-loss", "4.5",
                "--daily-from", "deposit", "--trailing-loss", "2500", "--trail-at", "day-end", "--lock-at", "100",
                "--min-days", "4", "--fee", "99.5"});
  const TRunRules rules = RunRulesOf(options, nullptr);
  // An ASSERT, because the rules are dereferenced below and the test must end here if there are
  // none.
  ASSERT_TRUE(rules.Challenge);
  EXPECT_FALSE(rules.GoalPercent) << "the phases hold the goals";
  const TChallengeRules& c = *rules.Challenge;
  EXPECT_EQ(c.TradesPerDay, 3);
  EXPECT_EQ(c.DailyLossPercent, 4.5);
  EXPECT_EQ(c.DailyFrom, TDailyReference::drDeposit);
  EXPECT_EQ(c.TrailingLoss, 2500.0);
  EXPECT_EQ(c.TrailAt, TTrailPoint::tpDayEnd);
  EXPECT_EQ(c.LockAt, 100.0);
  EXPECT_EQ(c.MinDays, 4);
  // Goals and day limits are paired by position: 8,5 with 30,60 gives 8% within 30 days, then 5%
  // within 60.
  const std::vector<TChallengePhase> phases = {{8, 30}, {5, 60}};
  EXPECT_EQ(c.Phases, phases);
  EXPECT_EQ(options.Challenge.Fee, 99.5);

  // A single goal beside any rule is a one-phase challenge; alone it is the
  // goal it always was.
  const TRunRules oneGoal = RunRulesOf(Resolved({"--goal", "10", "--daily-loss", "5"}), nullptr);
  ASSERT_TRUE(oneGoal.Challenge);
  // Without --max-days the phase has no limit at all, rather than a limit of 0.
  EXPECT_EQ(oneGoal.Challenge->Phases, (std::vector<TChallengePhase>{{10, std::nullopt}}));
  EXPECT_EQ(oneGoal.Challenge->TradesPerDay, 1);
  EXPECT_EQ(oneGoal.Challenge->DailyFrom, TDailyReference::drDayStart);
  EXPECT_FALSE(oneGoal.Challenge->TrailingLoss);
  EXPECT_FALSE(RunRulesOf(Resolved({"--goal", "10"}), nullptr).Challenge);
  EXPECT_TRUE(RunRulesOf(Resolved({"--goal", "10,5"}), nullptr).Challenge) << "two phases";

  // The list's days reach the engine only when drawn whole.
  const auto days = std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{0, 2});
  // This compares shared pointers, so the very same list must come through; an equal copy would
  // fail.
  EXPECT_EQ(RunRulesOf(Resolved({"--trade-list", "t.csv", "--draw", "days"}), nullptr, days).TradeDayStarts, days);
  EXPECT_FALSE(RunRulesOf(Resolved({"--trade-list", "t.csv"}), nullptr, days).TradeDayStarts);
}

// The cases also fix which check speaks first. "--daily-from open" lacks both --goal and
// --daily-loss, yet the message is about the value, so values are checked before combinations.
TEST(ChallengeOptions, RulesThatMeanNothingTogetherAreUsageErrors) {
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Message;
  };
  // In a list, the message quotes the element at fault and not the whole text: "8,0" is reported
  // as '0', and the trailing comma of "8," makes an empty second element, reported as ''.
  const std::vector<TCase> cases = {
      // A rule without a target to pass at.
      {{"--daily-loss", "5"}, "--daily-loss needs --goal: the profit target a challenge is passed at"},
      {{"--fee", "10"}, "--fee needs --goal: the profit target a challenge is passed at"},
      // A time limit for each phase, not fewer or more.
      {{"--goal", "8,5", "--max-days", "30"},
       "--max-days gives 1 limit for the 2 phases of --goal; give one per phase"},
      {{"--goal", "8", "--max-days", "30,60"},
       "--max-days gives 2 limits for the 1 phase of --goal; give one per phase"},
      // Settings of a rule not given.
      {{"--goal", "8", "--daily-from", "deposit"}, "--daily-from needs --daily-loss"},
      {{"--goal", "8", "--lock-at", "0"}, "--lock-at needs --trailing-loss"},
      {{"--goal", "8", "--trail-at", "trade"}, "--trail-at needs --trailing-loss"},
      // No run could pass.
      {{"--goal", "8", "--min-days", "10", "--max-days", "5"},
       "--min-days 10 is after the last day of phase 1 (--max-days 5): no run could pass it"},
      // Days from the list leave no room for another count of them, or a block.
      {{"--trade-list", "t.csv", "--draw", "days", "--goal", "8", "--trades-per-day", "2"},
       "--trades-per-day is not used with --draw days: the list's dates make the days"},
      {{"--trade-list", "t.csv", "--draw", "days", "--block", "3"},
       "--block and --draw days cannot both be given: a draw takes a block or a day"},
      // Values out of range.
      {{"--goal", "8", "--daily-loss", "0"}, "--daily-loss takes a number above 0, not '0'"},
      {{"--goal", "8,0"}, "--goal takes a whole number from 1 to 2147483647, not '0'"},
      {{"--goal", "8,"}, "--goal takes a whole number from 1 to 2147483647, not ''"},
      {{"--daily-from", "open"}, "--daily-from takes day-start or deposit, not 'open'"},
      {{"--trail-at", "close"}, "--trail-at takes trade or day-end, not 'close'"},
      {{"--trade-list", "t.csv", "--draw", "weeks"}, "--draw takes trades or days, not 'weeks'"},
      {{"--trade-list", "t.csv", "--day-first", "--month-first"}, "--day-first and --month-first cannot both be given"},
      {{"--draw", "days"}, "--draw needs --trade-list"},
  };
  // EXPECT_EQ lets the remaining cases run after a mismatch.
  for (const TCase& c : cases) EXPECT_EQ(UsageErrorOf(c.Arguments), c.Message) << c.Arguments.front();
}

TEST(ChallengeFile, KeysFillWhatTheCommandLineLeavesUnset) {
  // Must outlive both calls that read the file below.
  const TTemporaryDirectory directory;
  const std::filesystem::path file = directory.Path() / "rules.toml";
  WriteBytes(file,
             "# two phases\n"
             "goal = [8, 5]\nmax_days = [30, 60]\nmin_days = 4\ntrades_per_day = 2\n"
             "daily_loss = 5\ndaily_from = \"deposit\"\ntrailing_loss = 2500.5\ntrail_at = \"day-end\"\n"
             "lock_at = 100\nfee = 99.5\nruin = \"deposit\"\nmax_drawdown = 10\n");
  // No other option is given here, so all values checked next come from the file.
  const TSimOptions fromFile = Resolved({"--challenge", file.string()});
  const TChallengeOptions& rules = fromFile.Challenge;
  EXPECT_EQ(rules.Goals, (std::vector<std::int32_t>{8, 5}));
  EXPECT_EQ(rules.MaxDays, (std::vector<std::int32_t>{30, 60}));
  EXPECT_EQ(rules.MinDays, 4);
  EXPECT_EQ(rules.TradesPerDay, 2);
  EXPECT_EQ(rules.DailyLossPercent, 5.0) << "an integer where a decimal goes";
  EXPECT_EQ(rules.DailyFrom, TDailyReference::drDeposit);
  EXPECT_EQ(rules.TrailingLoss, 2500.5);
  EXPECT_EQ(rules.TrailAt, TTrailPoint::tpDayEnd);
  EXPECT_EQ(rules.LockAt, 100.0);
  EXPECT_EQ(rules.Fee, 99.5);
  EXPECT_EQ(fromFile.Ruin, TRuinRule::rrDeposit);
  using TTexts = std::vector<std::pair<TControl, std::string>>;
  // max_drawdown does not become a challenge rule: it is kept as the text of a field, just as
  // --max-drawdown is, so the number 10 turns into "10".
  EXPECT_EQ(fromFile.FieldTexts, (TTexts{{TControl::MaxDrawdownEdit, "10"}}));

  // The command line wins, rule by rule; the file's Max dd% comes before the
  // command line's, which is set after it.
  const TSimOptions both = Resolved({"--challenge", file.string(), "--goal", "10", "--max-days", "20",
                                     "--daily-loss", "3", "--ruin", "peak", "--max-drawdown", "6"});
  // A list is replaced whole, not merged: the file's 8 and 5 give way to the single 10. The
  // command line gives --max-days as well, so that one limit stands beside one phase.
  EXPECT_EQ(both.Challenge.Goals, std::vector<std::int32_t>{10});
  EXPECT_EQ(both.Challenge.MaxDays, std::vector<std::int32_t>{20});
  EXPECT_EQ(both.Challenge.DailyLossPercent, 3.0);
  EXPECT_EQ(both.Challenge.TrailingLoss, 2500.5) << "kept from the file";
  EXPECT_EQ(both.Ruin, TRuinRule::rrPeak);
  EXPECT_EQ(both.FieldTexts, (TTexts{{TControl::MaxDrawdownEdit, "10"}, {TControl::MaxDrawdownEdit, "6"}}));
}

TEST(ChallengeFile, MistakesNameTheFileTheLineAndTheKey) {
  struct TCase {
    std::string Text;
    std::string Message;
  };
  // The way a wrong value is quoted shows its TOML type: strings appear in single quotes, as '5',
  // while numbers and booleans appear bare, as 8.5 or true. A table header is reported like an
  // unknown key.
  const std::vector<TCase> cases = {
      {"goal = 8\nmax_loss = 10\n",
       "r.toml:2: unknown key 'max_loss' (the keys are goal, max_days, trades_per_day, daily_loss, daily_from, "
       "trailing_loss, trail_at, lock_at, min_days, fee, ruin and max_drawdown)"},
      {"goal = 8\n\ndaily_loss = \"5%\"\n", "r.toml:3: daily_loss takes a number above 0, not '5%'"},
      {"goal = 8.5\n", "r.toml:1: goal takes a whole number from 1 to 2147483647, not 8.5"},
      {"goal = [8, \"5\"]\n", "r.toml:1: goal takes a whole number from 1 to 2147483647, not '5'"},
      {"goal = []\n", "r.toml:1: goal takes one whole number per phase, not an array"},
      {"min_days = 0\n", "r.toml:1: min_days takes a whole number from 1 to 2147483647, not 0"},
      {"trail_at = \"close\"\n", "r.toml:1: trail_at takes \"trade\" or \"day-end\", not 'close'"},
      {"ruin = true\n", "r.toml:1: ruin takes \"peak\" or \"deposit\", not true"},
      {"lock_at = -1\n", "r.toml:1: lock_at takes a number of 0 or more, not -1"},
      {"max_drawdown = 10.5\n", "r.toml:1: max_drawdown takes a whole percent from 0 to 100, not 10.5"},
      {"goal = 8 # \xE2\x89\xA5 8%\nfee = 1\n",
       "r.toml:1: a character other than ASCII; a rules file's keys, values and comments are ASCII"},
      {"[rules]\ngoal = 8\n", "r.toml:1: unknown key 'rules' (the keys are goal, max_days, trades_per_day, "
                               "daily_loss, daily_from, trailing_loss, trail_at, lock_at, min_days, fee, ruin and "
                               "max_drawdown)"},
  };
  for (const TCase& c : cases) {
    try {
      // The second argument is only the name to show in messages; the text is already in memory.
      static_cast<void>(ParseChallengeFile(c.Text, "r.toml"));
      // Not fatal, so the other cases still run.
      ADD_FAILURE() << c.Text << " was read";
    } catch (const EUsageError& error) {
      EXPECT_EQ(error.Message(), c.Message) << c.Text;
    }
  }
  // No TOML at all: toml++'s own words, at the line where it stopped.
  try {
    static_cast<void>(ParseChallengeFile("goal = 8\ngoal = 9\n", "r.toml"));
    ADD_FAILURE();
  } catch (const EUsageError& error) {
    // rfind with position 0 tests for a prefix only, which leaves the rest of the wording to the
    // library.
    EXPECT_EQ(error.Message().rfind("r.toml:2: ", 0), 0U) << error.Message();
  }
  EXPECT_EQ(UsageErrorOf({"--challenge", "/no/such/rules.toml"}), "cannot read the challenge file '/no/such/rules.toml'");
}

// The rules files the README and the examples show read as they say.
TEST(ChallengeFile, ExamplesRead) {
  // Every entry of the directory is read as a rules file, so nothing else can be kept there. A
  // file with one goal and no other rule would fail too, since a goal alone makes no challenge.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUORVAN_SOURCE_DIR) / "examples/challenges")) {
    const TSimOptions options = Resolved({"--challenge", entry.path().string()});
    EXPECT_TRUE(RunRulesOf(options, nullptr).Challenge) << entry.path();
  }
}

}  // namespace
}  // namespace quorvan
