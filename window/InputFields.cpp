/*
 * Builds the simulation parameters from the texts of ten edit fields, each parsed on its own by
 * ParseFieldInteger and stored as returned, with no check of one value against another.
 */
#include "window/InputFields.h"

#include "simulation/NumberTexts.h"

namespace quorvan {

TSimulationParams ConvertInputFields(const TMainWindowView& view) {
  const auto field = [&view](TControl control) { return ParseFieldInteger(view.GetText(control)); };
  TSimulationParams params;
  params.NumRuns = field(TControl::NumRunsEdit);
  params.NumTrades = field(TControl::NumTradesEdit);
  params.Deposit = field(TControl::DepositEdit);
  params.PercWins = field(TControl::PercWinsEdit);
  params.AvgProfit = field(TControl::AvgProfitEdit);
  params.AvgLoss = field(TControl::AvgLossEdit);
  params.MaxDrawdown = field(TControl::MaxDrawdownEdit);
  // This edit and the two after it are read even while they are disabled.
  params.PerLot = field(TControl::PerLotEdit);
  params.Switch = field(TControl::SwitchEdit);
  params.MaxLots = field(TControl::MaxLotsEdit);
  return params;
}

}  // namespace quorvan
