#include "statistics/RunStatistics.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "simulation/ExtendedArithmetic.h"
#include "statistics/Percentile.h"

namespace quorvan {
namespace {

// count × 100 ÷ total in percent, formed as the risk of ruin is.
double PercentOf(std::size_t count, std::size_t total) {
  return StoreAsDouble(static_cast<Extended>(count) * 100 / static_cast<Extended>(total));
}

TEndingBalanceStatistics EndingBalanceStatistics(std::span<const TRunRecord> records, double deposit,
                                                 const TSimulationResult& result) {
  std::vector<double> balances;
  balances.reserve(records.size());
  std::size_t belowDeposit = 0;
  for (const TRunRecord& record : records) {
    balances.push_back(record.EndingBalance);
    if (record.EndingBalance < deposit) ++belowDeposit;
  }
  constexpr std::array<int, 7> kPercents = {0, 5, 25, 50, 75, 95, 100};
  const std::vector<double> at = NearestRankValues(std::span<const double>(balances), std::span<const int>(kPercents));

  TEndingBalanceStatistics statistics;
  statistics.Mean = StoreAsDouble(
      CheckedDivide(static_cast<Extended>(result.BalanceSum), static_cast<Extended>(result.RunsCompleted)));
  statistics.Min = at[0];
  statistics.P5 = at[1];
  statistics.P25 = at[2];
  statistics.Median = at[3];
  statistics.P75 = at[4];
  statistics.P95 = at[5];
  statistics.Max = at[6];
  statistics.BelowDepositPercent = PercentOf(belowDeposit, records.size());
  if (deposit != 0.0) {
    const auto base = static_cast<Extended>(deposit);
    statistics.MedianReturnPercent = StoreAsDouble((static_cast<Extended>(statistics.Median) - base) * 100 / base);
  }
  return statistics;
}

TDrawdownStatistics DrawdownStatistics(std::span<const TRunRecord> records) {
  std::vector<double> drawdowns;
  drawdowns.reserve(records.size());
  for (const TRunRecord& record : records) drawdowns.push_back(record.MaxDrawdown);
  // Ranked as fractions; scaling by 100 keeps the order.
  constexpr std::array<int, 3> kPercents = {50, 95, 100};
  const std::vector<double> at = NearestRankValues(std::span<const double>(drawdowns), std::span<const int>(kPercents));
  return {100.0 * at[0], 100.0 * at[1], 100.0 * at[2]};
}

std::optional<TRuinTradeStatistics> RuinTradeStatistics(std::span<const TRunRecord> records) {
  std::vector<std::int32_t> trades;
  for (const TRunRecord& record : records) {
    if (record.Ruined) trades.push_back(record.Trades);
  }
  if (trades.empty()) return std::nullopt;
  constexpr std::array<int, 3> kPercents = {50, 5, 95};
  const std::vector<std::int32_t> at =
      NearestRankValues(std::span<const std::int32_t>(trades), std::span<const int>(kPercents));
  return TRuinTradeStatistics{at[0], at[1], at[2]};
}

}  // namespace

TRunStatistics ComputeRunStatistics(std::span<const TRunRecord> records, const TSimulationParams& params,
                                    const TSimulationResult& result) {
  if (records.empty()) throw std::invalid_argument("statistics need at least one run");
  TRunStatistics statistics;
  statistics.RiskOfRuinInterval = WilsonInterval(result.RuinedRuns, result.RunsCompleted);
  statistics.EndingBalance = EndingBalanceStatistics(records, static_cast<double>(params.Deposit), result);
  statistics.MaxDrawdown = DrawdownStatistics(records);
  statistics.RuinTrade = RuinTradeStatistics(records);
  const auto deposit = static_cast<double>(params.Deposit);
  for (const TRunRecord& record : records) {
    if (record.Ruined && record.EndingBalance >= deposit) ++statistics.RuinedAtOrAboveDeposit;
  }
  return statistics;
}

}  // namespace quorvan
