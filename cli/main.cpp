// quorvan-sim: the window's simulation from the command line, for scripts,
// batch studies and reproducible results. Field texts go through the same
// conversion, clamp, engine and result texts as a press of Start.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLineHost.h"
#include "cli/ErrorLine.h"
#include "cli/InterruptSignal.h"
#include "cli/LocaleSeparator.h"
#include "cli/OutputFile.h"
#include "cli/ProgressBar.h"
#include "cli/RunFiles.h"
#include "cli/SimOptions.h"
#include "cli/SimReport.h"
#include "exact/ExactRuinRisk.h"
#include "inputs/InputFields.h"
#include "inputs/InputTable.h"
#include "inputs/TextFieldStore.h"
#include "settings/SettingsFile.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/ResultTexts.h"
#include "simulation/RuinSimulator.h"
#include "simulation/SeedClock.h"
#include "statistics/RuinCurve.h"
#include "statistics/RunRecorder.h"
#include "statistics/RunStatistics.h"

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

int PrintDryRun(const TMainWindowView& fields) {
  std::string listing;
  for (const TInput& input : kInputs) {
    listing += std::string(input.OptionName) + "=" + fields.GetText(input.Control) + "\n";
  }
  WriteOut(listing);
  return FinishOutput();
}

int Simulate(const TSimOptions& options, const TMainWindowView& fields) {
  std::optional<TProgressBar> progress;
  try {
    TSimulationParams params = ConvertInputFields(fields);
    params.NumRuns = ClampRunCount(params.NumRuns);
    const char separator = options.DecimalSeparator ? *options.DecimalSeparator : UserDecimalSeparator();

    TSimReport report;
    report.Seed = options.Seed ? *options.Seed : TSystemSeedClock().Seconds();
    report.Sizing = options.Sizing;
    report.RunsRequested = params.NumRuns;

    // Caught before the bar is first drawn, and kept until the output is
    // complete: once anything shows on the terminal, Ctrl-C means "stop and
    // print what was done".
    const TStopOnInterrupt stopOnInterrupt;
    if (options.Progress.value_or(::isatty(STDERR_FILENO) == 1)) {
      progress.emplace(stderr, params.NumRuns);
      progress->Start();
    }
    TCommandLineHost host(options.Sizing, InterruptFlag(), progress ? &*progress : nullptr);
    const TFixedSeedClock clock(report.Seed);
    TTradeRandom random;
    // Without anything that needs the runs' records the engine keeps none,
    // and runs at its full speed.
    std::optional<TRunRecorder> recorder;
    if (options.WantsRunRecords()) recorder.emplace(params.NumRuns);
    const TRuinSimulator simulator(clock);
    report.Result = recorder ? simulator.Run(params, host, random, *recorder) : simulator.Run(params, host, random);
    if (progress) progress->Finish(report.Result.RunsCompleted);

    report.Texts = MakeResultTexts(report.Result, params, separator);
    if (options.Details) {
      report.Details = TSimDetails{ComputeRunStatistics(recorder->Records(), params, report.Result),
                                   ComputeExactRuinRisk(params, options.Sizing, {},
                                                        [] { return InterruptFlag() != 0; })};
    }
    // The files come before the results, so that the results are printed
    // only when everything asked for has been written.
    if (options.RunsCsvFile) WriteRunsCsv(*options.RunsCsvFile, recorder->Records());
    if (options.RuinCurveFile) {
      WriteRuinCurveCsv(*options.RuinCurveFile, TRuinCurve(recorder->Records(), params.NumTrades));
    }

    std::string printed;
    if (options.Json) {
      printed = JsonReport(report);
    } else {
      printed = TextReport(report.Texts);
      if (report.Details) printed += "\n" + DetailsReport(*report.Details, separator);
    }
    WriteOut(printed);
    return FinishOutput();
  } catch (const ECannotWrite& error) {
    if (progress) progress->Abandon();
    std::fputs(PrintableLine("quorvan-sim: " + error.Message()).c_str(), stderr);
    return kExitFailure;
  } catch (const Exception& error) {
    if (progress) progress->Abandon();
    std::fputs(ErrorLine(error.Message()).c_str(), stderr);
    return kExitFailure;
  }
}

int Main(const std::vector<std::string>& arguments) {
  SetUpFloatingPointEnvironment();
  try {
    const TSimOptions options = ParseSimOptions(arguments);
    if (options.Action == TSimAction::saHelp) {
      WriteOut(SimHelpText());
      return FinishOutput();
    }
    if (options.Action == TSimAction::saVersion) {
      WriteOut("quorvan-sim " QUORVAN_VERSION "\n");
      return FinishOutput();
    }
    const TTextFieldStore fields = InputTexts(options);
    if (options.DryRun) return PrintDryRun(fields);
    return Simulate(options, fields);
  } catch (const EUsageError& error) {
    std::fputs(PrintableLine("quorvan-sim: " + error.Message()).c_str(), stderr);
    std::fputs(SimUsageLine().c_str(), stderr);
    return kExitUsage;
  } catch (const std::exception& error) {
    std::fputs(PrintableLine(std::string("quorvan-sim: ") + error.what()).c_str(), stderr);
    return kExitFailure;
  }
}

}  // namespace
}  // namespace quorvan

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return quorvan::Main(arguments);
}
