// What --details, --runs-csv and --ruin-curve add after the simulation, on
// the records of a real one (the defaults with 35% wins, so that some runs
// are ruined). The files go to the temporary directory.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/RunFiles.h"
#include "simulation/RuinSimulator.h"
#include "statistics/EquityFan.h"
#include "statistics/Percentile.h"
#include "statistics/RuinCurve.h"
#include "statistics/RunColumns.h"
#include "statistics/RunRecorder.h"
#include "statistics/RunStatistics.h"

namespace quorvan {
namespace {

class TQuietHost final : public TSimulationHost {
public:
  explicit TQuietHost(TSizingMode mode = TSizingMode::smNone) : mode_(mode) {}
  TSizingMode SizingMode() override { return mode_; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t /*index*/) override {}

private:
  TSizingMode mode_;
};

// Keeps a simulation's inputs, summed result and per-run records together, because
// ComputeRunStatistics needs all three to agree with one another.
struct TStudy {
  TSimulationParams Params;
  TSimulationResult Result;
  std::vector<TRunRecord> Records;
};

// Simulates once for each pair of run count and sizing mode and hands out the stored study
// afterwards. The library may call a benchmark function several times while it settles the
// iteration count, and without the cache each call would play up to a million runs again. The
// reference stays good when other studies are added, since a std::map does not move its elements.
const TStudy& Study(std::int64_t runs, TSizingMode mode = TSizingMode::smNone) {
  static std::map<std::pair<std::int64_t, TSizingMode>, TStudy> studies;
  if (const auto found = studies.find({runs, mode}); found != studies.end()) return found->second;
  TStudy study;
  study.Params.PercWins = 35;
  study.Params.NumRuns = static_cast<std::int32_t>(runs);
  const TFixedSeedClock clock(1700000000U);
  TQuietHost host(mode);
  TTradeRandom random;
  // The recorder is sized from NumRuns, so the parameters must be complete before it is made.
  TRunRecorder recorder(study.Params.NumRuns);
  study.Result = TRuinSimulator(clock).Run(study.Params, host, random, recorder);
  // The recorder is local and ends with this call, so its records are copied into the study.
  study.Records.assign(recorder.Records().begin(), recorder.Records().end());
  return studies.emplace(std::pair{runs, mode}, std::move(study)).first->second;
}

// The process id keeps two benchmark processes running at once from writing to the same file, and
// the name keeps the benchmarks of one process apart.
std::filesystem::path ScratchFile(const char* name) {
  return std::filesystem::temp_directory_path() /
         ("quorvan-statistics-benchmark-" + std::to_string(::getpid()) + "-" + name);
}

void BM_RunStatistics(benchmark::State& state) {
  // Fetched before the loop, so that the simulation itself is not timed.
  const TStudy& study = Study(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeRunStatistics(study.Records, study.Params, study.Result));
  // An item is one run: 10 iterations over 1000 runs count as 10000 items, so the rate reads as
  // runs per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What a call that keeps only the columns pays after its runs.
void BM_RunStatisticsFromColumns(benchmark::State& state) {
  const TStudy& study = Study(state.range(0));
  TRunColumns columns(study.Records.size(), static_cast<double>(study.Params.Deposit));
  // The columns are filled before the timing starts. The loop measures the statistics alone, not
  // the gathering of the records.
  for (const TRunRecord& record : study.Records) columns.Add(record);
  for (auto _ : state) benchmark::DoNotOptimize(ComputeRunStatistics(columns, study.Result));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The sixteen ranks of the balances and the twelve of the drawdowns the
// statistics select, alone.
void BM_PercentileSelection(benchmark::State& state) {
  const TStudy& study = Study(state.range(0));
  std::vector<double> balances;
  std::vector<double> drawdowns;
  for (const TRunRecord& record : study.Records) {
    balances.push_back(record.EndingBalance);
    drawdowns.push_back(record.MaxDrawdown);
  }
  // Both lists are out of order and name some percents twice, such as 5 and 95 among the balances,
  // so the selection is timed with its repeats. Sorting or thinning them would change what is
  // measured.
  const std::vector<int> balancePercents = {0, 5, 25, 50, 75, 95, 100, 1, 5, 10, 25, 50, 75, 90, 95, 99};
  const std::vector<int> drawdownPercents = {50, 95, 100, 1, 5, 10, 25, 50, 75, 90, 95, 99};
  for (auto _ : state) {
    // The spans are const, so the selection cannot reorder the vectors through them and each
    // iteration meets the values in the same order.
    benchmark::DoNotOptimize(NearestRankValues(std::span<const double>(balances), std::span<const int>(balancePercents)));
    benchmark::DoNotOptimize(
        NearestRankValues(std::span<const double>(drawdowns), std::span<const int>(drawdownPercents)));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RunsCsv(benchmark::State& state) {
  const TStudy& study = Study(state.range(0));
  const std::filesystem::path file = ScratchFile("runs.csv");
  // Each iteration writes to the same path, so a single file is left to measure and remove after
  // the loop.
  for (auto _ : state) WriteRunsCsv(file, study.Records);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Read before the file is removed. It is a plain counter, the size of one file rather than a
  // rate.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
}

// The same with lots that grow (Simple), whose drawdowns seldom repeat.
void BM_RunsCsvSimple(benchmark::State& state) {
  const TStudy& study = Study(state.range(0), TSizingMode::smSimple);
  const std::filesystem::path file = ScratchFile("runs-simple.csv");
  for (auto _ : state) WriteRunsCsv(file, study.Records);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove(file);
}

void BM_RuinCurveCsv(benchmark::State& state) {
  const TStudy& study = Study(state.range(0));
  const std::filesystem::path file = ScratchFile("curve.csv");
  // The curve is built anew inside the loop, so the time covers both deriving it from the records
  // and writing it.
  for (auto _ : state) WriteRuinCurveCsv(file, TRuinCurve(study.Records, study.Params.NumTrades));
  std::filesystem::remove(file);
}

// The report's fan as quorvan-sim --report keeps it: ten thousand runs of
// 350 trades, 35% wins.
const TEquityFanRecorder& Fan(TSizingMode mode) {
  // Cached by mode for the same reason as the studies. The pointer lets the recorder stay at the
  // address where it was filled, without being moved into the map.
  static std::map<TSizingMode, std::unique_ptr<TEquityFanRecorder>> fans;
  if (const auto found = fans.find(mode); found != fans.end()) return *found->second;
  TSimulationParams params;
  params.PercWins = 35;
  params.NumTrades = 350;
  params.NumRuns = TEquityFanRecorder::kMaxRuns;
  const TFixedSeedClock clock(1700000000U);
  TQuietHost host(mode);
  TTradeRandom random;
  // Built from the parameters, so they must be set in full first and be the same ones the
  // simulator is given.
  auto fan = std::make_unique<TEquityFanRecorder>(params);
  (void)TRuinSimulator(clock).Run(params, host, random, *fan);
  return *fans.emplace(mode, std::move(fan)).first->second;
}

// The five percentiles at each of the fan's 351 trade numbers.
void BM_FanBands(benchmark::State& state) {
  const TEquityFanRecorder& fan = Fan(static_cast<TSizingMode>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(fan.Bands());
  // An item is one balance: 10000 runs at 351 trade numbers make 3,510,000 items an iteration.
  // BM_FanBandsByGeneralSelection counts the same way, so the two rates can be compared directly.
  state.SetItemsProcessed(state.iterations() * fan.FanRuns() * static_cast<std::int64_t>(fan.TradeNumbers().size()));
}

// The same percentiles by the general selection, one trade number at a
// time, as the fan took them before: the yardstick for BM_FanBands.
void BM_FanBandsByGeneralSelection(benchmark::State& state) {
  const TEquityFanRecorder& fan = Fan(static_cast<TSizingMode>(state.range(0)));
  const std::vector<TEquityPath> paths = fan.Paths(fan.FanRuns());
  std::vector<std::vector<double>> columns(fan.TradeNumbers().size());
  for (const TEquityPath& path : paths) {
    for (std::size_t column = 0; column < columns.size(); ++column) {
      // Turns the paths into one column per trade number. A path that ended early repeats its last
      // balance: with 3 points, columns 2, 3 and later all read point 2, so each column holds one
      // value per path. A path needs at least one point, as size() - 1 would wrap round at zero.
      columns[column].push_back(path.Points[std::min(column, path.Points.size() - 1)].Balance);
    }
  }
  const std::vector<int> percents = {5, 25, 50, 75, 95};
  for (auto _ : state) {
    for (const std::vector<double>& column : columns) {
      benchmark::DoNotOptimize(NearestRankValues(std::span<const double>(column), std::span<const int>(percents)));
    }
  }
  state.SetItemsProcessed(state.iterations() * fan.FanRuns() * static_cast<std::int64_t>(columns.size()));
}

// The sizing travels as the enum's integer value, which the fan benchmarks cast back to
// TSizingMode.
void Modes(benchmark::internal::Benchmark* b) {
  b->ArgName("sizing")
      ->Arg(static_cast<int>(TSizingMode::smNone))
      ->Arg(static_cast<int>(TSizingMode::smSimple))
      ->Arg(static_cast<int>(TSizingMode::smAutomatic))
      ->Unit(benchmark::kMillisecond);
}

void Runs(benchmark::internal::Benchmark* b) {
  b->ArgName("runs")->Arg(1000000)->Arg(1000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RunStatistics)->Apply(Runs);
BENCHMARK(BM_RunStatisticsFromColumns)->Apply(Runs);
BENCHMARK(BM_PercentileSelection)->Apply(Runs);
BENCHMARK(BM_RunsCsv)->Apply(Runs);
BENCHMARK(BM_RunsCsvSimple)->Apply(Runs);
BENCHMARK(BM_RuinCurveCsv)->Apply(Runs);
BENCHMARK(BM_FanBands)->Apply(Modes);
BENCHMARK(BM_FanBandsByGeneralSelection)->Apply(Modes);

}  // namespace
}  // namespace quorvan

BENCHMARK_MAIN();
