// A default simulation started through the real window (offscreen platform)
// against the engine alone on the same inputs and seed: what the window adds
// per run is the progress bar, the clock read and the event drains.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "CalcUnit/MainForm.h"
#include "app/Application.h"
#include "simulation/NumberTexts.h"
#include "simulation/ResultTexts.h"
#include "simulation/RuinSimulator.h"
#include "simulation/SeedClock.h"
#include "simulation/SimulationHost.h"
#include "simulation/SimulationParams.h"
#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

// Given both to the window's form and to the engine runs, which is what makes their results
// comparable.
constexpr std::uint32_t kSeed = 1700000000U;

// Benchmark functions receive only their state, so main passes the form through this pointer. It
// must be set before the benchmarks run; ThroughWindow uses it unchecked.
TMainForm* window = nullptr;

class TSilentHost final : public TSimulationHost {
public:
  TSizingMode SizingMode() override { return TSizingMode::smNone; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t index) override { benchmark::DoNotOptimize(index); }
};

void EngineAlone(benchmark::State& state) {
  TSimulationParams params;
  params.NumRuns = static_cast<std::int32_t>(state.range(0));
  const TFixedSeedClock clock(kSeed);
  TSilentHost host;
  TTradeRandom random;
  for (auto _ : state) {
    const TSimulationResult result = TRuinSimulator(clock).Run(params, host, random);
    benchmark::DoNotOptimize(result.BalanceSum);
  }
  // Inverting the rate gives time per run, in seconds: an iteration of 2 ms over 1000 runs yields
  // 0.000002.
  state.counters["ns_per_run"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ThroughWindow(benchmark::State& state) {
  window->NumRunsEdit->setText(QString::number(state.range(0)));
  // click() runs directly connected slots before it returns, so their work falls within the
  // iteration.
  for (auto _ : state) window->StartButton->click();

  // The window must have done the very work the engine alone does.
  TSimulationParams params;
  // The other parameters keep their defaults, so the form's remaining fields must stand at the
  // same values or the comparison below fails.
  params.NumRuns = static_cast<std::int32_t>(state.range(0));
  const TFixedSeedClock clock(kSeed);
  TSilentHost host;
  TTradeRandom random;
  const TResultTexts expected =
      MakeResultTexts(TRuinSimulator(clock).Run(params, host, random), params, DecimalSeparator());
  if (window->GetText(TControl::BalanceEdit) != expected.BalanceText ||
      window->GetText(TControl::RiskOfRuinEdit) != expected.RiskOfRuinText) {
    // Checked after the loop, so the extra engine run costs no measured time.
    state.SkipWithError("the window's results differ from the engine's");
  }
  state.counters["ns_per_run"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(EngineAlone)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ThroughWindow)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvan

int main(int argc, char** argv) {
  // Must come before the application is made, as Qt picks its platform then. A value already set
  // by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt is shown the program name alone, which leaves the benchmark flags for Initialize.
  int qtArgumentCount = 1;
  quorvan::TApplication application(qtArgumentCount, argv);
  const quorvan::TFixedSeedClock seedClock(quorvan::kSeed);
  quorvan::TMainForm form(application, application, seedClock);
  form.show();
  quorvan::window = &form;

  benchmark::Initialize(&argc, argv);
  // Initialize takes out the flags it knows, so anything left over ends the program before a
  // benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return EXIT_SUCCESS;
}
