// The exact risk of ruin of the window's default strategy, one lot per
// trade, at 350 trades per run and at longer runs up to the reach of the
// default budget. Each case also reports the work it did.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>

#include "exact/ExactRuinRisk.h"
#include "simulation/SimulationParams.h"

namespace quorvan {
namespace {

void BM_ExactRuinRisk(benchmark::State& state) {
  TSimulationParams params;
  params.NumTrades = static_cast<std::int32_t>(state.range(0));
  TExactRuinRisk exact;
  for (auto _ : state) {
    exact = ComputeExactRuinRisk(params, TSizingMode::smNone);
    benchmark::DoNotOptimize(exact);
  }
  if (!exact.RiskPercent) throw std::runtime_error(exact.Reason);
  state.counters["state_updates"] = static_cast<double>(exact.StateUpdates);
  state.counters["peak_live_states"] = static_cast<double>(exact.PeakLiveStates);
  state.counters["risk_percent"] = *exact.RiskPercent;
}

BENCHMARK(BM_ExactRuinRisk)->ArgName("trades")->Arg(350)->Arg(500)->Arg(700)->Arg(1000)->Arg(1250)->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace quorvan

BENCHMARK_MAIN();
