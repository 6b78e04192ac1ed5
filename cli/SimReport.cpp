#include "cli/SimReport.h"

#include "cli/JsonText.h"
#include "cli/SimOptions.h"

namespace quorvan {

std::string TextReport(const TResultTexts& texts) {
  return "Profit/trade: " + texts.ProfitPerTradeText + "\n" +  //
         "Risk of ruin: " + texts.RiskOfRuinText + "\n" +      //
         "Balance: " + texts.BalanceText + "\n" +              //
         "Return: " + texts.ReturnText + "\n";
}

std::string JsonReport(const TSimReport& report) {
  const TSimulationResult& result = report.Result;
  std::string json = "{";
  json += "\"seed\":" + std::to_string(report.Seed);
  json += ",\"sizing\":" + JsonString(SizingName(report.Sizing));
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
  json += "}\n";
  return json;
}

}  // namespace quorvan
