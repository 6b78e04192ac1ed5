#pragma once
// The risk of ruin as it builds up over a run: for each trade t from 1 to
// NumTrades, the percent of all runs carried out that were ruined at or
// before trade t. Its last point is the risk of ruin over those runs.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "simulation/RunRecord.h"

namespace quorvan {

class TRuinCurve {
public:
  // At least one record (std::invalid_argument otherwise). Holds only the
  // trade numbers of the ruined runs, so a run length of billions of trades
  // costs no memory of its own.
  TRuinCurve(std::span<const TRunRecord> records, std::int32_t numTrades);

  // Trades in the curve: NumTrades, or none when that is 0 or less.
  [[nodiscard]] std::int32_t Trades() const { return trades_; }

  // The percent of the runs ruined at or before `trade`.
  [[nodiscard]] double RuinedPercentAt(std::int32_t trade) const;
  // How many runs were, of Runs().
  [[nodiscard]] std::int32_t RuinedRunsAt(std::int32_t trade) const;
  [[nodiscard]] std::int32_t Runs() const { return runs_; }

  // The last trade at which the share changes: the latest trade of ruin, 0
  // when no run was ruined. From there to Trades() the share holds.
  [[nodiscard]] std::int32_t LastChange() const { return ruinTrades_.empty() ? 0 : ruinTrades_.back(); }

  // Calls visit(trade, ruinedPercent) for trade = 1 .. max(LastChange(), 1),
  // in order, and then once for Trades() when that lies past them: the
  // curve in full, as straight lines between its points draw it, without a
  // point for each trade of a long run after every ruin came. No points
  // when Trades() is 0.
  template <typename Visit>
  void ForEachPoint(Visit&& visit) const {
    if (trades_ == 0) return;
    const std::int32_t lastStep = std::max(LastChange(), 1);
    std::size_t ruinedSoFar = 0;
    // Counted in 64 bits so that a curve up to the largest trade count ends.
    for (std::int64_t trade = 1; trade <= lastStep; ++trade) {
      while (ruinedSoFar < ruinTrades_.size() && ruinTrades_[ruinedSoFar] <= trade) ++ruinedSoFar;
      visit(static_cast<std::int32_t>(trade), RuinedPercent(ruinedSoFar));
    }
    if (trades_ > lastStep) visit(trades_, RuinedPercent(ruinTrades_.size()));
  }

private:
  // ruined × 100 ÷ runs, formed exactly as the risk of ruin is.
  [[nodiscard]] double RuinedPercent(std::size_t ruined) const;

  std::int32_t trades_ = 0;
  std::int32_t runs_ = 0;
  // Ascending.
  std::vector<std::int32_t> ruinTrades_;
};

}  // namespace quorvan
