/*
 * Lists the figures of a trade's risk in a fixed order, each with a typed value and a text made
 * from the same field. A missing number becomes an empty value and the text "-", so it can't be
 * mistaken for 0.
 */
#include "figures/TradeRiskFigures.h"

#include <optional>

#include "simulation/NumberTexts.h"
#include "texts/PercentText.h"

namespace quorvan {
namespace {

TFigureValue Optional(const std::optional<double>& value) {
  return value ? TFigureValue(*value) : TFigureValue(std::monostate());
}

// Expects a number already in percent: 2.5 means 2.5%, not 250%.
std::string Percent(const std::optional<double>& value) { return value ? FormatPercent2(*value) : "-"; }

}  // namespace

TFigures TradeRiskFigures(const TTradeRisk& risk, char decimalSeparator) {
  const auto yesNo = [](bool value) { return std::string(value ? "yes" : "no"); };
  // The win probability is a fraction, and only its text is scaled: 0.55 stays the value while 55
  // is formatted. The Kelly reason is passed on only when the Kelly percent is missing, so the two
  // rows never both carry a value.
  return TFigures({
      {"win_probability", {}, {}, {}, risk.WinProbability, FormatPercent2(100.0 * risk.WinProbability)},
      {"edge_per_lot", {}, {}, {}, risk.EdgePerLot, FormatFixed(risk.EdgePerLot, 2, decimalSeparator)},
      {"kelly_percent", "kelly", {}, {}, Optional(risk.KellyPercent), Percent(risk.KellyPercent)},
      {"kelly_reason",
       {},
       {},
       {},
       risk.KellyPercent ? TFigureValue(std::monostate()) : TFigureValue(risk.KellyReason),
       risk.KellyPercent ? "-" : risk.KellyReason},
      {"has_edge", {}, {}, {}, risk.HasEdge(), yesNo(risk.HasEdge())},
      {"lots_by_rule", {}, {}, {}, std::int64_t{risk.LotsByRule}, FormatInteger(risk.LotsByRule)},
      {"first_trade_lots", {}, {}, {}, std::int64_t{risk.FirstTradeLots}, FormatInteger(risk.FirstTradeLots)},
      {"lot_limits_bind", {}, {}, {}, risk.LotLimitsBind(), yesNo(risk.LotLimitsBind())},
      {"first_trade_percent", "first_trade_risk", "Risk/", "trade", Optional(risk.FirstTradePercent),
       Percent(risk.FirstTradePercent)},
      {"kelly_multiple", "kelly_multiple", "x", "Kelly", Optional(risk.KellyMultiple),
       risk.KellyMultiple ? FormatTwoDecimals(*risk.KellyMultiple) : "-"},
      {"rule_percent", {}, {}, {}, Optional(risk.RulePercent), Percent(risk.RulePercent)},
      {"risks_largest_loss", {}, {}, {}, risk.RisksLargestLoss, yesNo(risk.RisksLargestLoss)},
  });
}

}  // namespace quorvan
