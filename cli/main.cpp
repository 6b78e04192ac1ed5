// quorvan-sim: the window's simulation from the command line, for scripts,
// batch studies and reproducible results. Field texts go through the same
// conversion, clamp, engine and result texts as a press of Start.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QuorvanVersion.h"
#include "cli/BudgetMonitor.h"
#include "cli/BudgetReport.h"
#include "cli/ClockSeed.h"
#include "cli/CommandLineHost.h"
#include "cli/ConversionErrorLine.h"
#include "cli/ErrorLine.h"
#include "cli/FreedMemory.h"
#include "cli/InterruptSignal.h"
#include "cli/LocaleSeparator.h"
#include "cli/OutputFile.h"
#include "cli/ProgressBar.h"
#include "cli/RunFiles.h"
#include "cli/ReportInput.h"
#include "cli/SimOptions.h"
#include "cli/SimReport.h"
#include "cli/StrategyWarnings.h"
#include "cli/SweepMonitor.h"
#include "cli/SweepReport.h"
#include "exact/ExactRuinRisk.h"
#include "inputs/InputFields.h"
#include "inputs/InputTable.h"
#include "inputs/TextFieldStore.h"
#include "report/HtmlReport.h"
#include "settings/SettingsFile.h"
#include "simulation/CountNoun.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/ResultTexts.h"
#include "simulation/RuinSimulator.h"
#include "simulation/NumberTexts.h"
#include "statistics/RuinCurve.h"
#include "statistics/RunRecorder.h"
#include "statistics/RunStatistics.h"
#include "study/SimulationCall.h"
#include "study/RiskBudget.h"
#include "study/SampleRuinCriterion.h"
#include "study/SampleUncertainty.h"
#include "study/Sweep.h"
#include "tradelist/TradeListReader.h"

namespace quorvan {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

bool WriteOut(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// Everything printed must have reached its destination: a full disk or a
// closed pipe is a failure, not a success.
int FinishOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fputs("quorvan-sim: cannot write to standard output\n", stderr);
    return kExitFailure;
  }
  return 0;
}

TTextFieldStore InputTexts(const TSimOptions& options) {
  TTextFieldStore fields;
  // The window keeps its defaults without a settings file; a file named on
  // the command line that cannot be opened is the caller's mistake.
  if (options.SettingsFile && !TSettingsFile(*options.SettingsFile).LoadIntoFields(fields)) {
    throw EUsageError("cannot read the settings file '" + options.SettingsFile->string() + "'");
  }
  for (const auto& [field, text] : options.FieldTexts) fields.SetText(field, text);
  return fields;
}

// The ten texts; with a sweep, then one line per point with its swept
// values.
int PrintDryRun(const TSimOptions& options, const TTextFieldStore& fields) {
  std::string listing;
  for (const TInput& input : kInputs) {
    listing += std::string(input.OptionName) + "=" + fields.GetText(input.Control) + "\n";
  }
  TCallInputs inputs;
  inputs.Fields = fields;
  inputs.Sizing = options.Sizing;
  const TSweepPlan plan{std::move(inputs), options.Sweeps};
  for (std::size_t point = 0; options.IsSweep() && point < plan.PointCount(); ++point) {
    const std::vector<std::string> values = plan.Values(point);
    listing += "point " + std::to_string(point + 1) + ":";
    for (std::size_t i = 0; i < values.size(); ++i) listing += " " + plan.Axes[i].Name + "=" + values[i];
    listing += "\n";
  }
  WriteOut(listing);
  return FinishOutput();
}

// The list named by --trade-list, read once for the call or every point of a
// sweep (null without one), and how it was read, for the outputs.
struct TCallTradeList {
  std::shared_ptr<const TTradeList> List;
  TTradeListSource Source;
  std::shared_ptr<const std::vector<std::int32_t>> DayStarts;
};

TCallTradeList TradeListOf(const TSimOptions& options) {
  if (!options.TradeListFile) return {};
  TTradeListReading reading = LoadTradeList(*options.TradeListFile, TradeListReadOptionsOf(options));
  if (options.DrawDays && reading.TradeDayStarts.empty()) {
    throw EUsageError("--draw days needs a trade list with a date column: " + options.TradeListFile->string() +
                      " has none the reader knows (name it with --date-column)");
  }
  return {std::make_shared<const TTradeList>(std::move(reading.List)), std::move(reading.Source),
          std::make_shared<const std::vector<std::int32_t>>(std::move(reading.TradeDayStarts))};
}

TCallInputs CallInputs(const TSimOptions& options, const TTextFieldStore& fields, const TCallTradeList& tradeList) {
  TCallInputs inputs;
  inputs.Fields = fields;
  inputs.Sizing = options.Sizing;
  inputs.Seed = options.Seed ? *options.Seed : ClockSeed();
  inputs.Rules = RunRulesOf(options, tradeList.List, tradeList.DayStarts);
  if (inputs.Rules.Challenge) inputs.ChallengeFee = options.Challenge.Fee;
  if (options.TradeListFile) inputs.TradeListFile = options.TradeListFile->string();
  inputs.PercentStepsBound = PercentStepsBound(options);
  if (options.TradeListFile) {
    inputs.RiskUnitFrom = options.UnitsR     ? TRiskUnitFrom::ufRMultiples
                          : options.RiskUnit ? TRiskUnitFrom::ufGiven
                                             : TRiskUnitFrom::ufLargestLoss;
  }
  return inputs;
}

TCallWork CallWork(const TSimOptions& options) {
  TCallWork work;
  // The report of a single call shows the details and draws its runs; a
  // sweep's or a risk budget's report needs only the figures every point
  // has.
  const bool singleCall = !options.IsSweep() && !options.IsBudget();
  const bool runReport = options.ReportFile && singleCall;
  // A single call's CSV line holds what a sweep's row holds; the exact risk
  // is not in it.
  const bool callCsv = options.CsvFile && singleCall;
  work.Details = options.Details || runReport || callCsv;
  work.ExactRisk = options.Details || runReport;
  work.KeepRecords = options.RunsCsvFile || options.RuinCurveFile || runReport;
  work.EquityFan = runReport || options.BandsCsvFile;
  work.DecimalSeparator = options.DecimalSeparator ? *options.DecimalSeparator : UserDecimalSeparator();
  return work;
}

// The study of the sample the options ask for, if any; `jobs` as --jobs
// says (0: the caller's arena).
std::optional<TSampleSettings> SampleSettingsOf(const TSimOptions& options, int jobs) {
  if (!options.ResampleLists && !options.ObservedTrades) return std::nullopt;
  TSampleSettings settings;
  settings.Lists = options.ResampleLists;
  settings.ObservedTrades = options.ObservedTrades;
  settings.Jobs = jobs;
  return settings;
}

int JobsOf(const TSimOptions& options) { return options.Jobs ? *options.Jobs : DefaultSweepJobs(); }

bool WantsProgress(const TSimOptions& options) { return options.Progress.value_or(::isatty(STDERR_FILENO) == 1); }

// Said once, on standard error: the JSON's runs_requested alone is easy to
// miss.
void NoteClampedRuns(const std::string& clamps) {
  if (clamps.empty()) return;
  std::fputs(PrintableLine("quorvan-sim: the run count is kept within " + FormatInteger(kMinRuns) + ".." +
                           FormatInteger(kMaxRuns) + ": " + clamps)
                 .c_str(),
             stderr);
}

// Each once, on standard error: the inputs still run as given.
void NoteStrategyWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fputs(PrintableLine("quorvan-sim: " + warning).c_str(), stderr);
}

std::optional<std::size_t> ListTrades(const TCallTradeList& tradeList) {
  if (!tradeList.List) return std::nullopt;
  return tradeList.List->Ticks.size();
}

// Said last, on standard error, so that results cut short by Ctrl-C are
// never taken for complete ones; the exit status stays 0.
void NoteStop(std::int64_t done, std::int64_t asked, std::string_view singular, std::string_view plural) {
  if (done >= asked) return;
  std::fputs(PrintableLine("quorvan-sim: stopped after " + std::to_string(done) + " of " + std::to_string(asked) + " " +
                           std::string(CountNoun(asked, singular, plural)))
                 .c_str(),
             stderr);
}

int Simulate(const TSimOptions& options, const TTextFieldStore& fields, const TCallTradeList& tradeList) {
  std::optional<TProgressBar> progress;
  const std::optional<std::size_t> listTrades = ListTrades(tradeList);
  // A usage error of the percent rule's unit reads as one.
  const TCallInputs inputs = CallInputs(options, fields, tradeList);
  try {
    const TSimulationCall call(inputs, CallWork(options));
    if (call.RunsClamped()) {
      NoteClampedRuns(FormatInteger(call.RunsGiven()) + " -> " + FormatInteger(call.Params().NumRuns));
    }
    NoteStrategyWarnings(StrategyWarnings(call.Params(), listTrades, options.Block));

    // Caught before the bar is first drawn, and kept until the output is
    // complete: once anything shows on the terminal, Ctrl-C means "stop and
    // print what was done".
    const TStopOnInterrupt stopOnInterrupt;
    if (WantsProgress(options)) {
      progress.emplace(stderr, call.Params().NumRuns);
      progress->Start();
    }
    TCommandLineHost host(inputs.Sizing, InterruptFlag(), progress ? &*progress : nullptr);
    TCallOutcome outcome = call.RunSimulation(host);
    if (progress) progress->Finish(outcome.Result.RunsCompleted);
    call.Complete(outcome, [] { return InterruptFlag() != 0; });
    if (const std::optional<TSampleSettings> sample = SampleSettingsOf(options, SweepJobsAtOnce(JobsOf(options)));
        sample && outcome.Complete()) {
      outcome.Uncertainty = RunSampleUncertainty(inputs, *sample, [] { return InterruptFlag() != 0; });
      if (!outcome.Uncertainty) std::fputs("quorvan-sim: stopped before every sample was played; no spread over them\n", stderr);
    }

    // The files come before the results, so that the results are printed
    // only when everything asked for has been written.
    if (options.RunsCsvFile) WriteRunsCsv(*options.RunsCsvFile, outcome.Records, inputs.Rules.GoalPercent.has_value());
    if (options.RuinCurveFile) {
      WriteRuinCurveCsv(*options.RuinCurveFile, TRuinCurve(outcome.Records, outcome.Params.NumTrades));
    }
    if (options.CsvFile) WriteCallCsv(*options.CsvFile, inputs, outcome);
    TSimReport report = MakeSimReport(inputs, outcome, tradeList.Source);
    if (options.BandsCsvFile) WriteBandsCsv(*options.BandsCsvFile, outcome.Fan->Bands);
    if (options.ReportFile) WriteTextFile(*options.ReportFile, RunReportHtml(MakeRunReport(report, outcome, CallWork(options).DecimalSeparator,
                                                                  inputs.Rules.TradeList.get())));
    // The report needs the details; the output shows them when asked.
    if (!options.Details) report.Details.reset();

    const char separator = CallWork(options).DecimalSeparator;
    std::string printed;
    if (options.Json) {
      printed = JsonReport(report);
    } else {
      printed = TextReport(report.Texts);
      if (report.Percent) printed += PercentSizingLine(report, separator);
      if (report.Goal) printed += "\n" + GoalReport(*report.Goal, separator);
      if (report.Challenge) {
        printed += "\n" + ChallengeReport(*report.Challenge, ReportFigures(report, separator), separator);
      }
      if (report.Details) printed += "\n" + DetailsReport(report, separator);
      if (report.Uncertainty) printed += "\n" + UncertaintyReport(report, separator);
    }
    WriteOut(printed);
    const int status = FinishOutput();
    NoteStop(outcome.Result.RunsCompleted, outcome.Params.NumRuns, "run", "runs");
    return status;
  } catch (const ECannotWrite& error) {
    if (progress) progress->Abandon();
    std::fputs(PrintableLine("quorvan-sim: " + error.Message()).c_str(), stderr);
    return kExitFailure;
  } catch (const ETradeListError& error) {
    std::fputs(PrintableLine("quorvan-sim: " + error.Message()).c_str(), stderr);
    return kExitFailure;
  } catch (const ESampleError& error) {
    if (progress) progress->Abandon();
    std::fputs(PrintableLine("quorvan-sim: " + error.Message()).c_str(), stderr);
    return kExitFailure;
  } catch (const EConvertError& error) {
    // Raised by the conversion, before any bar is drawn.
    std::fputs(ConversionErrorLine(fields, error.Message()).c_str(), stderr);
    return kExitFailure;
  } catch (const Exception& error) {
    if (progress) progress->Abandon();
    std::fputs(ErrorLine(error.Message()).c_str(), stderr);
    return kExitFailure;
  }
}

// Said when more jobs were asked for than run at once.
void NoteJobsAtOnce(int jobs, std::string_view what) {
  if (SweepJobsAtOnce(jobs) >= jobs) return;
  std::fputs(PrintableLine("quorvan-sim: --jobs " + std::to_string(jobs) + " is more than the " +
                           std::to_string(DefaultSweepJobs()) + " " +
                           std::string(CountNoun(DefaultSweepJobs(), "hardware thread", "hardware threads")) + "; the " +
                           std::string(what) + " run " + std::to_string(SweepJobsAtOnce(jobs)) + " at a time")
                 .c_str(),
             stderr);
}

// Every point a single call with the sweep's seed; the points that fail
// are reported in the output, and make the exit status 1.
int Sweep(const TSimOptions& options, const TTextFieldStore& fields, const TCallTradeList& tradeList) {
  const std::optional<std::size_t> listTrades = ListTrades(tradeList);
  const TSweepPlan plan{CallInputs(options, fields, tradeList), options.Sweeps};
  TSweepSettings settings;
  settings.Jobs = JobsOf(options);
  NoteJobsAtOnce(settings.Jobs, "points");
  settings.Work = CallWork(options);
  // Every point carries the statistics; the exact risk only shows in the
  // JSON, so only the JSON pays for it.
  settings.Work.Details = true;
  settings.Work.ExactRisk = options.Json;
  // Each point's samples share the points' jobs.
  settings.Sample = SampleSettingsOf(options, 0);
  std::vector<TPointOutcome> points;
  try {
    const TStopOnInterrupt stopOnInterrupt;
    TSweepMonitorLine monitor(WantsProgress(options) ? stderr : nullptr, plan.PointCount(), InterruptFlag());
    monitor.Start();
    try {
      points = RunSweep(plan, settings, monitor);
    } catch (...) {
      monitor.Finish();
      throw;
    }
    monitor.Finish();
    NoteClampedRuns(ClampedRunCounts(points));
    // The points' warnings, each line once however many points it holds for.
    std::vector<std::string> warnings;
    for (const TPointOutcome& point : points) {
      if (point.Status != TPointStatus::psDone) continue;
      for (std::string& warning : StrategyWarnings(point.Outcome->Params, listTrades, options.Block)) {
        if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) warnings.push_back(std::move(warning));
      }
    }
    NoteStrategyWarnings(warnings);
    if (options.CsvFile) WriteSweepCsv(*options.CsvFile, plan, points);
    if (options.ReportFile) {
      WriteTextFile(*options.ReportFile,
                    SweepReportHtml(MakeSweepReport(plan, points, settings.Work.DecimalSeparator, tradeList.Source)));
    }
    WriteOut(options.Json ? SweepJson(plan, points, tradeList.Source)
                          : SweepTable(plan, points, settings.Work.DecimalSeparator));
  } catch (const ECannotWrite& error) {
    std::fputs(PrintableLine("quorvan-sim: " + error.Message()).c_str(), stderr);
    return kExitFailure;
  }
  const int status = FinishOutput();
  NoteStop(std::count_if(points.begin(), points.end(),
                         [](const TPointOutcome& point) { return point.Status != TPointStatus::psNotRun; }),
           static_cast<std::int64_t>(points.size()), "point", "points");
  const bool anyError = std::any_of(points.begin(), points.end(),
                                    [](const TPointOutcome& point) { return point.Status == TPointStatus::psError; });
  return status != 0 || anyError ? kExitFailure : 0;
}

// The risk budget: the risks of the grid, each a single call with the
// search's seed, until one lies past the limit. A risk that fails ends the
// search and makes the exit status 1.
int Budget(const TSimOptions& options, const TTextFieldStore& fields, const TCallTradeList& tradeList) {
  const std::optional<std::size_t> listTrades = ListTrades(tradeList);
  TRiskBudgetPlan plan;
  plan.Base = CallInputs(options, fields, tradeList);
  plan.Grid = TRiskGrid(options.RiskStep ? *options.RiskStep : std::string(kDefaultRiskStep));
  plan.MaxRuinPercent = *options.MaxRuinPercent;
  // With a study of the sample each risk plays its samples in the search's
  // own arena, and the p95 over them judges it.
  plan.Sample = SampleSettingsOf(options, 0);
  if (plan.Sample) plan.Criterion = SampleRuinCriterion();
  TSweepSettings settings;
  settings.Jobs = options.Jobs ? *options.Jobs : DefaultSweepJobs();
  NoteJobsAtOnce(settings.Jobs, "risks");
  settings.Work = CallWork(options);
  // The frontier's figures are among the statistics; it shows no exact risk.
  settings.Work.Details = true;
  settings.Work.ExactRisk = false;
  TRiskBudgetOutcome outcome;
  try {
    const TStopOnInterrupt stopOnInterrupt;
    TBudgetMonitorLine monitor(WantsProgress(options) ? stderr : nullptr, plan.Grid.Size(), InterruptFlag());
    monitor.Start();
    try {
      outcome = RunRiskBudget(plan, settings, monitor);
    } catch (...) {
      monitor.Finish();
      throw;
    }
    monitor.Finish();
    std::vector<TPointOutcome> points;
    for (const TBudgetRisk& risk : outcome.Frontier) points.push_back(risk.Point);
    NoteClampedRuns(ClampedRunCounts(points));
    if (!points.empty() && points.front().Status == TPointStatus::psDone) {
      NoteStrategyWarnings(StrategyWarnings(points.front().Outcome->Params, listTrades, options.Block));
    }
    if (options.CsvFile) WriteBudgetCsv(*options.CsvFile, plan, outcome);
    if (options.ReportFile) {
      WriteTextFile(*options.ReportFile,
                    BudgetReportHtml(MakeBudgetReport(plan, outcome, settings.Work.DecimalSeparator, tradeList.Source)));
    }
    WriteOut(options.Json ? BudgetJson(plan, outcome) : BudgetText(plan, outcome, settings.Work.DecimalSeparator));
  } catch (const ECannotWrite& error) {
    std::fputs(PrintableLine("quorvan-sim: " + error.Message()).c_str(), stderr);
    return kExitFailure;
  }
  const int status = FinishOutput();
  if (outcome.End == TBudgetEnd::beStopped) {
    std::fputs(PrintableLine("quorvan-sim: stopped after " + std::to_string(outcome.Frontier.size()) + " " +
                             std::string(CountNoun(static_cast<std::int64_t>(outcome.Frontier.size()), "risk", "risks")) +
                             "; the budget is of those only")
                   .c_str(),
               stderr);
  }
  return status != 0 || outcome.End == TBudgetEnd::beError ? kExitFailure : 0;
}

int Main(const std::vector<std::string>& arguments) {
  SetUpFloatingPointEnvironment();
  try {
    TSimOptions options = ParseSimOptions(arguments);
    if (options.Action == TSimAction::saHelp) {
      WriteOut(SimHelpText());
      return FinishOutput();
    }
    if (options.Action == TSimAction::saVersion) {
      WriteOut("quorvan-sim " QUORVAN_PACKAGE_VERSION "\n");
      return FinishOutput();
    }
    ResolveChallengeOptions(options);
    const TTextFieldStore fields = InputTexts(options);
    if (options.DryRun) return PrintDryRun(options, fields);
    // Before the runs, so that a mistyped folder costs no simulation.
    for (const TOutputFileOption& output : OutputFiles(options)) RequireWritable(output.File);
    const TCallTradeList tradeList = TradeListOf(options);
    if (options.IsBudget()) return Budget(options, fields, tradeList);
    return options.IsSweep() ? Sweep(options, fields, tradeList)
                             : Simulate(options, fields, tradeList);
  } catch (const EUsageError& error) {
    std::fputs(PrintableLine("quorvan-sim: " + error.Message()).c_str(), stderr);
    std::fputs(SimUsageLine().c_str(), stderr);
    return kExitUsage;
  } catch (const ETradeListError& error) {
    std::fputs(PrintableLine("quorvan-sim: " + error.Message()).c_str(), stderr);
    return kExitFailure;
  } catch (const ECannotWrite& error) {
    std::fputs(PrintableLine("quorvan-sim: " + error.Message()).c_str(), stderr);
    return kExitFailure;
  } catch (const std::exception& error) {
    std::fputs(PrintableLine(std::string("quorvan-sim: ") + error.what()).c_str(), stderr);
    return kExitFailure;
  }
}

}  // namespace
}  // namespace quorvan

int main(int argc, char** argv) {
  quorvan::KeepFreedMemoryForReuse();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return quorvan::Main(arguments);
}
