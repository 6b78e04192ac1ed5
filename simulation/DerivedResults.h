#pragma once
// The four results shown to the user, derived from a simulation's raw outcome.
// Each is evaluated in extended precision from integer operands converted
// first (so no 32-bit product overflows) and rounded to double at the end.
// They are separate functions because the window computes, formats and shows
// one before it computes the next: a fault in a later one leaves the earlier
// texts on screen.
//
// The averages divide by the runs carried out, so a stopped simulation
// reports on the runs that took place.

#include <cstdint>

#include "simulation/Extended.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

// RuinedRuns × 100 ÷ runs, in percent.
[[nodiscard]] double RiskOfRuin(const TSimulationResult& result);
// BalanceSum ÷ runs in extended precision, truncated toward zero: a whole
// number, kept whole however large (up to the largest double).
[[nodiscard]] Extended AverageBalance(const TSimulationResult& result);
// (BalanceSum ÷ runs − Deposit) × 100 ÷ Deposit, in percent.
[[nodiscard]] double ReturnPercent(const TSimulationResult& result, const TSimulationParams& params);
// (PercWins × AvgProfit − (100 − PercWins) × AvgLoss) × 0.01: the expected
// profit of one trade of one lot.
[[nodiscard]] double ProfitPerTrade(const TSimulationParams& params);

}  // namespace quorvan
