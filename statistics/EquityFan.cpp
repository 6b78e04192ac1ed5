#include "statistics/EquityFan.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "statistics/Percentile.h"

namespace quorvan {
namespace {

constexpr std::array<int, 5> kBandPercents = {5, 25, 50, 75, 95};

// Trade numbers gathered from the rows at once: the rows are read a few
// cache lines at a time instead of one value per row and trade number.
constexpr std::size_t kColumnsAtOnce = 32;

}  // namespace

TEquityFanRecorder::TEquityFanRecorder(const TSimulationParams& params, std::int64_t balanceBudget)
    : records_(params.NumRuns), deposit_(static_cast<double>(params.Deposit)), numTrades_(std::max(params.NumTrades, 0)) {
  // Counted in 64 bits: a stride of nearly 2^31 / kMaxTradeNumbers still
  // reaches the largest run length.
  stride_ = static_cast<std::int32_t>((std::int64_t{numTrades_} + kMaxTradeNumbers - 1) / kMaxTradeNumbers);
  stride_ = std::max(stride_, 1);
  for (std::int64_t trade = 0; trade < numTrades_; trade += stride_) {
    tradeNumbers_.push_back(static_cast<std::int32_t>(trade));
  }
  tradeNumbers_.push_back(numTrades_);
  if (numTrades_ == 0) tradeNumbers_.resize(1);
  rowSize_ = tradeNumbers_.size() - 1;

  const std::int64_t fitting = rowSize_ == 0 ? params.NumRuns : balanceBudget / static_cast<std::int64_t>(rowSize_);
  fanRuns_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(fitting, 0, std::max(params.NumRuns, 0)));
  // Only the address space is taken here; the pages are touched run by run.
  balances_.reserve(static_cast<std::size_t>(fanRuns_) * rowSize_);
}

std::int64_t TEquityFanRecorder::ColumnOf(std::int32_t trade) const {
  if (trade == numTrades_) return static_cast<std::int64_t>(rowSize_) - 1;
  if (trade % stride_ != 0) return -1;
  return trade / stride_ - 1;
}

std::span<double> TEquityFanRecorder::Row(std::int32_t run) {
  const std::size_t end = (static_cast<std::size_t>(run) + 1) * rowSize_;
  if (balances_.size() < end) balances_.resize(end, 0.0);
  return std::span<double>(balances_).subspan(static_cast<std::size_t>(run) * rowSize_, rowSize_);
}

std::span<const double> TEquityFanRecorder::Row(std::int32_t run) const {
  return std::span<const double>(balances_).subspan(static_cast<std::size_t>(run) * rowSize_, rowSize_);
}

void TEquityFanRecorder::TradeBalances(std::int32_t index, std::int32_t firstTrade, std::span<const double> balances) {
  if (index < 0 || index >= fanRuns_) return;
  const std::span<double> row = Row(index);
  if (stride_ == 1) {
    const std::size_t room = row.size() - std::min(row.size(), static_cast<std::size_t>(firstTrade));
    std::copy_n(balances.begin(), std::min(balances.size(), room), row.begin() + firstTrade);
    return;
  }
  for (std::size_t i = 0; i < balances.size(); ++i) {
    const std::int64_t column = ColumnOf(static_cast<std::int32_t>(firstTrade + static_cast<std::int64_t>(i) + 1));
    if (column >= 0) row[static_cast<std::size_t>(column)] = balances[i];
  }
}

void TEquityFanRecorder::RunEnded(std::int32_t index, const TRunRecord& record) {
  records_.RunEnded(index, record);
  if (index >= fanRuns_) return;
  // A ruined run stays at its balance at ruin for the rest of the trades.
  const std::span<double> row = Row(index);
  for (std::size_t column = 0; column < rowSize_; ++column) {
    if (tradeNumbers_[column + 1] > record.Trades) row[column] = record.EndingBalance;
  }
}

std::int32_t TEquityFanRecorder::FanRunsCompleted() const {
  return static_cast<std::int32_t>(std::min<std::size_t>(records_.Records().size(), static_cast<std::size_t>(fanRuns_)));
}

std::vector<TEquityBand> TEquityFanRecorder::Bands() const {
  const auto runs = static_cast<std::size_t>(FanRunsCompleted());
  if (runs == 0) throw std::invalid_argument("an equity fan needs at least one run");
  std::vector<TEquityBand> bands;
  bands.reserve(tradeNumbers_.size());
  bands.push_back({0, deposit_, deposit_, deposit_, deposit_, deposit_});

  std::vector<std::vector<double>> columns(std::min(kColumnsAtOnce, rowSize_), std::vector<double>(runs));
  for (std::size_t first = 0; first < rowSize_; first += kColumnsAtOnce) {
    const std::size_t count = std::min(kColumnsAtOnce, rowSize_ - first);
    for (std::size_t run = 0; run < runs; ++run) {
      const double* const row = balances_.data() + run * rowSize_ + first;
      for (std::size_t c = 0; c < count; ++c) columns[c][run] = row[c];
    }
    for (std::size_t c = 0; c < count; ++c) {
      const std::vector<double> p = NearestRankValues(std::span<const double>(columns[c]), std::span<const int>(kBandPercents));
      bands.push_back({tradeNumbers_[first + c + 1], p[0], p[1], p[2], p[3], p[4]});
    }
  }
  return bands;
}

std::vector<TEquityPath> TEquityFanRecorder::Paths(std::int32_t count) const {
  const std::span<const TRunRecord> records = records_.Records();
  const std::int32_t runs = std::min(std::max(count, 0), FanRunsCompleted());
  std::vector<TEquityPath> paths(static_cast<std::size_t>(runs));
  for (std::int32_t run = 0; run < runs; ++run) {
    const TRunRecord& record = records[static_cast<std::size_t>(run)];
    const std::span<const double> row = Row(run);
    TEquityPath& path = paths[static_cast<std::size_t>(run)];
    path.Ruined = record.Ruined;
    path.Points.push_back({0, deposit_});
    for (std::size_t column = 0; column < rowSize_ && tradeNumbers_[column + 1] <= record.Trades; ++column) {
      path.Points.push_back({tradeNumbers_[column + 1], row[column]});
    }
    // A ruin between two trade numbers still ends the path where it came.
    if (record.Trades > 0 && path.Points.back().Trade != record.Trades) {
      path.Points.push_back({record.Trades, record.EndingBalance});
    }
  }
  return paths;
}

}  // namespace quorvan
