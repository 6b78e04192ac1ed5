#pragma once
// What the first trade risks (exact/TradeRisk.h) as a table of figures, in
// the order of the JSON's "trade_risk" object.

#include "exact/TradeRisk.h"
#include "figures/Figure.h"

namespace quorvan {

// Amounts (the edge) written with `decimalSeparator`, shares with ".".
[[nodiscard]] TFigures TradeRiskFigures(const TTradeRisk& risk, char decimalSeparator = '.');

}  // namespace quorvan
