/*
 * Checks the computed ruin risk against the simulation engine. The same parameters go first to
 * ComputeExactRuinRisk and then to a simulator seeded from the case, and the share of ruined runs
 * must land close to the exact probability.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "exact/ExactRuinRisk.h"
#include "simulation/RuinSimulator.h"
#include "simulation/SeedClock.h"
#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

// The sizing mode has to match the smNone handed to the exact computation, and no stop is
// requested, so the run count can reach kMaxRuns.
class TOneLotHost final : public TSimulationHost {
public:
  TSizingMode SizingMode() override { return TSizingMode::smNone; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t) override {}
};

struct TMonteCarloCase {
  const char* Name;
  std::int32_t Deposit;
  std::int32_t AvgProfit;
  std::int32_t PercWins;
  std::int32_t MaxDrawdown;
  std::int32_t AvgLoss;
  std::int32_t NumTrades;
  std::uint32_t Seed;
};

// The engine's estimate from a million runs lies within the 99.9 % interval
// around the exact risk (z = 3.2905). Short runs keep each case near 2e7
// trades.
TEST(ExactRuinRisk, AgreesWithTheEngineOverAMillionRuns) {
  const TMonteCarloCase cases[] = {
      {"defaults on a small deposit", 300, 55, 50, 30, 25, 20, 1},
      {"uneven odds, tight limit", 1000, 20, 47, 10, 20, 30, 1700000000},
      {"rare ruin", 600, 55, 50, 30, 25, 25, 42},
      {"two losses from the peak end at the limit", 100, 10, 75, 50, 25, 20, 3600},
  };
  for (const TMonteCarloCase& c : cases) {
    TSimulationParams params;
    params.Deposit = c.Deposit;
    params.AvgProfit = c.AvgProfit;
    params.PercWins = c.PercWins;
    params.MaxDrawdown = c.MaxDrawdown;
    params.AvgLoss = c.AvgLoss;
    params.NumTrades = c.NumTrades;
    params.NumRuns = kMaxRuns;

    const TExactRuinRisk exact = ComputeExactRuinRisk(params, TSizingMode::smNone);
    ASSERT_TRUE(exact.RiskPercent.has_value()) << c.Name << ": " << exact.Reason;
    const double risk = *exact.RiskPercent / 100.0;

    const TFixedSeedClock clock(c.Seed);
    TOneLotHost host;
    TTradeRandom random;
    const TSimulationResult result = TRuinSimulator(clock).Run(params, host, random);
    // The estimate divides by kMaxRuns, so a run cut short would bias it low.
    ASSERT_EQ(result.RunsCompleted, kMaxRuns) << c.Name;

    const double runs = kMaxRuns;
    const double estimate = result.RuinedRuns / runs;
    // The spread comes from the exact risk, not the estimate: a risk of 0.5 over a million runs
    // gives 3.2905 × 0.0005, about 0.0016. A risk of 0 would allow no ruined run.
    const double halfWidth = 3.2905 * std::sqrt(risk * (1.0 - risk) / runs);
    EXPECT_NEAR(estimate, risk, halfWidth) << c.Name;
  }
}

}  // namespace
}  // namespace quorvan
