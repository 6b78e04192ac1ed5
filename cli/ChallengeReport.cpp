/*
 * Puts the results of a challenge into words for the console and into a JSON object.
 * MakeSimChallenge first joins the rules and statistics with the balance each phase aims at;
 * ChallengeReport and WriteChallengeJson then read that together with the figures. Most of the
 * report's numbers are figure texts already formatted, while the optionals in the rules and
 * statistics decide which lines appear. GoalBalances and Statistics.Phases are indexed by phase
 * like Rules.Phases, so the three have to stay in step.
 */
#include "cli/ChallengeReport.h"

#include "simulation/ExtendedArithmetic.h"
#include "simulation/NumberTexts.h"
#include "texts/PercentText.h"

namespace quorvan {
namespace {

using enum TFigureId;

std::string Amount(double value, char decimalSeparator) { return FormatGeneral(value, decimalSeparator); }

// "+8% (balance 3240) within 30 days".
std::string PhaseText(const TSimChallenge& challenge, std::size_t phase, char decimalSeparator) {
  // `phase` counts from 0 and must be valid for both Rules.Phases and GoalBalances.
  const TChallengePhase& rules = challenge.Rules.Phases[phase];
  std::string text = "+";
  text += std::to_string(rules.GoalPercent);
  text += "% (balance ";
  text += Amount(challenge.GoalBalances[phase], decimalSeparator);
  text += ")";
  if (rules.MaxDays) {
    text += " within ";
    text += FormatInteger(*rules.MaxDays);
    text += *rules.MaxDays == 1 ? " day" : " days";
  }
  return text;
}

// "Challenge: +10% (balance 3300); daily loss above 5% of the day's start
// balance; ...".
std::string RulesLine(const TSimChallenge& challenge, char decimalSeparator) {
  const TChallengeRules& rules = challenge.Rules;
  std::string text = "Challenge: ";
  for (std::size_t phase = 0; phase < rules.Phases.size(); ++phase) {
    if (phase > 0) text += ", then ";
    text += PhaseText(challenge, phase, decimalSeparator);
  }
  // One trade a day and a minimum of one day restrict nothing worth saying, so both are left out
  // of the line.
  if (rules.TradesPerDay > 1) {
    text += "; ";
    text += FormatInteger(rules.TradesPerDay);
    text += " trades a day";
  }
  if (rules.MinDays > 1) {
    text += "; the goal from day ";
    text += FormatInteger(rules.MinDays);
  }
  if (rules.DailyLossPercent) {
    text += "; a daily loss of at most ";
    // The percent is written with a point whatever separator the balances use.
    text += FormatGeneral(*rules.DailyLossPercent, '.');
    text += "% of ";
    switch (rules.DailyFrom) {
      case TDailyReference::drDayStart: text += "the day's starting balance"; break;
      case TDailyReference::drDeposit: text += "the deposit"; break;
    }
  }
  if (rules.TrailingLoss) {
    text += "; a floor ";
    text += Amount(*rules.TrailingLoss, decimalSeparator);
    switch (rules.TrailAt) {
      case TTrailPoint::tpEveryTrade: text += " below the highest balance"; break;
      case TTrailPoint::tpDayEnd: text += " below the highest day's end"; break;
    }
    text += ", locking at the deposit";
    // With a lock of 0 the text stops at "locking at the deposit"; with 100 it goes on to "locking
    // at the deposit + 100".
    if (rules.LockAt > 0.0) {
      text += " + ";
      text += Amount(rules.LockAt, decimalSeparator);
    }
  }
  return text + "\n";
}

// "37.90% (95% interval 36.95% to 38.86%)".
std::string ShareText(const TFigures& f, TFigureId share, TFigureId interval) {
  // The interval figure's text already holds both bounds, so only the words around it are added.
  return f[share].Text + " (95% interval " + f[interval].Text + ")";
}

// The five ways a phase ended, for the runs that started it.
std::string PhaseLine(const TChallengeOutcomes& phase, std::size_t index) {
  // These shares are formatted from the statistics directly, unlike the totals, which take their
  // text from the figures.
  const auto percent = [](const TOutcomeShare& share) { return FormatPercent2(share.Percent); };
  std::string text = "Phase ";
  text += std::to_string(index + 1);
  text += ": ";
  text += std::to_string(phase.Runs);
  text += phase.Runs == 1 ? " run started it; " : " runs started it; ";
  text += "passed " + percent(phase.Passed);
  text += ", daily limit " + percent(phase.DailyLoss);
  text += ", maximum loss " + percent(phase.MaxLoss);
  text += ", trailing floor " + percent(phase.TrailingFloor);
  text += ", out of time " + percent(phase.OutOfTime);
  return text + "\n";
}

// "Exact pass rate: 37.12% (daily limit 21.20%, maximum loss 13.30%, out of
// time 20.00%)", the failures of the rules given; or why it was not computed.
std::string ExactLine(const TSimChallenge& challenge, const TFigures& f) {
  std::string text = "Exact pass rate: ";
  // An empty pass rate means that there is no exact result, and the reason figure supplies the
  // text in the brackets.
  if (f[fiChallengeExactPassed].Empty()) {
    text += "not computed (";
    text += f[fiChallengeExactReason].Text;
    text += ")\n";
    return text;
  }
  text += f[fiChallengeExactPassed].Text;
  text += " (";
  // The maximum loss and running out of time are always listed; the other two only when their rule
  // was given. That is why the separator follows the daily limit but precedes the trailing floor.
  if (challenge.Rules.DailyLossPercent) {
    text += "daily limit ";
    text += f[fiChallengeExactDailyLoss].Text;
    text += ", ";
  }
  text += "maximum loss ";
  text += f[fiChallengeExactMaxLoss].Text;
  if (challenge.Rules.TrailingLoss) {
    text += ", trailing floor ";
    text += f[fiChallengeExactTrailingFloor].Text;
  }
  text += ", out of time ";
  text += f[fiChallengeExactOutOfTime].Text;
  text += ")\n";
  return text;
}

// Writes all five shares as plain numbers, whichever rules were given, so the object has the same
// keys for every phase that has one.
void WriteExactShares(TJsonWriter& json, const TExactChallengeShares& shares) {
  json.Key("exact").Object();
  json.Key("passed").Value(shares.Passed);
  json.Key("daily_loss").Value(shares.DailyLoss);
  json.Key("max_loss").Value(shares.MaxLoss);
  json.Key("trailing_floor").Value(shares.TrailingFloor);
  json.Key("out_of_time").Value(shares.OutOfTime);
  json.EndObject();
}

void WriteShare(TJsonWriter& json, std::string_view key, const TOutcomeShare& share) {
  json.Key(key).Object();
  json.Key("runs").Value(share.Runs);
  json.Key("percent").Value(share.Percent);
  // The interval is a two-element array, low bound first.
  json.Key("interval").Array().Value(share.Interval.Low).Value(share.Interval.High).EndArray();
  json.EndObject();
}

}  // namespace

TSimChallenge MakeSimChallenge(const TChallengeRules& rules, double deposit, const TChallengeStatistics& statistics) {
  TSimChallenge challenge{rules, {}, statistics, {}};
  for (const TChallengePhase& phase : rules.Phases) {
    // As the goal's balance: the deposit and the percent of it the test adds.
    const Extended balance = static_cast<Extended>(deposit) * (100 + static_cast<Extended>(phase.GoalPercent)) / 100;
    // Pushed in phase order, so GoalBalances[i] belongs to Rules.Phases[i]. Each goal is measured
    // from the deposit, not from the phase before: 3000 with goals 8 and 5 gives 3000 * 108 / 100
    // = 3240 and 3000 * 105 / 100 = 3150. The goal is converted before 100 is added, so the
    // largest goal a count can hold does not overflow 32 bits.
    challenge.GoalBalances.push_back(StoreAsDouble(balance));
  }
  return challenge;
}

std::string ChallengeReport(const TSimChallenge& challenge, const TFigures& f, char decimalSeparator) {
  std::string text = RulesLine(challenge, decimalSeparator);
  text += "Passed: " + ShareText(f, fiChallengePassed, fiChallengePassedInterval) + "\n";
  // With neither a pass rate nor a reason the exact calculation has nothing to report, and the
  // line is left out altogether.
  if (!f[fiChallengeExactPassed].Empty() || !f[fiChallengeExactReason].Empty()) text += ExactLine(challenge, f);
  // A rule not given fails no run; the JSON still says so.
  if (challenge.Rules.DailyLossPercent) {
    text += "Failed by the daily limit: " + ShareText(f, fiChallengeDailyLoss, fiChallengeDailyLossInterval) + "\n";
  }
  text += "Failed by the maximum loss: " + ShareText(f, fiChallengeMaxLoss, fiChallengeMaxLossInterval) + "\n";
  if (challenge.Rules.TrailingLoss) {
    text += "Failed by the trailing floor: " +
            ShareText(f, fiChallengeTrailingFloor, fiChallengeTrailingFloorInterval) + "\n";
  }
  text += "Out of time: " + ShareText(f, fiChallengeOutOfTime, fiChallengeOutOfTimeInterval) + "\n";
  // With a single phase this breakdown would only repeat the totals above.
  if (challenge.Statistics.Phases.size() > 1) {
    for (std::size_t phase = 0; phase < challenge.Statistics.Phases.size(); ++phase) {
      text += PhaseLine(challenge.Statistics.Phases[phase], phase);
    }
  }
  // The six figures on this line are read without testing each one; DaysToPass having a value is
  // what stands for them.
  if (challenge.Statistics.DaysToPass) {
    text += "Days to pass: median " + f[fiChallengeDaysMedian].Text + ", p5 " + f[fiChallengeDaysP5].Text + ", p95 " +
            f[fiChallengeDaysP95].Text + "; trades to pass: median " + f[fiChallengeTradesMedian].Text + ", p5 " +
            f[fiChallengeTradesP5].Text + ", p95 " + f[fiChallengeTradesP95].Text + "\n";
  }
  // Either group of runs can be missing, so each half is written on its own and the comma only
  // when both are there. If both are missing the whole line goes.
  const bool passed = challenge.Statistics.PassedBalance.has_value();
  const bool failed = challenge.Statistics.FailedBalance.has_value();
  if (passed || failed) {
    text += "Ending balance: ";
    if (passed) {
      text += "passed runs median " + f[fiChallengePassedBalanceMedian].Text + " (mean " +
              f[fiChallengePassedBalanceMean].Text + ")";
    }
    if (passed && failed) text += ", ";
    if (failed) {
      text += "failed runs median " + f[fiChallengeFailedBalanceMedian].Text + " (mean " +
              f[fiChallengeFailedBalanceMean].Text + ")";
    }
    text += "\n";
  }
  if (challenge.Statistics.Fee) {
    text += "Fee " + f[fiChallengeFee].Text + ": ";
    // Without an expected number of attempts there is nothing to multiply the fee by, so a
    // sentence replaces the numbers.
    if (challenge.Statistics.ExpectedAttempts) {
      // The upper bound can be empty while the estimate exists; it then reads "no bound" instead
      // of leaving a gap after "to".
      text += f[fiChallengeAttempts].Text + " attempts expected until a pass (95% interval " +
              f[fiChallengeAttemptsLow].Text + " to " +
              (f[fiChallengeAttemptsHigh].Empty() ? "no bound" : f[fiChallengeAttemptsHigh].Text) + "), " +
              f[fiChallengeExpectedFees].Text + " in fees\n";
    } else {
      text += "no run passed, so no number of attempts is expected to pass\n";
    }
  }
  return text;
}

// Expects a writer that is ready for a key, that is, inside an open object; the "challenge" object
// is opened and closed here.
void WriteChallengeJson(TJsonWriter& json, const TSimChallenge& challenge, const TFigures& figures) {
  const TChallengeRules& rules = challenge.Rules;
  json.Key("challenge").Object();
  // The challenge section's figures become members of the object just opened, next to "rules" and
  // "phases", so neither of those names may be used for a figure.
  WriteFigureMembers(json, figures, TFigureSection::fsChallenge);
  json.Key("rules").Object();
  json.Key("trades_per_day").Value(rules.TradesPerDay);
  json.Key("daily_loss");
  // A rule that was not given is written as null rather than dropped, so a reader finds the same
  // keys for every challenge.
  if (rules.DailyLossPercent) {
    json.Value(*rules.DailyLossPercent);
  } else {
    json.Null();
  }
  // Written even when there is no daily loss, as are trail_at and lock_at without a trailing loss;
  // they then show the value the rules hold, and the null beside them tells that it has no effect.
  json.Key("daily_from").Value(DescribeDailyReference(rules.DailyFrom).Name);
  json.Key("trailing_loss");
  if (rules.TrailingLoss) {
    json.Value(*rules.TrailingLoss);
  } else {
    json.Null();
  }
  json.Key("trail_at").Value(DescribeTrailPoint(rules.TrailAt).Name);
  json.Key("lock_at").Value(rules.LockAt);
  json.Key("min_days").Value(rules.MinDays);
  json.EndObject();
  json.Key("phases").Array();
  for (std::size_t i = 0; i < rules.Phases.size(); ++i) {
    // Read without a bounds check: the statistics must hold an entry for every phase of the rules,
    // including one that no run started.
    const TChallengeOutcomes& outcomes = challenge.Statistics.Phases[i];
    json.Object();
    json.Key("goal_percent").Value(rules.Phases[i].GoalPercent);
    json.Key("goal_balance").Value(challenge.GoalBalances[i]);
    json.Key("max_days");
    if (rules.Phases[i].MaxDays) {
      json.Value(*rules.Phases[i].MaxDays);
    } else {
      json.Null();
    }
    json.Key("runs").Value(outcomes.Runs);
    WriteShare(json, "passed", outcomes.Passed);
    WriteShare(json, "daily_loss", outcomes.DailyLoss);
    WriteShare(json, "max_loss", outcomes.MaxLoss);
    WriteShare(json, "trailing_floor", outcomes.TrailingFloor);
    WriteShare(json, "out_of_time", outcomes.OutOfTime);
    // ExactPhases may be empty or shorter than the list of phases, and a phase beyond its end gets
    // no "exact" member at all, rather than a null.
    if (i < challenge.ExactPhases.size()) WriteExactShares(json, challenge.ExactPhases[i]);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace quorvan
