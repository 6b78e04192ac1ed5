/*
 * Turns a simulation's figures into display strings: one switch picks the calculation and number
 * format for a kind, another picks the field that holds it, and a loop over kResultKinds joins the
 * two.
 */
#include "simulation/ResultTexts.h"

#include "simulation/DerivedResults.h"
#include "simulation/NumberTexts.h"

namespace quorvan {
namespace {

std::string& TextOf(TResultTexts& texts, TResultKind kind) {
  switch (kind) {
    case TResultKind::rkRiskOfRuin: return texts.RiskOfRuinText;
    case TResultKind::rkBalance: return texts.BalanceText;
    case TResultKind::rkReturn: return texts.ReturnText;
    case TResultKind::rkProfitPerTrade: return texts.ProfitPerTradeText;
  }
  // Reached only by a value outside the enumerators; the reference must still bind to a string, so
  // such a kind would overwrite this one.
  return texts.RiskOfRuinText;
}

}  // namespace

std::string ResultText(TResultKind kind, const TSimulationResult& result, const TSimulationParams& params,
                       char decimalSeparator) {
  switch (kind) {
    case TResultKind::rkRiskOfRuin: return FormatPercent1(RiskOfRuin(result));
    case TResultKind::rkBalance: return AverageBalanceText(result);
    case TResultKind::rkReturn: return FormatPercent1(ReturnPercent(result, params));
    // Computed from the parameters alone, so the outcomes of the runs do not change it.
    case TResultKind::rkProfitPerTrade: return FormatGeneral(ProfitPerTrade(params), decimalSeparator);
  }
  return {};
}

std::string AverageBalanceText(const TSimulationResult& result) { return FormatWholeNumber(AverageBalance(result)); }

TResultTexts MakeResultTexts(const TSimulationResult& result, const TSimulationParams& params, char decimalSeparator) {
  TResultTexts texts;
  // A kind left out of kResultKinds would keep its field empty.
  for (const TResultKind kind : kResultKinds) TextOf(texts, kind) = ResultText(kind, result, params, decimalSeparator);
  return texts;
}

}  // namespace quorvan
