/*
 * Works out a trade list's figures in whole ticks, with wins and losses summed apart, and divides
 * by the list's scale only when an amount is stored.
 */
#include "statistics/TradeListSummary.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <vector>

#include "simulation/ExtendedArithmetic.h"
#include "simulation/Int128.h"
#include "statistics/Percentile.h"

namespace quorvan {
namespace {

// ticks ÷ divisor as a double: a whole quotient, exact in extended
// precision, and the fraction the remainder leaves.
double InCurrency(TInt128 ticks, std::int64_t divisor) {
  // Both parts take the sign of ticks, so −1234 over 100 splits into −12 and −34 and rejoins as
  // −12.34.
  const TInt128 whole = ticks / divisor;
  const TInt128 rest = ticks % divisor;
  return StoreAsDouble(static_cast<Extended>(whole) + static_cast<Extended>(rest) / static_cast<Extended>(divisor));
}

}  // namespace

TTradeListSummary SummarizeTradeList(const TTradeList& list) {
  if (list.Ticks.empty()) throw std::invalid_argument("a summary needs at least one trade");
  const std::int64_t scale = list.Scale();
  TTradeListSummary summary;
  summary.Trades = static_cast<std::int64_t>(list.Ticks.size());

  TInt128 wins = 0;
  TInt128 losses = 0;
  for (const std::int64_t entry : list.Ticks) {
    if (entry > 0) {
      wins += entry;
    } else {
      // Zero entries land here too, so losses stays 0 unless some entry is below zero.
      losses -= entry;
    }
  }
  summary.WinRatePercent =
      StoreAsDouble(static_cast<Extended>(WinningTrades(list)) * 100 / static_cast<Extended>(summary.Trades));
  summary.Mean = TradeListMean(list);

  constexpr std::array<int, 1> kMedian = {50};
  // The nearest rank picks an entry, not a midpoint: 10, 20, 30, 40 give 20.
  summary.Median = InCurrency(NearestRankValues(std::span<const std::int64_t>(list.Ticks), std::span<const int>(kMedian))[0], scale);
  const auto [lowest, highest] = std::minmax_element(list.Ticks.begin(), list.Ticks.end());
  if (*highest > 0) summary.LargestWin = InCurrency(*highest, scale);
  // The loss keeps its minus sign.
  if (*lowest < 0) summary.LargestLoss = InCurrency(*lowest, scale);
  // Both sums are in ticks, so the scale cancels: 300 won against 200 lost gives 1.5.
  if (losses > 0) summary.ProfitFactor = StoreAsDouble(static_cast<Extended>(wins) / static_cast<Extended>(losses));
  return summary;
}

}  // namespace quorvan
