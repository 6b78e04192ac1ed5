#include "cli/SimReport.h"

#include <array>
#include <charconv>
#include <string_view>

#include "cli/JsonText.h"
#include "cli/SimOptions.h"
#include "simulation/NumberTexts.h"

namespace quorvan {
namespace {

// Two decimals, rounded from the exact value of the double. A share below
// 0.1% keeps two significant digits instead, so that a small but real risk
// does not read as 0.00%; below a millionth of a percent it is written in
// exponent form. Room for the 309 digits of the largest double.
std::string Percent2(double value) {
  std::array<char, 400> buffer{};
  char* const first = buffer.data();
  char* const last = buffer.data() + buffer.size();
  int decimals = 2;
  if (value > 0.0 && value < 0.1) {
    const auto [end, error] = std::to_chars(first, last, value, std::chars_format::scientific, 1);
    if (error != std::errc()) return "?%";
    const std::string_view scientific(first, static_cast<std::size_t>(end - first));
    int exponent = 0;
    const char* const exponentText = scientific.data() + scientific.find('e') + 1;
    std::from_chars(exponentText + (*exponentText == '+' ? 1 : 0), end, exponent);
    if (exponent < -6) return std::string(scientific) + "%";
    decimals = 1 - exponent;
  }
  const auto [end, error] = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "?%";
  return std::string(first, end) + "%";
}

std::string JsonInteger(std::int64_t value) { return std::to_string(value); }

std::string JsonOptional(const std::optional<double>& value) { return value ? JsonNumber(*value) : "null"; }

}  // namespace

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

std::string DetailsReport(const TSimDetails& details, char decimalSeparator) {
  const TRunStatistics& statistics = details.Statistics;
  const auto balance = [decimalSeparator](double value) { return FormatGeneral(value, decimalSeparator); };

  std::string text = "Risk of ruin, 95% interval: " + Percent2(statistics.RiskOfRuinInterval.Low) + " to " +
                     Percent2(statistics.RiskOfRuinInterval.High) + "\n";

  text += "Exact risk of ruin: ";
  if (const std::optional<bool> inside = ExactInInterval(details)) {
    text += Percent2(*details.Exact.RiskPercent) + (*inside ? " (inside the interval)" : " (outside the interval)");
  } else {
    text += "not computed (" + details.Exact.Reason + ")";
  }
  text += "\n";

  const TEndingBalanceStatistics& ending = statistics.EndingBalance;
  text += "Ending balance: mean " + balance(ending.Mean) + ", median " + balance(ending.Median) + ", p5 " +
          balance(ending.P5) + ", p25 " + balance(ending.P25) + ", p75 " + balance(ending.P75) + ", p95 " +
          balance(ending.P95) + ", min " + balance(ending.Min) + ", max " + balance(ending.Max) + "\n";
  text += "Ended below the deposit: " + Percent2(ending.BelowDepositPercent) + " of runs\n";

  const TDrawdownStatistics& drawdown = statistics.MaxDrawdown;
  text += "Largest drawdown: median " + Percent2(drawdown.Median) + ", p95 " + Percent2(drawdown.P95) + ", max " +
          Percent2(drawdown.Max) + "\n";

  text += "Ruin came at trade: ";
  if (const std::optional<TRuinTradeStatistics>& ruin = statistics.RuinTrade) {
    text += "p5 " + FormatInteger(ruin->P5) + ", median " + FormatInteger(ruin->Median) + ", p95 " +
            FormatInteger(ruin->P95) + "\n";
  } else {
    text += "no run was ruined\n";
  }
  return text;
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
  if (report.Details) {
    const TSimDetails& details = *report.Details;
    const TRunStatistics& statistics = details.Statistics;
    json += ",\"statistics\":{";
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
    json += "}";
  }
  json += "}\n";
  return json;
}

}  // namespace quorvan
