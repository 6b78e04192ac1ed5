#pragma once
// How far to trust the four results and how widely the runs spread: the
// confidence interval of the risk of ruin, and percentiles (by nearest rank,
// see Percentile.h) of the ending balances, of the largest drawdowns and of
// the trade at which ruin came.

#include <cstdint>
#include <optional>
#include <span>

#include "simulation/RunRecord.h"
#include "simulation/SimulationParams.h"
#include "statistics/PercentileTable.h"
#include "statistics/RunColumns.h"
#include "statistics/WilsonInterval.h"

namespace quorvan {

struct TEndingBalanceStatistics {
  // BalanceSum ÷ runs carried out, as the average balance is formed.
  double Mean = 0.0;
  double Min = 0.0;
  double Max = 0.0;
  double Median = 0.0;
  double P5 = 0.0;
  double P25 = 0.0;
  double P75 = 0.0;
  double P95 = 0.0;
  // Percent of the runs that ended below the deposit.
  double BelowDepositPercent = 0.0;
  // The median run's return on the deposit in percent, formed as the
  // return of the results is from the mean; empty for a deposit of 0. With
  // compounding sizing it can lie far below the mean's.
  std::optional<double> MedianReturnPercent;

  friend bool operator==(const TEndingBalanceStatistics&, const TEndingBalanceStatistics&) = default;
};

// Each run's largest drop below its running peak, in percent of that peak.
struct TDrawdownStatistics {
  double Median = 0.0;
  double P95 = 0.0;
  double Max = 0.0;

  friend bool operator==(const TDrawdownStatistics&, const TDrawdownStatistics&) = default;
};

// The 1-based trade numbers at which the ruined runs were ruined.
struct TRuinTradeStatistics {
  std::int32_t Median = 0;
  std::int32_t P5 = 0;
  std::int32_t P95 = 0;

  friend bool operator==(const TRuinTradeStatistics&, const TRuinTradeStatistics&) = default;
};

struct TRunStatistics {
  // The 95% Wilson interval of the risk of ruin, in percent.
  TPercentInterval RiskOfRuinInterval;
  TEndingBalanceStatistics EndingBalance;
  TDrawdownStatistics MaxDrawdown;
  // Empty when no run was ruined.
  std::optional<TRuinTradeStatistics> RuinTrade;
  // Ruined runs whose balance at ruin was still at or above the deposit: a
  // drawdown below the peak is not a lost account.
  std::int32_t RuinedAtOrAboveDeposit = 0;
  // The balances' and drawdowns' ranks taken in the same selections as
  // those above.
  TPercentileTable Percentiles;

  friend bool operator==(const TRunStatistics&, const TRunStatistics&) = default;
};

// From the records of the runs carried out and the simulation's result for
// them; at least one record (std::invalid_argument otherwise). Takes a few
// linear passes and partial selections, no sort, so it stays far below the
// cost of the simulation itself.
[[nodiscard]] TRunStatistics ComputeRunStatistics(std::span<const TRunRecord> records,
                                                  const TSimulationParams& params,
                                                  const TSimulationResult& result);
// The same from the records' columns, gathered over the deposit of the
// simulation; the figures are those of the records they were gathered from.
[[nodiscard]] TRunStatistics ComputeRunStatistics(const TRunColumns& columns, const TSimulationResult& result);

}  // namespace quorvan
