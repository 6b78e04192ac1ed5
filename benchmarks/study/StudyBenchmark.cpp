// Sweeps against the single call they are made of: a 20-point sweep over
// the balance per lot (500 to 10000, Simple sizing, the window's other
// defaults), each point a call with the sweep's statistics, run with 1, 2, 4,
// 8 jobs and with every hardware thread; and one such call alone, for the
// cost of a point beside a single call. A plain call (no statistics) is also
// measured beside the bare engine: the call adds nothing to the engine's
// speed. And how sure the answer is: 200 lists drawn from
// examples/trades.csv, each played at the default 10000 runs (the goal:
// within 1.5 s on 4 cores), with 1 to all jobs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "inputs/InputTable.h"
#include "simulation/RuinSimulator.h"
#include "simulation/SeedClock.h"
#include "study/SampleUncertainty.h"
#include "study/SimulationCall.h"
#include "study/Sweep.h"
#include "study/SweepAxis.h"
#include "tradelist/TradeListReader.h"

namespace quorvan {
namespace {

constexpr std::uint32_t kSeed = 1700000000U;
constexpr std::int64_t kPoints = 20;

TCallInputs Inputs(std::int64_t runs) {
  TCallInputs inputs;
  inputs.Fields.SetText(TControl::NumRunsEdit, std::to_string(runs));
  inputs.Sizing = TSizingMode::smSimple;
  inputs.Seed = kSeed;
  return inputs;
}

// What a point of a sweep computes for the table.
TCallWork PointWork() {
  TCallWork work;
  work.Details = true;
  work.ExactRisk = false;
  return work;
}

class TQuietHost final : public TSimulationHost {
public:
  TSizingMode SizingMode() override { return TSizingMode::smSimple; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t index) override { benchmark::DoNotOptimize(index); }
};

class TQuietMonitor final : public TSweepMonitor {
public:
  [[nodiscard]] bool StopRequested() const override { return false; }
  void PointFinished() override {}
};

void BM_Sweep(benchmark::State& state) {
  TSweepPlan plan;
  plan.Base = Inputs(state.range(0));
  plan.Axes = {ParseSweepAxis("per-lot=500:10000:500")};
  if (static_cast<std::int64_t>(plan.PointCount()) != kPoints) throw std::logic_error("20 points");
  TSweepSettings settings;
  settings.Jobs = static_cast<int>(state.range(1));
  settings.Work = PointWork();
  TQuietMonitor monitor;
  for (auto _ : state) {
    const std::vector<TPointOutcome> points = RunSweep(plan, settings, monitor);
    for (const TPointOutcome& point : points) {
      if (point.Status != TPointStatus::psDone) throw std::logic_error("every point runs");
    }
    benchmark::DoNotOptimize(points.data());
  }
  // The wall time over the points: what one point costs in the sweep.
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One point of the sweep above (PerLot 1000) as a single call.
void BM_PointAsSingleCall(benchmark::State& state) {
  const TSimulationCall call(Inputs(state.range(0)), PointWork());
  TQuietHost host;
  for (auto _ : state) {
    const TCallOutcome outcome = call.Run(host);
    benchmark::DoNotOptimize(outcome.Result.BalanceSum);
  }
}

// The plain call, no record kept, beside the bare engine on the same inputs.
void BM_PlainCall(benchmark::State& state) {
  const TSimulationCall call(Inputs(state.range(0)), TCallWork{});
  TQuietHost host;
  for (auto _ : state) {
    const TCallOutcome outcome = call.Run(host);
    benchmark::DoNotOptimize(outcome.Result.BalanceSum);
  }
}

void BM_BareEngine(benchmark::State& state) {
  TSimulationParams params;
  params.NumRuns = static_cast<std::int32_t>(state.range(0));
  const TFixedSeedClock clock(kSeed);
  const TRuinSimulator simulator(clock);
  TQuietHost host;
  for (auto _ : state) {
    TTradeRandom random;
    benchmark::DoNotOptimize(simulator.Run(params, host, random).BalanceSum);
  }
}

void BM_ResampledLists(benchmark::State& state) {
  TCallInputs inputs = Inputs(state.range(0));
  inputs.Sizing = TSizingMode::smNone;
  inputs.Rules.TradeList = std::make_shared<const TTradeList>(LoadTradeList(QUORVAN_EXAMPLE_TRADES, {}).List);
  TSampleSettings settings;
  settings.Lists = 200;
  settings.Jobs = static_cast<int>(state.range(1));
  for (auto _ : state) {
    const std::optional<TSampleSummary> summary = RunSampleUncertainty(inputs, settings);
    if (!summary) throw std::logic_error("every list runs");
    benchmark::DoNotOptimize(summary->RiskOfRuin.P95);
  }
  state.counters["per_list"] = benchmark::Counter(
      200.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ResampleArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"runs", "jobs"});
  benchmark->Args({1000, 2});
  std::vector<std::int64_t> jobs = {1, 4};
  const std::int64_t all = DefaultSweepJobs();
  if (all != 4 && all > 1) jobs.push_back(all);
  for (const std::int64_t n : jobs) benchmark->Args({10000, n});
}

void SweepArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"runs", "jobs"});
  // A small sweep for the test command's smoke run.
  benchmark->Args({1000, 2});
  std::vector<std::int64_t> jobs = {1, 2, 4, 8};
  const std::int64_t all = DefaultSweepJobs();
  if (all != 8 && all > 1) jobs.push_back(all);
  for (const std::int64_t n : jobs) benchmark->Args({100000, n});
}

BENCHMARK(BM_Sweep)->Apply(SweepArguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampledLists)->Apply(ResampleArguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointAsSingleCall)->ArgName("runs")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCall)->ArgName("runs")->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEngine)->ArgName("runs")->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvan

BENCHMARK_MAIN();
