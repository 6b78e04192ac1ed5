#pragma once
// What one trade puts at stake, worked out from the inputs rather than from
// the runs: the edge of one lot, the Kelly fraction of the two-outcome
// strategy, and the share of the balance the sizing mode risks on the first
// trade, beside the share its rule aims at.
//
// The win probability is the generator's own (TradeWinProbability), the one
// the exact risk of ruin uses, so that the edge and Kelly describe the trades
// the engine actually plays. A lot risks AvgLoss: a losing trade of n lots
// takes n × AvgLoss (times the amount factor in standard lots), the engine's
// own wrapping product.
//
// For a trade list the same figures come from its entries, each drawn alike:
// the chance of an entry above zero, their mean, the Kelly fraction of the
// list (exact/Kelly.h), and a lot risking the list's largest loss.

#include <cstdint>
#include <optional>
#include <string>

#include "simulation/SimulationParams.h"
#include "simulation/TradeList.h"

namespace quorvan {

struct TTradeRisk {
  // The chance that one trade wins.
  double WinProbability = 0.0;
  // p × AvgProfit − (1 − p) × AvgLoss: what one lot earns per trade on average.
  double EdgePerLot = 0.0;
  // The Kelly fraction f* = p − (1 − p) × AvgLoss ÷ AvgProfit in percent of
  // the balance, the fixed fraction that maximises the growth of the
  // balance; 0 or below when the strategy has no edge. Empty, with the
  // reason in KellyReason, when a win gains nothing or a loss loses nothing.
  std::optional<double> KellyPercent;
  std::string KellyReason;
  // The lots of the first trade before and after the two bounds (MaxLots,
  // then 1); they differ when the lot limits bind at the deposit. Both 1 for
  // one lot per trade, and for a zero lot divisor, which no trade gets past.
  std::int32_t LotsByRule = 1;
  std::int32_t FirstTradeLots = 1;
  // The loss of the first trade in percent of the deposit; empty for a
  // deposit of 0 or less, or a zero lot divisor.
  std::optional<double> FirstTradePercent;
  // With a trade list: what a lot risks is its largest loss, not AvgLoss.
  bool RisksLargestLoss = false;
  // FirstTradePercent ÷ KellyPercent, when both are and Kelly is above 0.
  std::optional<double> KellyMultiple;
  // For the modes that size by the balance: AvgLoss ÷ PerLot in percent, the
  // share the rule risks at any balance where the lot limits and the
  // truncation do not bind (ten times both in standard lots). Empty for one
  // lot per trade or a PerLot of 0.
  std::optional<double> RulePercent;

  // With a trade list: the share of the balance the Kelly bet loses when a
  // trade loses the list's average loss rather than its largest,
  // KellyPercent × average loss ÷ largest loss.
  std::optional<double> KellyAtAverageLossPercent;
  // For a mode that switches to standard lots (Automatic), at a balance of
  // exactly Switch: the mini lots its first rule would trade, the standard
  // lots the switched rule trades instead (each ten mini lots), and the
  // share of the balance those risk; empty for the other modes, a deposit
  // at or above Switch, a zero lot divisor, and where the standard lots come
  // to as many mini lots as the first rule trades (no jump).
  struct TSwitchJump {
    std::int32_t Balance = 0;
    std::int32_t MiniLotsBefore = 1;
    std::int32_t StandardLotsAfter = 1;
    double PercentAfter = 0.0;
  };
  std::optional<TSwitchJump> SwitchJump;

  [[nodiscard]] bool LotLimitsBind() const { return LotsByRule != FirstTradeLots; }
  // Whether a lot earns on average: by the Kelly fraction where it is
  // defined, by the edge where it is not, so that a strategy that never
  // loses but wins something has an edge though Kelly has no answer for it.
  [[nodiscard]] bool HasEdge() const { return KellyPercent ? *KellyPercent > 0.0 : EdgePerLot > 0.0; }
};

// `tradeList` may be null: the two outcomes.
[[nodiscard]] TTradeRisk ComputeTradeRisk(const TSimulationParams& params, TSizingMode mode,
                                          const TTradeList* tradeList = nullptr);

}  // namespace quorvan
