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

// The percentiles of the summary, then those of the table, in one selection.
constexpr std::array<int, 7> kSummaryPercents = {0, 5, 25, 50, 75, 95, 100};

std::vector<int> SummaryAndTablePercents(std::span<const int> summary) {
  std::vector<int> percents(summary.begin(), summary.end());
  percents.insert(percents.end(), kTablePercents.begin(), kTablePercents.end());
  return percents;
}

template <typename T>
TPercentileRow<T> TableRow(const std::vector<T>& at, std::size_t first) {
  TPercentileRow<T> row{};
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = at[first + i];
  return row;
}

// Of a run that ended on `balance`, as the return of the average balance is
// formed.
double RunReturnPercent(double balance, double deposit) {
  const Extended gain = (static_cast<Extended>(balance) - static_cast<Extended>(deposit)) * 100;
  return StoreAsDouble(gain / static_cast<Extended>(deposit));
}

TEndingBalanceStatistics EndingBalanceStatistics(std::span<const TRunRecord> records, double deposit,
                                                 const TSimulationResult& result, TPercentileTable& table) {
  std::vector<double> balances;
  balances.reserve(records.size());
  std::size_t belowDeposit = 0;
  for (const TRunRecord& record : records) {
    balances.push_back(record.EndingBalance);
    if (record.EndingBalance < deposit) ++belowDeposit;
  }
  const std::vector<int> percents = SummaryAndTablePercents(kSummaryPercents);
  const std::vector<double> at = NearestRankValues(std::span<const double>(balances), std::span<const int>(percents));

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

  table.EndingBalance = TableRow(at, kSummaryPercents.size());
  // A run's return rises with its balance over a deposit above zero, so the
  // return at a rank is that of the balance at the rank.
  if (deposit > 0.0) {
    TPercentileRow<double> returns{};
    for (std::size_t i = 0; i < returns.size(); ++i) returns[i] = RunReturnPercent(table.EndingBalance[i], deposit);
    table.ReturnPercent = returns;
  }
  return statistics;
}

TDrawdownStatistics DrawdownStatistics(std::span<const TRunRecord> records, TPercentileTable& table) {
  std::vector<double> drawdowns;
  drawdowns.reserve(records.size());
  for (const TRunRecord& record : records) drawdowns.push_back(record.MaxDrawdown);
  // Ranked as fractions; scaling by 100 keeps the order.
  constexpr std::array<int, 3> kPercents = {50, 95, 100};
  const std::vector<int> percents = SummaryAndTablePercents(kPercents);
  const std::vector<double> at = NearestRankValues(std::span<const double>(drawdowns), std::span<const int>(percents));
  const TPercentileRow<double> fractions = TableRow(at, kPercents.size());
  for (std::size_t i = 0; i < fractions.size(); ++i) table.MaxDrawdownPercent[i] = 100.0 * fractions[i];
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

// The goal's trades and the losing streaks, gathered in one pass.
void CountTableRows(std::span<const TRunRecord> records, TPercentileTable& table) {
  std::vector<std::int32_t> goalTrades;
  std::vector<std::int32_t> streaks;
  streaks.reserve(records.size());
  for (const TRunRecord& record : records) {
    if (record.GoalTrade > 0) goalTrades.push_back(record.GoalTrade);
    streaks.push_back(record.LongestLosingStreak);
  }
  const auto row = [](const std::vector<std::int32_t>& values) {
    return TableRow(NearestRankValues(std::span<const std::int32_t>(values), std::span<const int>(kTablePercents)), 0);
  };
  if (!goalTrades.empty()) table.GoalTrade = row(goalTrades);
  table.LosingStreak = row(streaks);
}

}  // namespace

TRunStatistics ComputeRunStatistics(std::span<const TRunRecord> records, const TSimulationParams& params,
                                    const TSimulationResult& result) {
  if (records.empty()) throw std::invalid_argument("statistics need at least one run");
  TRunStatistics statistics;
  statistics.RiskOfRuinInterval = WilsonInterval(result.RuinedRuns, result.RunsCompleted);
  statistics.EndingBalance =
      EndingBalanceStatistics(records, static_cast<double>(params.Deposit), result, statistics.Percentiles);
  statistics.MaxDrawdown = DrawdownStatistics(records, statistics.Percentiles);
  CountTableRows(records, statistics.Percentiles);
  statistics.RuinTrade = RuinTradeStatistics(records);
  const auto deposit = static_cast<double>(params.Deposit);
  for (const TRunRecord& record : records) {
    if (record.Ruined && record.EndingBalance >= deposit) ++statistics.RuinedAtOrAboveDeposit;
  }
  return statistics;
}

}  // namespace quorvan
