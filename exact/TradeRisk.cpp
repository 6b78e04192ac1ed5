#include "exact/TradeRisk.h"

#include "exact/ExactRuinRisk.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

// numerator × 100 ÷ denominator, for a denominator that is not 0.
double PercentOf(Extended numerator, Extended denominator) {
  return StoreAsDouble(numerator * 100.0L / denominator);
}

}  // namespace

TTradeRisk ComputeTradeRisk(const TSimulationParams& params, TSizingMode mode) {
  TTradeRisk risk;
  const auto p = static_cast<Extended>(TradeWinProbability(params.PercWins));
  const Extended profit = params.AvgProfit;
  const Extended loss = params.AvgLoss;
  risk.WinProbability = static_cast<double>(p);
  risk.EdgePerLot = StoreAsDouble(p * profit - (1.0L - p) * loss);
  if (params.AvgLoss <= 0) {
    risk.KellyReason = "a losing trade loses nothing";
  } else if (params.AvgProfit <= 0) {
    risk.KellyReason = "a winning trade wins nothing";
  } else {
    risk.KellyPercent = StoreAsDouble((p - (1.0L - p) * loss / profit) * 100.0L);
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
    const std::int32_t amount =
        WrappingMultiply(WrappingMultiply(risk.FirstTradeLots, params.AvgLoss), lots.AmountFactor);
    risk.FirstTradePercent = PercentOf(amount, params.Deposit);
    if (risk.KellyPercent && *risk.KellyPercent > 0.0) {
      risk.KellyMultiple =
          StoreAsDouble(static_cast<Extended>(*risk.FirstTradePercent) / static_cast<Extended>(*risk.KellyPercent));
    }
  }
  return risk;
}

}  // namespace quorvan
