#pragma once
// What quorvan-sim prints after a simulation: the four results labelled as in
// the window, or one JSON object with the raw outcome beside them; with
// --details also the statistics of the runs and the exact risk of ruin.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/ChallengeReport.h"
#include "exact/ExactRuinRisk.h"
#include "figures/Figure.h"
#include "inputs/InputTable.h"
#include "simulation/ResultTexts.h"
#include "simulation/RunRules.h"
#include "simulation/SimulationParams.h"
#include "statistics/RunStatistics.h"
#include "study/SimulationCall.h"
#include "texts/JsonWriter.h"
#include "tradelist/TradeListSource.h"

namespace quorvan {

using TSimDetails = TCallDetails;

// The list of trades the runs drew from: its file, its length, the trades
// taken per draw and how the file was read.
struct TSimTradeList {
  std::string File;
  std::int64_t Trades = 0;
  std::int32_t Block = 1;
  TTradeListSource Source;
};

// How the runs ended against a goal of Percent above the deposit, the
// balance that reaches it being GoalBalance.
struct TSimGoal {
  std::int32_t Percent = 0;
  double GoalBalance = 0.0;
  TGoalStatistics Statistics;
};

// Percent sizing as the runs played it, its unit in currency.
struct TSimPercent {
  TPercentRisk Rule;
  double Unit = 0.0;
  TRiskUnitFrom UnitFrom = TRiskUnitFrom::ufAvgLoss;
};

struct TSimReport {
  std::uint32_t Seed = 0;
  TSizingMode Sizing = TSizingMode::smNone;
  // Set with --sizing percent, which Sizing is then not.
  std::optional<TSimPercent> Percent;
  TRuinRule Ruin = TRuinRule::rrPeak;
  // Set with --trade-list.
  std::optional<TSimTradeList> TradeList;
  // The ten input texts in the order of the input table, and what they
  // converted to (the run count before its clamp), so that a saved result is
  // enough to repeat it.
  std::array<std::string, kInputs.size()> InputTexts;
  TSimulationParams InputValues;
  // The run count after clamping.
  std::int32_t RunsRequested = 0;
  TSimulationResult Result;
  TResultTexts Texts;
  // Set with --details.
  std::optional<TSimDetails> Details;
  // Set with --goal.
  std::optional<TSimGoal> Goal;
  // Set with a challenge's rules, once a run was carried out.
  std::optional<TSimChallenge> Challenge;
  // Set with --resample-list or --observed-trades.
  std::optional<TSampleSummary> Uncertainty;
};

// The report of a call that ran; `source` says how its trade list was read
// and is not looked at without one.
[[nodiscard]] TSimReport MakeSimReport(const TCallInputs& inputs, const TCallOutcome& outcome,
                                       const TTradeListSource& source);

// The report's figures (figures/CallFigures.h): the runs, the goal and the
// details where the report has them.
[[nodiscard]] TFigures ReportFigures(const TSimReport& report, char decimalSeparator);

// "Profit/trade: 15" and so on, one line each, in the window's reading order.
[[nodiscard]] std::string TextReport(const TResultTexts& texts);
// "percent" or the mode's name.
[[nodiscard]] std::string ReportSizingName(const TSimReport& report);
// Under percent sizing, the line the text output adds below the four:
// "Sizing: percent, 1% of the balance per trade, ...".
[[nodiscard]] std::string PercentSizingLine(const TSimReport& report, char decimalSeparator);
// What a sweep varies of the rule, which its words then leave to each point.
struct TPercentRuleSwept {
  bool Risk = false;
  bool AvgLoss = false;
  bool MaxLots = false;
};

// The rule in words: "1% of the balance before each trade, a loss of 1R
// being Avg loss (25), fractional positions"; "R of ..." for a swept risk.
[[nodiscard]] std::string PercentRuleText(const TSimReport& report, char decimalSeparator,
                                          const TPercentRuleSwept& swept = {});
// The readable block that --details adds below the four lines, for a report
// with details. Percentages with two decimals and "." as the mark, as the
// result texts write theirs; balances and the edge with
// `decimalSeparator`, as the profit per trade.
[[nodiscard]] std::string DetailsReport(const TSimReport& report, char decimalSeparator);
// The lines that --resample-list and --observed-trades add, for a report
// with a study of its sample.
[[nodiscard]] std::string UncertaintyReport(const TSimReport& report, char decimalSeparator);
// The two lines that --goal adds, for a report with a goal.
[[nodiscard]] std::string GoalReport(const TSimGoal& goal, char decimalSeparator);
// One line holding one JSON object, with a "statistics" object when the
// report has details; its "trade_list" says how the list was read.
[[nodiscard]] std::string JsonReport(const TSimReport& report);
// The same object into `json`, without the line end.
void WriteJsonReport(TJsonWriter& json, const TSimReport& report);

// Whether the exact risk lies within the interval, ends included; empty when
// there is no exact risk.
[[nodiscard]] std::optional<bool> ExactInInterval(const TSimDetails& details);

}  // namespace quorvan
