#include "simulation/ResultTexts.h"

#include "simulation/DerivedResults.h"
#include "simulation/NumberTexts.h"

namespace quorvan {

std::string AverageBalanceText(const TSimulationResult& result) {
  return FormatWholeNumber(AverageBalance(result));
}

TResultTexts MakeResultTexts(const TSimulationResult& result, const TSimulationParams& params,
                             char decimalSeparator) {
  TResultTexts texts;
  texts.RiskOfRuinText = FormatPercent1(RiskOfRuin(result));
  texts.BalanceText = AverageBalanceText(result);
  texts.ReturnText = FormatPercent1(ReturnPercent(result, params));
  texts.ProfitPerTradeText = FormatGeneral(ProfitPerTrade(params), decimalSeparator);
  return texts;
}

}  // namespace quorvan
