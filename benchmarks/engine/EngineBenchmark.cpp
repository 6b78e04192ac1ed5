// The engine and the plain reference model on the same inputs: the window's
// defaults, 350 trades, each sizing mode, one fixed seed. Figures are per
// trade actually played (runs end early by ruin), so the two are compared
// on equal work. The engine is also measured keeping every run's record and
// with quorvan-sim's statistics, against the plain run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "simulation/RuinSimulator.h"
#include "simulation/SeedClock.h"
#include "simulation/SimulationHost.h"
#include "simulation/SimulationParams.h"
#include "simulation/TradeRandom.h"
#include "statistics/RunRecorder.h"
#include "statistics/RunStatistics.h"
#include "tests/reference/ReferenceModel.h"

namespace quorvan {
namespace {

constexpr std::uint32_t kSeed = 1700000000U;

// One mode for every run, never a stop; RunFinished does nothing but is a
// real call, as in the window.
class TQuietHost final : public TSimulationHost {
public:
  explicit TQuietHost(TSizingMode mode) : mode_(mode) {}
  TSizingMode SizingMode() override { return mode_; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t index) override { benchmark::DoNotOptimize(index); }

private:
  TSizingMode mode_;
};

TSimulationParams Defaults(std::int64_t runs) {
  TSimulationParams params;
  params.NumRuns = static_cast<std::int32_t>(runs);
  return params;
}

TSizingMode ModeOf(const benchmark::State& state) { return static_cast<TSizingMode>(state.range(0)); }

// Trades played by one simulation: each trade takes exactly one draw, so this
// is the number of generator steps from the seeded state to the state the
// reference model leaves behind.
std::int64_t TradesPlayed(TSizingMode mode, std::int64_t runs) {
  static std::map<std::tuple<TSizingMode, std::int64_t>, std::int64_t> known;
  const auto key = std::make_tuple(mode, runs);
  if (const auto found = known.find(key); found != known.end()) return found->second;
  TQuietHost host(mode);
  TTradeRandom random;
  (void)reference::RunReferenceModel(Defaults(runs), host, random, kSeed);
  TTradeRandom walker;
  walker.Seed(kSeed);
  std::int64_t steps = 0;
  const std::int64_t limit = runs * Defaults(runs).NumTrades;
  while (walker.State() != random.State()) {
    (void)walker.Next();
    if (++steps > limit) throw std::logic_error("the reference model drew more than one draw per trade");
  }
  known.emplace(key, steps);
  return steps;
}

void ReportPerTrade(benchmark::State& state, std::int64_t trades) {
  const auto total = static_cast<double>(trades) * static_cast<double>(state.iterations());
  // Seconds per trade, shown with its SI prefix ("2.5ns").
  state.counters["per_trade"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["trades"] = static_cast<double>(trades);
  state.SetItemsProcessed(static_cast<std::int64_t>(total));
}

void BM_Engine(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  const TSimulationParams params = Defaults(state.range(1));
  const std::int64_t trades = TradesPlayed(mode, state.range(1));
  const TFixedSeedClock clock(kSeed);
  const TRuinSimulator simulator(clock);
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    benchmark::DoNotOptimize(simulator.Run(params, host, random));
  }
  ReportPerTrade(state, trades);
}

// Every run's record kept, as quorvan-sim keeps them for its statistics.
class TKeptRecords final : public TRunObserver {
public:
  explicit TKeptRecords(std::int32_t runs) { records_.reserve(static_cast<std::size_t>(runs)); }
  void RunEnded(std::int32_t /*index*/, const TRunRecord& record) override { records_.push_back(record); }

private:
  std::vector<TRunRecord> records_;
};

void BM_EngineKeepingRecords(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  const TSimulationParams params = Defaults(state.range(1));
  const std::int64_t trades = TradesPlayed(mode, state.range(1));
  const TFixedSeedClock clock(kSeed);
  const TRuinSimulator simulator(clock);
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    TKeptRecords records(params.NumRuns);
    benchmark::DoNotOptimize(simulator.Run(params, host, random, records));
  }
  ReportPerTrade(state, trades);
}

// What quorvan-sim does when statistics are asked for: the engine keeping
// every run's record, then the summary of the records.
void BM_EngineWithStatistics(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  const TSimulationParams params = Defaults(state.range(1));
  const std::int64_t trades = TradesPlayed(mode, state.range(1));
  const TFixedSeedClock clock(kSeed);
  const TRuinSimulator simulator(clock);
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    TRunRecorder recorder(params.NumRuns);
    const TSimulationResult result = simulator.Run(params, host, random, recorder);
    benchmark::DoNotOptimize(ComputeRunStatistics(recorder.Records(), params, result));
  }
  ReportPerTrade(state, trades);
}

void BM_Reference(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  const TSimulationParams params = Defaults(state.range(1));
  const std::int64_t trades = TradesPlayed(mode, state.range(1));
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    benchmark::DoNotOptimize(reference::RunReferenceModel(params, host, random, kSeed));
  }
  ReportPerTrade(state, trades);
}

void Modes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "runs"});
  for (const TSizingMode mode : {TSizingMode::smNone, TSizingMode::smSimple, TSizingMode::smAutomatic}) {
    for (const std::int64_t runs : {1000000, 1000}) b->Args({static_cast<std::int64_t>(mode), runs});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Engine)->Apply(Modes);
BENCHMARK(BM_EngineKeepingRecords)->Apply(Modes);
BENCHMARK(BM_EngineWithStatistics)->Apply(Modes);
BENCHMARK(BM_Reference)->Apply(Modes);

}  // namespace
}  // namespace quorvan

BENCHMARK_MAIN();
