#include "simulation/ResultTexts.h"

#include "simulation/DerivedResults.h"
#include "simulation/NumberTexts.h"

namespace quorvan {

TResultTexts MakeResultTexts(const TSimulationResult& result, const TSimulationParams& params,
                             char decimalSeparator) {
  TResultTexts texts;
  texts.RiskOfRuinText = FormatPercent1(RiskOfRuin(result));
  texts.BalanceText = FormatInteger(AverageBalance(result));
  texts.ReturnText = FormatPercent1(ReturnPercent(result, params));
  texts.ProfitPerTradeText = FormatGeneral(ProfitPerTrade(params), decimalSeparator);
  return texts;
}

}  // namespace quorvan
