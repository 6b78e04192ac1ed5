#include "tests/report/ReportFixtures.h"

#include <algorithm>

#include "cli/RunReportInput.h"
#include "cli/SimOptions.h"
#include "cli/SimReport.h"
#include "inputs/InputTable.h"
#include "simulation/ErrorText.h"
#include "simulation/Exception.h"
#include "study/SimulationCall.h"
#include "tests/simulation/ScriptedHost.h"

namespace quorvan::testing {

TTextFieldStore FieldsWith(const TFieldTexts& texts) {
  TTextFieldStore fields;
  for (const auto& [control, text] : texts) fields.SetText(control, text);
  return fields;
}

TRunReportFixture::TRunReportFixture(const TTextFieldStore& fields, TSizingMode mode, std::uint32_t seed,
                                     std::int32_t stopAfter, const TTextFieldStore* shown) {
  TCallInputs inputs{fields, mode, seed};
  TCallWork work;
  work.Details = true;
  work.KeepRecords = true;
  work.EquityFan = true;
  TScriptedHost host({mode}, stopAfter);
  outcome_ = TSimulationCall(inputs, work).Run(host);
  if (shown != nullptr) inputs.Fields = *shown;
  report_ = MakeRunReport(MakeSimReport(inputs, outcome_), outcome_);
}

TSweepReport SweepFixture(const std::vector<std::string>& parameters, const std::vector<TFieldTexts>& points,
                          const TFieldTexts& common, TSizingMode mode, std::uint32_t seed) {
  TSweepReport sweep;
  sweep.Parameters = parameters;
  const TTextFieldStore commonFields = FieldsWith(common);
  for (const TInput& input : kInputs) {
    const bool swept =
        !points.empty() && std::any_of(points.front().begin(), points.front().end(),
                                       [&input](const auto& text) { return text.first == input.Control; });
    if (!swept) {
      sweep.Setting.Inputs.push_back(
          {std::string(input.Label), std::string(input.OptionName), commonFields.GetText(input.Control), std::nullopt});
    }
  }
  sweep.Setting.Sizing = std::string(SizingName(mode));
  sweep.Setting.Seed = seed;
  sweep.Setting.RuinRule = "the balance fell more than 30% below its running peak";
  for (const TFieldTexts& texts : points) {
    TSweepPoint point;
    for (const auto& [control, text] : texts) point.Values.push_back(text);
    TFieldTexts all = common;
    all.insert(all.end(), texts.begin(), texts.end());
    try {
      const TRunReportFixture run(FieldsWith(all), mode, seed);
      const TRunReport& report = run.Report();
      point.Figures = TSweepFigures{report.Texts.RiskOfRuinText, 0.0, report.Statistics.RiskOfRuinInterval,
                                    report.Statistics.EndingBalance.Median, std::nullopt};
      point.Figures->RiskOfRuinPercent = 100.0 * report.Result.RuinedRuns / report.Result.RunsCompleted;
    } catch (const Exception& error) {
      point.Error = ErrorReportText(error.Message());
    }
    sweep.Points.push_back(std::move(point));
  }
  return sweep;
}

}  // namespace quorvan::testing
