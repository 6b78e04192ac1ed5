// The report against the plain run it describes: quorvan-sim's defaults,
// each sizing mode, one fixed seed, each a single call as quorvan-sim makes
// it. The plain case is a call without output files; the report case is
// everything --report adds: the balances of the fan's runs kept, the
// statistics, the trade risk, the exact risk, the bands, the histograms and
// the page itself. The bands case is --bands-csv's share: the fan kept and
// its bands. The page case is the page alone, from a call's outcome.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "cli/ReportInput.h"
#include "cli/SimReport.h"
#include "inputs/TextFieldStore.h"
#include "report/HtmlReport.h"
#include "study/SimulationCall.h"

namespace quorvan {
namespace {

constexpr std::uint32_t kSeed = 1700000000U;

// Never a stop; RunFinished does nothing but is a real call.
class TQuietHost final : public TSimulationHost {
public:
  TSizingMode SizingMode() override { return TSizingMode::smNone; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t index) override { benchmark::DoNotOptimize(index); }
};

TCallInputs InputsOf(const benchmark::State& state) {
  TCallInputs inputs;
  inputs.Fields.SetText(TControl::NumRunsEdit, std::to_string(state.range(1)));
  inputs.Sizing = static_cast<TSizingMode>(state.range(0));
  inputs.Seed = kSeed;
  return inputs;
}

void BM_PlainRun(benchmark::State& state) {
  const TSimulationCall call(InputsOf(state), TCallWork{});
  for (auto _ : state) {
    TQuietHost host;
    benchmark::DoNotOptimize(call.Run(host).Result);
  }
}

void BM_RunWithBands(benchmark::State& state) {
  TCallWork work;
  work.EquityFan = true;
  const TSimulationCall call(InputsOf(state), work);
  for (auto _ : state) {
    TQuietHost host;
    benchmark::DoNotOptimize(call.Run(host).Fan->Bands.data());
  }
}

void BM_RunWithReport(benchmark::State& state) {
  TCallWork work;
  work.Details = true;
  work.KeepRecords = true;
  work.EquityFan = true;
  const TCallInputs inputs = InputsOf(state);
  const TSimulationCall call(inputs, work);
  for (auto _ : state) {
    TQuietHost host;
    const TCallOutcome outcome = call.Run(host);
    const std::string page = RunReportHtml(MakeRunReport(MakeSimReport(inputs, outcome, {}), outcome, '.'));
    benchmark::DoNotOptimize(page.data());
    state.counters["page_bytes"] = static_cast<double>(page.size());
  }
}

// The page alone, from one call's outcome kept: the histograms, the fan's
// and the ruin curve's data and the page's text, without the runs.
void BM_ReportPage(benchmark::State& state) {
  TCallWork work;
  work.Details = true;
  work.KeepRecords = true;
  work.EquityFan = true;
  const TCallInputs inputs = InputsOf(state);
  const TSimulationCall call(inputs, work);
  TQuietHost host;
  const TCallOutcome outcome = call.Run(host);
  const TSimReport report = MakeSimReport(inputs, outcome, {});
  for (auto _ : state) {
    const std::string page = RunReportHtml(MakeRunReport(report, outcome, '.'));
    benchmark::DoNotOptimize(page.data());
  }
}

void Modes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "runs"});
  for (const TSizingMode mode : {TSizingMode::smNone, TSizingMode::smSimple, TSizingMode::smAutomatic}) {
    for (const std::int64_t runs : {1000000, 1000}) b->Args({static_cast<std::int64_t>(mode), runs});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlainRun)->Apply(Modes);
BENCHMARK(BM_RunWithBands)->Apply(Modes);
BENCHMARK(BM_RunWithReport)->Apply(Modes);
BENCHMARK(BM_ReportPage)->Apply(Modes);

}  // namespace
}  // namespace quorvan

BENCHMARK_MAIN();
