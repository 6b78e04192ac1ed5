#include "cli/RunReportInput.h"

#include <stdexcept>

#include "cli/SimOptions.h"
#include "inputs/InputTable.h"

namespace quorvan {

TRunReport MakeRunReport(const TSimReport& report, const TCallOutcome& outcome) {
  if (!report.Details || !outcome.Fan) throw std::invalid_argument("a run's report needs its details and its fan");
  TRunReport run;
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    run.Setting.Inputs.push_back({std::string(kInputs[i].Label), std::string(kInputs[i].OptionName),
                                  report.InputTexts[i], report.InputValues.*kInputs[i].Parameter});
  }
  run.Setting.Sizing = std::string(SizingName(report.Sizing));
  run.Setting.Seed = report.Seed;
  run.Setting.RuinRule = RuinDefinition(outcome.Params, report.Ruin);
  run.Params = outcome.Params;
  run.RunsRequested = report.RunsRequested;
  run.Result = report.Result;
  run.Texts = report.Texts;
  run.Statistics = report.Details->Statistics;
  run.Exact = report.Details->Exact;
  run.Records = outcome.Records;
  run.Bands = outcome.Fan->Bands;
  run.FanRuns = outcome.Fan->Runs;
  run.Paths = outcome.Fan->Paths;
  return run;
}

}  // namespace quorvan
