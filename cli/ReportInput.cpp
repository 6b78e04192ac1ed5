/*
 * Gathers what a single call, a sweep or a risk budget produced into the structures a report is
 * made from. A single call is copied from its finished report and outcome, while sweep points and
 * budget risks are first turned into figures through MakeSimReport. The budget takes its setting
 * from a sweep report without axes or points, so a change to the sweep's common inputs shows in
 * both. A finished call without the needed details raises std::invalid_argument; a point that
 * failed or did not run stays in the report as a row with an error text.
 */
#include "cli/ReportInput.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/BudgetReport.h"
#include "cli/RuinText.h"
#include "cli/SimOptions.h"
#include "cli/SweepReport.h"
#include "cli/TradeListSourceText.h"
#include "figures/CallFigures.h"
#include "inputs/InputTable.h"
#include "simulation/DerivedResults.h"
#include "simulation/Exception.h"
#include "simulation/NumberTexts.h"
#include "simulation/RunRules.h"
#include "statistics/TradeListSummary.h"

namespace quorvan {
namespace {

// A field's value where its text converts on its own.
std::optional<std::int32_t> FieldValue(const std::string& text) {
  // A text that does not convert is no error here: its row keeps the text and goes without a
  // value.
  try {
    return ParseFieldInteger(text);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

// An axis without a field, such as the risk or the sizing, equals no control and so removes no
// input from the common rows.
bool Swept(const TSweepPlan& plan, TControl control) {
  return std::any_of(plan.Axes.begin(), plan.Axes.end(),
                     [control](const TSweepAxis& axis) { return axis.Field == control; });
}

std::string AxisLabel(const TSweepAxis& axis) {
  if (axis.IsRisk()) return "Risk per trade (%)";
  return axis.Field ? std::string(InputOf(*axis.Field).Label) : std::string("Sizing");
}

// The input's row, marked when the runs did not use it: the two outcomes
// beside a trade list; beside percent sizing the lot modes' inputs, and
// Max # of lots unless it bounds the lot steps.
TReportInput InputRow(const TInput& input, bool tradeList, bool percent, bool stepsBound, std::string text,
                      std::optional<std::int32_t> value) {
  TReportInput row{std::string(input.Label), std::string(input.OptionName), std::move(text), value, false};
  const TControl control = input.Control;
  // The trade list is asked first and leaves NotUsedWith alone; only percent sizing is named there
  // as the cause.
  if (tradeList && IsTwoOutcomeInput(control)) {
    row.NotUsed = true;
  } else if (percent && (control == TControl::PerLotEdit || control == TControl::SwitchEdit ||
                         (control == TControl::MaxLotsEdit && !stepsBound))) {
    row.NotUsed = true;
    row.NotUsedWith = "percent sizing";
  }
  return row;
}

}  // namespace

// `report` and `outcome` must come from the same call: the figures and texts are taken from the
// one, the parameters, records and fan from the other. `list` may be null, which leaves the trade
// list's entries empty.
TRunReport MakeRunReport(const TSimReport& report, const TCallOutcome& outcome, char decimalMark,
                         const TTradeList* list) {
  // Both are dereferenced further down without another test.
  if (!report.Details || !outcome.Fan) throw std::invalid_argument("a run's report needs its details and its fan");
  TRunReport run;
  const bool stepsBound = report.Percent && report.Percent->Rule.MaxSteps;
  // InputTexts is read by position and so must follow the order of kInputs, while the value is
  // reached through the input's own member pointer.
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    run.Setting.Inputs.push_back(InputRow(kInputs[i], report.TradeList.has_value(), report.Percent.has_value(),
                                          stepsBound, report.InputTexts[i], report.InputValues.*kInputs[i].Parameter));
  }
  run.Setting.Sizing = ReportSizingName(report);
  if (report.Percent) run.Setting.PercentRule = PercentRuleText(report, decimalMark);
  run.Setting.Seed = report.Seed;
  run.Setting.DecimalMark = decimalMark;
  run.Setting.RuinRule = RuinDefinition(outcome.Params, report.Ruin);
  if (report.TradeList) {
    run.Setting.TradeList = TReportTradeList{report.TradeList->File, report.TradeList->Trades, report.TradeList->Block,
                                             report.Details->TradeList,
                                             TradeListSourceLines(report.TradeList->Source), {}};
    if (list != nullptr) {
      // Ticks are whole numbers of 1/Scale: with a scale of 100, 250 ticks become 2.5.
      const auto scale = static_cast<double>(list->Scale());
      for (const std::int64_t ticks : list->Ticks) run.Setting.TradeList->Entries.push_back(static_cast<double>(ticks) / scale);
    }
  }
  if (report.Goal) run.Goal = TReportGoal{report.Goal->Percent, report.Goal->GoalBalance, report.Goal->Statistics};
  if (report.Challenge) {
    run.Challenge = TReportChallenge{report.Challenge->Rules, report.Challenge->GoalBalances,
                                     report.Challenge->Statistics};
    // Without an exact computation, the challenge keeps only its rules, balances and statistics.
    if (report.Details && report.Details->ExactChallenge) {
      run.Challenge->Exact = report.Details->ExactChallenge->Overall;
      run.Challenge->ExactReason = report.Details->ExactChallenge->Reason;
    }
  }
  run.Params = outcome.Params;
  run.Ruin = report.Ruin;
  run.RunsRequested = report.RunsRequested;
  run.Result = report.Result;
  run.Texts = report.Texts;
  run.Statistics = report.Details->Statistics;
  run.Exact = report.Details->Exact;
  run.TradeRisk = report.Details->TradeRisk;
  run.PercentKelly = report.Details->PercentKelly;
  run.Records = outcome.Records;
  run.Bands = outcome.Fan->Bands;
  run.FanRuns = outcome.Fan->Runs;
  run.Paths = outcome.Fan->Paths;
  run.Uncertainty = report.Uncertainty;
  return run;
}

// `points` must be in the plan's order, since one index serves the point's values, its inputs and
// its outcome. It may be empty, which leaves the setting and the parameter names.
TSweepReport MakeSweepReport(const TSweepPlan& plan, const std::vector<TPointOutcome>& points,
                             char decimalMark, const TTradeListSource& source) {
  TSweepReport sweep;
  for (const TInput& input : kInputs) {
    // A swept input has no single value to show, so it appears among the parameters instead.
    if (Swept(plan, input.Control)) continue;
    const std::string text = plan.Base.Fields.GetText(input.Control);
    sweep.Setting.Inputs.push_back(InputRow(input, plan.Base.Rules.TradeList != nullptr,
                                            plan.Base.Rules.PercentRisk.has_value(), plan.Base.PercentStepsBound,
                                            text, FieldValue(text)));
  }
  const bool sizingSwept =
      std::any_of(plan.Axes.begin(), plan.Axes.end(), [](const TSweepAxis& axis) { return axis.IsSizing(); });
  // A swept sizing is one of the parameters, not a common input.
  sweep.Setting.Sizing = sizingSwept             ? ""
                         : plan.Base.Rules.PercentRisk ? "percent"
                                                       : std::string(SizingName(plan.Base.Sizing));
  sweep.Setting.PercentRule = SweepPercentRule(plan, points, decimalMark);
  sweep.Setting.Seed = plan.Base.Seed;
  sweep.Setting.DecimalMark = decimalMark;
  // The list is summarised but its entries stay empty, unlike in a single run's report.
  if (const std::shared_ptr<const TTradeList>& list = plan.Base.Rules.TradeList) {
    sweep.Setting.TradeList = TReportTradeList{plan.Base.TradeListFile, static_cast<std::int64_t>(list->Ticks.size()),
                                               plan.Base.Rules.Block, SummarizeTradeList(*list),
                                               TradeListSourceLines(source), {}};
  }
  const std::optional<std::int32_t> limit = FieldValue(plan.Base.Fields.GetText(TControl::MaxDrawdownEdit));
  const TRuinRule rule = plan.Base.Rules.Ruin;
  // One figure can be named only when all points share the drawdown limit and its text converts;
  // otherwise the rule refers to the input by its label.
  if (Swept(plan, TControl::MaxDrawdownEdit) || !limit) {
    sweep.Setting.RuinRule =
        RuinDefinition("each point's " + std::string(InputOf(TControl::MaxDrawdownEdit).Label), rule);
  } else {
    // Only the limit is filled in here; the other parameters keep their defaults.
    TSimulationParams params;
    params.MaxDrawdown = *limit;
    sweep.Setting.RuinRule = RuinDefinition(params, rule);
  }
  for (const TSweepAxis& axis : plan.Axes) sweep.Parameters.push_back(AxisLabel(axis));

  for (std::size_t i = 0; i < points.size(); ++i) {
    TSweepPoint point;
    point.Values = plan.Values(i);
    const TPointOutcome& outcome = points[i];
    switch (outcome.Status) {
      case TPointStatus::psDone: {
        const TCallOutcome& call = *outcome.Outcome;
        if (!call.Details) throw std::invalid_argument("a sweep's report needs every point's details");
        // Those of the single call with the point's inputs, the goal's too.
        point.Figures = ReportFigures(MakeSimReport(plan.PointInputs(i), call, source), sweep.Setting.DecimalMark);
        break;
      }
      case TPointStatus::psError: point.Error = outcome.Error; break;
      // A point that was not run marks the whole sweep as stopped, an error alone does not. Of
      // five points with three done, one failed and one not run, all five get a row and Stopped is
      // set.
      case TPointStatus::psNotRun:
        point.Error = "not run";
        sweep.Stopped = true;
        break;
    }
    sweep.Points.push_back(std::move(point));
  }
  return sweep;
}

TBudgetReport MakeBudgetReport(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome, char decimalMark,
                               const TTradeListSource& source) {
  TBudgetReport budget;
  // The inputs and the ruin rule as a sweep without axes shows them.
  const TSweepReport common = MakeSweepReport(TSweepPlan{plan.Base, {}}, {}, decimalMark, source);
  budget.Setting = common.Setting;
  // Replaces the name taken from the base inputs, which may carry another sizing, because each row
  // below is computed with a risk of its own.
  budget.Setting.Sizing = "percent";
  budget.MaxRuinPercent = plan.MaxRuinPercent;
  budget.RiskStep = plan.Grid.Step();
  for (const TBudgetRisk& risk : outcome.Frontier) {
    TBudgetRiskRow row;
    row.Risk = risk.Risk;
    // The risk is kept both as its text and as a number. from_chars expects a point whatever
    // `decimalMark` is, and leaves Percent as it was if the text does not start with a number.
    std::from_chars(risk.Risk.data(), risk.Risk.data() + risk.Risk.size(), row.Percent);
    switch (risk.Point.Status) {
      case TPointStatus::psDone:
        if (!risk.Point.Outcome->Details) throw std::invalid_argument("a budget's report needs every risk's details");
        // The figures are those of a single call with the base inputs at this row's risk.
        row.Figures = ReportFigures(MakeSimReport(RiskInputs(plan.Base, risk.Risk), *risk.Point.Outcome, source),
                                    decimalMark);
        break;
      case TPointStatus::psError: row.Error = risk.Point.Error; break;
      case TPointStatus::psNotRun: row.Error = "not run"; break;
    }
    budget.Frontier.push_back(std::move(row));
  }
  budget.Budget = outcome.Budget;
  budget.BestMedian = outcome.BestMedian;
  // Stays unset when BudgetKelly has no result for this plan and outcome.
  if (const std::optional<TBudgetKelly> kelly = BudgetKelly(plan, outcome)) budget.KellyPercent = kelly->Percent;
  budget.Ending = BudgetEndingText(plan, outcome);
  // Taken from how the search ended, not from the rows: unlike in a sweep, a row that was not run
  // does not set it.
  budget.CutShort = outcome.End == TBudgetEnd::beStopped || outcome.End == TBudgetEnd::beError;
  if (plan.Sample) {
    budget.SampleCriterion = SampleCriterionText(*plan.Sample);
    // Two levels of absence are kept apart: without IntervalAlone the field stays unset, while an
    // IntervalAlone that holds no budget is written as "none".
    if (outcome.IntervalAlone) {
      budget.IntervalAloneBudget = outcome.IntervalAlone->Budget ? outcome.IntervalAlone->Budget->Risk : "none";
    }
  }
  return budget;
}

}  // namespace quorvan
