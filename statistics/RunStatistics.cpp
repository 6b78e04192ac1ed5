/*
 * Turns the columns of the runs into the summary figures and the percentile table. Ending balances
 * and drawdowns are each ranked once for both: the percents of the summary and of the table go
 * into one request, and the answers are split by position. The helpers therefore return their part
 * of the summary and write their rows into the table passed to them. The mean and the interval of
 * the risk of ruin come from the simulation's result instead of the columns, so both arguments
 * have to describe the same runs.
 */
#include "statistics/RunStatistics.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "simulation/ExtendedArithmetic.h"
#include "statistics/Percentile.h"

namespace quorvan {
namespace {

// count × 100 ÷ total in percent, formed as the risk of ruin is.
double PercentOf(std::size_t count, std::size_t total) {
  // The total must not be 0; ComputeRunStatistics turns away empty columns before this is reached.
  return StoreAsDouble(static_cast<Extended>(count) * 100 / static_cast<Extended>(total));
}

// The percentiles of the summary, then those of the table, in one selection.
constexpr std::array<int, 7> kSummaryPercents = {0, 5, 25, 50, 75, 95, 100};

// The summary's percents come first, so the table's answers begin at summary.size(). Percents that
// occur in both lists, such as 50, are simply asked for twice.
std::vector<int> SummaryAndTablePercents(std::span<const int> summary) {
  std::vector<int> percents(summary.begin(), summary.end());
  percents.insert(percents.end(), kTablePercents.begin(), kTablePercents.end());
  return percents;
}

// Copies the table's answers out of a combined selection, where `first` is the number of summary
// percents ahead of them; `at` must hold a full row from there on.
template <typename T>
TPercentileRow<T> TableRow(const std::vector<T>& at, std::size_t first) {
  TPercentileRow<T> row{};
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = at[first + i];
  return row;
}

// Of a run that ended on `balance`, as the return of the average balance is
// formed.
double RunReturnPercent(double balance, double deposit) {
  // A balance of 12,500 on a deposit of 10,000 gives 2,500 × 100 ÷ 10,000 = 25. The deposit is the
  // divisor, and the caller comes here only when it is above 0.
  const Extended gain = (static_cast<Extended>(balance) - static_cast<Extended>(deposit)) * 100;
  return StoreAsDouble(gain / static_cast<Extended>(deposit));
}

TEndingBalanceStatistics EndingBalanceStatistics(const TRunColumns& columns, double deposit,
                                                 const TSimulationResult& result, TPercentileTable& table) {
  // 16 percents in all: positions 0 to 6 of `at` answer the summary in the order of
  // kSummaryPercents, 7 to 15 the table. The fixed indices below depend on that order.
  const std::vector<int> percents = SummaryAndTablePercents(kSummaryPercents);
  const std::vector<double> at = NearestRankValuesBetween(columns.Balances(), std::span<const int>(percents),
                                                          columns.LeastBalance(), columns.GreatestBalance());

  TEndingBalanceStatistics statistics;
  // Divides the sum the simulation kept, so no second summation of the balances can round
  // differently from it.
  statistics.Mean = StoreAsDouble(
      CheckedDivide(static_cast<Extended>(result.BalanceSum), static_cast<Extended>(result.RunsCompleted)));
  statistics.Min = at[0];
  statistics.P5 = at[1];
  statistics.P25 = at[2];
  statistics.Median = at[3];
  statistics.P75 = at[4];
  statistics.P95 = at[5];
  statistics.Max = at[6];
  statistics.BelowDepositPercent = PercentOf(columns.BelowDeposit(), columns.Runs());
  if (deposit != 0.0) {
    const auto base = static_cast<Extended>(deposit);
    statistics.MedianReturnPercent = StoreAsDouble((static_cast<Extended>(statistics.Median) - base) * 100 / base);
  }

  table.EndingBalance = TableRow(at, kSummaryPercents.size());
  // A run's return rises with its balance over a deposit above zero, so the
  // return at a rank is that of the balance at the rank.
  if (deposit > 0.0) {
    // Only nine returns are worked out, one for each balance already ranked, instead of one for
    // every run. For a negative deposit the order would turn round, which is why the row is then
    // left empty.
    TPercentileRow<double> returns{};
    for (std::size_t i = 0; i < returns.size(); ++i) returns[i] = RunReturnPercent(table.EndingBalance[i], deposit);
    table.ReturnPercent = returns;
  }
  return statistics;
}

TDrawdownStatistics DrawdownStatistics(const TRunColumns& columns, TPercentileTable& table) {
  // Ranked as fractions; scaling by 100 keeps the order.
  constexpr std::array<int, 3> kPercents = {50, 95, 100};
  // Positions 0 to 2 are the summary's median, P95 and maximum; the table's row starts at 3. A
  // fraction of 0.25 is reported as 25.
  const std::vector<int> percents = SummaryAndTablePercents(kPercents);
  const std::vector<double> at = NearestRankValuesBetween(columns.Drawdowns(), std::span<const int>(percents),
                                                          columns.LeastDrawdown(), columns.GreatestDrawdown());
  const TPercentileRow<double> fractions = TableRow(at, kPercents.size());
  for (std::size_t i = 0; i < fractions.size(); ++i) table.MaxDrawdownPercent[i] = 100.0 * fractions[i];
  return {100.0 * at[0], 100.0 * at[1], 100.0 * at[2]};
}

std::optional<TRuinTradeStatistics> RuinTradeStatistics(const TRunColumns& columns) {
  if (columns.RuinTrades().empty()) return std::nullopt;
  // Listed in the order of the result's fields, median before P5 and P95, because the values are
  // handed over by position.
  constexpr std::array<int, 3> kPercents = {50, 5, 95};
  const std::vector<std::int32_t> at = NearestRankValues(columns.RuinTrades(), std::span<const int>(kPercents));
  return TRuinTradeStatistics{at[0], at[1], at[2]};
}

void CountTableRows(const TRunColumns& columns, TPercentileTable& table) {
  if (!columns.GoalTrades().empty()) {
    // Only the table's percents were asked for, so its row starts at 0. The ranks are over the
    // runs that reached the goal, not over all runs.
    table.GoalTrade = TableRow(NearestRankValues(columns.GoalTrades(), std::span<const int>(kTablePercents)), 0);
  }
  // Every rank of values that are all the same is that value: the two
  // outcomes' streaks are all 0, and only a trade list's are gathered.
  if (columns.LeastStreak() == columns.GreatestStreak()) {
    table.LosingStreak.fill(columns.LeastStreak());
    // Returning here also keeps Streaks() from being ranked while it is empty, which it is as long
    // as no two streaks differ.
    return;
  }
  table.LosingStreak = TableRow(NearestRankValuesBetween(columns.Streaks(), std::span<const int>(kTablePercents),
                                                         columns.LeastStreak(), columns.GreatestStreak()),
                                0);
}

}  // namespace

// Gathers the records into columns first, so both overloads share one calculation. An empty span
// passes through the loop and is refused by the other overload.
TRunStatistics ComputeRunStatistics(std::span<const TRunRecord> records, const TSimulationParams& params,
                                    const TSimulationResult& result) {
  TRunColumns columns(records.size(), static_cast<double>(params.Deposit));
  for (const TRunRecord& record : records) columns.Add(record);
  return ComputeRunStatistics(columns, result);
}

TRunStatistics ComputeRunStatistics(const TRunColumns& columns, const TSimulationResult& result) {
  if (columns.Runs() == 0) throw std::invalid_argument("statistics need at least one run");
  TRunStatistics statistics;
  statistics.RiskOfRuinInterval = WilsonInterval(result.RuinedRuns, result.RunsCompleted);
  statistics.EndingBalance = EndingBalanceStatistics(columns, columns.Deposit(), result, statistics.Percentiles);
  statistics.MaxDrawdown = DrawdownStatistics(columns, statistics.Percentiles);
  CountTableRows(columns, statistics.Percentiles);
  statistics.RuinTrade = RuinTradeStatistics(columns);
  statistics.RuinedAtOrAboveDeposit = columns.RuinedAtOrAboveDeposit();
  return statistics;
}

}  // namespace quorvan
