/*
 * Splits each run's record into columns as it arrives and keeps the extremes and counts up to date
 * beside them, so that the statistics need no further pass to find these.
 */
#include "statistics/RunColumns.h"

#include <algorithm>
#include <stdexcept>

#include "statistics/PrefaultedMemory.h"

namespace quorvan {

// The arrays start uninitialized; Balances() and Drawdowns() span only the first runs_ entries,
// which Add has written.
TRunColumns::TRunColumns(std::size_t runs, double deposit)
    : capacity_(runs),
      deposit_(deposit),
      balances_(std::make_unique_for_overwrite<double[]>(runs)),
      drawdowns_(std::make_unique_for_overwrite<double[]>(runs)) {
  Prefault(balances_.get(), runs * sizeof(double));
  Prefault(drawdowns_.get(), runs * sizeof(double));
}

void TRunColumns::Add(const TRunRecord& record) {
  if (runs_ == capacity_) throw std::logic_error("more runs than the columns have room for");
  const double balance = record.EndingBalance;
  const double drawdown = record.MaxDrawdown;
  const std::int32_t streak = record.LongestLosingStreak;
  // The first run sets the extremes; the initial zeros would otherwise stand as a least balance no
  // run had.
  if (runs_ == 0) {
    leastBalance_ = greatestBalance_ = balance;
    leastDrawdown_ = greatestDrawdown_ = drawdown;
    leastStreak_ = greatestStreak_ = streak;
  }
  balances_[runs_] = balance;
  drawdowns_[runs_] = drawdown;
  leastBalance_ = std::min(leastBalance_, balance);
  greatestBalance_ = std::max(greatestBalance_, balance);
  leastDrawdown_ = std::min(leastDrawdown_, drawdown);
  greatestDrawdown_ = std::max(greatestDrawdown_, drawdown);
  // The runs before the first streak that differs all had the first one.
  if (streaks_.empty() && streak != leastStreak_) {
    streaks_.reserve(capacity_);
    // For streaks 4, 4, 6 the third call fills in 4, 4 and then appends 6. leastStreak_ still
    // holds the common value here, so it may be updated only afterwards.
    streaks_.assign(runs_, leastStreak_);
  }
  if (!streaks_.empty()) streaks_.push_back(streak);
  leastStreak_ = std::min(leastStreak_, streak);
  greatestStreak_ = std::max(greatestStreak_, streak);
  belowDeposit_ += balance < deposit_ ? 1 : 0;
  if (record.Ruined) {
    ruinTrades_.push_back(record.Trades);
    if (balance >= deposit_) ++ruinedAtOrAboveDeposit_;
  }
  if (record.GoalTrade > 0) goalTrades_.push_back(record.GoalTrade);
  // Counted last, as runs_ is the index of this run's slot above.
  ++runs_;
}

}  // namespace quorvan
