/*
 * Stores the balances of the first runs in a table with one column per kept trade number, and
 * derives percentile bands and single paths from it. The constructor fixes the trade numbers, the
 * number of runs kept and the size of the table. TradeBalances then fills in the trades played,
 * and RunEnded fills the columns after a run's last trade, so that a completed run has a value in
 * every column. Bands and Paths read the table together with the run records, and so must be
 * called before TakeRecords empties those.
 */
#include "statistics/EquityFan.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "statistics/BandSelector.h"
#include "statistics/PrefaultedMemory.h"

namespace quorvan {
namespace {

// In the order of the percentile members of TEquityBand, which Bands fills by position.
constexpr std::array<int, 5> kBandPercents = {5, 25, 50, 75, 95};

}  // namespace

TEquityFanRecorder::TEquityFanRecorder(const TSimulationParams& params, std::int64_t balanceBudget,
                                       std::int32_t maxRuns)
    : records_(params.NumRuns),
      deposit_(static_cast<double>(params.Deposit)),
      numTrades_(std::max(params.NumTrades, 0)) {
  // Counted in 64 bits: a stride of nearly 2^31 / kMaxTradeNumbers still
  // reaches the largest run length.
  stride_ = static_cast<std::int32_t>((std::int64_t{numTrades_} + kMaxTradeNumbers - 1) / kMaxTradeNumbers);
  // A run length of 0 would give a stride of 0, by which ColumnOf would divide.
  stride_ = std::max(stride_, 1);
  for (std::int64_t trade = 0; trade < numTrades_; trade += stride_) {
    tradeNumbers_.push_back(static_cast<std::int32_t>(trade));
  }
  // The loop stops short of the run length, so this adds it exactly once even when it is no
  // multiple of the stride. 25,000 trades give stride 3 and the numbers 0, 3, ..., 24,999 and
  // 25,000.
  tradeNumbers_.push_back(numTrades_);
  if (numTrades_ == 0) tradeNumbers_.resize(1);
  rowSize_ = tradeNumbers_.size() - 1;

  // The budget counts balances, not bytes: with 8,334 columns, 20,000,000 balances hold 2,399
  // whole runs. Without columns there is nothing to divide by and memory sets no limit.
  const std::int64_t fitting = rowSize_ == 0 ? params.NumRuns : balanceBudget / static_cast<std::int64_t>(rowSize_);
  fanRuns_ = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::min<std::int64_t>(fitting, maxRuns), 0, std::max(params.NumRuns, 0)));
  const std::size_t kept = static_cast<std::size_t>(fanRuns_) * rowSize_;
  balances_ = std::make_unique_for_overwrite<double[]>(kept);
  // Every balance kept is written as the runs are played, column by column
  // across the runs: mapped in one call instead of a fault for every 4 KB.
  Prefault(balances_.get(), kept * sizeof(double));
}

std::int64_t TEquityFanRecorder::ColumnOf(std::int32_t trade) const {
  // Tested before the stride, since the last column may follow the one before it by less than a
  // stride. At stride 3 and 25,000 trades, trade 3 is column 0, trade 24,999 is column 8,332 and
  // trade 25,000 is column 8,333.
  if (trade == numTrades_) return static_cast<std::int64_t>(rowSize_) - 1;
  if (trade % stride_ != 0) return -1;
  return trade / stride_ - 1;
}

// `firstTrade` is the number of trades before this block: balances[i] is the balance after trade
// firstTrade + i + 1.
void TEquityFanRecorder::TradeBalances(std::int32_t index, std::int32_t firstTrade, std::span<const double> balances) {
  if (index < 0 || index >= fanRuns_) return;
  if (stride_ == 1) {
    const std::size_t first = static_cast<std::size_t>(std::max(firstTrade, 0));
    // At stride 1 the column is the trade less one, so the block is copied without ColumnOf. The
    // inner min keeps the unsigned subtraction from wrapping when the block starts past the last
    // column.
    const std::size_t count = std::min(balances.size(), rowSize_ - std::min(rowSize_, first));
    for (std::size_t i = 0; i < count; ++i) At(first + i, index) = balances[i];
    return;
  }
  for (std::size_t i = 0; i < balances.size(); ++i) {
    const std::int64_t column = ColumnOf(static_cast<std::int32_t>(firstTrade + static_cast<std::int64_t>(i) + 1));
    if (column >= 0) At(static_cast<std::size_t>(column), index) = balances[i];
  }
}

void TEquityFanRecorder::RunEnded(std::int32_t index, const TRunRecord& record) {
  records_.RunEnded(index, record);
  if (index >= fanRuns_) return;
  // A ruined run stays at its balance at ruin for the rest of the trades.
  for (std::size_t column = 0; column < rowSize_; ++column) {
    // Needed for every run that stops early, as the table starts uninitialised. At stride 3 a run
    // that ended at trade 7 keeps its columns for 3 and 6 and gets its ending balance from 9 on.
    if (tradeNumbers_[column + 1] > record.Trades) At(column, index) = record.EndingBalance;
  }
}

std::int32_t TEquityFanRecorder::FanRunsCompleted() const {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(records_.Records().size(), static_cast<std::size_t>(fanRuns_)));
}

std::vector<TEquityBand> TEquityFanRecorder::Bands() const {
  const auto runs = static_cast<std::size_t>(FanRunsCompleted());
  if (runs == 0) throw std::invalid_argument("an equity fan needs at least one run");
  const std::span<const TRunRecord> records = records_.Records().first(runs);
  const std::int32_t lastPlayed = std::ranges::max(records, {}, &TRunRecord::Trades).Trades;

  std::vector<TEquityBand> bands;
  bands.reserve(tradeNumbers_.size() + 1);
  bands.push_back({0, deposit_, deposit_, deposit_, deposit_, deposit_});
  TBandSelector selector;
  const auto bandOf = [&selector](std::int32_t trade, std::span<const double> balances) {
    std::array<double, kBandPercents.size()> p{};
    selector.Select(balances, kBandPercents, p);
    return TEquityBand{trade, p[0], p[1], p[2], p[3], p[4]};
  };
  for (std::size_t column = 0; column < rowSize_; ++column) {
    const std::int32_t trade = tradeNumbers_[column + 1];
    // True at most once, since the band added here has lastPlayed as its trade. If the longest run
    // ended at trade 7 with stride 3, the bands go 0, 3, 6, 7, 9.
    if (bands.back().Trade < lastPlayed && lastPlayed < trade) {
      // Every run has ended by the last trade any of them made.
      std::vector<double> ending;
      ending.reserve(runs);
      for (const TRunRecord& record : records) ending.push_back(record.EndingBalance);
      bands.push_back(bandOf(lastPlayed, ending));
    }
    // Only the first `runs` cells of the column are read; those of runs not yet completed may hold
    // no value.
    bands.push_back(
        bandOf(trade, std::span<const double>(&balances_[column * static_cast<std::size_t>(fanRuns_)], runs)));
  }
  return bands;
}

std::vector<TEquityPath> TEquityFanRecorder::Paths(std::int32_t count) const {
  const std::span<const TRunRecord> records = records_.Records();
  const std::int32_t runs = std::min(std::max(count, 0), FanRunsCompleted());
  std::vector<TEquityPath> paths(static_cast<std::size_t>(runs));
  for (std::int32_t run = 0; run < runs; ++run) {
    const TRunRecord& record = records[static_cast<std::size_t>(run)];
    TEquityPath& path = paths[static_cast<std::size_t>(run)];
    path.Ruined = record.Ruined;
    path.Points.push_back({0, deposit_});
    for (std::size_t column = 0; column < rowSize_ && tradeNumbers_[column + 1] <= record.Trades; ++column) {
      path.Points.push_back({tradeNumbers_[column + 1], At(column, run)});
    }
    // A ruin between two trade numbers still ends the path where it came.
    if (record.Trades > 0 && path.Points.back().Trade != record.Trades) {
      // Skipped when the last trade is itself a trade number, which would repeat the point.
      path.Points.push_back({record.Trades, record.EndingBalance});
    }
  }
  return paths;
}

}  // namespace quorvan
