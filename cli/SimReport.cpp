/*
 * Gathers what one call was given and what it produced into a TSimReport, and renders that report
 * as text or JSON. MakeSimReport copies the inputs, result and optional studies over.
 * ReportFigures then turns a report into a table of figures, each a value with its text, which the
 * detail, uncertainty and percent sizing texts and the JSON writer read, so a number is worked out
 * in one place for both forms. The optional parts decide which figures exist, so a renderer has to
 * check that a part is there before it reads that part's figures. The helpers in the unnamed
 * namespace write single lines or JSON members and keep no state between calls.
 */
#include "cli/SimReport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "cli/RuinText.h"
#include "cli/SimOptions.h"
#include "cli/TradeListSourceText.h"
#include "figures/CallFigures.h"
#include "figures/PercentileRows.h"
#include "simulation/CountNoun.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/NumberTexts.h"
#include "simulation/SizingRule.h"
#include "texts/JsonWriter.h"
#include "texts/PercentText.h"

namespace quorvan {
namespace {

using enum TFigureId;

// With no ruined run there is nothing to take a share of, so words replace the "x of y" form.
std::string RuinedAtOrAboveDepositLine(const TFigures& f) {
  std::string line = "Ruined runs that ended at or above the deposit: ";
  if (std::get<std::int64_t>(f[fiRuinedRuns].Value) == 0) return line + "no run was ruined\n";
  return line + f[fiRuinedAtOrAboveDeposit].Text + " of " + f[fiRuinedRuns].Text + "\n";
}

// A figure holds its count as 64 bits while LotsText takes 32, so the count has to fit the
// narrower type. std::get throws if the figure holds anything but an integer, which makes this
// unfit for a lots figure without a value.
std::string Lots(const TFigure& lots) {
  return LotsText(static_cast<std::int32_t>(std::get<std::int64_t>(lots.Value)), lots.Text);
}

// The names go into the figures as data, apart from the wording of UnitPhrase, so changing one
// changes what a reader of the output has to match. The views point at string literals and stay
// valid for the whole program.
std::string_view UnitFromName(TRiskUnitFrom from) {
  switch (from) {
    case TRiskUnitFrom::ufAvgLoss: return "avg_loss";
    case TRiskUnitFrom::ufLargestLoss: return "largest_loss";
    case TRiskUnitFrom::ufGiven: return "risk_unit";
    case TRiskUnitFrom::ufRMultiples: return "r_multiples";
  }
  // Reached just for a value outside the four enumerators. With no default case in the switch, a
  // compiler can still warn when a new enumerator is left out.
  return {};
}

// "Avg loss (25)", "the list's largest loss (12.50)".
std::string UnitPhrase(const TFigures& f, TRiskUnitFrom from) {
  const std::string unit = f[fiRiskUnit].Text;
  switch (from) {
    case TRiskUnitFrom::ufAvgLoss: return "Avg loss (" + unit + ")";
    case TRiskUnitFrom::ufLargestLoss: return "the list's largest loss (" + unit + ")";
    case TRiskUnitFrom::ufGiven: return "--risk-unit " + unit;
    case TRiskUnitFrom::ufRMultiples: return "an entry of -1 (--units r)";
  }
  return {};
}

// Needs report.Percent to be set. The flags in swept mark the values that differ from point to
// point of a sweep: for those the phrase names the input instead of quoting one point's number.
// With the risk swept from the deposit, for example, it begins "R of the deposit on every trade".
std::string PercentRule(const TFigures& f, const TSimReport& report, const TPercentRuleSwept& swept) {
  const bool fromBalance = report.Percent->Rule.Base == TRiskBase::rbBalance;
  std::string text = swept.Risk ? std::string("R") : f[fiRiskPercent].Text;
  text += fromBalance ? " of the balance before each trade" : " of the deposit on every trade";
  text += ", a loss of 1R being ";
  // A swept Avg loss changes the unit just when the unit is taken from it. A unit from the list,
  // from --risk-unit or from R multiples keeps its own phrase even while Avg loss is swept.
  text += swept.AvgLoss && report.Percent->UnitFrom == TRiskUnitFrom::ufAvgLoss
              ? "each point's Avg loss"
              : UnitPhrase(f, report.Percent->UnitFrom);
  text += ", ";
  // Empty() speaks of the figure's value, not its text: a lot step without a value still carries
  // the words to print. In that case no limit on the steps is mentioned either.
  if (f[fiLotStep].Empty()) {
    text += f[fiLotStep].Text;
  } else {
    text += "positions in steps of " + f[fiLotStep].Text + ", ";
    // A swept Max # of lots matters here just when it bounds the steps. Otherwise the text of
    // fiMaxSteps stands as it is, also when that figure has no value.
    text += swept.MaxLots && !f[fiMaxSteps].Empty() ? "at most each point's Max # of lots" : f[fiMaxSteps].Text;
  }
  return text;
}

// Under percent sizing: what the first trade risks, and R beside the Kelly
// fraction of its unit.
std::string PercentRiskLines(const TFigures& f) {
  // This flag says that the risk is measured at the list's largest loss, and so also picks the
  // wording for a list in the Kelly lines below.
  const bool list = std::get<bool>(f[fiRisksLargestLoss].Value);
  std::string text = "Risk per trade: ";
  if (f[fiFirstTradePercent].Empty()) {
    text += "not defined for this deposit\n";
  } else {
    text += f[fiFirstTradePercent].Text + " of the deposit on the first trade";
    // The step count is added just when the first trade has one; without it the share of the
    // deposit stands alone.
    if (!f[fiFirstTradeSteps].Empty()) {
      text += " (" + Counted(f[fiFirstTradeSteps].Count(), f[fiFirstTradeSteps].Text, "step", "steps") + " of " +
              f[fiLotStep].Text + ")";
    }
    if (list) text += ", at the list's largest loss";
    if (!f[fiKellyMultiple].Empty()) text += ", " + f[fiKellyMultiple].Text + " x Kelly";
    text += "\n";
  }
  text += "Risk against Kelly: ";
  const TFigure& kelly = f[fiPercentKelly];
  // The order of the tests matters: Number() is read after Empty() has been ruled out, and the
  // multiple of Kelly is quoted after a fraction of zero or less has been ruled out, since a
  // multiple of such a fraction would say nothing about the size of the risk.
  if (kelly.Empty()) {
    text += "no Kelly fraction to hold R against\n";
  } else if (kelly.Number() <= 0.0) {
    text += "R " + f[fiRiskPercent].Text + " with no edge to risk it on\n";
  } else if (list) {
    text += "R " + f[fiRiskPercent].Text + " is " + f[fiRiskKellyMultiple].Text + " x " + kelly.Text +
            ", the Kelly fraction of the unit (the optimal fraction of a loss of 1R)\n";
  } else {
    text += "R " + f[fiRiskPercent].Text + " is " + f[fiRiskKellyMultiple].Text + " x " + kelly.Text +
            ", the Kelly fraction (for two outcomes exactly the fraction to risk)\n";
  }
  return text;
}

// Reads the trade risk figures, which ReportFigures adds just for a report with Details. The edge
// and the Kelly fraction are common to all sizing; after them percent sizing goes its own way
// through PercentRiskLines, and the other modes continue with lots.
std::string TradeRiskLines(const TFigures& f, const TSimReport& report) {
  const TSizingMode sizing = report.Sizing;
  const bool risksLargestLoss = std::get<bool>(f[fiRisksLargestLoss].Value);
  std::string text = "Edge per lot per trade: " + f[fiEdgePerLot].Text;
  text += risksLargestLoss ? " (" + f[fiWinProbability].Text + " of the list's trades win)\n"
                           : " (the generator wins a trade with chance " + f[fiWinProbability].Text + ")\n";

  text += "Kelly fraction: ";
  const TFigure& kelly = f[fiKellyPercent];
  // Four cases: no fraction, with its reason; a positive one from a list; a positive one from two
  // outcomes; and zero or less, which is reported as no edge with the figure in brackets. std::get
  // on the value comes after the test for empty because an empty figure holds no double to get.
  if (kelly.Empty()) {
    text += "not defined, " + f[fiKellyReason].Text + "\n";
  } else if (std::get<double>(kelly.Value) > 0.0 && risksLargestLoss) {
    // A list's Kelly fraction is a share of the largest loss, not of a lot.
    text += kelly.Text +
            " of the balance per trade, the share the list's largest loss would take (the optimal fraction of the "
            "largest loss)";
    // The fraction is stated at the largest loss, so this adds what the same bet costs at a more
    // usual one. It is left out when the figure has no value.
    if (!f[fiKellyAtAverageLoss].Empty()) {
      text += "; at the list's average loss that bet loses " + f[fiKellyAtAverageLoss].Text + " of the balance";
    }
    text += "\n";
  } else if (std::get<double>(kelly.Value) > 0.0) {
    text += kelly.Text + " of the balance per trade\n";
  } else {
    text += "none, the strategy has no edge (" + FormatFixed(std::get<double>(kelly.Value), 2, '.') + "%)\n";
  }

  // Percent sizing leaves Sizing at smNone. The lines below go by Sizing and would describe a rule
  // that is not being played.
  if (report.Percent) return text + PercentRiskLines(f);
  // A rule that does not size by the balance is described as one lot throughout. The flag picks
  // the base of the share as well: the deposit for one lot, the balance otherwise.
  const bool oneLot = !SizesByBalance(SizingRule(sizing));
  text += "Risk per trade: ";
  if (f[fiFirstTradePercent].Empty()) {
    text += "not defined for this deposit and balance per lot\n";
    return text;
  }
  text += f[fiFirstTradePercent].Text + (oneLot ? " of the deposit" : " of the balance") + " on the first trade (" +
          (oneLot ? std::string("one lot") : Lots(f[fiFirstTradeLots])) +
          (risksLargestLoss ? ", at the list's largest loss)" : ")");
  // A missing multiple beside a Kelly fraction that has a value means that there is no edge. When
  // the fraction is missing too, nothing is added, since the Kelly line has already given the
  // reason.
  if (!f[fiKellyMultiple].Empty()) {
    text += ", " + f[fiKellyMultiple].Text + " x Kelly";
  } else if (!kelly.Empty()) {
    text += ", with no edge to risk it on";
  }
  text += "\n";
  // One lot has no constant share of the balance: a loss of 50 is 5% of 1000 but 2.5% of 2000. The
  // other modes state their share if they have one.
  if (oneLot) {
    text += "Risk by the rule: one lot whatever the balance, a smaller share as the balance grows\n";
  } else if (!f[fiRulePercent].Empty()) {
    text += "Risk by the rule: " + f[fiRulePercent].Text + " of the balance (" +
            (risksLargestLoss ? "largest loss" : "Avg loss") + " / One mini-lot per)\n";
  }
  if (!f[fiSwitchPercent].Empty()) {
    const auto count = [&f](TFigureId figure, const char* singular, const char* plural) {
      return Counted(f[figure].Count(), f[figure].Text, singular, plural);
    };
    // Both sides of the switch have to be in one unit to be compared, so the standard lots are
    // also given in mini lots. With an AmountFactor of 10, for example, 2 standard lots are shown
    // as 20 mini lots.
    const std::int64_t miniLots = f[fiSwitchStandardLots].Count() * SizingRule(sizing).SwitchedLots.AmountFactor;
    text += "Switch to standard lots: at a balance of " + FormatInteger(report.InputValues.Switch) +
            " the trade goes from " + count(fiSwitchMiniLots, "mini lot", "mini lots") + " to " +
            count(fiSwitchStandardLots, "standard lot", "standard lots") + " (" + std::to_string(miniLots) +
            " mini lots), " + f[fiSwitchPercent].Text + " of the balance";
    // The comparison with the rule's share is made just when the rule has one. This piece also
    // ends the line, so both branches carry the newline.
    text += f[fiRulePercent].Empty() ? "\n" : ", not the rule's " + f[fiRulePercent].Text + "\n";
  }
  // When a lot limit changes the first trade, the share given by the rule is not what is risked,
  // so the lots before and after the limit are both shown.
  if (std::get<bool>(f[fiLotLimitsBind].Value)) {
    text += "Lot limits: bind at the deposit, " + Lots(f[fiLotsByRule]) + " by the rule and " +
            f[fiFirstTradeLots].Text + " traded, not the rule's share\n";
  }
  return text;
}

// Writes an array in the place of a value, so inside an object the caller writes the key first.
// Key() returns the writer, which lets callers pass json.Key(...) straight in. An empty vector
// gives an empty array, not null.
void WriteTexts(TJsonWriter& json, const std::vector<std::string>& texts) {
  json.Array();
  for (const std::string& text : texts) json.Value(text);
  json.EndArray();
}

// How the list was read, as data, into the "trade_list" object being
// written: what --details says in lines.
void WriteTradeListSource(TJsonWriter& json, const TTradeListSource& source) {
  json.Key("format").Value(TradeListFormatName(source.Format));
  // The key is written for every format, with null where the format has no delimiter, so a reader
  // of the JSON can rely on its being there.
  if (source.Format == TTradeListFormat::tfDelimited) {
    json.Key("delimiter").Value(std::string(1, source.Delimiter));
  } else {
    json.Key("delimiter").Null();
  }
  // The profit column first, then those --net added; none for a plain list.
  std::vector<std::string> amountColumns;
  if (source.Format != TTradeListFormat::tfPlainList) amountColumns.push_back(source.ProfitColumn);
  amountColumns.insert(amountColumns.end(), source.NetColumns.begin(), source.NetColumns.end());
  WriteTexts(json.Key("amount_columns"), amountColumns);
  json.Key("size_column").Value(source.SizeColumn);
  json.Key("decimal_mark").Value(DecimalMarkName(source.DecimalMark));
  json.Key("decimal_mark_given").Value(source.DecimalMarkGiven);
  json.Key("rows").Value(source.Rows);
  WriteTexts(json.Key("kind_columns"), source.KindColumns);
  json.Key("trade_column").Value(source.TradeColumn);
  json.Key("skipped_rows").Array();
  for (const TSkippedRows& rows : source.Skipped) {
    json.Object();
    json.Key("kind").Value(rows.Kind);
    json.Key("reason").Value(SkipReasonName(rows.Reason));
    json.Key("rows").Value(rows.Rows);
    json.EndObject();
  }
  json.EndArray();
  json.Key("entry_rows_with_costs").Value(source.EntryRowsWithCosts);
  WriteTexts(json.Key("costs_not_added"), source.CostColumnsNotAdded);
  json.Key("size_column_not_used").Value(source.SizeColumnNotUsed);
  json.Key("date_column").Value(source.DateColumn);
  json.Key("trading_days");
  // Without a date column the days cannot be counted. Null keeps that apart from a count of zero.
  if (source.DateColumn) {
    json.Value(source.TradingDays);
  } else {
    json.Null();
  }
  json.Key("newest_first").Value(source.NewestFirst);
  json.Key("turned_round").Value(source.TurnedRound);
}

// InputTexts runs parallel to kInputs: MakeSimReport fills it by the same index, so the order of
// that table ties each text to its name. The value is reached through the row's pointer to member,
// and a new input needs no change here.
void WriteInputs(TJsonWriter& json, const TSimReport& report) {
  json.Object();
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    json.Key(kInputs[i].OptionName).Object();
    json.Key("text").Value(report.InputTexts[i]);
    json.Key("value").Value(report.InputValues.*(kInputs[i].Parameter));
    json.EndObject();
  }
  json.EndObject();
}

// The figures of the study, then every sample's own: what the quantiles and
// the report's histogram are taken over.
void WriteUncertainty(TJsonWriter& json, const TFigures& figures, const TSampleSummary& summary) {
  json.Key("uncertainty").Object();
  WriteFigureMembers(json, figures, TFigureSection::fsUncertainty);
  // The kind of study decides what Index means: the number of a drawn list, or the whole percent
  // of wins that was played. The key follows it so that the two cannot be mixed up.
  const bool lists = summary.Kind == TSampleKind::skTradeLists;
  json.Key("outcomes").Array();
  for (const TSampleOutcome& outcome : summary.Outcomes) {
    json.Object();
    json.Key(lists ? "list" : "perc_wins").Value(outcome.Index);
    json.Key("weight").Value(outcome.Weight);
    json.Key("risk_of_ruin").Value(outcome.RiskOfRuinPercent);
    json.Key("exact_risk").Value(outcome.ExactRisk);
    json.Key("median_balance").Value(outcome.MedianEndingBalance);
    json.Key("kelly_percent");
    // A sample without a Kelly fraction gets null, which differs from a fraction of 0. The share
    // that reached the goal is treated the same way.
    if (outcome.KellyPercent) {
      json.Value(*outcome.KellyPercent);
    } else {
      json.Null();
    }
    json.Key("goal_reached");
    if (outcome.GoalReachedPercent) {
      json.Value(*outcome.GoalReachedPercent);
    } else {
      json.Null();
    }
    json.Key("mean").Value(outcome.Mean);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

// "median 2.10%, p5 0.00%, p95 28.70%".
std::string SpreadText(const TFigures& f, TFigureId median, TFigureId p5, TFigureId p95) {
  std::string text = "median ";
  text += f[median].Text;
  text += ", p5 ";
  text += f[p5].Text;
  text += ", p95 ";
  text += f[p95].Text;
  return text;
}

}  // namespace

// Needs report.Uncertainty to be set, as it is dereferenced at once. One routine serves both kinds
// of study, lists drawn from the trade list and win rates weighed by a measured record; the flag
// lists picks the wording throughout.
std::string UncertaintyReport(const TSimReport& report, char decimalSeparator) {
  const TFigures f = ReportFigures(report, decimalSeparator);
  const TSampleSummary& summary = *report.Uncertainty;
  const bool lists = summary.Kind == TSampleKind::skTradeLists;
  const std::string over = lists ? "over the lists" : "over the win rates";
  std::string text;
  if (lists) {
    text += "How sure: " + Counted(summary.Samples, f[fiSampleCount].Text, "list", "lists") +
            " drawn from the trade list with replacement, each as long as the list and played with the same seed\n";
  } else {
    // The half added to the wins and to the losses is the Jeffreys prior for a proportion. A
    // record of 60 wins in 100 trades therefore weighs the percents under Beta(60.5, 40.5), which
    // stays defined when the wins or the losses are 0.
    text += "How sure: % wins measured as " + f[fiSampleObservedWins].Text + " wins of " +
            f[fiSampleObservedTrades].Text + " trades, " +
            Counted(summary.Samples, f[fiSampleCount].Text, "whole percent", "whole percents") +
            " played with the same seed, each weighed by its mass under Beta(" +
            FormatGeneral(static_cast<double>(summary.ObservedWins) + 0.5, '.') + ", " +
            FormatGeneral(static_cast<double>(summary.ObservedTrades - summary.ObservedWins) + 0.5, '.') +
            ") (left out: " + f[fiSampleSkippedMass].Text + " of the mass)\n";
  }
  text += "Risk of ruin " + over + ": " + SpreadText(f, fiSampleRiskMedian, fiSampleRiskP5, fiSampleRiskP95);
  // Says how the risks were found, for win rates alone. With 61 percents played, 61 exact risks
  // read "each the exact risk", 0 read "each simulated", and 40 give the mixed wording with both
  // counts.
  if (!lists) {
    text += summary.ExactRisks == summary.Samples ? " (each the exact risk)"
            : summary.ExactRisks == 0            ? " (each simulated)"
                                                 : " (exact for " + f[fiSampleExactRisks].Text + " of " +
                                                       f[fiSampleCount].Text + ", the others simulated)";
  }
  text += "\n";
  // The shares count lists in one kind of study and add up weights in the other, hence the two
  // endings.
  text += "Risk of ruin above 1%: " + f[fiSampleRiskAbove1].Text + ", above 5%: " + f[fiSampleRiskAbove5].Text +
          ", above 10%: " + f[fiSampleRiskAbove10].Text + (lists ? " of the lists\n" : " of the weight\n");
  text += "Median ending balance " + over + ": " +
          SpreadText(f, fiSampleBalanceMedian, fiSampleBalanceP5, fiSampleBalanceP95) + "\n";
  text += "Kelly fraction " + over + ": " + SpreadText(f, fiSampleKellyMedian, fiSampleKellyP5, fiSampleKellyP95) +
          "\n";
  // Goal and challenge share the same three figures; GoalIsChallenge picks just the name. Without
  // either, the line is left out.
  if (summary.GoalReached) {
    text += (summary.GoalIsChallenge ? "Challenge passed " : "Goal reached ") + over + ": " +
            SpreadText(f, fiSampleGoalMedian, fiSampleGoalP5, fiSampleGoalP95) + "\n";
  }
  text += (lists ? "Lists with no edge (mean at or below 0): " : "Win rates with no edge (edge at or below 0): ") +
          f[fiSampleNoEdge].Text + "\n";
  text += (lists ? "The list's mean: " : "Edge per lot at the measured rate: ") + f[fiSampleMean].Text +
          ", standard error " + f[fiSampleMeanError].Text + "\n";
  // The two are easily taken for one another: say which is which.
  text += "The call's risk of ruin (" + report.Texts.RiskOfRuinText;
  // The interval is not among the figures of every report, so Has is asked before it is read.
  if (f.Has(fiRiskOfRuinInterval)) text += ", 95% interval " + f[fiRiskOfRuinInterval].Text;
  text += ") and its interval cover the noise of the runs only; this spread is that of the sample\n";
  return text;
}

// Copies everything the report needs, so that rendering works from the report alone. The optional
// parts are filled just when the call has them, and source is used just with a trade list.
TSimReport MakeSimReport(const TCallInputs& inputs, const TCallOutcome& outcome, const TTradeListSource& source) {
  TSimReport report;
  report.Seed = inputs.Seed;
  report.Sizing = inputs.Sizing;
  if (const std::optional<TPercentRisk> percent = PlayedPercentRisk(inputs, outcome.Params)) {
    const TTradeList* list = inputs.Rules.TradeList.get();
    // In currency: the list's unit is in its ticks.
    const double unit = list != nullptr ? StoreAsDouble(static_cast<Extended>(percent->Unit) /
                                                        static_cast<Extended>(list->Scale()))
                                        : static_cast<double>(outcome.Params.AvgLoss);
    report.Percent = TSimPercent{*percent, unit, inputs.RiskUnitFrom};
  }
  report.Ruin = inputs.Rules.Ruin;
  if (inputs.Rules.TradeList) {
    report.TradeList = TSimTradeList{inputs.TradeListFile, static_cast<std::int64_t>(inputs.Rules.TradeList->Ticks.size()),
                                     inputs.Rules.Block, source};
  }
  // A goal needs both the percent asked for and the statistics of the runs; with one of them
  // missing the report has no goal.
  if (inputs.Rules.GoalPercent && outcome.Goal) {
    // A deposit of 1000 and a goal of 10 percent give 1000 * 110 / 100 = 1100. Dividing last
    // avoids a factor such as 1.1, which has no exact binary form.
    const Extended goalBalance =
        static_cast<Extended>(outcome.Params.Deposit) * (100 + static_cast<Extended>(*inputs.Rules.GoalPercent)) / 100;
    report.Goal = TSimGoal{*inputs.Rules.GoalPercent, StoreAsDouble(goalBalance), *outcome.Goal};
  }
  if (inputs.Rules.Challenge && outcome.Challenge) {
    report.Challenge =
        MakeSimChallenge(*inputs.Rules.Challenge, static_cast<double>(outcome.Params.Deposit), *outcome.Challenge);
    // Has to follow the assignment above, which creates the challenge that the exact phases are
    // stored in.
    if (outcome.Details && outcome.Details->ExactChallenge) {
      report.Challenge->ExactPhases = outcome.Details->ExactChallenge->Phases;
    }
  }
  for (std::size_t i = 0; i < kInputs.size(); ++i) report.InputTexts[i] = inputs.Fields.GetText(kInputs[i].Control);
  report.InputValues = outcome.Params;
  // The parameters played can hold another number of runs than the one given. The inputs keep the
  // given number and RunsRequested keeps the other, which ReportFigures puts back for the figures.
  // This line must come after the copy of Params, which would otherwise overwrite it.
  report.InputValues.NumRuns = outcome.RunsGiven;
  report.RunsRequested = outcome.Params.NumRuns;
  report.Result = outcome.Result;
  report.Texts = outcome.Texts;
  report.Details = outcome.Details;
  report.Uncertainty = outcome.Uncertainty;
  return report;
}

// Builds a small table of its own from the goal alone, so it can be called without a whole report.
std::string GoalReport(const TSimGoal& goal, char decimalSeparator) {
  TFigures f;
  AddGoalFigures(f, goal.Percent, goal.GoalBalance, goal.Statistics, decimalSeparator);
  std::string text = "Goal of +" + f[fiGoalPercent].Text + "% (balance " + f[fiGoalBalance].Text + "): reached by " +
                     f[fiGoalReached].Text + " of runs, 95% interval " + f[fiGoalReachedInterval].Text;
  // When no median trade is known, the line ends after the interval.
  text += f[fiGoalMedianTrade].Empty() ? "\n" : ", median at trade " + f[fiGoalMedianTrade].Text + "\n";
  text += "Ruined before the goal: " + f[fiGoalRuinedFirst].Text + " of runs; neither: " + f[fiGoalNeither].Text +
          "\n";
  // The risk of ruin above counts a run ruined after the goal as ruined too.
  if (goal.Statistics.RuinedRuns > 0) {
    text += "Ruined after reaching the goal: " + f[fiGoalRuinedAfterGoal].Text + " of the " +
            Counted(goal.Statistics.RuinedRuns, std::to_string(goal.Statistics.RuinedRuns), "ruined run", "ruined runs") +
            " (the risk of ruin counts them)\n";
  }
  return text;
}

// Percent is asked first because Sizing holds smNone under percent sizing and would give the wrong
// name.
std::string ReportSizingName(const TSimReport& report) {
  return report.Percent ? std::string("percent") : std::string(SizingName(report.Sizing));
}

// Needs report.Percent to be set. The figures are built anew for each call, so the text follows
// the decimal separator passed in.
std::string PercentRuleText(const TSimReport& report, char decimalSeparator, const TPercentRuleSwept& swept) {
  return PercentRule(ReportFigures(report, decimalSeparator), report, swept);
}

std::string PercentSizingLine(const TSimReport& report, char decimalSeparator) {
  return "Sizing: percent, " + PercentRuleText(report, decimalSeparator) + "\n";
}

// The four texts come ready with the outcome, so no figures are built and no decimal separator is
// needed.
std::string TextReport(const TResultTexts& texts) {
  return "Profit/trade: " + texts.ProfitPerTradeText + "\n" +  //
         "Risk of ruin: " + texts.RiskOfRuinText + "\n" +      //
         "Balance: " + texts.BalanceText + "\n" +              //
         "Return: " + texts.ReturnText + "\n";
}

std::optional<bool> ExactInInterval(const TSimDetails& details) {
  if (!details.Exact.RiskPercent) return std::nullopt;
  const double exact = *details.Exact.RiskPercent;
  const TPercentInterval& interval = details.Statistics.RiskOfRuinInterval;
  return interval.Low <= exact && exact <= interval.High;
}

// The one place where a report becomes figures. Run figures are added for every report and the
// rest just for the parts it has, so a renderer that reads a figure of an optional part must know
// that the part is there.
TFigures ReportFigures(const TSimReport& report, char decimalSeparator) {
  TFigures figures;
  TSimulationParams params = report.InputValues;
  // The inputs in the report carry the number of runs given, while the run figures are to be based
  // on the number requested. The change is made on a copy, so the report stays as it was.
  params.NumRuns = report.RunsRequested;
  AddRunFigures(figures, params, report.Result, report.Texts);
  if (report.Percent) {
    AddPercentRiskFigures(figures, report.Percent->Rule, report.Percent->Unit, UnitFromName(report.Percent->UnitFrom),
                          decimalSeparator);
  }
  if (report.Goal) {
    AddGoalFigures(figures, report.Goal->Percent, report.Goal->GoalBalance, report.Goal->Statistics, decimalSeparator);
  }
  if (report.Challenge) {
    AddChallengeFigures(figures, report.Challenge->Statistics, decimalSeparator);
    // Tried only with the details; the reason is empty without them.
    TExactChallenge exact;
    if (report.Details) exact.Reason = report.Details->Exact.Reason;
    // An empty outcome that carries at most a reason stands in when there is no exact challenge,
    // so the figures are added for every challenge.
    AddExactChallengeFigures(figures, report.Details && report.Details->ExactChallenge ? *report.Details->ExactChallenge
                                                                                       : exact);
  }
  if (const std::optional<TSimDetails>& details = report.Details) {
    if (details->TradeList) AddTradeListFigures(figures, *details->TradeList, decimalSeparator);
    AddRunStatisticsFigures(figures, details->Statistics, details->Exact, decimalSeparator);
    AddTradeRiskFigures(figures, details->TradeRisk, decimalSeparator);
    if (details->PercentKelly) AddPercentKellyFigures(figures, *details->PercentKelly);
  }
  if (report.Uncertainty) AddSampleFigures(figures, *report.Uncertainty, decimalSeparator);
  return figures;
}

// Needs report.Details to be set. The table and the JSON both take their rows from here and so
// show the same ones; the two flags tell whether the call has a goal and a trade list.
std::vector<TPercentileRowFigures> ReportPercentileRows(const TSimReport& report) {
  return PercentileRows(report.Details->Statistics.Percentiles, report.Goal.has_value(), report.TradeList.has_value());
}

// "Percentiles:" and a row per figure, the cells right-aligned under p1 ..
// p99.
std::string PercentileTableText(const TSimReport& report, char decimalSeparator) {
  const std::vector<TPercentileRowFigures> rows = ReportPercentileRows(report);
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> header = {"Percentiles:"};
  // Built by appends: GCC 12 at -O3 reads "p" + std::string(...) as a copy
  // that may overlap itself and stops the build.
  for (const int percent : kTablePercents) {
    std::string name = "p";
    name += std::to_string(percent);
    header.push_back(std::move(name));
  }
  cells.push_back(std::move(header));
  for (const TPercentileRowFigures& row : rows) {
    std::vector<std::string> line = {std::string(row.Label)};
    for (const std::optional<double>& value : row.Values) {
      line.push_back(PercentileCellText(row.Kind, value, decimalSeparator));
    }
    cells.push_back(std::move(line));
  }
  // One width for the label and one for each percent. A row must not hold more values than
  // kTablePercents, or the loop below would write past the end.
  std::vector<std::size_t> widths(kTablePercents.size() + 1, 0);
  for (const std::vector<std::string>& line : cells) {
    for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], line[i].size());
  }
  std::string text;
  for (const std::vector<std::string>& line : cells) {
    std::string row = line[0];
    row.resize(widths[0], ' ');
    for (std::size_t i = 1; i < line.size(); ++i) {
      // Right-aligns the cell with two spaces between columns: a cell of 5 characters in a column
      // of width 8 gets 8 - 5 + 2 = 5 spaces. The width is the largest size in its column, so the
      // unsigned subtraction cannot wrap.
      row.append(widths[i] - line[i].size() + 2, ' ');
      row += line[i];
    }
    text += row;
    text += '\n';
  }
  return text;
}

// Needs report.Details through ReportPercentileRows. The percents are written once, and the values
// in each row's array follow their order.
void WritePercentiles(TJsonWriter& json, const TSimReport& report) {
  json.Key("percentiles").Object();
  json.Key("percents").Array();
  for (const int percent : kTablePercents) json.Value(percent);
  json.EndArray();
  for (const TPercentileRowFigures& row : ReportPercentileRows(report)) {
    json.Key(row.Key).Array();
    for (const std::optional<double>& value : row.Values) {
      // A missing value is written as null rather than skipped, which would shift the later values
      // onto the wrong percents.
      if (!value) {
        json.Null();
      } else if (row.Kind == TPercentileKind::pkCount) {
        // Counts are held as doubles beside the other rows; the cast has them written as integers.
        json.Value(static_cast<std::int64_t>(*value));
      } else {
        json.Value(*value);
      }
    }
    json.EndArray();
  }
  json.EndObject();
}

// Needs report.Details, because the statistics and the percentile table are read from it without a
// check. The order of the lines is fixed here, with the risk of a trade last.
std::string DetailsReport(const TSimReport& report, char decimalSeparator) {
  const TFigures f = ReportFigures(report, decimalSeparator);
  std::string text;
  if (f.Has(TFigureSection::fsTradeList)) {
    const TFigure& trades = f[fiListTrades];
    text += "Trade list: " + Counted(std::get<std::int64_t>(trades.Value), trades.Text, "trade", "trades") + ", " +
            f[fiListWinRate].Text + " winners, mean " + f[fiListMean].Text + ", median " + f[fiListMedian].Text +
            ", largest win " + f[fiListLargestWin].Text + ", largest loss " + f[fiListLargestLoss].Text +
            ", profit factor " + f[fiListProfitFactor].Text + "\n";
  }
  // Tested apart from the figures above: those sum up the trades in the list, while these lines
  // tell how its file was read.
  if (report.TradeList) {
    for (const std::string& line : TradeListSourceLines(report.TradeList->Source)) {
      text += line;
      text += '\n';
    }
  }
  text += "Ruin: " + RuinDefinition(report.InputValues, report.Ruin) + "\n";
  text += RuinedAtOrAboveDepositLine(f);
  text += "Risk of ruin, 95% interval: " + f[fiRiskOfRuinInterval].Text + "\n";

  text += "Exact risk of ruin: ";
  // A figure without a value is replaced by the reason it was not computed, so the line is there
  // either way.
  if (!f[fiExactRiskOfRuin].Empty()) {
    text += f[fiExactRiskOfRuin].Text + " (" + f[fiExactInInterval].Text + ")";
  } else {
    text += "not computed (" + f[fiExactReason].Text + ")";
  }
  text += "\n";

  text += "Ending balance: mean " + f[fiEndingMean].Text + ", median " + f[fiEndingMedian].Text + ", p5 " +
          f[fiEndingP5].Text + ", p25 " + f[fiEndingP25].Text + ", p75 " + f[fiEndingP75].Text + ", p95 " +
          f[fiEndingP95].Text + ", min " + f[fiEndingMin].Text + ", max " + f[fiEndingMax].Text + "\n";
  // The Balance and Return lines are the means: with compounding sizing a
  // few large runs pull them far above the median run's.
  text += "Return on the deposit: mean ";
  text += f[fiReturn].Empty() ? "-" : FormatPercent2(f[fiReturn].Number());
  text += ", median " + f[fiReturnMedian].Text + "\n";
  text += "Ended below the deposit: " + f[fiEndingBelowDeposit].Text + " of runs\n";
  text += "Largest drawdown: median " + f[fiDrawdownMedian].Text + ", p95 " + f[fiDrawdownP95].Text + ", max " +
          f[fiDrawdownMax].Text + "\n";

  text += "Ruin came at trade: ";
  // The median stands for all three figures: without it no run was ruined and there is no trade to
  // name.
  if (!f[fiRuinTradeMedian].Empty()) {
    text += "p5 " + f[fiRuinTradeP5].Text + ", median " + f[fiRuinTradeMedian].Text + ", p95 " +
            f[fiRuinTradeP95].Text + "\n";
  } else {
    text += "no run was ruined\n";
  }
  text += PercentileTableText(report, decimalSeparator);
  return text + TradeRiskLines(f, report);
}

// Writes one complete object and nothing around it, so a caller can place it inside a larger
// document. The figures are built with '.' whatever separator the text output uses, which keeps
// the JSON the same for every reader.
void WriteJsonReport(TJsonWriter& json, const TSimReport& report) {
  const TFigures figures = ReportFigures(report, '.');
  json.Object();
  json.Key("seed").Value(report.Seed);
  json.Key("sizing").Value(ReportSizingName(report));
  WriteFigureSection(json, figures, TFigureSection::fsPercentRisk);
  json.Key("ruin").Value(DescribeRuinRule(report.Ruin).Name);
  if (report.TradeList) {
    json.Key("trade_list").Object();
    json.Key("file").Value(report.TradeList->File);
    json.Key("trades").Value(report.TradeList->Trades);
    json.Key("block").Value(report.TradeList->Block);
    WriteTradeListSource(json, report.TradeList->Source);
    json.EndObject();
  }
  json.Key("inputs");
  WriteInputs(json, report);
  WriteFigureSection(json, figures, TFigureSection::fsRun);
  WriteFigureSection(json, figures, TFigureSection::fsGoal);
  if (report.Challenge) WriteChallengeJson(json, *report.Challenge, figures);
  if (report.Uncertainty) WriteUncertainty(json, figures, *report.Uncertainty);
  // Everything inside rests on the details; WritePercentiles in particular dereferences them, so
  // it must stay within this test.
  if (report.Details) {
    json.Key("statistics").Object();
    for (const TFigureSection section : {TFigureSection::fsTradeList, TFigureSection::fsRiskOfRuin,
                                         TFigureSection::fsEndingBalance, TFigureSection::fsDrawdown,
                                         TFigureSection::fsRuinTrade}) {
      WriteFigureSection(json, figures, section);
    }
    WritePercentiles(json, report);
    json.Key("ruin_definition").Value(RuinDefinition(report.InputValues, report.Ruin));
    WriteFigureSection(json, figures, TFigureSection::fsRuin);
    WriteFigureSection(json, figures, TFigureSection::fsTradeRisk);
    WriteFigureSection(json, figures, TFigureSection::fsPercentKelly);
    json.EndObject();
  }
  json.EndObject();
}

// The report as a document of its own, ended with a newline like the text reports.
std::string JsonReport(const TSimReport& report) {
  TJsonWriter json;
  WriteJsonReport(json, report);
  return json.Text() + "\n";
}

}  // namespace quorvan
