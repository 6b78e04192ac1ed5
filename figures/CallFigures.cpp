/*
 * Writes the outcome of a simulation as figures: one id after another is given a typed value and
 * the text that shows it, and some also a fourth argument, a shorter text for a table. The Add
 * functions do not call one another and share nothing but the TFigures passed in, so a caller can
 * run the ones it has data for. An absent result still gets its id set, with an empty value and a
 * text such as "-", so a reader can tell "no value" from zero. Small local helpers keep a value
 * and its text together, and pointers to members let one helper serve several fields of a spread.
 */
#include "figures/CallFigures.h"

#include <optional>
#include <string>

#include "simulation/DerivedResults.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/NumberTexts.h"
#include "texts/JsonText.h"
#include "texts/PercentText.h"

namespace quorvan {
namespace {

using enum TFigureId;

// Carries an optional into the figure's value: no value becomes the empty alternative, a whole
// number becomes 64 bits wide, and other types pass as they are. A bool counts as integral here,
// so an optional bool would arrive as the number 0 or 1; the yes/no figure for the exact risk
// therefore builds its value itself.
template <typename T>
TFigureValue Optional(const std::optional<T>& value) {
  if (!value) return std::monostate();
  if constexpr (std::is_integral_v<T>) {
    // The braces refuse a narrowing conversion, so an integer type that does not fit in 64 signed
    // bits fails to compile instead of wrapping.
    return std::int64_t{*value};
  } else {
    return *value;
  }
}

// Expects a number already in percent and does not scale it; a probability from 0 to 1 has to be
// multiplied by 100 first, as the win probability is below.
std::string Percent(const std::optional<double>& value) { return value ? FormatPercent2(*value) : "-"; }
std::string YesNo(bool value) { return value ? "yes" : "no"; }

// "2.90% to 3.60%".
std::string IntervalText(const TPercentInterval& interval) {
  return FormatPercent2(interval.Low) + " to " + FormatPercent2(interval.High);
}

// A share in percent with one decimal, as the risk of ruin is written; an
// upper end below 0.1 keeps two significant digits, so that the interval of a
// risk of 0.0% still shows how far up it reaches.
std::string Share1(double percent, bool upper) {
  // Both limits are strict: an upper end of exactly 0 or 0.1 takes the one-decimal form. At 0.038
  // the longer form keeps the digits that one decimal would flatten to 0.0.
  std::string text = upper && percent > 0.0 && percent < 0.1 ? FormatPercent2(percent) : FormatPercent1(percent);
  // Drops the percent sign the formatters end with, since a short interval is written without
  // units. A formatter that ended in a space and a sign, or in no sign, would break this.
  text.pop_back();
  return text;
}

// "2.9-3.6", "0.0-0.038": as narrow as a table column wants it.
std::string ShortIntervalText(const TPercentInterval& interval) {
  // The low end passes false and so stays at one decimal however small it is; the finer digits
  // matter at the end that says how far up the risk may lie.
  return Share1(interval.Low, false) + "-" + Share1(interval.High, true);
}

}  // namespace

// Values come from the raw result, but the texts for risk, balance, return and profit per trade
// are taken ready-made from `texts`, so they read the same here as wherever else those texts are
// shown.
void AddRunFigures(TFigures& figures, const TSimulationParams& params, const TSimulationResult& result,
                   const TResultTexts& texts) {
  figures.Set(fiRunsRequested, std::int64_t{params.NumRuns}, FormatInteger(params.NumRuns));
  figures.Set(fiRunsCompleted, std::int64_t{result.RunsCompleted}, FormatInteger(result.RunsCompleted));
  // Being stopped is worked out from the two counts: 400 runs completed of 1000 requested gives
  // "yes", and 1000 of 1000 gives "no".
  const bool stopped = result.RunsCompleted < params.NumRuns;
  figures.Set(fiStopped, stopped, YesNo(stopped));
  figures.Set(fiRuinedRuns, std::int64_t{result.RuinedRuns}, FormatInteger(result.RuinedRuns));
  // No separator is passed to this function, so the sum is written with a point whatever the other
  // figures use.
  figures.Set(fiBalanceSum, result.BalanceSum, FormatGeneral(result.BalanceSum, '.'));
  // Shares of the runs carried out: none without a run.
  const bool ran = result.RunsCompleted > 0;
  // Without a run the value is empty, but the text is still the one in `texts`; a reader that
  // needs to know whether there is a risk must look at the value.
  figures.Set(fiRiskOfRuin, ran ? TFigureValue(RiskOfRuin(result)) : TFigureValue(), texts.RiskOfRuinText);
  // The text serves as the value too, so a reader gets a formatted string here and not a number to
  // calculate with. The profit per trade below is handled the same way.
  figures.Set(fiBalance, texts.BalanceText, texts.BalanceText);
  figures.Set(fiReturn, ran ? TFigureValue(ReturnPercent(result, params)) : TFigureValue(), texts.ReturnText);
  figures.Set(fiProfitPerTrade, texts.ProfitPerTradeText, texts.ProfitPerTradeText);
}

// The goal's percent and its balance are both given by the caller and are not checked against each
// other here.
void AddGoalFigures(TFigures& figures, std::int32_t percent, double goalBalance, const TGoalStatistics& goal,
                    char decimalSeparator) {
  figures.Set(fiGoalPercent, std::int64_t{percent}, std::to_string(percent));
  figures.Set(fiGoalBalance, goalBalance, FormatGeneral(goalBalance, decimalSeparator));
  figures.Set(fiGoalReached, goal.ReachedPercent, FormatPercent2(goal.ReachedPercent),
              FormatPercent1(goal.ReachedPercent));
  figures.Set(fiGoalReachedInterval, goal.ReachedInterval, IntervalText(goal.ReachedInterval),
              ShortIntervalText(goal.ReachedInterval));
  figures.Set(fiGoalRuinedFirst, goal.RuinedFirstPercent, FormatPercent2(goal.RuinedFirstPercent),
              FormatPercent1(goal.RuinedFirstPercent));
  figures.Set(fiGoalNeither, goal.NeitherPercent, FormatPercent2(goal.NeitherPercent));
  // The trade count is optional, so its text is chosen by the same test that empties its value; a
  // 0 here would read as a goal reached before the first trade.
  figures.Set(fiGoalMedianTrade, Optional(goal.MedianTrade),
              goal.MedianTrade ? FormatInteger(*goal.MedianTrade) : "-");
  figures.Set(fiGoalRuinedAfterGoal, goal.RuinedAfterGoal, std::to_string(goal.RuinedAfterGoal));
}

void AddChallengeFigures(TFigures& figures, const TChallengeStatistics& challenge, char decimalSeparator) {
  // Sets two ids per outcome, the share and its interval, both from the same TOutcomeShare so that
  // they cannot come from different outcomes.
  const auto share = [&figures](TFigureId figure, TFigureId intervalFigure, const TOutcomeShare& outcome) {
    figures.Set(figure, outcome.Percent, FormatPercent2(outcome.Percent), FormatPercent1(outcome.Percent));
    figures.Set(intervalFigure, outcome.Interval, IntervalText(outcome.Interval), ShortIntervalText(outcome.Interval));
  };
  // The shares below are those of the challenge as a whole, its Overall outcomes.
  const TChallengeOutcomes& all = challenge.Overall;
  share(fiChallengePassed, fiChallengePassedInterval, all.Passed);
  share(fiChallengeDailyLoss, fiChallengeDailyLossInterval, all.DailyLoss);
  share(fiChallengeMaxLoss, fiChallengeMaxLossInterval, all.MaxLoss);
  share(fiChallengeTrailingFloor, fiChallengeTrailingFloorInterval, all.TrailingFloor);
  share(fiChallengeOutOfTime, fiChallengeOutOfTimeInterval, all.OutOfTime);

  // Picks one field of a spread that may be missing. The median, P5 and P95 of one quantity come
  // from the same optional, so they are present or "-" together.
  const auto count = [&figures](TFigureId figure, const std::optional<TCountSpread>& spread,
                                std::int32_t TCountSpread::*member) {
    const std::optional<std::int32_t> value =
        spread ? std::optional<std::int32_t>((*spread).*member) : std::nullopt;
    figures.Set(figure, Optional(value), value ? FormatInteger(*value) : "-");
  };
  count(fiChallengeDaysMedian, challenge.DaysToPass, &TCountSpread::Median);
  count(fiChallengeDaysP5, challenge.DaysToPass, &TCountSpread::P5);
  count(fiChallengeDaysP95, challenge.DaysToPass, &TCountSpread::P95);
  count(fiChallengeTradesMedian, challenge.TradesToPass, &TCountSpread::Median);
  count(fiChallengeTradesP5, challenge.TradesToPass, &TCountSpread::P5);
  count(fiChallengeTradesP95, challenge.TradesToPass, &TCountSpread::P95);

  const auto amount = [&figures, decimalSeparator](TFigureId figure, const std::optional<double>& value) {
    figures.Set(figure, Optional(value), value ? FormatGeneral(*value, decimalSeparator) : "-");
  };
  // Two decimals, as a list's amounts: a mean of many runs has fifteen.
  const auto balance = [&figures, decimalSeparator](TFigureId figure, const std::optional<TBalanceSpread>& spread,
                                                    double TBalanceSpread::*member) {
    // The field is copied into an optional of its own first, so that the value and the text below
    // follow one test. The value keeps the full double; the rounding to two decimals touches the
    // text alone.
    const std::optional<double> value = spread ? std::optional<double>((*spread).*member) : std::nullopt;
    figures.Set(figure, Optional(value), value ? FormatFixed(*value, 2, decimalSeparator) : "-");
  };
  balance(fiChallengePassedBalanceMean, challenge.PassedBalance, &TBalanceSpread::Mean);
  balance(fiChallengePassedBalanceMedian, challenge.PassedBalance, &TBalanceSpread::Median);
  balance(fiChallengeFailedBalanceMean, challenge.FailedBalance, &TBalanceSpread::Mean);
  balance(fiChallengeFailedBalanceMedian, challenge.FailedBalance, &TBalanceSpread::Median);
  amount(fiChallengeFee, challenge.Fee);
  // An expected number of attempts is a mean and need not be whole, hence a double with two
  // decimals and not an integer: 2.5 attempts is written "2.50" with a point as separator.
  const auto attempts = [&figures, decimalSeparator](TFigureId figure, const std::optional<double>& value) {
    figures.Set(figure, Optional(value), value ? FormatFixed(*value, 2, decimalSeparator) : "-");
  };
  attempts(fiChallengeAttempts, challenge.ExpectedAttempts);
  attempts(fiChallengeAttemptsLow, challenge.AttemptsLow);
  attempts(fiChallengeAttemptsHigh, challenge.AttemptsHigh);
  figures.Set(fiChallengeExpectedFees, Optional(challenge.ExpectedFees),
              challenge.ExpectedFees ? FormatFixed(*challenge.ExpectedFees, 2, decimalSeparator) : "-");
}

// The exact shares stand or fall together: with no Overall, the five of them are empty and the
// reason takes their place.
void AddExactChallengeFigures(TFigures& figures, const TExactChallenge& exact) {
  const std::optional<TExactChallengeShares>& all = exact.Overall;
  const auto share = [&figures, &all](TFigureId figure, double TExactChallengeShares::*member) {
    const std::optional<double> value = all ? std::optional<double>((*all).*member) : std::nullopt;
    figures.Set(figure, Optional(value), Percent(value));
  };
  share(fiChallengeExactPassed, &TExactChallengeShares::Passed);
  share(fiChallengeExactDailyLoss, &TExactChallengeShares::DailyLoss);
  share(fiChallengeExactMaxLoss, &TExactChallengeShares::MaxLoss);
  share(fiChallengeExactTrailingFloor, &TExactChallengeShares::TrailingFloor);
  share(fiChallengeExactOutOfTime, &TExactChallengeShares::OutOfTime);
  // A reason is given only where the shares are missing and there is something to say. Shares that
  // are present hide a reason, and with neither the figure is empty and reads "-".
  const bool why = !all && !exact.Reason.empty();
  figures.Set(fiChallengeExactReason, why ? TFigureValue(exact.Reason) : TFigureValue(), why ? exact.Reason : "-");
}

void AddTradeListFigures(TFigures& figures, const TTradeListSummary& list, char decimalSeparator) {
  // The list's amounts in one form, two decimals as its mean.
  const auto amount = [decimalSeparator](const std::optional<double>& value) {
    // Says "none" where other figures write "-": a list may have no winning or no losing trade,
    // which is a fact about the list.
    return value ? FormatFixed(*value, 2, decimalSeparator) : std::string("none");
  };
  figures.Set(fiListTrades, list.Trades, std::to_string(list.Trades));
  figures.Set(fiListWinRate, list.WinRatePercent, FormatPercent2(list.WinRatePercent));
  figures.Set(fiListMean, list.Mean, FormatFixed(list.Mean, 2, decimalSeparator));
  figures.Set(fiListMedian, list.Median, FormatFixed(list.Median, 2, decimalSeparator));
  figures.Set(fiListLargestWin, Optional(list.LargestWin), amount(list.LargestWin));
  figures.Set(fiListLargestLoss, Optional(list.LargestLoss), amount(list.LargestLoss));
  // The profit factor divides the winnings by the losses, so a list without a loss has none, and
  // the text gives that cause.
  figures.Set(fiListProfitFactor, Optional(list.ProfitFactor),
              list.ProfitFactor ? FormatFixed(*list.ProfitFactor, 2, decimalSeparator) : "none (no loss)");
}

void AddRunStatisticsFigures(TFigures& figures, const TRunStatistics& statistics, const TExactRuinRisk& exact,
                             char decimalSeparator) {
  const TPercentInterval& interval = statistics.RiskOfRuinInterval;
  figures.Set(fiRiskOfRuinInterval, interval, IntervalText(interval), ShortIntervalText(interval));
  figures.Set(fiExactRiskOfRuin, Optional(exact.RiskPercent), Percent(exact.RiskPercent));
  // The mirror of the figure above: the reason has a value exactly when the exact risk has not, so
  // one of the two is filled.
  figures.Set(fiExactReason, exact.RiskPercent ? TFigureValue() : TFigureValue(exact.Reason),
              exact.RiskPercent ? "-" : exact.Reason);
  // Three states: inside, outside, or unset when there is no exact risk to compare.
  std::optional<bool> inside;
  // Both ends belong to the interval. The full doubles are compared, not their texts, so an exact
  // 3.604 against an upper end of 3.601 is outside although both may read 3.60%.
  if (exact.RiskPercent) inside = interval.Low <= *exact.RiskPercent && *exact.RiskPercent <= interval.High;
  // The outer test asks whether there is an answer, the inner `*inside` what it is; testing
  // `inside` alone would report an outside risk as inside.
  figures.Set(fiExactInInterval, inside ? TFigureValue(*inside) : TFigureValue(),
              inside ? (*inside ? "inside the interval" : "outside the interval") : "-");

  const TEndingBalanceStatistics& ending = statistics.EndingBalance;
  const auto balance = [&figures, decimalSeparator](TFigureId figure, double value) {
    figures.Set(figure, value, FormatGeneral(value, decimalSeparator));
  };
  balance(fiEndingMean, ending.Mean);
  balance(fiEndingMin, ending.Min);
  balance(fiEndingMax, ending.Max);
  // Cut to a whole number in the table, as the mean beside it: a balance
  // sized by a percent has as many digits as a double holds.
  figures.Set(fiEndingMedian, ending.Median, FormatGeneral(ending.Median, decimalSeparator),
              FormatWholeNumber(static_cast<Extended>(ending.Median)));
  const std::optional<double>& medianReturn = ending.MedianReturnPercent;
  // An absent median return leaves the value empty and puts "-" in both texts, the full one and
  // the table's.
  figures.Set(fiReturnMedian, Optional(medianReturn), Percent(medianReturn),
              medianReturn ? FormatPercent1(*medianReturn) : "-");
  balance(fiEndingP5, ending.P5);
  balance(fiEndingP25, ending.P25);
  balance(fiEndingP75, ending.P75);
  balance(fiEndingP95, ending.P95);
  figures.Set(fiEndingBelowDeposit, ending.BelowDepositPercent, FormatPercent2(ending.BelowDepositPercent));

  const TDrawdownStatistics& drawdown = statistics.MaxDrawdown;
  figures.Set(fiDrawdownMedian, drawdown.Median, FormatPercent2(drawdown.Median));
  figures.Set(fiDrawdownP95, drawdown.P95, FormatPercent2(drawdown.P95));
  figures.Set(fiDrawdownMax, drawdown.Max, FormatPercent2(drawdown.Max));

  // Reads the optional at the time of the call, and one missing RuinTrade turns the median, P5 and
  // P95 into "-" alike.
  const auto trade = [&figures, &statistics](TFigureId figure, std::int32_t TRuinTradeStatistics::*field) {
    if (!statistics.RuinTrade) {
      figures.Set(figure, std::monostate(), "-");
    } else {
      const std::int32_t value = (*statistics.RuinTrade).*field;
      figures.Set(figure, std::int64_t{value}, FormatInteger(value));
    }
  };
  trade(fiRuinTradeMedian, &TRuinTradeStatistics::Median);
  trade(fiRuinTradeP5, &TRuinTradeStatistics::P5);
  trade(fiRuinTradeP95, &TRuinTradeStatistics::P95);
  figures.Set(fiRuinedAtOrAboveDeposit, std::int64_t{statistics.RuinedAtOrAboveDeposit},
              FormatInteger(statistics.RuinedAtOrAboveDeposit));
}

void AddTradeRiskFigures(TFigures& figures, const TTradeRisk& risk, char decimalSeparator) {
  // The value stays a probability while the text is in percent: 0.55 is stored as 0.55 and written
  // as 55 percent. Code that reads the value must not take it for a percent.
  figures.Set(fiWinProbability, risk.WinProbability, FormatPercent2(100.0 * risk.WinProbability));
  figures.Set(fiEdgePerLot, risk.EdgePerLot, FormatFixed(risk.EdgePerLot, 2, decimalSeparator));
  figures.Set(fiKellyPercent, Optional(risk.KellyPercent), Percent(risk.KellyPercent));
  // Filled just when the Kelly percent is missing, so that an empty figure above comes with its
  // explanation.
  figures.Set(fiKellyReason, risk.KellyPercent ? TFigureValue() : TFigureValue(risk.KellyReason),
              risk.KellyPercent ? "-" : risk.KellyReason);
  figures.Set(fiHasEdge, risk.HasEdge(), YesNo(risk.HasEdge()));
  figures.Set(fiLotsByRule, std::int64_t{risk.LotsByRule}, FormatInteger(risk.LotsByRule));
  figures.Set(fiFirstTradeLots, std::int64_t{risk.FirstTradeLots}, FormatInteger(risk.FirstTradeLots));
  figures.Set(fiLotLimitsBind, risk.LotLimitsBind(), YesNo(risk.LotLimitsBind()));
  figures.Set(fiFirstTradePercent, Optional(risk.FirstTradePercent), Percent(risk.FirstTradePercent));
  figures.Set(fiKellyMultiple, Optional(risk.KellyMultiple),
              risk.KellyMultiple ? FormatTwoDecimals(*risk.KellyMultiple) : "-");
  figures.Set(fiRulePercent, Optional(risk.RulePercent), Percent(risk.RulePercent));
  figures.Set(fiKellyAtAverageLoss, Optional(risk.KellyAtAverageLossPercent), Percent(risk.KellyAtAverageLossPercent));
  // The mini lots before the switch, the standard lots after it and the percent after it describe
  // one event, so they share one optional and are shown or left out together.
  const std::optional<TTradeRisk::TSwitchJump>& jump = risk.SwitchJump;
  figures.Set(fiSwitchMiniLots, jump ? TFigureValue(std::int64_t{jump->MiniLotsBefore}) : TFigureValue(),
              jump ? FormatInteger(jump->MiniLotsBefore) : "-");
  figures.Set(fiSwitchStandardLots, jump ? TFigureValue(std::int64_t{jump->StandardLotsAfter}) : TFigureValue(),
              jump ? FormatInteger(jump->StandardLotsAfter) : "-");
  figures.Set(fiSwitchPercent, jump ? TFigureValue(jump->PercentAfter) : TFigureValue(),
              jump ? FormatPercent2(jump->PercentAfter) : "-");
  figures.Set(fiRisksLargestLoss, risk.RisksLargestLoss, YesNo(risk.RisksLargestLoss));
}

// The number is written as JSON writes it, with a point, so this text does not follow the decimal
// separator that the other figures of the same group take.
std::string RiskText(double percent) {
  std::string text = JsonNumber(percent);
  text += '%';
  return text;
}

// Gives the size of one step as a decimal of a lot, built from characters so that no rounding
// enters. The count of steps must be a power of ten; 1 or less gives "1", the whole lot.
std::string LotStepText(std::int64_t stepsPerLot) {
  std::string text = "1";
  if (stepsPerLot > 1) {
    text = "0.";
    // Adds one zero for each factor of ten beyond the first: 10 adds none and gives "0.1", 100
    // adds one and gives "0.01", 1000 adds two and gives "0.001".
    for (std::int64_t steps = stepsPerLot; steps > 10; steps /= 10) text += '0';
    text += '1';
  }
  return text;
}

void AddPercentRiskFigures(TFigures& figures, const TPercentRisk& risk, double unit, std::string_view unitFrom,
                           char decimalSeparator) {
  figures.Set(fiRiskPercent, risk.Percent, RiskText(risk.Percent));
  // An owned string, made once and used as both the value and the text.
  const std::string base(DescribeRiskBase(risk.Base).Name);
  figures.Set(fiRiskBase, base, base);
  figures.Set(fiRiskUnit, unit, FormatGeneral(unit, decimalSeparator));
  figures.Set(fiRiskUnitFrom, std::string(unitFrom), std::string(unitFrom));
  // No step count means that positions are not rounded to a step at all, which is said in words;
  // the value is then empty, not 0.
  if (risk.StepsPerLot) {
    const std::string step = LotStepText(*risk.StepsPerLot);
    figures.Set(fiLotStep, step, step + " lot");
  } else {
    figures.Set(fiLotStep, std::monostate(), "fractional positions");
  }
  // A missing maximum means an unlimited number of steps, so a reader must not take the empty
  // value for a limit of zero.
  figures.Set(fiMaxSteps, Optional(risk.MaxSteps),
              risk.MaxSteps ? "at most " + std::to_string(*risk.MaxSteps) + " steps" : std::string("no bound on their number"));
}

// The three figures are tested separately, so one can be missing while the others are shown.
void AddPercentKellyFigures(TFigures& figures, const TPercentKelly& kelly) {
  figures.Set(fiPercentKelly, Optional(kelly.KellyPercent), Percent(kelly.KellyPercent));
  figures.Set(fiRiskKellyMultiple, Optional(kelly.KellyMultiple),
              kelly.KellyMultiple ? FormatTwoDecimals(*kelly.KellyMultiple) : "-");
  figures.Set(fiFirstTradeSteps, Optional(kelly.FirstTradeSteps),
              kelly.FirstTradeSteps ? std::to_string(*kelly.FirstTradeSteps) : "-");
}

void AddSampleFigures(TFigures& figures, const TSampleSummary& summary, char decimalSeparator) {
  // Decides which figures below apply: the observed trades, observed wins and skipped mass are
  // left empty for trade lists.
  const bool lists = summary.Kind == TSampleKind::skTradeLists;
  const std::string kind = lists ? "trade lists" : "observed trades";
  figures.Set(fiSampleKind, kind, kind);
  figures.Set(fiSampleCount, summary.Samples, std::to_string(summary.Samples));
  // A count passed in for trade lists is ignored and shown as "-", so that it is not mistaken for
  // a real count of 0.
  const auto countOrEmpty = [&figures, lists](TFigureId figure, std::int64_t count) {
    figures.Set(figure, lists ? TFigureValue() : TFigureValue(count), lists ? "-" : std::to_string(count));
  };
  countOrEmpty(fiSampleObservedTrades, summary.ObservedTrades);
  countOrEmpty(fiSampleObservedWins, summary.ObservedWins);
  // A share from 0 to 1 in the value and a percent in the text: 0.02 is written as 2 percent.
  figures.Set(fiSampleSkippedMass, lists ? TFigureValue() : TFigureValue(summary.SkippedMass),
              lists ? "-" : FormatPercent2(100.0 * summary.SkippedMass));
  figures.Set(fiSampleExactRisks, summary.ExactRisks, std::to_string(summary.ExactRisks));
  const auto percent = [&figures](TFigureId figure, double value) {
    figures.Set(figure, value, FormatPercent2(value), FormatPercent1(value));
  };
  percent(fiSampleRiskP5, summary.RiskOfRuin.P5);
  percent(fiSampleRiskMedian, summary.RiskOfRuin.Median);
  percent(fiSampleRiskP95, summary.RiskOfRuin.P95);
  percent(fiSampleRiskAbove1, summary.RiskAbove1);
  percent(fiSampleRiskAbove5, summary.RiskAbove5);
  percent(fiSampleRiskAbove10, summary.RiskAbove10);
  const auto balance = [&figures, decimalSeparator](TFigureId figure, double value) {
    figures.Set(figure, value, FormatGeneral(value, decimalSeparator));
  };
  balance(fiSampleBalanceP5, summary.MedianEndingBalance.P5);
  balance(fiSampleBalanceMedian, summary.MedianEndingBalance.Median);
  balance(fiSampleBalanceP95, summary.MedianEndingBalance.P95);
  // A list without a loss has no bound on its Kelly fraction.
  const auto kelly = [&figures](TFigureId figure, const std::optional<double>& value) {
    figures.Set(figure, Optional(value), value ? FormatPercent2(*value) : "no bound");
  };
  kelly(fiSampleKellyP5, summary.KellyPercent.P5);
  kelly(fiSampleKellyMedian, summary.KellyPercent.Median);
  kelly(fiSampleKellyP95, summary.KellyPercent.P95);
  const std::optional<TSpread<double>>& goal = summary.GoalReached;
  // The goal is optional for the whole summary, so its three percentiles are set or emptied
  // together; the ids are set in either case.
  const auto goalShare = [&figures, &goal](TFigureId figure, double TSpread<double>::*field) {
    if (goal) {
      figures.Set(figure, (*goal).*field, FormatPercent2((*goal).*field));
    } else {
      figures.Set(figure, std::monostate(), "-");
    }
  };
  goalShare(fiSampleGoalP5, &TSpread<double>::P5);
  goalShare(fiSampleGoalMedian, &TSpread<double>::Median);
  goalShare(fiSampleGoalP95, &TSpread<double>::P95);
  figures.Set(fiSampleNoEdge, summary.NoEdgePercent, FormatPercent2(summary.NoEdgePercent));
  figures.Set(fiSampleMean, summary.Mean, FormatFixed(summary.Mean, 2, decimalSeparator));
  // The standard error is in the same unit as the mean, so it takes the same two decimals and
  // separator and can be read beside it.
  figures.Set(fiSampleMeanError, summary.MeanStandardError, FormatFixed(summary.MeanStandardError, 2, decimalSeparator));
}

}  // namespace quorvan
