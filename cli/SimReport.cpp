#include "cli/SimReport.h"

#include <array>
#include <charconv>
#include <string_view>

#include "cli/SimOptions.h"
#include "figures/TradeRiskFigures.h"
#include "simulation/CountNoun.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/NumberTexts.h"
#include "simulation/SizingRule.h"
#include "texts/JsonWriter.h"
#include "texts/PercentText.h"

namespace quorvan {
namespace {

std::string RuinedAtOrAboveDepositLine(const TRunStatistics& statistics, std::int32_t ruinedRuns) {
  std::string line = "Ruined runs that ended at or above the deposit: ";
  if (ruinedRuns == 0) return line + "no run was ruined\n";
  return line + FormatInteger(statistics.RuinedAtOrAboveDeposit) + " of " + FormatInteger(ruinedRuns) + "\n";
}

// "1 trade", "2 trades".
std::string Counted(std::int64_t count, std::string_view singular, std::string_view plural) {
  return quorvan::Counted(count, std::to_string(count), singular, plural);
}

std::string Lots(std::int32_t lots) { return LotsText(lots, FormatInteger(lots)); }

std::string TradeRiskLines(const TTradeRisk& risk, TSizingMode sizing, char decimalSeparator) {
  std::string text = "Edge per lot per trade: " + FormatFixed(risk.EdgePerLot, 2, decimalSeparator);
  text += risk.RisksLargestLoss ? " (" + FormatPercent2(100.0 * risk.WinProbability) + " of the list's trades win)\n"
                                : " (the generator wins a trade with chance " + FormatPercent2(100.0 * risk.WinProbability) +
                                      ")\n";

  text += "Kelly fraction: ";
  const bool edge = risk.KellyPercent && *risk.KellyPercent > 0.0;
  if (edge) {
    text += FormatPercent2(*risk.KellyPercent) + " of the balance per trade\n";
  } else if (risk.KellyPercent) {
    text += "none, the strategy has no edge (" + FormatFixed(*risk.KellyPercent, 2, '.') + "%)\n";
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

void WriteInputs(TJsonWriter& json, const TSimReport& report) {
  json.Object();
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    json.Key(kInputs[i].OptionName).Object();
    json.Key("text").Value(report.InputTexts[i]);
    json.Key("value").Value(report.InputValues.*(kInputs[i].Parameter));
    json.EndObject();
  }
  json.EndObject();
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

std::string RuinDefinition(const TSimulationParams& params, TRuinRule rule) {
  const std::string below = "the balance fell more than " + FormatInteger(params.MaxDrawdown) + "% ";
  return DescribeRuinRule(rule).FromPeak ? below + "below its running peak" : below + "below the deposit";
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
            " winners, mean " + FormatFixed(list->Mean, 2, decimalSeparator) + ", median " + balance(list->Median) +
            ", largest win " + optional(list->LargestWin) + ", largest loss " + optional(list->LargestLoss) +
            ", profit factor " +
            (list->ProfitFactor ? FormatFixed(*list->ProfitFactor, 2, decimalSeparator) : std::string("none (no loss)")) +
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

void WriteJsonReport(TJsonWriter& json, const TSimReport& report) {
  const TSimulationResult& result = report.Result;
  json.Object();
  json.Key("seed").Value(report.Seed);
  json.Key("sizing").Value(SizingName(report.Sizing));
  json.Key("ruin").Value(DescribeRuinRule(report.Ruin).Name);
  if (report.TradeList) {
    json.Key("trade_list").Object();
    json.Key("file").Value(report.TradeList->File);
    json.Key("trades").Value(report.TradeList->Trades);
    json.Key("block").Value(report.TradeList->Block);
    json.EndObject();
  }
  json.Key("inputs");
  WriteInputs(json, report);
  json.Key("runs_requested").Value(report.RunsRequested);
  json.Key("runs_completed").Value(result.RunsCompleted);
  json.Key("stopped").Value(result.RunsCompleted < report.RunsRequested);
  json.Key("ruined_runs").Value(result.RuinedRuns);
  json.Key("balance_sum").Value(result.BalanceSum);
  json.Key("risk_of_ruin").Value(report.Texts.RiskOfRuinText);
  json.Key("balance").Value(report.Texts.BalanceText);
  json.Key("return").Value(report.Texts.ReturnText);
  json.Key("profit_per_trade").Value(report.Texts.ProfitPerTradeText);
  if (report.Goal) {
    const TGoalStatistics& goal = report.Goal->Statistics;
    json.Key("goal").Object();
    json.Key("percent").Value(report.Goal->Percent);
    json.Key("balance").Value(report.Goal->GoalBalance);
    json.Key("reached").Value(goal.ReachedPercent);
    json.Key("reached_interval").Array().Value(goal.ReachedInterval.Low).Value(goal.ReachedInterval.High).EndArray();
    json.Key("ruined_first").Value(goal.RuinedFirstPercent);
    json.Key("neither").Value(goal.NeitherPercent);
    json.Key("median_trade").Value(goal.MedianTrade);
    json.EndObject();
  }
  if (report.Details) {
    const TSimDetails& details = *report.Details;
    const TRunStatistics& statistics = details.Statistics;
    json.Key("statistics").Object();
    if (const std::optional<TTradeListSummary>& list = details.TradeList) {
      json.Key("trade_list").Object();
      json.Key("trades").Value(list->Trades);
      json.Key("win_rate").Value(list->WinRatePercent);
      json.Key("mean").Value(list->Mean);
      json.Key("median").Value(list->Median);
      json.Key("largest_win").Value(list->LargestWin);
      json.Key("largest_loss").Value(list->LargestLoss);
      json.Key("profit_factor").Value(list->ProfitFactor);
      json.EndObject();
    }
    json.Key("risk_of_ruin_interval")
        .Array()
        .Value(statistics.RiskOfRuinInterval.Low)
        .Value(statistics.RiskOfRuinInterval.High)
        .EndArray();
    json.Key("exact_risk_of_ruin").Value(details.Exact.RiskPercent);
    json.Key("exact_risk_of_ruin_reason");
    details.Exact.RiskPercent ? json.Null() : json.Value(details.Exact.Reason);
    json.Key("exact_in_interval").Value(ExactInInterval(details));

    const TEndingBalanceStatistics& ending = statistics.EndingBalance;
    json.Key("ending_balance").Object();
    json.Key("mean").Value(ending.Mean);
    json.Key("min").Value(ending.Min);
    json.Key("max").Value(ending.Max);
    json.Key("median").Value(ending.Median);
    json.Key("p5").Value(ending.P5);
    json.Key("p25").Value(ending.P25);
    json.Key("p75").Value(ending.P75);
    json.Key("p95").Value(ending.P95);
    json.Key("below_deposit").Value(ending.BelowDepositPercent);
    json.EndObject();

    const TDrawdownStatistics& drawdown = statistics.MaxDrawdown;
    json.Key("max_drawdown").Object();
    json.Key("median").Value(drawdown.Median);
    json.Key("p95").Value(drawdown.P95);
    json.Key("max").Value(drawdown.Max);
    json.EndObject();

    const auto trade = [&statistics](std::int32_t TRuinTradeStatistics::*field) {
      return statistics.RuinTrade ? std::optional<std::int32_t>((*statistics.RuinTrade).*field) : std::nullopt;
    };
    json.Key("ruin_trade").Object();
    json.Key("median").Value(trade(&TRuinTradeStatistics::Median));
    json.Key("p5").Value(trade(&TRuinTradeStatistics::P5));
    json.Key("p95").Value(trade(&TRuinTradeStatistics::P95));
    json.EndObject();
    json.Key("ruin_definition").Value(RuinDefinition(report.InputValues, report.Ruin));
    json.Key("ruined_at_or_above_deposit").Value(statistics.RuinedAtOrAboveDeposit);
    WriteFigures(json.Key("trade_risk"), TradeRiskFigures(details.TradeRisk));
    json.EndObject();
  }
  json.EndObject();
}

std::string JsonReport(const TSimReport& report) {
  TJsonWriter json;
  WriteJsonReport(json, report);
  return json.Text() + "\n";
}

}  // namespace quorvan
