#include "statistics/RunStatistics.h"

#include <algorithm>
#include <array>
#include <memory>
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

// What the statistics rank, gathered from the records in one pass, with
// the least and the greatest of each field and the counts the summary
// needs.
struct TGathered {
  explicit TGathered(std::size_t runs)
      : Balances(std::make_unique_for_overwrite<double[]>(runs)),
        Drawdowns(std::make_unique_for_overwrite<double[]>(runs)) {}

  std::unique_ptr<double[]> Balances;
  std::unique_ptr<double[]> Drawdowns;
  std::vector<std::int32_t> RuinTrades;
  std::vector<std::int32_t> GoalTrades;
  double LeastBalance = 0.0;
  double GreatestBalance = 0.0;
  double LeastDrawdown = 0.0;
  double GreatestDrawdown = 0.0;
  std::int32_t LeastStreak = 0;
  std::int32_t GreatestStreak = 0;
  std::size_t BelowDeposit = 0;
  std::int32_t RuinedAtOrAboveDeposit = 0;
};

TGathered Gather(std::span<const TRunRecord> records, double deposit) {
  TGathered gathered(records.size());
  const TRunRecord& first = records.front();
  gathered.LeastBalance = gathered.GreatestBalance = first.EndingBalance;
  gathered.LeastDrawdown = gathered.GreatestDrawdown = first.MaxDrawdown;
  gathered.LeastStreak = gathered.GreatestStreak = first.LongestLosingStreak;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TRunRecord& record = records[i];
    const double balance = record.EndingBalance;
    const double drawdown = record.MaxDrawdown;
    const std::int32_t streak = record.LongestLosingStreak;
    gathered.Balances[i] = balance;
    gathered.Drawdowns[i] = drawdown;
    gathered.LeastBalance = std::min(gathered.LeastBalance, balance);
    gathered.GreatestBalance = std::max(gathered.GreatestBalance, balance);
    gathered.LeastDrawdown = std::min(gathered.LeastDrawdown, drawdown);
    gathered.GreatestDrawdown = std::max(gathered.GreatestDrawdown, drawdown);
    gathered.LeastStreak = std::min(gathered.LeastStreak, streak);
    gathered.GreatestStreak = std::max(gathered.GreatestStreak, streak);
    gathered.BelowDeposit += balance < deposit ? 1 : 0;
    if (record.Ruined) {
      gathered.RuinTrades.push_back(record.Trades);
      if (balance >= deposit) ++gathered.RuinedAtOrAboveDeposit;
    }
    if (record.GoalTrade > 0) gathered.GoalTrades.push_back(record.GoalTrade);
  }
  return gathered;
}

TEndingBalanceStatistics EndingBalanceStatistics(const TGathered& gathered, std::size_t runs, double deposit,
                                                 const TSimulationResult& result, TPercentileTable& table) {
  const std::vector<int> percents = SummaryAndTablePercents(kSummaryPercents);
  const std::vector<double> at =
      NearestRankValuesBetween(std::span<const double>(gathered.Balances.get(), runs), std::span<const int>(percents),
                               gathered.LeastBalance, gathered.GreatestBalance);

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
  statistics.BelowDepositPercent = PercentOf(gathered.BelowDeposit, runs);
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

TDrawdownStatistics DrawdownStatistics(const TGathered& gathered, std::size_t runs, TPercentileTable& table) {
  // Ranked as fractions; scaling by 100 keeps the order.
  constexpr std::array<int, 3> kPercents = {50, 95, 100};
  const std::vector<int> percents = SummaryAndTablePercents(kPercents);
  const std::vector<double> at =
      NearestRankValuesBetween(std::span<const double>(gathered.Drawdowns.get(), runs),
                               std::span<const int>(percents), gathered.LeastDrawdown, gathered.GreatestDrawdown);
  const TPercentileRow<double> fractions = TableRow(at, kPercents.size());
  for (std::size_t i = 0; i < fractions.size(); ++i) table.MaxDrawdownPercent[i] = 100.0 * fractions[i];
  return {100.0 * at[0], 100.0 * at[1], 100.0 * at[2]};
}

std::optional<TRuinTradeStatistics> RuinTradeStatistics(const TGathered& gathered) {
  if (gathered.RuinTrades.empty()) return std::nullopt;
  constexpr std::array<int, 3> kPercents = {50, 5, 95};
  const std::vector<std::int32_t> at =
      NearestRankValues(std::span<const std::int32_t>(gathered.RuinTrades), std::span<const int>(kPercents));
  return TRuinTradeStatistics{at[0], at[1], at[2]};
}

void CountTableRows(std::span<const TRunRecord> records, const TGathered& gathered, TPercentileTable& table) {
  if (!gathered.GoalTrades.empty()) {
    table.GoalTrade = TableRow(NearestRankValues(std::span<const std::int32_t>(gathered.GoalTrades),
                                                 std::span<const int>(kTablePercents)),
                               0);
  }
  // Every rank of values that are all the same is that value: the two
  // outcomes' streaks are all 0, and only a trade list's are gathered.
  if (gathered.LeastStreak == gathered.GreatestStreak) {
    table.LosingStreak.fill(gathered.LeastStreak);
    return;
  }
  std::vector<std::int32_t> streaks(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) streaks[i] = records[i].LongestLosingStreak;
  table.LosingStreak = TableRow(NearestRankValuesBetween(std::span<const std::int32_t>(streaks),
                                                         std::span<const int>(kTablePercents), gathered.LeastStreak,
                                                         gathered.GreatestStreak),
                                0);
}

}  // namespace

TRunStatistics ComputeRunStatistics(std::span<const TRunRecord> records, const TSimulationParams& params,
                                    const TSimulationResult& result) {
  if (records.empty()) throw std::invalid_argument("statistics need at least one run");
  const auto deposit = static_cast<double>(params.Deposit);
  const TGathered gathered = Gather(records, deposit);
  TRunStatistics statistics;
  statistics.RiskOfRuinInterval = WilsonInterval(result.RuinedRuns, result.RunsCompleted);
  statistics.EndingBalance = EndingBalanceStatistics(gathered, records.size(), deposit, result, statistics.Percentiles);
  statistics.MaxDrawdown = DrawdownStatistics(gathered, records.size(), statistics.Percentiles);
  CountTableRows(records, gathered, statistics.Percentiles);
  statistics.RuinTrade = RuinTradeStatistics(gathered);
  statistics.RuinedAtOrAboveDeposit = gathered.RuinedAtOrAboveDeposit;
  return statistics;
}

}  // namespace quorvan
