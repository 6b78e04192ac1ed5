#pragma once
// The risk of ruin as it builds up over a run: for each trade t from 1 to
// NumTrades, the percent of all runs carried out that were ruined at or
// before trade t. Its last point is the risk of ruin over those runs.

#include <cstdint>
#include <span>
#include <vector>

#include "simulation/RunRecord.h"

namespace quorvan {

class TRuinCurve {
public:
  // At least one record (std::invalid_argument otherwise). Holds only the
  // trade numbers of the ruined runs, so a run length of billions of trades
  // costs no memory until the points are visited.
  TRuinCurve(std::span<const TRunRecord> records, std::int32_t numTrades);

  // Trades in the curve: NumTrades, or none when that is 0 or less.
  [[nodiscard]] std::int32_t Trades() const { return trades_; }

  // The percent of the runs ruined at or before `trade`.
  [[nodiscard]] double RuinedPercentAt(std::int32_t trade) const;

  // Calls visit(trade, ruinedPercent) for trade = 1 .. Trades(), in order.
  template <typename Visit>
  void ForEachPoint(Visit&& visit) const {
    std::size_t ruinedSoFar = 0;
    // Counted in 64 bits so that a curve up to the largest trade count ends.
    for (std::int64_t trade = 1; trade <= trades_; ++trade) {
      while (ruinedSoFar < ruinTrades_.size() && ruinTrades_[ruinedSoFar] <= trade) ++ruinedSoFar;
      visit(static_cast<std::int32_t>(trade), RuinedPercent(ruinedSoFar));
    }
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
