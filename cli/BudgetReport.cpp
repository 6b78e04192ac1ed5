/*
 * Turns the outcome of a risk-budget search into a text report, a JSON document and a CSV file.
 * All three walk the frontier in order, take their columns from FrontierColumns and rebuild each
 * finished risk's figures through RiskFigures, so they show the same figures for the same plan.
 * The budget and the best median are indexes into that frontier, while the interval's own budget
 * carries its risk with it. The text follows the caller's decimal separator; JSON and CSV use a
 * point.
 */
#include "cli/BudgetReport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "cli/ErrorLine.h"
#include "cli/OutputFile.h"
#include "cli/SimOptions.h"
#include "cli/SimReport.h"
#include "cli/TableLayout.h"
#include "figures/CallFigures.h"
#include "inputs/InputTable.h"
#include "simulation/NumberTexts.h"
#include "texts/JsonText.h"
#include "texts/JsonWriter.h"
#include "texts/PercentText.h"

namespace quorvan {
namespace {

// The frontier's figures, in the order of its columns, with the JSON key
// (also the CSV column) and the table's header of each.
struct TFrontierColumn {
  TFigureId Figure;
  std::string_view Key;
  std::string_view Upper;
  std::string_view Lower;
};

// The array's order is the column order of the table, the JSON and the CSV alike. The interval's
// key must go on ending in "_interval", because WriteBudgetCsv cuts that ending off to name its
// two columns.
constexpr std::array<TFrontierColumn, 7> kFrontier = {{
    {TFigureId::fiRiskOfRuin, "risk_of_ruin", "Risk of", "ruin"},
    {TFigureId::fiRiskOfRuinInterval, "risk_of_ruin_interval", "95%", "interval"},
    {TFigureId::fiSampleRiskP95, "risk_of_ruin_p95", "Sample", "p95 risk"},
    {TFigureId::fiEndingMedian, "median_balance", "Median", "balance"},
    {TFigureId::fiEndingP5, "p5_balance", "p5", "balance"},
    {TFigureId::fiDrawdownMedian, "median_drawdown", "Median", "drawdown"},
    {TFigureId::fiGoalReached, "goal_reached", "Goal", "reached"},
}};

bool HasGoal(const TRiskBudgetPlan& plan) { return plan.Base.Rules.GoalPercent.has_value(); }

// The goal has a column only when the plan sets a goal, and the sample's p95 only when the plan
// has a sample. The other figures are shown for every plan.
bool Shown(const TRiskBudgetPlan& plan, TFigureId figure) {
  if (figure == TFigureId::fiGoalReached) return HasGoal(plan);
  if (figure == TFigureId::fiSampleRiskP95) return plan.Sample.has_value();
  return true;
}

std::vector<TFrontierColumn> FrontierColumns(const TRiskBudgetPlan& plan) {
  std::vector<TFrontierColumn> columns;
  for (const TFrontierColumn& column : kFrontier) {
    if (Shown(plan, column.Figure)) columns.push_back(column);
  }
  return columns;
}

// The figures of a risk that ran: those of the single call with --risk at it.
TFigures RiskFigures(const TRiskBudgetPlan& plan, const TBudgetRisk& risk, char decimalSeparator) {
  // The outcome is dereferenced unchecked, so this may be called only for a risk whose point is
  // done. The report is rebuilt on each call, which is why callers keep the figures in a local
  // when they need several.
  return ReportFigures(MakeSimReport(RiskInputs(plan.Base, risk.Risk), *risk.Point.Outcome, {}), decimalSeparator);
}

std::string StatusName(TPointStatus status) {
  switch (status) {
    case TPointStatus::psDone: return "done";
    case TPointStatus::psError: return "error";
    case TPointStatus::psNotRun: return "not run";
  }
  return {};
}

// A risk without a standing gives an empty text, which leaves the CSV field empty.
std::string StandingName(const std::optional<TRiskStanding>& standing) {
  if (!standing) return {};
  switch (*standing) {
    case TRiskStanding::rsWithin: return "within";
    case TRiskStanding::rsStraddles: return "straddles";
    case TRiskStanding::rsPast: return "past";
  }
  return {};
}

// "2.5" for "2.50": the limit as given, without the zeros a double adds.
std::string LimitText(double percent) { return JsonNumber(percent); }

std::string RiskPercent(const std::string& risk) { return risk + "%"; }

// Percent sizing ends on balances with cents and beyond: two decimals.
std::string Balance(const TFigure& figure, char decimalSeparator) {
  // An empty figure has no number to format, so it is tested first and shown as a dash.
  return figure.Empty() ? "-" : FormatFixed(figure.Number(), 2, decimalSeparator);
}

// The cell of a frontier column in the table.
std::string TableCell(const TFigures& figures, TFigureId figure, char decimalSeparator) {
  if (figure == TFigureId::fiEndingMedian || figure == TFigureId::fiEndingP5) {
    return Balance(figures[figure], decimalSeparator);
  }
  // The figure the budget is judged by, to the digits that judge it.
  if (figure == TFigureId::fiSampleRiskP95) return figures[figure].Text;
  return figures[figure].ShortText();
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// a "b", c becomes "a ""b"", c". Other text passes unchanged.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// The risk's text is the grid's, a plain decimal.
double RiskNumber(const std::string& risk) {
  double number = 0.0;
  // from_chars reads a point as the decimal sign whatever the locale, which suits the grid's
  // texts. A text it cannot read would leave the 0.0 set above.
  std::from_chars(risk.data(), risk.data() + risk.size(), number);
  return number;
}

// What the simulation's interval alone gives, for the cost of the small
// sample to show beside the budget.
std::string IntervalAloneLine(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome, char decimalSeparator) {
  std::string text = "By the simulation's 95% interval alone: ";
  // Three cases are kept apart: no interval result at all means the search was cut short, a result
  // without a budget means that no risk met the limit, and otherwise the budget's own figures are
  // given.
  if (!outcome.IntervalAlone) {
    text += "- (the search was cut short)\n";
    return text;
  }
  const TIntervalBudget& alone = *outcome.IntervalAlone;
  if (!alone.Budget) {
    text += "none\n";
    return text;
  }
  const TFigures figures = RiskFigures(plan, *alone.Budget, decimalSeparator);
  text += RiskPercent(alone.Budget->Risk);
  text += " per trade, risk of ruin ";
  text += FormatPercent2(figures[TFigureId::fiRiskOfRuin].Number());
  text += " (95% interval ";
  text += figures[TFigureId::fiRiskOfRuinInterval].Text;
  text += ")\n";
  return text;
}

// The lines above the table.
std::string Summary(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome, char decimalSeparator) {
  std::string text = "Seed: " + std::to_string(plan.Base.Seed) + "\n";
  // The rule as a risk sweep states it, R standing for the risk searched.
  const auto done = std::find_if(outcome.Frontier.begin(), outcome.Frontier.end(),
                                 [](const TBudgetRisk& risk) { return risk.Point.Status == TPointStatus::psDone; });
  // Any finished risk serves, since its own number is replaced by R below. With none finished
  // there is no outcome to take the rule from and the line is left out.
  if (done != outcome.Frontier.end()) {
    std::string rule = PercentRuleText(MakeSimReport(RiskInputs(plan.Base, done->Risk), *done->Point.Outcome, {}),
                                       decimalSeparator);
    // Replaces the rule's first word, the risk itself, so "2% of x" would become "R of x". If the
    // text held no space, find would give npos and the whole rule would be replaced.
    rule.replace(0, rule.find(' '), "R");
    text += "Sizing: percent, " + rule + "\n";
  }
  const std::string limit = LimitText(plan.MaxRuinPercent);
  if (outcome.Budget) {
    // The budget is a position in the frontier, so the frontier must not be reordered or trimmed
    // between the search and the report.
    const TBudgetRisk& budget = outcome.Frontier[*outcome.Budget];
    const TFigures figures = RiskFigures(plan, budget, decimalSeparator);
    text += "Risk budget: " + RiskPercent(budget.Risk) + " per trade, the largest risk whose ";
    // The wording follows the criterion used: with a sample the p95 over the samples is held to
    // the limit, without one the whole 95% interval is.
    if (plan.Sample) {
      text += SampleCriterionText(*plan.Sample);
      text += " is at most ";
      text += limit;
      text += "%\n";
    } else {
      text += "risk of ruin is at most ";
      text += limit;
      text += "% with 95% confidence\n";
    }
    text += "  risk of ruin " + FormatPercent2(figures[TFigureId::fiRiskOfRuin].Number()) + " (95% interval " +
            figures[TFigureId::fiRiskOfRuinInterval].Text + ")";
    if (plan.Sample) {
      text += ", p95 over the samples ";
      text += figures[TFigureId::fiSampleRiskP95].Text;
    }
    text += ", median ending balance " + Balance(figures[TFigureId::fiEndingMedian], decimalSeparator) + "\n";
  } else if (plan.Sample) {
    text += "Risk budget: none, no risk played has its ";
    text += SampleCriterionText(*plan.Sample);
    text += " at or below ";
    text += limit;
    text += "%\n";
  } else {
    // How the search ended, said on the last line, tells a stop or a
    // failure from a first risk already past the limit.
    text += "Risk budget: none, no risk played has its whole 95% interval of the risk of ruin at or below ";
    text += limit;
    text += "%\n";
  }
  // Without a sample the budget above is already the interval's own, so this line would only
  // repeat it.
  if (plan.Sample) text += IntervalAloneLine(plan, outcome, decimalSeparator);
  if (outcome.BestMedian) {
    const TBudgetRisk& best = outcome.Frontier[*outcome.BestMedian];
    text += "Best median up to the budget: " + RiskPercent(best.Risk) + ", median ending balance " +
            Balance(RiskFigures(plan, best, decimalSeparator)[TFigureId::fiEndingMedian], decimalSeparator) + "\n";
  }
  if (const std::optional<TBudgetKelly> kelly = BudgetKelly(plan, outcome)) {
    text += "Kelly fraction: " + FormatPercent2(kelly->Percent) + " per trade, half Kelly " +
            FormatPercent2(kelly->HalfPercent()) + "\n";
  } else {
    text += "Kelly fraction: - (no edge)\n";
  }
  text += "Risks played: " + BudgetEndingText(plan, outcome) + "\n";
  return text;
}

}  // namespace

// Gives a phrase without a verb, so that it fits both "whose ... is at most" and "has its ... at
// or below". With 200 lists it reads "p95 risk of ruin over 200 drawn lists". The lists come first
// if both settings are present, and one of the two must be set for the phrase to be complete.
std::string SampleCriterionText(const TSampleSettings& sample) {
  std::string text = "p95 risk of ruin over ";
  if (sample.Lists) {
    text += std::to_string(*sample.Lists);
    text += " drawn lists";
  } else if (sample.ObservedTrades) {
    text += "the win rates of ";
    text += std::to_string(*sample.ObservedTrades);
    text += " observed trades";
  }
  return text;
}

// Says how many risks the frontier holds and why the search went no further. Twelve risks in steps
// of 0.5 with a limit of 1 and no sample, ended by the limit, give "12 in steps of 0.5%, up to the
// first whose whole interval lies above 1%".
std::string BudgetEndingText(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome) {
  const std::string limit = LimitText(plan.MaxRuinPercent);
  std::string text = std::to_string(outcome.Frontier.size()) + " in steps of " + plan.Grid.Step() + "%";
  switch (outcome.End) {
    case TBudgetEnd::beLimitPassed:
      text += plan.Sample ? ", up to the first whose p95 lies above " : ", up to the first whose whole interval lies above ";
      text += limit;
      text += "%";
      break;
    case TBudgetEnd::beGridEnd:
      // A grid of exactly the largest allowed size is reported as cut off by that maximum; a
      // smaller one is reported as having gone up to 100%.
      text += outcome.GridSize == kMaxBudgetRisks ? ", the most one search plays; none lay "
                                                  : ", every step up to 100%; none lay ";
      text += plan.Sample ? "above " : "wholly above ";
      text += limit;
      text += "%";
      break;
    case TBudgetEnd::beError: text += ", up to one that failed, past which none can be judged"; break;
    case TBudgetEnd::beStopped: text += ", before the stop; the budget is of those only"; break;
  }
  return text;
}

// These names are values in the JSON, for the search and for the interval's budget alike, so
// changing one changes what readers of the output must match.
std::string_view BudgetEndName(TBudgetEnd end) {
  switch (end) {
    case TBudgetEnd::beLimitPassed: return "limit_passed";
    case TBudgetEnd::beGridEnd: return "grid_end";
    case TBudgetEnd::beError: return "error";
    case TBudgetEnd::beStopped: return "stopped";
  }
  return {};
}

// Takes the fraction from the first finished risk that has details, as the others would give the
// same one. A fraction that is missing, empty, zero or negative gives no result, so a returned
// percent is above zero.
std::optional<TBudgetKelly> BudgetKelly(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome) {
  const auto done = std::find_if(outcome.Frontier.begin(), outcome.Frontier.end(), [](const TBudgetRisk& risk) {
    return risk.Point.Status == TPointStatus::psDone && risk.Point.Outcome->Details;
  });
  if (done == outcome.Frontier.end()) return std::nullopt;
  // The Kelly fraction of the unit R is a percent of, as --details shows it
  // beside --risk: the same for every risk.
  const TFigures figures = RiskFigures(plan, *done, '.');
  // Has is asked before the figure is looked up, and Empty before its number is read; the order of
  // the two tests matters.
  if (!figures.Has(TFigureId::fiPercentKelly) || figures[TFigureId::fiPercentKelly].Empty()) return std::nullopt;
  const double kelly = figures[TFigureId::fiPercentKelly].Number();
  if (kelly <= 0.0) return std::nullopt;
  return TBudgetKelly{kelly};
}

// Collects all cells and notes first, because the column widths depend on every row, and only then
// puts the lines together under the summary.
std::string BudgetText(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome, char decimalSeparator) {
  const std::vector<TFrontierColumn> shown = FrontierColumns(plan);
  std::vector<std::string> upper = {"Risk"};
  std::vector<std::string> lower = {"%"};
  for (const TFrontierColumn& column : shown) {
    upper.emplace_back(column.Upper);
    lower.emplace_back(column.Lower);
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> notes;
  for (std::size_t index = 0; index < outcome.Frontier.size(); ++index) {
    const TBudgetRisk& risk = outcome.Frontier[index];
    std::vector<std::string> cells = {risk.Risk};
    std::string note;
    switch (risk.Point.Status) {
      case TPointStatus::psDone: {
        const TFigures figures = RiskFigures(plan, risk, decimalSeparator);
        for (const TFrontierColumn& column : shown) {
          cells.push_back(TableCell(figures, column.Figure, decimalSeparator));
        }
        break;
      }
      // A failed or unplayed risk keeps only its first cell, the risk. The line builder tells such
      // rows by their shorter length. The error text goes through PrintableText before it reaches
      // the table.
      case TPointStatus::psError: note = "error: " + PrintableText(risk.Point.Error); break;
      case TPointStatus::psNotRun: note = "not run"; break;
    }
    // The best median on the budget's row is said above the table, which
    // keeps the rows within 80 columns.
    if (outcome.Budget == index) {
      note = "budget";
    } else if (outcome.BestMedian == index) {
      note = "best median";
    }
    // Comes after the other notes and replaces them, so a risk past the limit is marked as such
    // even when it has the best median.
    if (risk.Standing == TRiskStanding::rsPast) note = "past " + LimitText(plan.MaxRuinPercent) + "%";
    rows.push_back(std::move(cells));
    notes.push_back(std::move(note));
  }

  std::vector<std::size_t> headerWidths;
  // A column is at least as wide as the longer of its two header lines: "Risk of" over "ruin"
  // gives 7.
  for (std::size_t i = 0; i < upper.size(); ++i) headerWidths.push_back(std::max(upper[i].size(), lower[i].size()));
  const TTableLayout layout = LayOutTable(std::move(headerWidths), rows);
  const std::vector<std::size_t>& widths = layout.Widths;
  const std::size_t gap = layout.Gap;
  // Right-aligns each cell: in a column 7 wide, "1.25" gets 3 spaces before it. The subtraction is
  // unsigned, so each width must be at least the length of its cell; that is why the widths come
  // from the headers and rows together.
  const auto line = [&](const std::vector<std::string>& cells, const std::string& note) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) text.append(gap, ' ');
      text.append(widths[i] - cells[i].size(), ' ');
      text += cells[i];
    }
    if (!note.empty()) {
      // A row without figures has its note where they start.
      if (cells.size() < widths.size()) {
        text.append(gap, ' ');
      } else {
        text.append(gap, ' ');
        // A full row ends in figures, so the arrow sets the note apart from the last of them.
        text += "<- ";
      }
      text += note;
    }
    while (text.ends_with(' ')) text.pop_back();
    text += '\n';
    return text;
  };

  std::string text = Summary(plan, outcome, decimalSeparator);
  text += '\n';
  text += line(upper, "");
  text += line(lower, "");
  for (std::size_t row = 0; row < rows.size(); ++row) text += line(rows[row], notes[row]);
  return text;
}

std::string BudgetJson(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome) {
  TJsonWriter json;
  json.Object();
  json.Key("seed").Value(plan.Base.Seed);
  json.Key("sizing").Value("percent");
  json.Key("inputs").Object();
  // The inputs are written as the texts of their fields, not as parsed numbers, so they show what
  // was entered.
  for (const TInput& input : kInputs) json.Key(input.OptionName).Value(plan.Base.Fields.GetText(input.Control));
  json.EndObject();
  json.Key("max_ruin").Value(plan.MaxRuinPercent);
  json.Key("risk_step").Value(plan.Grid.Step());
  // Tells a reader which figure was held to max_ruin: the p95 over the samples or the interval of
  // the simulation.
  json.Key("criterion").Value(plan.Sample ? "sample_p95" : "interval");
  if (plan.Sample) {
    json.Key("samples");
    if (plan.Sample->Lists) {
      json.Object().Key("resample_list").Value(static_cast<std::int64_t>(*plan.Sample->Lists)).EndObject();
    } else {
      // Dereferenced without a test, so a sample without lists must have its observed trades set.
      json.Object().Key("observed_trades").Value(*plan.Sample->ObservedTrades).EndObject();
    }
  }
  json.Key("end").Value(BudgetEndName(outcome.End));
  // Writes null for a missing risk, so the key is present either way. With `whole` the risk of
  // ruin, its interval and, where there is one, the sample's p95 are added; the median balance is
  // written in both forms. The risk must be a finished one, since its figures are rebuilt.
  const auto riskObject = [&](const TBudgetRisk* risk, bool whole) {
    if (risk == nullptr) {
      json.Null();
      return;
    }
    const TFigures figures = RiskFigures(plan, *risk, '.');
    json.Object().Key("risk").Value(RiskNumber(risk->Risk));
    if (whole) {
      json.Key("risk_of_ruin");
      WriteFigureValue(json, figures[TFigureId::fiRiskOfRuin].Value);
      json.Key("risk_of_ruin_interval");
      WriteFigureValue(json, figures[TFigureId::fiRiskOfRuinInterval].Value);
      if (figures.Has(TFigureId::fiSampleRiskP95)) {
        json.Key("risk_of_ruin_p95");
        WriteFigureValue(json, figures[TFigureId::fiSampleRiskP95].Value);
      }
    }
    json.Key("median_balance");
    WriteFigureValue(json, figures[TFigureId::fiEndingMedian].Value);
    json.EndObject();
  };
  const auto frontierRisk = [&](const std::optional<std::size_t>& index) {
    // The address points into the outcome's own frontier, so nothing is copied and it holds as
    // long as the outcome does.
    return index ? &outcome.Frontier[*index] : nullptr;
  };
  json.Key("budget");
  riskObject(frontierRisk(outcome.Budget), true);
  if (plan.Sample) {
    // Null when the search was cut short and the interval's was not played.
    json.Key("interval_budget");
    if (outcome.IntervalAlone) {
      json.Object().Key("end").Value(BudgetEndName(outcome.IntervalAlone->End));
      json.Key("played").Value(static_cast<std::int64_t>(outcome.IntervalAlone->Played));
      json.Key("budget");
      riskObject(outcome.IntervalAlone->Budget ? &*outcome.IntervalAlone->Budget : nullptr, true);
      json.EndObject();
    } else {
      json.Null();
    }
  }
  json.Key("best_median");
  // The short form: only the risk and its median balance. The remaining figures can be found in
  // the frontier under the same risk.
  riskObject(frontierRisk(outcome.BestMedian), false);
  json.Key("kelly");
  if (const std::optional<TBudgetKelly> kelly = BudgetKelly(plan, outcome)) {
    json.Object().Key("percent").Value(kelly->Percent).Key("half_percent").Value(kelly->HalfPercent()).EndObject();
  } else {
    json.Null();
  }
  json.Key("frontier").Array();
  for (const TBudgetRisk& risk : outcome.Frontier) {
    json.LineBreak().Object().Key("risk").Value(RiskNumber(risk.Risk));
    json.Key("status").Value(StatusName(risk.Point.Status));
    // The status decides which keys follow: a finished risk has its standing and figures, a failed
    // one its error, and one not run nothing more. Readers must look at the status before they
    // expect a figure.
    switch (risk.Point.Status) {
      case TPointStatus::psDone: {
        json.Key("standing").Value(StandingName(risk.Standing));
        const TFigures figures = RiskFigures(plan, risk, '.');
        for (const TFrontierColumn& column : FrontierColumns(plan)) {
          json.Key(column.Key);
          WriteFigureValue(json, figures[column.Figure].Value);
        }
        break;
      }
      case TPointStatus::psError: json.Key("error").Value(risk.Point.Error); break;
      case TPointStatus::psNotRun: break;
    }
    json.EndObject();
  }
  json.LineBreak().EndArray().EndObject();
  return json.Text() + "\n";
}

void WriteBudgetCsv(const std::filesystem::path& file, const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome) {
  const std::vector<TFrontierColumn> shown = FrontierColumns(plan);
  std::string header = "risk,status,error,standing";
  for (const TFrontierColumn& column : shown) {
    header += ',';
    header += column.Key;
    if (column.Figure == TFigureId::fiRiskOfRuinInterval) {
      // The interval takes two columns. Cutting the 9 characters of "_interval" leaves
      // "risk_of_ruin", and the next line makes it "risk_of_ruin_low,risk_of_ruin_high".
      header.resize(header.size() - std::string_view("_interval").size());
      header += "_low,risk_of_ruin_high";
    }
  }
  TOutputFile csv(file);
  csv.Write(header + "\n");
  for (const TBudgetRisk& risk : outcome.Frontier) {
    std::string line = risk.Risk;
    line += ',';
    line += CsvField(StatusName(risk.Point.Status));
    line += ',';
    // The error is free text and may hold commas or quotes, hence the quoting. It is empty for a
    // risk that did not fail.
    line += CsvField(risk.Point.Error);
    line += ',';
    line += StandingName(risk.Standing);
    const bool done = risk.Point.Status == TPointStatus::psDone;
    // The figures are built once for the whole row, and only for a finished risk, as the others
    // have no outcome to build them from.
    const std::optional<TFigures> figures = done ? std::optional<TFigures>(RiskFigures(plan, risk, '.')) : std::nullopt;
    for (const TFrontierColumn& column : shown) {
      line += ',';
      if (!figures) {
        // The interval has two columns in the header, so a row without figures needs a second
        // comma here to keep the later fields in place.
        if (column.Figure == TFigureId::fiRiskOfRuinInterval) line += ',';
        continue;
      }
      const TFigureValue& value = (*figures)[column.Figure].Value;
      // The interval's two ends go into separate fields, low before high, matching the order of
      // the header.
      if (const auto* interval = std::get_if<TPercentInterval>(&value)) {
        line += JsonNumber(interval->Low);
        line += ',';
        line += JsonNumber(interval->High);
      } else if (const auto* number = std::get_if<double>(&value)) {
        line += JsonNumber(*number);
      }
    }
    csv.Write(line + "\n");
  }
  csv.Close();
}

}  // namespace quorvan
