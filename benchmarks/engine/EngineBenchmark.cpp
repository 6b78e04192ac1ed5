// The engine and the plain reference model on the same inputs: the window's
// defaults, 350 trades, each sizing mode, one fixed seed. Figures are per
// trade actually played (runs end early by ruin), so the two are compared
// on equal work. The engine is also measured keeping every run's record and
// with quorvan-sim's statistics, against the plain run, drawing its trades
// from a list of 500 in each mode, one at a time and in blocks (also under
// each instruction set, beside the two outcomes under it, and where its runs
// are often ruined), and on a
// strategy beyond what the integer trades prove, where every trade is played
// by the general rules in extended precision; on strategies that are often
// ruined; on runs of 350 to 35000 trades; sized by the percent of the
// balance or deposit a trade risks; playing a challenge and the same sizing
// and trades without one; and beside the draws alone (the
// trade outcomes asked for and counted, the one cost every engine pays, by
// the kernel the engine takes and by each kernel the machine has), each
// case's figure divided by theirs printed after the run.
// The run lengths are also measured keeping every run's record, and the
// engine keeping the report's equity fan beside the records.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "simulation/InstructionSet.h"
#include "simulation/PercentRisk.h"
#include "simulation/RuinSimulator.h"
#include "simulation/RunRules.h"
#include "simulation/SeedClock.h"
#include "simulation/SimulationHost.h"
#include "simulation/SimulationParams.h"
#include "simulation/SizingRule.h"
#include "simulation/TradeOutcomes.h"
#include "simulation/TradeRandom.h"
#include "statistics/EquityFan.h"
#include "statistics/RunColumnRecorder.h"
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

// The window's defaults, or the same with amounts of 2^31 − 1 and no
// drawdown limit: no lot count keeps the amounts below 2^31 and the ruin
// test's product passes 2^63 within a stretch of trades, so the integer
// trades take none of them; or the defaults with fewer winning trades.
enum class TStrategy { kDefaults, kGeneralRules, kRisky };

TSimulationParams StrategyParams(TStrategy strategy, std::int64_t runs, std::int32_t percWins = 50) {
  TSimulationParams params;
  params.NumRuns = static_cast<std::int32_t>(runs);
  if (strategy == TStrategy::kGeneralRules) {
    params.AvgProfit = std::numeric_limits<std::int32_t>::max();
    params.AvgLoss = std::numeric_limits<std::int32_t>::max();
    params.MaxDrawdown = std::numeric_limits<std::int32_t>::max();
  }
  if (strategy == TStrategy::kRisky) params.PercWins = percWins;
  return params;
}

TSizingMode ModeOf(const benchmark::State& state) { return static_cast<TSizingMode>(state.range(0)); }

// Trades played by one simulation: each trade takes exactly one draw, so this
// is the number of generator steps from the seeded state to the state the
// reference model leaves behind.
std::int64_t TradesPlayed(TStrategy strategy, TSizingMode mode, std::int64_t runs, std::int32_t percWins) {
  static std::map<std::tuple<TStrategy, TSizingMode, std::int64_t, std::int32_t>, std::int64_t> known;
  const auto key = std::make_tuple(strategy, mode, runs, percWins);
  if (const auto found = known.find(key); found != known.end()) return found->second;
  TQuietHost host(mode);
  TTradeRandom random;
  const TSimulationParams params = StrategyParams(strategy, runs, percWins);
  (void)reference::RunReferenceModel(params, host, random, kSeed);
  TTradeRandom walker;
  walker.Seed(kSeed);
  std::int64_t steps = 0;
  const std::int64_t limit = runs * params.NumTrades;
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

// Times simulate(params, host, random) on the strategy, with the state's
// sizing mode and run count.
template <typename TSimulate>
void Measure(benchmark::State& state, TSimulate simulate, TStrategy strategy = TStrategy::kDefaults,
             std::int32_t percWins = 50) {
  const TSizingMode mode = ModeOf(state);
  const std::int64_t runs = state.range(strategy == TStrategy::kRisky ? 2 : 1);
  const TSimulationParams params = StrategyParams(strategy, runs, percWins);
  const std::int64_t trades = TradesPlayed(strategy, mode, runs, percWins);
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    simulate(params, host, random);
  }
  ReportPerTrade(state, trades);
}

const TFixedSeedClock kClock(kSeed);

void BM_Engine(benchmark::State& state) {
  Measure(state, [](const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random) {
    benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, host, random));
  });
}

// Every run's record kept, as quorvan-sim keeps them for its statistics.
void BM_EngineKeepingRecords(benchmark::State& state) {
  Measure(state, [](const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random) {
    TRunRecorder recorder(params.NumRuns);
    benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, host, random, recorder));
  });
}

// What quorvan-sim does when statistics alone are asked for: the engine
// handing every run's record to the columns the statistics read, then the
// summary of the columns.
void BM_EngineWithStatistics(benchmark::State& state) {
  Measure(state, [](const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random) {
    TRunColumnRecorder recorder(params.NumRuns, static_cast<double>(params.Deposit));
    const TSimulationResult result = TRuinSimulator(kClock).Run(params, host, random, recorder);
    benchmark::DoNotOptimize(ComputeRunStatistics(recorder.TakeColumns(), result));
  });
}

// Every run's record and the balances of the report's equity fan: the
// balance after each trade of the first runs, as quorvan-sim --report keeps
// them.
void BM_EngineKeepingFanBalances(benchmark::State& state) {
  Measure(state, [](const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random) {
    TEquityFanRecorder fan(params);
    benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, host, random, fan));
  });
}

void BM_EngineGeneralRules(benchmark::State& state) {
  Measure(
      state,
      [](const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random) {
        benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, host, random));
      },
      TStrategy::kGeneralRules);
}

// The number of wins among the first `count` outcomes, with the processor's
// own bit count where it has one (every machine with AVX2 does), so that
// the draws alone cost no more than they must.
template <typename TCount>
std::uint64_t WinsAmongBy(TOutcomeBits outcomes, std::int32_t count, TCount bitCount) {
  std::uint64_t sum = 0;
  const std::uint64_t* words = outcomes.Words();
  std::int32_t t = 0;
  for (; t + 64 <= count; t += 64) sum += bitCount(words[t / 64]);
  const auto rest = static_cast<unsigned>(count - t);
  if (rest > 0) sum += bitCount(words[t / 64] & ((std::uint64_t{1} << rest) - 1U));
  return sum;
}

#if defined(__x86_64__)
__attribute__((target("popcnt"))) std::uint64_t WinsAmongByInstruction(TOutcomeBits outcomes, std::int32_t count) {
  return WinsAmongBy(outcomes, count, [](std::uint64_t word) { return std::uint64_t(__builtin_popcountll(word)); });
}
#endif

std::uint64_t WinsAmong(TOutcomeBits outcomes, std::int32_t count) {
#if defined(__x86_64__)
  static const bool kHasPopcnt = __builtin_cpu_supports("popcnt") != 0;
  if (kHasPopcnt) return WinsAmongByInstruction(outcomes, count);
#endif
  return WinsAmongBy(outcomes, count, [](std::uint64_t word) { return std::uint64_t(std::popcount(word)); });
}

// The trade outcomes of as many trades as the defaults' runs have, asked
// for a run at a time and summed, and nothing else, by the given kernel.
void MeasureDraws(benchmark::State& state, std::int64_t runs, TInstructionSet instructions) {
  const TSimulationParams params = StrategyParams(TStrategy::kDefaults, runs);
  std::int64_t trades = 0;
  for (auto _ : state) {
    TTradeRandom random;
    random.Seed(kSeed);
    TTradeOutcomes outcomes(random.State(), params.PercWins, instructions);
    std::uint64_t wins = 0;
    for (std::int32_t run = 0; run < params.NumRuns; ++run) {
      wins += WinsAmong(outcomes.Ready(params.NumTrades), params.NumTrades);
      outcomes.Take(params.NumTrades);
    }
    benchmark::DoNotOptimize(wins);
    trades = std::int64_t{params.NumRuns} * params.NumTrades;
  }
  ReportPerTrade(state, trades);
}

// By the kernel the engine takes on this machine.
void BM_Draws(benchmark::State& state) { MeasureDraws(state, state.range(0), FastestInstructionSet()); }

// By each kernel (0 SSE2, 1 AVX2, 2 AVX-512) the machine can run.
void BM_DrawsByKernel(benchmark::State& state) {
  const auto instructions = static_cast<TInstructionSet>(state.range(0));
  if (!MachineHas(instructions)) {
    std::string why = "this machine has no ";
    why += InstructionSetName(instructions);
    state.SkipWithError(why.c_str());
    return;
  }
  state.SetLabel(InstructionSetName(instructions));
  MeasureDraws(state, state.range(1), instructions);
}

// The defaults with fewer winning trades, so that about half the runs
// (percWins 30 in None, 38 in Simple and Automatic) or nearly all of them
// (24 in None, 28 in the others) are ruined.
void BM_EngineRisky(benchmark::State& state) {
  Measure(
      state,
      [](const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random) {
        benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, host, random));
      },
      TStrategy::kRisky, static_cast<std::int32_t>(state.range(1)));
}

// The same keeping every run's record, as every point of a sweep does, by
// each kernel the machine has (the state's mode, wins, kernel and run
// count): the lanes' groups against the runs one at a time where ruins are
// common. The trades are each run's, from the records.
void BM_EngineRiskyKeepingRecords(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  const auto instructions = static_cast<TInstructionSet>(state.range(2));
  if (!MachineHas(instructions)) {
    state.SkipWithError("this processor lacks the instructions");
    return;
  }
  const TSimulationParams params =
      StrategyParams(TStrategy::kRisky, state.range(3), static_cast<std::int32_t>(state.range(1)));
  std::int64_t trades = 0;
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    TRunRecorder recorder(params.NumRuns);
    benchmark::DoNotOptimize(TRuinSimulator(kClock, instructions).Run(params, host, random, recorder));
    trades = 0;
    for (const TRunRecord& record : recorder.Records()) trades += record.Trades;
  }
  ReportPerTrade(state, trades);
}

// Runs of other lengths, about 10^8 trades' worth of them, the defaults
// otherwise: the cost per trade should not depend on the length.
void BM_EngineRunLength(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  TSimulationParams params = StrategyParams(TStrategy::kDefaults, state.range(2));
  params.NumTrades = static_cast<std::int32_t>(state.range(1));
  const auto simulate = [&](TTradeRandom& random) {
    TQuietHost host(mode);
    benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, host, random));
  };
  // Each trade takes one draw: the trades are the generator steps the
  // engine took.
  TTradeRandom played;
  simulate(played);
  TTradeRandom walker;
  walker.Seed(kSeed);
  std::int64_t trades = 0;
  for (; walker.State() != played.State(); ++trades) (void)walker.Next();
  for (auto _ : state) {
    TTradeRandom random;
    simulate(random);
  }
  ReportPerTrade(state, trades);
}

// The same run lengths keeping every run's record, as quorvan-sim's
// statistics do: the records should cost no more per trade at any length.
void BM_EngineRunLengthKeepingRecords(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  TSimulationParams params = StrategyParams(TStrategy::kDefaults, state.range(2));
  params.NumTrades = static_cast<std::int32_t>(state.range(1));
  const auto simulate = [&](TTradeRandom& random) {
    TQuietHost host(mode);
    TRunRecorder recorder(params.NumRuns);
    benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, host, random, recorder));
  };
  TTradeRandom played;
  simulate(played);
  TTradeRandom walker;
  walker.Seed(kSeed);
  std::int64_t trades = 0;
  for (; walker.State() != played.State(); ++trades) (void)walker.Next();
  for (auto _ : state) {
    TTradeRandom random;
    simulate(random);
  }
  ReportPerTrade(state, trades);
}

void BM_Reference(benchmark::State& state) {
  Measure(state, [](const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random) {
    benchmark::DoNotOptimize(reference::RunReferenceModel(params, host, random, kSeed));
  });
}

// 500 made-up trades in cents, a little over half of them wins: 10.00 to
// 100.00 won, 5.00 to 45.00 lost, with a mean near the defaults' 15.
std::shared_ptr<const TTradeList> BenchmarkTradeList() {
  static const std::shared_ptr<const TTradeList> list = [] {
    auto made = std::make_shared<TTradeList>();
    made->Decimals = 2;
    std::mt19937_64 bits(500);
    for (int i = 0; i < 500; ++i) {
      const bool win = bits() % 100 < 52;
      const auto cents = static_cast<std::int64_t>(bits() % 9001);
      made->Ticks.push_back(win ? 1000 + cents : -(500 + static_cast<std::int64_t>(bits() % 4001)));
    }
    return made;
  }();
  return list;
}

// Every run's trades counted from the records of one simulation.
std::int64_t ListTradesPlayed(TSizingMode mode, const TSimulationParams& params, const TRunRules& rules) {
  TQuietHost host(mode);
  TTradeRandom random;
  TRunRecorder recorder(params.NumRuns);
  (void)TRuinSimulator(kClock).Run(params, rules, host, random, recorder);
  std::int64_t trades = 0;
  for (const TRunRecord& record : recorder.Records()) trades += record.Trades;
  return trades;
}

// The state's mode, block length and run count, drawing from the list.
void BM_EngineTradeList(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  const TSimulationParams params = StrategyParams(TStrategy::kDefaults, state.range(2));
  TRunRules rules;
  rules.TradeList = BenchmarkTradeList();
  rules.Block = static_cast<std::int32_t>(state.range(1));
  const std::int64_t trades = ListTradesPlayed(mode, params, rules);
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, rules, host, random));
  }
  ReportPerTrade(state, trades);
}

// The same under each instruction set the machine has, beside the two
// outcomes of the same sizing under it: the state's mode, block length (0
// for the two outcomes), kernel and run count.
void BM_EngineTradeListByKernel(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  const auto instructions = static_cast<TInstructionSet>(state.range(2));
  if (!MachineHas(instructions)) {
    state.SkipWithError("this processor lacks the instructions");
    return;
  }
  const TSimulationParams params = StrategyParams(TStrategy::kDefaults, state.range(3));
  TRunRules rules;
  if (state.range(1) > 0) {
    rules.TradeList = BenchmarkTradeList();
    rules.Block = static_cast<std::int32_t>(state.range(1));
  }
  const std::int64_t trades = ListTradesPlayed(mode, params, rules);
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    benchmark::DoNotOptimize(TRuinSimulator(kClock, instructions).Run(params, rules, host, random));
  }
  ReportPerTrade(state, trades);
}

// The same keeping every run's record, as quorvan-sim --details does.
void BM_EngineTradeListKeepingRecordsByKernel(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  const auto instructions = static_cast<TInstructionSet>(state.range(2));
  if (!MachineHas(instructions)) {
    state.SkipWithError("this processor lacks the instructions");
    return;
  }
  const TSimulationParams params = StrategyParams(TStrategy::kDefaults, state.range(3));
  TRunRules rules;
  if (state.range(1) > 0) {
    rules.TradeList = BenchmarkTradeList();
    rules.Block = static_cast<std::int32_t>(state.range(1));
  }
  const std::int64_t trades = ListTradesPlayed(mode, params, rules);
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    TRunRecorder recorder(params.NumRuns);
    benchmark::DoNotOptimize(TRuinSimulator(kClock, instructions).Run(params, rules, host, random, recorder));
  }
  ReportPerTrade(state, trades);
}

// The list's runs where ruins are common: the state's mode, drawdown limit
// and run count, blocks of one.
void BM_EngineRiskyTradeList(benchmark::State& state) {
  const TSizingMode mode = ModeOf(state);
  TSimulationParams params = StrategyParams(TStrategy::kDefaults, state.range(2));
  params.MaxDrawdown = static_cast<std::int32_t>(state.range(1));
  TRunRules rules;
  rules.TradeList = BenchmarkTradeList();
  const std::int64_t trades = ListTradesPlayed(mode, params, rules);
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, rules, host, random));
  }
  ReportPerTrade(state, trades);
}

// The list's 500 trades as trading days of one to five trades.
std::shared_ptr<const std::vector<std::int32_t>> BenchmarkTradeDays() {
  static const std::shared_ptr<const std::vector<std::int32_t>> days = [] {
    auto starts = std::make_shared<std::vector<std::int32_t>>();
    std::mt19937_64 bits(5);
    for (std::int32_t start = 0; start < 500; start += 1 + static_cast<std::int32_t>(bits() % 5)) {
      starts->push_back(start);
    }
    return starts;
  }();
  return days;
}

// A two-phase challenge (goals of 10 % and 5 % in at most 30 and 60 days,
// three trades a day, no trade allowed to lose more than 5 % of the day's
// start in a day, a floor 10 % of the deposit below the highest balance,
// locked at the deposit) or none (0), one whose rules nearly never end a run
// (2) or none with its ruin rule (3), on the state's sizing (a mode, or 3 for
// 1 % of the balance risked per trade), source (0 the two outcomes, 1 the
// list, 2 its days drawn whole) and run count. The ruin rule is the
// deposit's at 10 %, a challenge's maximum loss.
void BM_EngineChallenge(benchmark::State& state) {
  const bool percent = state.range(0) == 3;
  const TSizingMode mode = percent ? TSizingMode::smNone : ModeOf(state);
  TSimulationParams params = StrategyParams(TStrategy::kDefaults, state.range(3));
  params.MaxDrawdown = 10;
  TRunRules rules;
  rules.Ruin = TRuinRule::rrDeposit;
  if (state.range(1) > 0) rules.TradeList = BenchmarkTradeList();
  if (state.range(1) == 2) rules.TradeDayStarts = BenchmarkTradeDays();
  if (percent) rules.PercentRisk = TPercentRisk{1.0, TRiskBase::rbBalance, 4500.0, std::nullopt, std::nullopt};
  if (state.range(2) == 1) {
    TChallengeRules challenge;
    challenge.TradesPerDay = 3;
    challenge.DailyLossPercent = 5.0;
    challenge.TrailingLoss = 0.1 * params.Deposit;
    challenge.Phases = {{10, 30}, {5, 60}};
    rules.Challenge = challenge;
  }
  // Rules so loose that nearly every run plays all its trades (2), beside
  // the same ruin rule alone (3), so that the runs of the two are equally
  // long.
  if (state.range(2) >= 2) params.MaxDrawdown = 100;
  if (state.range(2) == 2) {
    TChallengeRules challenge;
    challenge.TradesPerDay = 3;
    challenge.DailyLossPercent = 90.0;
    challenge.TrailingLoss = 0.9 * params.Deposit;
    challenge.Phases = {{100000, std::nullopt}};
    rules.Challenge = challenge;
  }
  const std::int64_t trades = ListTradesPlayed(mode, params, rules);
  for (auto _ : state) {
    TQuietHost host(mode);
    TTradeRandom random;
    benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, rules, host, random));
  }
  ReportPerTrade(state, trades);
}

// Percent sizing of the defaults: 1 % (or 1.7 %) of the balance or of the
// deposit a trade, in fractional positions or in steps of 0.01 lot; trades
// counted from the records, to be set beside Simple (BM_Engine/mode:1),
// which risks 25 of 3000, 0.83 %, at the first trade. 1 % of the deposit
// is a whole 30 a loss and 66 a win, played as one lot of those; 1.7 % is
// not whole, and played by the extended arithmetic.
void BM_EnginePercent(benchmark::State& state) {
  const TSimulationParams params = StrategyParams(TStrategy::kDefaults, state.range(3));
  TRunRules rules;
  TPercentRisk risk;
  risk.Percent = static_cast<double>(state.range(2)) / 10;
  risk.Base = state.range(0) == 0 ? TRiskBase::rbBalance : TRiskBase::rbDeposit;
  if (state.range(1) > 0) risk.StepsPerLot = state.range(1);
  rules.PercentRisk = risk;
  const std::int64_t trades = ListTradesPlayed(TSizingMode::smSimple, params, rules);
  for (auto _ : state) {
    TQuietHost host(TSizingMode::smSimple);
    TTradeRandom random;
    benchmark::DoNotOptimize(TRuinSimulator(kClock).Run(params, rules, host, random));
  }
  ReportPerTrade(state, trades);
}

void ChallengeCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"sizing", "source", "challenge", "runs"});
  for (const std::int64_t sizing : {0, 1, 2, 3}) {
    for (const std::int64_t source : {0, 1, 2}) {
      for (const std::int64_t challenge : {0, 1, 2, 3}) b->Args({sizing, source, challenge, 100000});
    }
  }
  b->Unit(benchmark::kMillisecond);
}

void PercentCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"deposit", "steps", "tenths", "runs"});
  for (const std::int64_t base : {0, 1}) {
    for (const std::int64_t steps : {0, 100}) {
      for (const std::int64_t tenths : {10, 17}) {
        for (const std::int64_t runs : {1000000, 1000}) b->Args({base, steps, tenths, runs});
      }
    }
  }
  b->Unit(benchmark::kMillisecond);
}

void ListModes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "block", "runs"});
  for (const TSizingMode mode : kSizingModes) {
    for (const std::int64_t block : {1, 10}) {
      for (const std::int64_t runs : {1000000, 1000}) b->Args({static_cast<std::int64_t>(mode), block, runs});
    }
  }
  b->Unit(benchmark::kMillisecond);
}

void ListModesByKernel(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "block", "kernel", "runs"});
  for (const TSizingMode mode : kSizingModes) {
    for (const TInstructionSet instructions :
         {TInstructionSet::kSse2, TInstructionSet::kAvx2, TInstructionSet::kAvx512}) {
      for (const std::int64_t block : {0, 1, 10}) {
        b->Args({static_cast<std::int64_t>(mode), block, static_cast<std::int64_t>(instructions), 100000});
      }
    }
  }
  b->Unit(benchmark::kMillisecond);
}

void RiskyListStrategies(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "drawdown", "runs"});
  for (const TSizingMode mode : kSizingModes) {
    for (const std::int64_t drawdown : {15, 10, 5}) b->Args({static_cast<std::int64_t>(mode), drawdown, 100000});
  }
  b->Unit(benchmark::kMillisecond);
}

void Modes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "runs"});
  for (const TSizingMode mode : kSizingModes) {
    for (const std::int64_t runs : {1000000, 1000}) b->Args({static_cast<std::int64_t>(mode), runs});
  }
  b->Unit(benchmark::kMillisecond);
}

// Fewer runs: the general rules take ten times as long per trade.
void ModesGeneralRules(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "runs"});
  for (const TSizingMode mode : kSizingModes) {
    for (const std::int64_t runs : {10000, 1000}) b->Args({static_cast<std::int64_t>(mode), runs});
  }
  b->Unit(benchmark::kMillisecond);
}

void RunCounts(benchmark::internal::Benchmark* b) {
  b->ArgNames({"runs"});
  for (const std::int64_t runs : {1000000, 1000}) b->Args({runs});
  b->Unit(benchmark::kMillisecond);
}

void KernelsAndRunCounts(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kernel", "runs"});
  for (const TInstructionSet instructions : {TInstructionSet::kSse2, TInstructionSet::kAvx2, TInstructionSet::kAvx512}) {
    for (const std::int64_t runs : {1000000, 1000}) b->Args({static_cast<std::int64_t>(instructions), runs});
  }
  b->Unit(benchmark::kMillisecond);
}

void RunLengths(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "trades", "runs"});
  for (const TSizingMode mode : kSizingModes) {
    for (const std::int64_t trades : {350, 512, 513, 1000, 3500, 35000}) {
      b->Args({static_cast<std::int64_t>(mode), trades, 100000000 / trades});
    }
  }
  b->Unit(benchmark::kMillisecond);
}

void RiskyStrategies(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "wins", "runs"});
  const auto none = static_cast<std::int64_t>(TSizingMode::smNone);
  const auto simple = static_cast<std::int64_t>(TSizingMode::smSimple);
  const auto automatic = static_cast<std::int64_t>(TSizingMode::smAutomatic);
  const std::int64_t strategies[][2] = {{none, 30}, {none, 24}, {simple, 38}, {simple, 28}, {automatic, 38},
                                        {automatic, 28}};
  for (const auto& strategy : strategies) {
    for (const std::int64_t runs : {1000000, 1000}) b->Args({strategy[0], strategy[1], runs});
  }
  b->Unit(benchmark::kMillisecond);
}

// Ruins from rare to nearly every run: about 6%, 31%, 59%, 84% and 97% of
// the runs in None, 16%, 39%, 63% and 90% in Simple.
void RiskyStrategiesByKernel(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "wins", "kernel", "runs"});
  const auto none = static_cast<std::int64_t>(TSizingMode::smNone);
  const auto simple = static_cast<std::int64_t>(TSizingMode::smSimple);
  for (const TInstructionSet instructions : {TInstructionSet::kAvx2, TInstructionSet::kAvx512}) {
    for (const std::int64_t wins : {34, 31, 29, 27, 25}) {
      b->Args({none, wins, static_cast<std::int64_t>(instructions), 100000});
    }
    for (const std::int64_t wins : {44, 40, 37, 33}) {
      b->Args({simple, wins, static_cast<std::int64_t>(instructions), 100000});
    }
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Draws)->Apply(RunCounts);
BENCHMARK(BM_DrawsByKernel)->Apply(KernelsAndRunCounts);
BENCHMARK(BM_Engine)->Apply(Modes);
BENCHMARK(BM_EngineKeepingRecords)->Apply(Modes);
BENCHMARK(BM_EngineWithStatistics)->Apply(Modes);
BENCHMARK(BM_EngineKeepingFanBalances)->Apply(Modes);
BENCHMARK(BM_EngineGeneralRules)->Apply(ModesGeneralRules);
BENCHMARK(BM_Reference)->Apply(Modes);
BENCHMARK(BM_EngineRisky)->Apply(RiskyStrategies);
BENCHMARK(BM_EngineRiskyKeepingRecords)->Apply(RiskyStrategiesByKernel);
BENCHMARK(BM_EngineRunLength)->Apply(RunLengths);
BENCHMARK(BM_EngineRunLengthKeepingRecords)->Apply(RunLengths);
BENCHMARK(BM_EngineTradeList)->Apply(ListModes);
BENCHMARK(BM_EngineTradeListByKernel)->Apply(ListModesByKernel);
BENCHMARK(BM_EngineTradeListKeepingRecordsByKernel)->Apply(ListModesByKernel);
BENCHMARK(BM_EngineRiskyTradeList)->Apply(RiskyListStrategies);
BENCHMARK(BM_EngineChallenge)->Apply(ChallengeCases);
BENCHMARK(BM_EnginePercent)->Apply(PercentCases);

// The console output, followed by each case's time per trade as a multiple
// of the draws alone for the same run count (medians when repeated), in
// the order of the names.
class TRatioReporter final : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const auto perTrade = run.counters.find("per_trade");
      if (perTrade == run.counters.end() || run.error_occurred) continue;
      TFigure& figure = figures_[run.run_name.str()];
      if (median || !figure.Median) figure = {perTrade->second.value, median};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const auto& [name, figure] : figures_) {
      const auto runs = name.rfind("runs:");
      // Trade lists draw their trades otherwise.
      if (runs == std::string::npos || name.find("block:") != std::string::npos) continue;
      const auto draws = figures_.find("BM_Draws/" + name.substr(runs));
      if (draws == figures_.end()) continue;
      if (!header) std::printf("\n%-48s %12s %10s\n", "case", "ns/trade", "x draws");
      header = true;
      std::printf("%-48s %12.3f %10.2f\n", name.c_str(), figure.PerTrade * 1e9,
                  figure.PerTrade / draws->second.PerTrade);
    }
    std::fflush(stdout);
  }

private:
  struct TFigure {
    double PerTrade = 0.0;
    bool Median = false;
  };
  std::map<std::string, TFigure> figures_;  // by name, so the draws come first
};

}  // namespace
}  // namespace quorvan

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quorvan::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
