#pragma once
// What a trade list says by itself, before any run: its size, win rate, mean
// and median (by nearest rank, as every percentile here), largest win and
// loss, and profit factor, amounts in currency per lot.

#include <cstdint>
#include <optional>

#include "simulation/TradeList.h"

namespace quorvan {

struct TTradeListSummary {
  std::int64_t Trades = 0;
  // Percent of the entries above zero.
  double WinRatePercent = 0.0;
  // TradeListMean: the expected profit of one trade of one lot.
  double Mean = 0.0;
  double Median = 0.0;
  // Empty when the list has no entry above zero, or none below.
  std::optional<double> LargestWin;
  std::optional<double> LargestLoss;
  // The sum of the wins over the sum of the losses; empty without losses.
  std::optional<double> ProfitFactor;
};

// `list` must hold at least one entry (std::invalid_argument otherwise).
[[nodiscard]] TTradeListSummary SummarizeTradeList(const TTradeList& list);

}  // namespace quorvan
