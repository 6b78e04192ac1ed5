// The exact risk of ruin of the window's default strategy, one lot per
// trade, at 350 trades per run and at longer runs up to the reach of the
// default budget; each case also reports the work it did. Then inputs whose
// state space is no larger but whose runs are endless, to show how long the
// budget lets them go before it stops them. Last, challenges of the default
// strategy.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "exact/ExactChallenge.h"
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

BENCHMARK(BM_ExactRuinRiskOverBudget)->ArgName("shape")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ExactRuinRisk)->ArgName("trades")->Arg(350)->Arg(500)->Arg(700)->Arg(1000)->Arg(1240)->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace quorvan

BENCHMARK_MAIN();
