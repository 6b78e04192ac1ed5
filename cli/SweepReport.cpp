#include "cli/SweepReport.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <utility>

#include "cli/ErrorLine.h"
#include "cli/OutputFile.h"
#include "cli/SimOptions.h"
#include "cli/SimReport.h"
#include "cli/TableLayout.h"
#include "figures/CallFigures.h"
#include "figures/FigureOrders.h"
#include "inputs/InputTable.h"
#include "simulation/NumberTexts.h"
#include "texts/JsonText.h"
#include "texts/JsonWriter.h"

namespace quorvan {
namespace {

std::string StatusName(TPointStatus status) {
  switch (status) {
    case TPointStatus::psDone: return "done";
    case TPointStatus::psError: return "error";
    case TPointStatus::psNotRun: return "not run";
  }
  return {};
}

// A header of two lines keeps the columns as narrow as their figures.
struct TColumn {
  std::string Upper;
  std::string Lower;
  bool LeftAligned = false;
};

// The figures the table and the CSV show, of an outcome with details: those
// of the single call with the same inputs.
TFigures OutcomeFigures(const TCallInputs& inputs, const TCallOutcome& outcome, char decimalSeparator) {
  return ReportFigures(MakeSimReport(inputs, outcome, {}), decimalSeparator);
}

bool HasPercent(const TCallInputs& inputs) { return inputs.Rules.PercentRisk.has_value(); }

// What decides the columns beyond those every call has.
struct TShownSections {
  bool Goal = false;
  bool Percent = false;
  bool Challenge = false;
  bool Sample = false;
};

// The figures of an order that a call shows: those of a goal, of percent
// sizing, of a challenge or of a study of its sample only with one.
template <std::size_t N>
std::vector<TFigureId> Shown(const std::array<TFigureId, N>& order, TShownSections sections) {
  std::vector<TFigureId> figures;
  for (const TFigureId figure : order) {
    if ((sections.Goal || !IsGoalFigure(figure)) && (sections.Percent || !IsPercentFigure(figure)) &&
        (sections.Challenge || !IsChallengeFigure(figure)) && (sections.Sample || !IsSampleFigure(figure))) {
      figures.push_back(figure);
    }
  }
  return figures;
}

// A swept risk reads as the percent it is.
std::string AxisCell(const TSweepAxis& axis, const std::string& value) {
  return axis.IsRisk() ? value + "%" : PrintableText(value);
}

// The columns of a call: a sweep's points all have a study of the sample,
// or none has.
TShownSections SectionsOf(const TCallInputs& inputs, bool sample) {
  return {inputs.Rules.GoalPercent.has_value(), HasPercent(inputs), inputs.Rules.Challenge.has_value(), sample};
}

bool HasSample(const std::vector<TPointOutcome>& points) {
  return std::any_of(points.begin(), points.end(), [](const TPointOutcome& point) {
    return point.Status == TPointStatus::psDone && point.Outcome->Uncertainty.has_value();
  });
}

std::vector<std::string> FigureCells(const TCallInputs& inputs, const TCallOutcome& outcome, bool sample,
                                     char decimalSeparator) {
  const TFigures figures = OutcomeFigures(inputs, outcome, decimalSeparator);
  std::vector<std::string> cells;
  for (const TFigureId figure : Shown(kTableFigures, SectionsOf(inputs, sample))) {
    cells.push_back(figures[figure].ShortText());
  }
  return cells;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The columns after the swept values: the status and the error, then those
// of kCsvFigures.
std::vector<std::string> CsvFigureNames(TShownSections sections) {
  std::vector<std::string> names = {"status", "error"};
  for (const TFigureId figure : Shown(kCsvFigures, sections)) {
    const TFigureName name = NameOf(figure);
    if (figure == TFigureId::fiRiskOfRuinInterval || figure == TFigureId::fiGoalReachedInterval ||
        figure == TFigureId::fiChallengePassedInterval) {
      names.push_back(std::string(name.CsvColumn) + "_low");
      names.push_back(std::string(name.CsvColumn) + "_high");
    } else {
      names.emplace_back(name.CsvColumn);
    }
  }
  return names;
}

std::string CsvFigureHeader(TShownSections sections) {
  std::string header;
  // Appended piece by piece: GCC 12's -O3 sees an overlapping copy in
  // "," + text where there is none.
  for (const std::string& name : CsvFigureNames(sections)) {
    if (!header.empty()) header += ',';
    header += name;
  }
  return header;
}

// A number as JSON writes it, nothing when empty.
std::string CsvNumber(const TFigureValue& value) {
  TJsonWriter json;
  WriteFigureValue(json, value);
  return std::holds_alternative<std::monostate>(value) ? "" : json.Text();
}

// A swept runs column beside the runs the point used would be two columns
// of one name, and the swept text is not always the count used (a clamp).
std::string CsvAxisColumn(const std::string& name, TShownSections sections) {
  const std::vector<std::string> names = CsvFigureNames(sections);
  const bool taken = std::find(names.begin(), names.end(), name) != names.end();
  return taken ? "sweep_" + name : name;
}

// The status, the error and the figures of one line; the figures empty
// without an outcome.
std::string CsvFigures(const TCallInputs& inputs, bool sample, std::string_view status, const std::string& error,
                       const TCallOutcome* call) {
  const TShownSections sections = SectionsOf(inputs, sample);
  std::string line = CsvField(status) + "," + CsvField(error);
  if (call == nullptr) return line + std::string(CsvFigureNames(sections).size() - 2, ',');
  const TFigures figures = OutcomeFigures(inputs, *call, '.');
  // Appended piece by piece: GCC 12's -O3 sees an overlapping copy in
  // "," + text where there is none.
  for (const TFigureId figure : Shown(kCsvFigures, sections)) {
    const TFigureValue& value = figures[figure].Value;
    line += ',';
    if (const auto* interval = std::get_if<TPercentInterval>(&value)) {
      line += JsonNumber(interval->Low);
      line += ',';
      line += JsonNumber(interval->High);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      line += CsvField(*text);
    } else {
      line += CsvNumber(value);
    }
  }
  return line;
}

}  // namespace

std::string SweepPercentRule(const TSweepPlan& plan, const std::vector<TPointOutcome>& points, char decimalSeparator) {
  if (!HasPercent(plan.Base)) return {};
  for (std::size_t point = 0; point < points.size(); ++point) {
    if (points[point].Status != TPointStatus::psDone) continue;
    TPercentRuleSwept swept;
    for (const TSweepAxis& axis : plan.Axes) {
      swept.Risk = swept.Risk || axis.IsRisk();
      swept.AvgLoss = swept.AvgLoss || axis.Field == TControl::AvgLossEdit;
      swept.MaxLots = swept.MaxLots || axis.Field == TControl::MaxLotsEdit;
    }
    return PercentRuleText(MakeSimReport(plan.PointInputs(point), *points[point].Outcome, {}), decimalSeparator,
                           swept);
  }
  return {};
}

std::string SweepTable(const TSweepPlan& plan, const std::vector<TPointOutcome>& points, char decimalSeparator) {
  std::vector<TColumn> columns;
  for (const TSweepAxis& axis : plan.Axes) columns.push_back({"", axis.Name, axis.IsSizing()});
  const bool sample = HasSample(points);
  for (const TFigureId figure : Shown(kTableFigures, SectionsOf(plan.Base, sample))) {
    const TFigureName name = NameOf(figure);
    columns.push_back({std::string(name.TableUpper), std::string(name.TableLower), false});
  }

  // Each row's cells; a row that did not run has its swept values and one
  // text in place of the figures.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> notes;
  for (std::size_t point = 0; point < points.size(); ++point) {
    // A listed value is a field text as typed: its control bytes are
    // written as \xHH, as on the error lines, so that none drives the
    // terminal.
    std::vector<std::string> cells;
    const std::vector<std::string> values = plan.Values(point);
    for (std::size_t i = 0; i < values.size(); ++i) cells.push_back(AxisCell(plan.Axes[i], values[i]));
    const TPointOutcome& outcome = points[point];
    switch (outcome.Status) {
      case TPointStatus::psDone: {
        const std::vector<std::string> figures = FigureCells(plan.PointInputs(point), *outcome.Outcome, sample, decimalSeparator);
        cells.insert(cells.end(), figures.begin(), figures.end());
        notes.emplace_back();
        break;
      }
      case TPointStatus::psError: notes.push_back("error: " + PrintableText(outcome.Error)); break;
      case TPointStatus::psNotRun: notes.emplace_back("not run"); break;
    }
    rows.push_back(std::move(cells));
  }

  std::vector<std::size_t> headerWidths;
  for (const TColumn& column : columns) headerWidths.push_back(std::max(column.Upper.size(), column.Lower.size()));
  const TTableLayout layout = LayOutTable(std::move(headerWidths), rows);
  const std::vector<std::size_t>& widths = layout.Widths;
  const std::size_t gap = layout.Gap;

  // A row that did not run ends in its note, where the figures start.
  const auto line = [&](const std::vector<std::string>& cells, const std::string& note) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) text.append(gap, ' ');
      const std::string pad(widths[i] - cells[i].size(), ' ');
      text += columns[i].LeftAligned ? cells[i] + pad : pad + cells[i];
    }
    if (!note.empty()) text += std::string(gap, ' ') + note;
    while (text.ends_with(' ')) text.pop_back();
    return text + "\n";
  };

  std::string table = "Seed: " + std::to_string(plan.Base.Seed) + "\n";
  if (const std::string rule = SweepPercentRule(plan, points, decimalSeparator); !rule.empty()) {
    table += "Sizing: percent, ";
    table += rule;
    table += '\n';
  }
  std::vector<std::string> upper;
  std::vector<std::string> lower;
  for (const TColumn& column : columns) {
    upper.push_back(column.Upper);
    lower.push_back(column.Lower);
  }
  table += line(upper, "") + line(lower, "");
  for (std::size_t row = 0; row < rows.size(); ++row) table += line(rows[row], notes[row]);
  return table;
}

std::string SweepJson(const TSweepPlan& plan, const std::vector<TPointOutcome>& points,
                      const TTradeListSource& source) {
  TJsonWriter json;
  json.Object();
  json.Key("seed").Value(plan.Base.Seed);
  json.Key("sizing").Value(HasPercent(plan.Base) ? std::string_view("percent") : SizingName(plan.Base.Sizing));
  json.Key("inputs").Object();
  for (const TInput& input : kInputs) json.Key(input.OptionName).Value(plan.Base.Fields.GetText(input.Control));
  json.EndObject();
  json.Key("sweep").Array();
  for (const TSweepAxis& axis : plan.Axes) {
    json.Object().Key("name").Value(axis.Name).Key("values").Array();
    for (const std::string& value : axis.Values) json.Value(value);
    json.EndArray().EndObject();
  }
  json.EndArray();
  // One point per line.
  json.Key("points").Array();
  for (std::size_t point = 0; point < points.size(); ++point) {
    const std::vector<std::string> values = plan.Values(point);
    json.LineBreak().Object().Key("inputs").Object();
    for (std::size_t i = 0; i < values.size(); ++i) json.Key(plan.Axes[i].Name).Value(values[i]);
    json.EndObject();
    const TPointOutcome& outcome = points[point];
    json.Key("status").Value(StatusName(outcome.Status));
    switch (outcome.Status) {
      case TPointStatus::psDone:
        json.Key("result");
        WriteJsonReport(json, MakeSimReport(plan.PointInputs(point), *outcome.Outcome, source));
        break;
      case TPointStatus::psError: json.Key("error").Value(outcome.Error); break;
      case TPointStatus::psNotRun: break;
    }
    json.EndObject();
  }
  json.LineBreak().EndArray().EndObject();
  return json.Text() + "\n";
}

void WriteSweepCsv(const std::filesystem::path& file, const TSweepPlan& plan,
                   const std::vector<TPointOutcome>& points) {
  TOutputFile csv(file);
  std::string header;
  const bool sample = HasSample(points);
  const TShownSections sections = SectionsOf(plan.Base, sample);
  for (const TSweepAxis& axis : plan.Axes) header += CsvField(CsvAxisColumn(axis.Name, sections)) + ",";
  csv.Write(header + CsvFigureHeader(sections) + "\n");
  for (std::size_t point = 0; point < points.size(); ++point) {
    std::string line;
    for (const std::string& value : plan.Values(point)) line += CsvField(value) + ",";
    const TPointOutcome& outcome = points[point];
    const bool done = outcome.Status == TPointStatus::psDone;
    csv.Write(line +
              CsvFigures(plan.PointInputs(point), sample, StatusName(outcome.Status), outcome.Error,
                         done ? &*outcome.Outcome : nullptr) +
              "\n");
  }
  csv.Close();
}

void WriteCallCsv(const std::filesystem::path& file, const TCallInputs& inputs, const TCallOutcome& outcome) {
  TOutputFile csv(file);
  const bool sample = outcome.Uncertainty.has_value();
  csv.Write(CsvFigureHeader(SectionsOf(inputs, sample)) + "\n");
  const bool stopped = outcome.Result.RunsCompleted < outcome.Params.NumRuns;
  csv.Write(CsvFigures(inputs, sample, stopped ? "stopped" : "done", {}, &outcome) + "\n");
  csv.Close();
}

std::string ClampedRunCounts(const std::vector<TPointOutcome>& points) {
  std::string text;
  std::set<std::int32_t> seen;
  for (const TPointOutcome& point : points) {
    if (point.Status != TPointStatus::psDone) continue;
    const TCallOutcome& outcome = *point.Outcome;
    if (outcome.RunsGiven == outcome.Params.NumRuns || !seen.insert(outcome.RunsGiven).second) continue;
    if (!text.empty()) text += ", ";
    text += FormatInteger(outcome.RunsGiven) + " -> " + FormatInteger(outcome.Params.NumRuns);
  }
  return text;
}

}  // namespace quorvan
