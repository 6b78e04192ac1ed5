#pragma once
// The balance by trade number over many runs, for the equity fan: the
// engine hands over the balance after each trade of the first runs that fit
// a memory budget, and from them come percentile bands per trade and a few
// whole paths. A run that is ruined stops trading, so for the trades after
// its ruin it counts at its balance at ruin, the balance it ends with.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "simulation/RunRecord.h"
#include "simulation/SimulationParams.h"
#include "statistics/RunRecorder.h"

namespace quorvan {

// The percentiles (nearest rank) of the balances after one trade number
// over the runs of the fan; trade 0 is the deposit.
struct TEquityBand {
  std::int32_t Trade = 0;
  double P5 = 0.0;
  double P25 = 0.0;
  double P50 = 0.0;
  double P75 = 0.0;
  double P95 = 0.0;

  friend bool operator==(const TEquityBand&, const TEquityBand&) = default;
};

struct TEquityPoint {
  std::int32_t Trade = 0;
  double Balance = 0.0;

  friend bool operator==(const TEquityPoint&, const TEquityPoint&) = default;
};

// One run's balance from the deposit at trade 0 to the trade it ended on
// (for a ruined run, its trade of ruin), at the fan's trade numbers.
struct TEquityPath {
  bool Ruined = false;
  std::vector<TEquityPoint> Points;
};

// Keeps every run's record, as TRunRecorder does, and the balances of the
// fan's runs: the first FanRuns() runs, at most `maxRuns` and as many as fit
// `balanceBudget` balances (all runs when they do). Each run is kept at the
// trade numbers 0, Stride(), 2 × Stride(), ... and at the run length; the
// stride is 1 up to kMaxTradeNumbers trades per run.
class TEquityFanRecorder final : public TRunObserver {
public:
  // 160 MB of balances at most.
  static constexpr std::int64_t kBalanceBudget = 20'000'000;
  static constexpr std::int32_t kMaxTradeNumbers = 10'000;
  // Percentiles over ten thousand runs are as sharp as a chart can show,
  // and their cost stays small beside a million runs played.
  static constexpr std::int32_t kMaxRuns = 10'000;

  // For params.NumRuns runs of params.NumTrades trades from params.Deposit.
  explicit TEquityFanRecorder(const TSimulationParams& params, std::int64_t balanceBudget = kBalanceBudget,
                              std::int32_t maxRuns = kMaxRuns);

  void RunEnded(std::int32_t index, const TRunRecord& record) override;
  [[nodiscard]] bool WantsTradeBalances(std::int32_t index) override { return index < fanRuns_; }
  void TradeBalances(std::int32_t index, std::int32_t firstTrade, std::span<const double> balances) override;

  [[nodiscard]] std::span<const TRunRecord> Records() const { return records_.Records(); }
  // Hands the records over, leaving none.
  [[nodiscard]] std::vector<TRunRecord> TakeRecords() { return records_.TakeRecords(); }
  // The runs whose balances are kept, of those expected.
  [[nodiscard]] std::int32_t FanRuns() const { return fanRuns_; }
  // Of those, the runs carried out.
  [[nodiscard]] std::int32_t FanRunsCompleted() const;
  [[nodiscard]] std::int32_t Stride() const { return stride_; }
  // The trade numbers of the fan, from 0 to the run length, ascending.
  [[nodiscard]] std::span<const std::int32_t> TradeNumbers() const { return tradeNumbers_; }

  // One band per trade number, over FanRunsCompleted() runs (at least one,
  // std::invalid_argument otherwise), and one at the last trade those runs
  // made when it falls between two trade numbers: where every run of the
  // fan was ruined early, the bands then end where the runs did instead of
  // leaving a chart to draw a straight line to the next trade number.
  [[nodiscard]] std::vector<TEquityBand> Bands() const;
  // The first `count` runs carried out (fewer when fewer are kept).
  [[nodiscard]] std::vector<TEquityPath> Paths(std::int32_t count) const;

private:
  // The column of the balance after `trade` (1-based), or -1 when that
  // trade is not one of the fan's trade numbers.
  [[nodiscard]] std::int64_t ColumnOf(std::int32_t trade) const;
  [[nodiscard]] double& At(std::size_t column, std::int32_t run) {
    return balances_[column * static_cast<std::size_t>(fanRuns_) + static_cast<std::size_t>(run)];
  }
  [[nodiscard]] double At(std::size_t column, std::int32_t run) const {
    return balances_[column * static_cast<std::size_t>(fanRuns_) + static_cast<std::size_t>(run)];
  }

  TRunRecorder records_;
  double deposit_ = 0.0;
  std::int32_t numTrades_ = 0;
  std::int32_t stride_ = 1;
  std::vector<std::int32_t> tradeNumbers_;
  // Balances kept per run: the trade numbers after trade 0.
  std::size_t rowSize_ = 0;
  std::int32_t fanRuns_ = 0;
  // Column by column, so that the balances after one trade number lie side
  // by side for its percentiles. Not initialised, but mapped up front: each
  // is written as the runs are played.
  std::unique_ptr<double[]> balances_;
};

}  // namespace quorvan
