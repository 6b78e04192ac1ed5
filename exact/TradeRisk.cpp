#include "exact/TradeRisk.h"

#include <algorithm>

#include "exact/ExactRuinRisk.h"
#include "exact/Kelly.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

// numerator × 100 ÷ denominator, for a denominator that is not 0.
double PercentOf(Extended numerator, Extended denominator) {
  return StoreAsDouble(numerator * 100 / denominator);
}

// The chance of a win, the edge and the Kelly fraction of a list's entries,
// and the largest loss in currency, which is what a lot risks.
Extended ListRisk(const TTradeList& list, TTradeRisk& risk) {
  risk.RisksLargestLoss = true;
  const auto [lowest, highest] = std::minmax_element(list.Ticks.begin(), list.Ticks.end());
  risk.WinProbability =
      StoreAsDouble(static_cast<Extended>(WinningTrades(list)) / static_cast<Extended>(list.Ticks.size()));
  risk.EdgePerLot = TradeListMean(list);
  if (*lowest >= 0) {
    risk.KellyReason = "no trade of the list loses";
  } else if (*highest <= 0) {
    risk.KellyReason = "no trade of the list wins";
  } else {
    risk.KellyPercent = StoreAsDouble(static_cast<Extended>(*KellyFraction(list)) * 100);
    Extended lossSum = 0;
    std::int64_t losses = 0;
    for (const auto tick : list.Ticks) {
      if (tick < 0) {
        lossSum -= static_cast<Extended>(tick);
        ++losses;
      }
    }
    // The mean of the losing entries over the largest: the Kelly bet scaled down.
    risk.KellyAtAverageLossPercent = StoreAsDouble(static_cast<Extended>(*risk.KellyPercent) * lossSum /
                                                   static_cast<Extended>(losses) / -static_cast<Extended>(*lowest));
  }
  return *lowest < 0 ? -static_cast<Extended>(*lowest) / static_cast<Extended>(list.Scale()) : Extended(0);
}

// The lots of `lots` at `balance`, bounded as the engine bounds them; empty
// for a zero lot divisor.
std::optional<std::int32_t> LotsAt(const TSimulationParams& params, const TLotRule& lots, std::int32_t balance) {
  const std::int32_t divisor = WrappingMultiply(params.PerLot, lots.PerLotFactor);
  if (divisor == 0) return std::nullopt;
  std::int32_t count = Low32(TruncateToInt64(static_cast<Extended>(balance) / divisor));
  if (count > params.MaxLots) count = params.MaxLots;
  if (count < 1) count = 1;
  return count;
}

// What a losing trade of `count` lots of `lots` takes: a list's amounts are
// not wrapped to 32 bits (TListTrades), the two outcomes' are.
Extended LossOf(const TSimulationParams& params, const TLotRule& lots, std::int32_t count, Extended listLoss,
                bool fromList) {
  return fromList ? static_cast<Extended>(static_cast<std::int64_t>(count) * lots.AmountFactor) * listLoss
                  : static_cast<Extended>(WrappingMultiply(WrappingMultiply(count, params.AvgLoss), lots.AmountFactor));
}

}  // namespace

TTradeRisk ComputeTradeRisk(const TSimulationParams& params, TSizingMode mode, const TTradeList* tradeList) {
  TTradeRisk risk;
  Extended loss = params.AvgLoss;
  if (tradeList != nullptr) {
    loss = ListRisk(*tradeList, risk);
  } else {
    const auto p = static_cast<Extended>(TradeWinProbability(params.PercWins));
    const Extended profit = params.AvgProfit;
    risk.WinProbability = static_cast<double>(p);
    risk.EdgePerLot = StoreAsDouble(p * profit - (1 - p) * loss);
    if (params.AvgLoss <= 0) {
      risk.KellyReason = "a losing trade loses nothing";
    } else if (params.AvgProfit <= 0) {
      risk.KellyReason = "a winning trade wins nothing";
    } else {
      risk.KellyPercent = StoreAsDouble((p - (1 - p) * loss / profit) * 100);
    }
  }

  // The first trade starts from the deposit: the switch rule, then the lots,
  // as the engine sizes it.
  const TSizingRule rule = SizingRule(mode);
  const TLotRule& lots = rule.Switches && params.Deposit >= params.Switch ? rule.SwitchedLots : rule.Lots;
  bool sized = true;
  if (!lots.OneLot) {
    const std::int32_t divisor = WrappingMultiply(params.PerLot, lots.PerLotFactor);
    if (divisor == 0) {
      sized = false;
    } else {
      risk.LotsByRule = Low32(TruncateToInt64(static_cast<Extended>(params.Deposit) / divisor));
      risk.FirstTradeLots = risk.LotsByRule;
      if (risk.FirstTradeLots > params.MaxLots) risk.FirstTradeLots = params.MaxLots;
      if (risk.FirstTradeLots < 1) risk.FirstTradeLots = 1;
    }
    if (params.PerLot != 0) risk.RulePercent = PercentOf(loss, params.PerLot);
  }
  if (sized && params.Deposit > 0) {
    // A list's amounts are not wrapped to 32 bits (TListTrades).
    const Extended amount =
        tradeList != nullptr
            ? static_cast<Extended>(static_cast<std::int64_t>(risk.FirstTradeLots) * lots.AmountFactor) * loss
            : static_cast<Extended>(
                  WrappingMultiply(WrappingMultiply(risk.FirstTradeLots, params.AvgLoss), lots.AmountFactor));
    risk.FirstTradePercent = PercentOf(amount, params.Deposit);
    // A run that grows to Switch trades whole standard lots from there on:
    // at least one, ten mini lots, whatever the rule's share.
    if (rule.Switches && params.Deposit < params.Switch) {
      const std::optional<std::int32_t> before = LotsAt(params, rule.Lots, params.Switch);
      const std::optional<std::int32_t> after = LotsAt(params, rule.SwitchedLots, params.Switch);
      // No jump where the standard lots come to the mini lots the rule had.
      if (before && after && static_cast<std::int64_t>(*after) * rule.SwitchedLots.AmountFactor !=
                                 static_cast<std::int64_t>(*before) * rule.Lots.AmountFactor) {
        const Extended taken = LossOf(params, rule.SwitchedLots, *after, loss, tradeList != nullptr);
        risk.SwitchJump = TTradeRisk::TSwitchJump{params.Switch, *before, *after, PercentOf(taken, params.Switch)};
      }
    }
    if (risk.KellyPercent && *risk.KellyPercent > 0.0) {
      risk.KellyMultiple =
          StoreAsDouble(static_cast<Extended>(*risk.FirstTradePercent) / static_cast<Extended>(*risk.KellyPercent));
    }
  }
  return risk;
}

}  // namespace quorvan
