#include "cli/SimReport.h"

#include <array>
#include <charconv>
#include <string_view>

#include "cli/RuinText.h"
#include "cli/SimOptions.h"
#include "simulation/CountNoun.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/JsonText.h"
#include "simulation/NumberTexts.h"
#include "simulation/PercentText.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

std::string JsonInteger(std::int64_t value) { return std::to_string(value); }

std::string JsonOptional(const std::optional<double>& value) { return value ? JsonNumber(*value) : "null"; }

std::string JsonBool(bool value) { return value ? "true" : "false"; }

// `decimals` decimals, rounded from the exact value of the double, with
// `decimalSeparator` as the mark.
std::string Fixed(double value, int decimals, char decimalSeparator) {
  std::array<char, 400> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "?";
  std::string text(buffer.data(), end);
  for (char& c : text) {
    if (c == '.') c = decimalSeparator;
  }
  return text;
}

std::string RuinedAtOrAboveDepositLine(const TRunStatistics& statistics, std::int32_t ruinedRuns) {
  std::string line = "Ruined runs that ended at or above the deposit: ";
  if (ruinedRuns == 0) return line + "no run was ruined\n";
  return line + FormatInteger(statistics.RuinedAtOrAboveDeposit) + " of " + FormatInteger(ruinedRuns) + "\n";
}

// "1 trade", "2 trades".
std::string Counted(std::int64_t count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(CountNoun(count, singular, plural));
}

std::string Lots(std::int32_t lots) { return FormatInteger(lots) + (lots == 1 ? " lot" : " lots"); }

std::string TradeRiskLines(const TTradeRisk& risk, TSizingMode sizing, char decimalSeparator) {
  std::string text = "Edge per lot per trade: " + Fixed(risk.EdgePerLot, 2, decimalSeparator);
  text += risk.RisksLargestLoss ? " (" + FormatPercent2(100.0 * risk.WinProbability) + " of the list's trades win)\n"
                                : " (the generator wins a trade with chance " + FormatPercent2(100.0 * risk.WinProbability) +
                                      ")\n";

  text += "Kelly fraction: ";
  const bool edge = risk.KellyPercent && *risk.KellyPercent > 0.0;
  if (edge) {
    text += FormatPercent2(*risk.KellyPercent) + " of the balance per trade\n";
  } else if (risk.KellyPercent) {
    text += "none, the strategy has no edge (" + Fixed(*risk.KellyPercent, 2, '.') + "%)\n";
  } else {
    text += "not defined, " + risk.KellyReason + "\n";
  }

  const bool oneLot = !SizesByBalance(SizingRule(sizing));
  text += "Risk per trade: ";
  if (!risk.FirstTradePercent) {
    text += "not defined for this deposit and balance per lot\n";
    return text;
  }
  text += FormatPercent2(*risk.FirstTradePercent) + (oneLot ? " of the deposit" : " of the balance") +
          " on the first trade (" + (oneLot ? std::string("one lot") : Lots(risk.FirstTradeLots)) +
          (risk.RisksLargestLoss ? ", at the list's largest loss)" : ")");
  if (risk.KellyMultiple) {
    text += ", " + FormatTwoDecimals(*risk.KellyMultiple) + " x Kelly";
  } else if (risk.KellyPercent) {
    text += ", with no edge to risk it on";
  }
  text += "\n";
  if (oneLot) {
    text += "Risk by the rule: one lot whatever the balance, a smaller share as the balance grows\n";
  } else if (risk.RulePercent) {
    text += "Risk by the rule: " + FormatPercent2(*risk.RulePercent) + " of the balance (" +
            (risk.RisksLargestLoss ? "largest loss" : "Avg loss") + " / One mini-lot per)\n";
  }
  if (risk.LotLimitsBind()) {
    text += "Lot limits: bind at the deposit, " + Lots(risk.LotsByRule) + " by the rule and " +
            FormatInteger(risk.FirstTradeLots) + " traded, not the rule's share\n";
  }
  return text;
}

std::string TradeRiskJson(const TTradeRisk& risk) {
  std::string json = "{\"win_probability\":" + JsonNumber(risk.WinProbability);
  json += ",\"edge_per_lot\":" + JsonNumber(risk.EdgePerLot);
  json += ",\"kelly_percent\":" + JsonOptional(risk.KellyPercent);
  json += ",\"kelly_reason\":";
  json += risk.KellyPercent ? "null" : JsonString(risk.KellyReason);
  json += ",\"has_edge\":" + JsonBool(risk.HasEdge());
  json += ",\"lots_by_rule\":" + JsonInteger(risk.LotsByRule);
  json += ",\"first_trade_lots\":" + JsonInteger(risk.FirstTradeLots);
  json += ",\"lot_limits_bind\":" + JsonBool(risk.LotLimitsBind());
  json += ",\"first_trade_percent\":" + JsonOptional(risk.FirstTradePercent);
  json += ",\"kelly_multiple\":" + JsonOptional(risk.KellyMultiple);
  json += ",\"rule_percent\":" + JsonOptional(risk.RulePercent);
  json += ",\"risks_largest_loss\":" + JsonBool(risk.RisksLargestLoss);
  return json + "}";
}

std::string InputsJson(const TSimReport& report) {
  std::string json = "{";
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    if (i > 0) json += ",";
    json += JsonString(kInputs[i].OptionName) + ":{\"text\":" + JsonString(report.InputTexts[i]) +
            ",\"value\":" + JsonInteger(report.InputValues.*(kInputs[i].Parameter)) + "}";
  }
  return json + "}";
}

}  // namespace

TSimReport MakeSimReport(const TCallInputs& inputs, const TCallOutcome& outcome) {
  TSimReport report;
  report.Seed = inputs.Seed;
  report.Sizing = inputs.Sizing;
  report.Ruin = inputs.Rules.Ruin;
  if (inputs.Rules.TradeList) {
    report.TradeList = TSimTradeList{inputs.TradeListFile, static_cast<std::int64_t>(inputs.Rules.TradeList->Ticks.size()),
                                     inputs.Rules.Block};
  }
  if (inputs.Rules.GoalPercent && outcome.Goal) {
    const Extended goalBalance =
        static_cast<Extended>(outcome.Params.Deposit) * (100 + static_cast<Extended>(*inputs.Rules.GoalPercent)) / 100;
    report.Goal = TSimGoal{*inputs.Rules.GoalPercent, StoreAsDouble(goalBalance), *outcome.Goal};
  }
  for (std::size_t i = 0; i < kInputs.size(); ++i) report.InputTexts[i] = inputs.Fields.GetText(kInputs[i].Control);
  report.InputValues = outcome.Params;
  report.InputValues.NumRuns = outcome.RunsGiven;
  report.RunsRequested = outcome.Params.NumRuns;
  report.Result = outcome.Result;
  report.Texts = outcome.Texts;
  report.Details = outcome.Details;
  return report;
}

std::string GoalReport(const TSimGoal& goal, char decimalSeparator) {
  const TGoalStatistics& statistics = goal.Statistics;
  std::string text = "Goal of +" + std::to_string(goal.Percent) + "% (balance " +
                     FormatGeneral(goal.GoalBalance, decimalSeparator) + "): reached by " +
                     FormatPercent2(statistics.ReachedPercent) + " of runs, 95% interval " +
                     FormatPercent2(statistics.ReachedInterval.Low) + " to " + FormatPercent2(statistics.ReachedInterval.High);
  text += statistics.MedianTrade ? ", median at trade " + FormatInteger(*statistics.MedianTrade) + "\n" : "\n";
  text += "Ruined before the goal: " + FormatPercent2(statistics.RuinedFirstPercent) + " of runs; neither: " +
          FormatPercent2(statistics.NeitherPercent) + "\n";
  return text;
}

std::string TextReport(const TResultTexts& texts) {
  return "Profit/trade: " + texts.ProfitPerTradeText + "\n" +  //
         "Risk of ruin: " + texts.RiskOfRuinText + "\n" +      //
         "Balance: " + texts.BalanceText + "\n" +              //
         "Return: " + texts.ReturnText + "\n";
}

std::optional<bool> ExactInInterval(const TSimDetails& details) {
  if (!details.Exact.RiskPercent) return std::nullopt;
  const double exact = *details.Exact.RiskPercent;
  const TPercentInterval& interval = details.Statistics.RiskOfRuinInterval;
  return interval.Low <= exact && exact <= interval.High;
}

std::string DetailsReport(const TSimReport& report, char decimalSeparator) {
  const TSimDetails& details = *report.Details;
  const TRunStatistics& statistics = details.Statistics;
  const auto balance = [decimalSeparator](double value) { return FormatGeneral(value, decimalSeparator); };

  std::string text;
  if (const std::optional<TTradeListSummary>& list = details.TradeList) {
    const auto optional = [&balance](const std::optional<double>& value) {
      return value ? balance(*value) : std::string("none");
    };
    text += "Trade list: " + Counted(list->Trades, "trade", "trades") + ", " + FormatPercent2(list->WinRatePercent) +
            " winners, mean " + Fixed(list->Mean, 2, decimalSeparator) + ", median " + balance(list->Median) +
            ", largest win " + optional(list->LargestWin) + ", largest loss " + optional(list->LargestLoss) +
            ", profit factor " +
            (list->ProfitFactor ? Fixed(*list->ProfitFactor, 2, decimalSeparator) : std::string("none (no loss)")) +
            "\n";
  }
  text += "Ruin: " + RuinDefinition(report.InputValues, report.Ruin) + "\n";
  text += RuinedAtOrAboveDepositLine(statistics, report.Result.RuinedRuns);
  text += "Risk of ruin, 95% interval: " + FormatPercent2(statistics.RiskOfRuinInterval.Low) + " to " +
                     FormatPercent2(statistics.RiskOfRuinInterval.High) + "\n";

  text += "Exact risk of ruin: ";
  if (const std::optional<bool> inside = ExactInInterval(details)) {
    text += FormatPercent2(*details.Exact.RiskPercent) + (*inside ? " (inside the interval)" : " (outside the interval)");
  } else {
    text += "not computed (" + details.Exact.Reason + ")";
  }
  text += "\n";

  const TEndingBalanceStatistics& ending = statistics.EndingBalance;
  text += "Ending balance: mean " + balance(ending.Mean) + ", median " + balance(ending.Median) + ", p5 " +
          balance(ending.P5) + ", p25 " + balance(ending.P25) + ", p75 " + balance(ending.P75) + ", p95 " +
          balance(ending.P95) + ", min " + balance(ending.Min) + ", max " + balance(ending.Max) + "\n";
  text += "Ended below the deposit: " + FormatPercent2(ending.BelowDepositPercent) + " of runs\n";

  const TDrawdownStatistics& drawdown = statistics.MaxDrawdown;
  text += "Largest drawdown: median " + FormatPercent2(drawdown.Median) + ", p95 " + FormatPercent2(drawdown.P95) + ", max " +
          FormatPercent2(drawdown.Max) + "\n";

  text += "Ruin came at trade: ";
  if (const std::optional<TRuinTradeStatistics>& ruin = statistics.RuinTrade) {
    text += "p5 " + FormatInteger(ruin->P5) + ", median " + FormatInteger(ruin->Median) + ", p95 " +
            FormatInteger(ruin->P95) + "\n";
  } else {
    text += "no run was ruined\n";
  }
  return text + TradeRiskLines(details.TradeRisk, report.Sizing, decimalSeparator);
}

std::string JsonReport(const TSimReport& report) {
  const TSimulationResult& result = report.Result;
  std::string json = "{";
  json += "\"seed\":" + std::to_string(report.Seed);
  json += ",\"sizing\":" + JsonString(SizingName(report.Sizing));
  json += ",\"ruin\":" + JsonString(DescribeRuinRule(report.Ruin).Name);
  if (report.TradeList) {
    json += ",\"trade_list\":{\"file\":" + JsonString(report.TradeList->File) +
            ",\"trades\":" + std::to_string(report.TradeList->Trades) +
            ",\"block\":" + std::to_string(report.TradeList->Block) + "}";
  }
  json += ",\"inputs\":" + InputsJson(report);
  json += ",\"runs_requested\":" + std::to_string(report.RunsRequested);
  json += ",\"runs_completed\":" + std::to_string(result.RunsCompleted);
  json += ",\"stopped\":";
  json += result.RunsCompleted < report.RunsRequested ? "true" : "false";
  json += ",\"ruined_runs\":" + std::to_string(result.RuinedRuns);
  json += ",\"balance_sum\":" + JsonNumber(result.BalanceSum);
  json += ",\"risk_of_ruin\":" + JsonString(report.Texts.RiskOfRuinText);
  json += ",\"balance\":" + JsonString(report.Texts.BalanceText);
  json += ",\"return\":" + JsonString(report.Texts.ReturnText);
  json += ",\"profit_per_trade\":" + JsonString(report.Texts.ProfitPerTradeText);
  if (report.Goal) {
    const TGoalStatistics& goal = report.Goal->Statistics;
    json += ",\"goal\":{\"percent\":" + std::to_string(report.Goal->Percent) +
            ",\"balance\":" + JsonNumber(report.Goal->GoalBalance) + ",\"reached\":" + JsonNumber(goal.ReachedPercent) +
            ",\"reached_interval\":[" + JsonNumber(goal.ReachedInterval.Low) + "," +
            JsonNumber(goal.ReachedInterval.High) + "],\"ruined_first\":" + JsonNumber(goal.RuinedFirstPercent) +
            ",\"neither\":" + JsonNumber(goal.NeitherPercent) + ",\"median_trade\":" +
            (goal.MedianTrade ? JsonInteger(*goal.MedianTrade) : std::string("null")) + "}";
  }
  if (report.Details) {
    const TSimDetails& details = *report.Details;
    const TRunStatistics& statistics = details.Statistics;
    json += ",\"statistics\":{";
    if (const std::optional<TTradeListSummary>& list = details.TradeList) {
      json += "\"trade_list\":{\"trades\":" + std::to_string(list->Trades) +
              ",\"win_rate\":" + JsonNumber(list->WinRatePercent) + ",\"mean\":" + JsonNumber(list->Mean) +
              ",\"median\":" + JsonNumber(list->Median) + ",\"largest_win\":" + JsonOptional(list->LargestWin) +
              ",\"largest_loss\":" + JsonOptional(list->LargestLoss) +
              ",\"profit_factor\":" + JsonOptional(list->ProfitFactor) + "},";
    }
    json += "\"risk_of_ruin_interval\":[" + JsonNumber(statistics.RiskOfRuinInterval.Low) + "," +
            JsonNumber(statistics.RiskOfRuinInterval.High) + "]";
    json += ",\"exact_risk_of_ruin\":" + JsonOptional(details.Exact.RiskPercent);
    json += ",\"exact_risk_of_ruin_reason\":";
    json += details.Exact.RiskPercent ? "null" : JsonString(details.Exact.Reason);
    const std::optional<bool> inside = ExactInInterval(details);
    json += ",\"exact_in_interval\":";
    json += inside ? (*inside ? "true" : "false") : "null";

    const TEndingBalanceStatistics& ending = statistics.EndingBalance;
    json += ",\"ending_balance\":{\"mean\":" + JsonNumber(ending.Mean) + ",\"min\":" + JsonNumber(ending.Min) +
            ",\"max\":" + JsonNumber(ending.Max) + ",\"median\":" + JsonNumber(ending.Median) +
            ",\"p5\":" + JsonNumber(ending.P5) + ",\"p25\":" + JsonNumber(ending.P25) +
            ",\"p75\":" + JsonNumber(ending.P75) + ",\"p95\":" + JsonNumber(ending.P95) +
            ",\"below_deposit\":" + JsonNumber(ending.BelowDepositPercent) + "}";

    const TDrawdownStatistics& drawdown = statistics.MaxDrawdown;
    json += ",\"max_drawdown\":{\"median\":" + JsonNumber(drawdown.Median) + ",\"p95\":" + JsonNumber(drawdown.P95) +
            ",\"max\":" + JsonNumber(drawdown.Max) + "}";

    const auto trade = [&statistics](std::int32_t TRuinTradeStatistics::*field) {
      return statistics.RuinTrade ? JsonInteger((*statistics.RuinTrade).*field) : std::string("null");
    };
    json += ",\"ruin_trade\":{\"median\":" + trade(&TRuinTradeStatistics::Median) +
            ",\"p5\":" + trade(&TRuinTradeStatistics::P5) + ",\"p95\":" + trade(&TRuinTradeStatistics::P95) + "}";
    json += ",\"ruin_definition\":" + JsonString(RuinDefinition(report.InputValues, report.Ruin));
    json += ",\"ruined_at_or_above_deposit\":" + JsonInteger(statistics.RuinedAtOrAboveDeposit);
    json += ",\"trade_risk\":" + TradeRiskJson(details.TradeRisk);
    json += "}";
  }
  json += "}\n";
  return json;
}

}  // namespace quorvan
