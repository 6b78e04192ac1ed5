#pragma once
// What the statistics of the runs read from their records, gathered as the
// records arrive: the ending balances and largest drawdowns in columns, the
// least and greatest of each, the ruin and goal trades, and the counts the
// summary needs. A call that wants only the statistics keeps these 16 bytes
// a run instead of every run's whole record.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "simulation/RunRecord.h"

namespace quorvan {

class TRunColumns {
public:
  // Room for `runs` records; `deposit` is what "below the deposit" means.
  TRunColumns(std::size_t runs, double deposit);

  // The next run's record; at most `runs` of them.
  void Add(const TRunRecord& record);

  [[nodiscard]] std::size_t Runs() const { return runs_; }
  [[nodiscard]] double Deposit() const { return deposit_; }
  [[nodiscard]] std::span<const double> Balances() const { return {balances_.get(), runs_}; }
  [[nodiscard]] std::span<const double> Drawdowns() const { return {drawdowns_.get(), runs_}; }
  // Every run's longest losing streak, kept only once two runs differ:
  // empty while every streak is LeastStreak().
  [[nodiscard]] std::span<const std::int32_t> Streaks() const { return streaks_; }
  [[nodiscard]] std::span<const std::int32_t> RuinTrades() const { return ruinTrades_; }
  [[nodiscard]] std::span<const std::int32_t> GoalTrades() const { return goalTrades_; }
  [[nodiscard]] double LeastBalance() const { return leastBalance_; }
  [[nodiscard]] double GreatestBalance() const { return greatestBalance_; }
  [[nodiscard]] double LeastDrawdown() const { return leastDrawdown_; }
  [[nodiscard]] double GreatestDrawdown() const { return greatestDrawdown_; }
  [[nodiscard]] std::int32_t LeastStreak() const { return leastStreak_; }
  [[nodiscard]] std::int32_t GreatestStreak() const { return greatestStreak_; }
  [[nodiscard]] std::size_t BelowDeposit() const { return belowDeposit_; }
  [[nodiscard]] std::int32_t RuinedAtOrAboveDeposit() const { return ruinedAtOrAboveDeposit_; }

private:
  std::size_t capacity_;
  double deposit_;
  std::unique_ptr<double[]> balances_;
  std::unique_ptr<double[]> drawdowns_;
  std::vector<std::int32_t> streaks_;
  std::vector<std::int32_t> ruinTrades_;
  std::vector<std::int32_t> goalTrades_;
  std::size_t runs_ = 0;
  double leastBalance_ = 0.0;
  double greatestBalance_ = 0.0;
  double leastDrawdown_ = 0.0;
  double greatestDrawdown_ = 0.0;
  std::int32_t leastStreak_ = 0;
  std::int32_t greatestStreak_ = 0;
  std::size_t belowDeposit_ = 0;
  std::int32_t ruinedAtOrAboveDeposit_ = 0;
};

}  // namespace quorvan
