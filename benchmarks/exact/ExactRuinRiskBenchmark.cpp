// The exact risk of ruin of the window's default strategy, one lot per
// trade, at 350 trades per run and at longer runs up to the reach of the
// default budget; each case also reports the work it did. Then inputs whose
// state space is no larger but whose runs are endless, to show how long the
// budget lets them go before it stops them. Last, challenges of the default
// strategy. Between them, runs past the budget's reach, refused at once,
// and the lattice of the bound that refuses them by each of its row loops.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

#include "exact/ExactChallenge.h"
#include "exact/ExactRuinRisk.h"
#include "exact/TwoOutcomeLattice.h"
#include "simulation/SimulationParams.h"
#include "simulation/TradeList.h"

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

// Runs that never end in ruin and hold few cells: every trade wins (one path,
// a new peak at every trade), no trade moves the balance, both outcomes
// gain. Here rows and moves, not cells, are the work.
void BM_ExactRuinRiskOverBudget(benchmark::State& state) {
  TSimulationParams params;
  params.NumTrades = std::numeric_limits<std::int32_t>::max();
  switch (state.range(0)) {
    case 0: params.PercWins = 100; break;
    case 1: params.AvgProfit = 0; params.AvgLoss = 0; break;
    default: params.AvgLoss = -25; break;
  }
  TExactRuinRisk exact;
  for (auto _ : state) {
    exact = ComputeExactRuinRisk(params, TSizingMode::smNone);
    benchmark::DoNotOptimize(exact);
  }
  if (exact.RiskPercent) throw std::runtime_error("an endless run came within the budget");
  state.counters["state_updates"] = static_cast<double>(exact.StateUpdates);
}

// The default strategy past the reach of the budget: refused before the
// computation starts, from a lower bound on its updates (WorkLowerBound.h);
// range 0 is the example list's 60 entries under the deposit rule, 350 trades.
void BM_ExactRuinRiskRefused(benchmark::State& state) {
  TSimulationParams params;
  TRunRules rules;
  if (state.range(0) == 0) {
    rules.Ruin = TRuinRule::rrDeposit;
    rules.TradeList = std::make_shared<const TTradeList>(TTradeList{
        {9035,  -6421, -4513, 10599, -3973, 5521,  -22109, 9533,  11027, 11952, 7583,  -3840,
         9345,  -5928, -6000, -3862, -6173, -5430, -5184,  -3711, -1551, -6598, 8798,  -4568,
         14835, -5818, 15514, -5067, 12466, 2196,  -6627,  10695, -4995, 10163, -4101, 11360,
         -3647, 15424, 6858,  8664,  3699,  9275,  5267,   11061, -6620, -5025, 9419,  13821,
         7797,  6817,  -5791, -3292, 13152, -2772, -3744,  4195,  12024, -4596, 5692,  2846},
        2});
  } else {
    params.NumTrades = static_cast<std::int32_t>(state.range(0));
  }
  TExactRuinRisk exact;
  for (auto _ : state) {
    exact = ComputeExactRuinRisk(params, TSizingMode::smNone, rules);
    benchmark::DoNotOptimize(exact);
  }
  if (exact.RiskPercent || exact.StateUpdates != 0) throw std::runtime_error("not refused before it started");
}

// The bound's lattice for the default strategy over the 997 trades whose
// every path counts, as the refusals above take it: rows one at a time
// (range 0) or eight at a time in AVX-512 (range 1), each with the rows
// that have settled counted by residue class or every row in the loop
// (second range 1).
void BM_WorkBoundLattice(benchmark::State& state) {
  const TInstructionSet rowsBy = state.range(0) == 0 ? TInstructionSet::kSse2 : TInstructionSet::kAvx512;
  if (!MachineHas(rowsBy)) {
    state.SkipWithError("this processor lacks the instructions");
    return;
  }
  const auto settling =
      state.range(1) == 0 ? TTwoOutcomeLattice::TSettling::kSettle : TTwoOutcomeLattice::TSettling::kEveryRow;
  constexpr std::int64_t kTrades = 997;
  const TSafeDropAt safeDrop = [](std::int64_t offset) { return (3000 + offset) * 3 / 10; };
  std::uint64_t live = 0;
  for (auto _ : state) {
    TTwoOutcomeLattice lattice(55, -25, 5, kTrades * 11 + 1, safeDrop, 275, rowsBy, settling);
    for (std::int64_t t = 1; t <= kTrades; ++t) lattice.Take(t, true);
    live = lattice.Live;
    benchmark::DoNotOptimize(live);
  }
  state.counters["live"] = static_cast<double>(live);
}

// A challenge of the default strategy: +10% under a static 10% maximum loss,
// three trades a day with a 2.5% daily limit, and with a floor 150 below the
// highest balance (range 1) or below the highest day's end (range 2). The
// floor keeps more states apart: a highest balance beside each balance.
void BM_ExactChallenge(benchmark::State& state) {
  TSimulationParams params;
  params.MaxDrawdown = 10;
  TRunRules rules;
  rules.Ruin = TRuinRule::rrDeposit;
  TChallengeRules challenge;
  challenge.TradesPerDay = 3;
  challenge.DailyLossPercent = 2.5;
  if (state.range(0) > 0) challenge.TrailingLoss = 150.0;
  if (state.range(0) > 1) challenge.TrailAt = TTrailPoint::tpDayEnd;
  challenge.Phases = {{10, std::nullopt}};
  rules.Challenge = challenge;
  TExactChallenge exact;
  for (auto _ : state) {
    exact = ComputeExactChallenge(params, TSizingMode::smNone, rules);
    benchmark::DoNotOptimize(exact);
  }
  state.counters["state_updates"] = static_cast<double>(exact.StateUpdates);
  state.counters["peak_live_states"] = static_cast<double>(exact.PeakLiveStates);
  state.counters["passed_percent"] = exact.Overall ? exact.Overall->Passed : -1.0;
}

BENCHMARK(BM_ExactChallenge)->ArgName("rules")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ExactRuinRiskRefused)->ArgName("trades")->Arg(0)->Arg(1428)->Arg(2000)->Arg(3500)->Unit(
    benchmark::kMillisecond);

BENCHMARK(BM_WorkBoundLattice)->ArgNames({"avx512", "every_row"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(
    benchmark::kMillisecond);

BENCHMARK(BM_ExactRuinRiskOverBudget)->ArgName("shape")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ExactRuinRisk)->ArgName("trades")->Arg(350)->Arg(500)->Arg(700)->Arg(1000)->Arg(1240)->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace quorvan

BENCHMARK_MAIN();
