/*
 * Starts from the one-lot trade risk, clears the figures that depend on sizing, and refills them
 * from the percent rule. Loss and unit are settled first, since every later ratio divides by one
 * of them. The first trade's share is then worked out, because the Kelly multiple at the end reads
 * it.
 */
#include "exact/PercentTradeRisk.h"

#include <algorithm>
#include <cmath>

#include "simulation/ExtendedArithmetic.h"
#include "simulation/PercentAmount.h"

namespace quorvan {

TPercentTradeRisk ComputePercentTradeRisk(const TSimulationParams& params, const TPercentRisk& risk,
                                          const TTradeList* tradeList) {
  TPercentTradeRisk result;
  TTradeRisk& trade = result.Trade;
  trade = ComputeTradeRisk(params, TSizingMode::smNone, tradeList);
  // Cleared up front so that the early return below leaves them empty instead of holding one-lot
  // figures.
  trade.FirstTradePercent.reset();
  trade.KellyMultiple.reset();
  trade.RulePercent.reset();
  trade.SwitchJump.reset();
  trade.LotsByRule = 1;
  trade.FirstTradeLots = 1;
  result.Kelly.RiskPercent = risk.Percent;

  // What a lot loses at its worst, and the unit R is a percent of, in the
  // same units: Avg loss twice, or the list's largest loss and its unit in
  // ticks.
  double loss = params.AvgLoss;
  double unit = loss;
  std::int64_t ticksPerCurrency = 1;
  if (tradeList != nullptr) {
    ticksPerCurrency = tradeList->Scale();
    // The list must not be empty, as its minimum is dereferenced; without a negative entry the
    // loss is 0 and the function returns early.
    const std::int64_t lowest = *std::min_element(tradeList->Ticks.begin(), tradeList->Ticks.end());
    loss = lowest < 0 ? -static_cast<double>(lowest) : 0.0;
    unit = risk.Unit;
  }
  if (!(unit > 0.0) || loss <= 0.0) return result;
  // With R 1, a loss of 400 ticks and a unit of 100, this gives 4; for two outcomes it is R
  // itself.
  trade.RulePercent = StoreAsDouble(static_cast<Extended>(risk.Percent) * static_cast<Extended>(loss) /
                                    static_cast<Extended>(unit));
  if (params.Deposit > 0) {
    const double deposit = params.Deposit;
    const Extended amount = PercentAmount(deposit, risk, -loss, unit, ticksPerCurrency);
    trade.FirstTradePercent = StoreAsDouble(-amount * 100 / static_cast<Extended>(deposit));
    if (risk.StepsPerLot) {
      // The same steps PercentAmount takes, for the text.
      const Extended steps =
          -amount * static_cast<Extended>(*risk.StepsPerLot * ticksPerCurrency) / static_cast<Extended>(loss);
      // An amount of -20 at 100 ticks per currency, 10 steps per lot and a loss of 400 ticks gives
      // 50 steps; rounding absorbs a quotient slightly off whole.
      result.Kelly.FirstTradeSteps = static_cast<std::int64_t>(std::llround(static_cast<double>(steps)));
    }
  }
  if (trade.KellyPercent) {
    // A Kelly share of 20 with unit 100 and loss 400 becomes 5, so R 2.5 is a multiple of 0.5.
    result.Kelly.KellyPercent = StoreAsDouble(static_cast<Extended>(*trade.KellyPercent) *
                                              static_cast<Extended>(unit) / static_cast<Extended>(loss));
    if (*result.Kelly.KellyPercent > 0.0) {
      result.Kelly.KellyMultiple = StoreAsDouble(static_cast<Extended>(risk.Percent) /
                                                 static_cast<Extended>(*result.Kelly.KellyPercent));
      if (trade.FirstTradePercent) {
        trade.KellyMultiple = StoreAsDouble(static_cast<Extended>(*trade.FirstTradePercent) /
                                            static_cast<Extended>(*trade.KellyPercent));
      }
    }
  }
  return result;
}

}  // namespace quorvan
