#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/SimReport.h"
#include "exact/PercentTradeRisk.h"
#include "exact/TradeRisk.h"
#include "figures/FigureOrders.h"

namespace quorvan {
namespace {

using enum TFigureId;

// A report with every section, its figures far enough apart that one's
// text is not another's.
TSimReport FullReport() {
  TSimReport report;
  report.Sizing = TSizingMode::smSimple;
  report.RunsRequested = 1000;
  report.Result.RunsCompleted = 1000;
  report.Result.RuinedRuns = 321;
  report.Result.BalanceSum = 4567000.0;
  report.Texts = {"15", "32.1%", "4567", "+52.2%"};
  report.Goal = TSimGoal{77, 5310.0, {41.25, {38.5, 44.75}, 22.5, 36.25, 87, 321, 96}};
  TChallengeRules rules;
  rules.DailyLossPercent = 4.5;
  rules.TrailingLoss = 2500.0;
  rules.Phases = {{8, 30}, {5, 60}};
  TChallengeStatistics challenge;
  challenge.Overall = {1000, {371, 37.1, {34.25, 40.0625}}, {212, 21.2, {18.75, 23.875}}, {133, 13.3, {11.25, 15.5}},
                       {84, 8.4, {6.75, 10.125}}, {200, 20.0, {17.625, 22.5}}};
  challenge.Phases = {challenge.Overall, challenge.Overall};
  challenge.DaysToPass = TCountSpread{23, 11, 47};
  challenge.TradesToPass = TCountSpread{68, 29, 131};
  challenge.PassedBalance = TBalanceSpread{5481.25, 5437.5};
  challenge.FailedBalance = TBalanceSpread{2713.75, 2687.5};
  challenge.Fee = 155.0;
  challenge.ExpectedAttempts = 2.6953125;
  challenge.AttemptsLow = 2.4921875;
  challenge.AttemptsHigh = 2.9140625;
  challenge.ExpectedFees = 417.7734375;
  report.Challenge = MakeSimChallenge(rules, 3000.0, challenge);
  TSimDetails& details = report.Details.emplace();
  details.TradeList = TTradeListSummary{13, 61.5, 17.125, 19.5, 88.25, -63.75, 1.875};
  TRunStatistics& statistics = details.Statistics;
  statistics.RiskOfRuinInterval = {29.25, 35.125};
  statistics.EndingBalance = {5423.25, 150.0, 98765.0, 5400.0, 2100.0, 4800.0, 6000.0, 9100.0, 4.375, 80.125};
  statistics.MaxDrawdown = {12.5, 28.625, 31.125};
  statistics.RuinTrade = TRuinTradeStatistics{40, 12, 200};
  statistics.RuinedAtOrAboveDeposit = 214;
  details.Exact.RiskPercent = 33.875;
  TExactChallenge& exact = details.ExactChallenge.emplace();
  exact.Overall = TExactChallengeShares{36.625, 21.875, 13.625, 8.125, 19.75};
  exact.Phases = {*exact.Overall, *exact.Overall};
  report.Challenge->ExactPhases = exact.Phases;
  details.TradeRisk = ComputeTradeRisk(report.InputValues, report.Sizing);
  TSampleSummary& sample = report.Uncertainty.emplace();
  sample.Kind = TSampleKind::skTradeLists;
  sample.Samples = 250;
  sample.RiskOfRuin = {0.125, 2.375, 28.625};
  sample.RiskAbove1 = 61.5;
  sample.RiskAbove5 = 21.75;
  sample.RiskAbove10 = 14.25;
  sample.MedianEndingBalance = {4101.5, 11227.25, 16773.75};
  sample.KellyPercent = {11.875, 47.625, std::nullopt};
  sample.GoalReached = TSpread<double>{35.5, 72.25, 96.125};
  sample.NoEdgePercent = 1.5;
  sample.Mean = 24.11;
  sample.MeanStandardError = 10.56;
  sample.Outcomes = {{0, 1.0, 0.125, false, 4101.5, 11.875, 35.5, 24.11}};
  return report;
}

// The other branches: no exact risk, no ruin, no Kelly fraction, lot limits
// that bind.
TSimReport OtherReport() {
  TSimReport report = FullReport();
  report.Result.RuinedRuns = 0;
  report.InputValues.AvgLoss = 0;
  report.InputValues.MaxLots = 1;
  report.Details->Statistics.RuinTrade.reset();
  report.Details->Exact.RiskPercent.reset();
  report.Details->Exact.Reason = "over the budget";
  report.Details->ExactChallenge->Overall.reset();
  report.Details->ExactChallenge->Reason = "over the challenge's budget";
  report.Details->TradeRisk = ComputeTradeRisk(report.InputValues, report.Sizing);
  // A measured win rate, some of its percents' risks exact.
  TSampleSummary& sample = *report.Uncertainty;
  sample.Kind = TSampleKind::skObservedTrades;
  sample.Samples = 37;
  sample.ObservedTrades = 213;
  sample.ObservedWins = 117;
  sample.SkippedMass = 6.5e-7;
  sample.ExactRisks = 29;
  sample.KellyPercent.P95 = 77.625;
  sample.GoalReached.reset();
  return report;
}

// A trade list's risk, with Automatic sizing jumping to a standard lot.
TSimReport ListReport() {
  TSimReport report = FullReport();
  report.Sizing = TSizingMode::smAutomatic;
  report.InputValues.PerLot = 2500;
  const TTradeList list{{1200, -400, -800, 600}, 2};
  report.Details->TradeRisk = ComputeTradeRisk(report.InputValues, report.Sizing, &list);
  return report;
}

// Percent sizing of a trade list in lot steps, bounded; the risk against a
// Kelly fraction of the unit.
TSimReport PercentListReport() {
  TSimReport report = FullReport();
  const TTradeList list{{1200, -400, -800, 600}, 2};
  const TPercentRisk rule{1.75, TRiskBase::rbDeposit, 500.0, 100, 300};
  report.Percent = TSimPercent{rule, 5.0, TRiskUnitFrom::ufGiven};
  const TPercentTradeRisk risk = ComputePercentTradeRisk(report.InputValues, rule, &list);
  report.Details->TradeRisk = risk.Trade;
  report.Details->PercentKelly = risk.Kelly;
  return report;
}

// Percent sizing of the two outcomes, fractional, without an edge.
TSimReport PercentNoEdgeReport() {
  TSimReport report = FullReport();
  report.InputValues.AvgProfit = 20;
  const TPercentRisk rule{0.5, TRiskBase::rbBalance, 0.0, std::nullopt, std::nullopt};
  report.Percent = TSimPercent{rule, 25.0, TRiskUnitFrom::ufAvgLoss};
  const TPercentTradeRisk risk = ComputePercentTradeRisk(report.InputValues, rule);
  report.Details->TradeRisk = risk.Trade;
  report.Details->PercentKelly = risk.Kelly;
  return report;
}

std::vector<TSimReport> AllReports() {
  return {FullReport(), OtherReport(), ListReport(), PercentListReport(), PercentNoEdgeReport()};
}

// What a call with --goal --details prints.
std::string PrintedText(const TSimReport& report) {
  std::string text = TextReport(report.Texts);
  if (report.Percent) text += PercentSizingLine(report, '.');
  return text + GoalReport(*report.Goal, '.') + ChallengeReport(*report.Challenge, ReportFigures(report, '.'), '.') +
         DetailsReport(report, '.') + UncertaintyReport(report, '.');
}

TEST(Figures, EveryFigureHasAKeyOfItsOwnInItsSection) {
  std::set<std::pair<TFigureSection, std::string>> seen;
  for (std::size_t i = 0; i < kFigureCount; ++i) {
    const TFigureName name = NameOf(FigureAt(i));
    EXPECT_FALSE(name.Key.empty()) << "figure " << i;
    EXPECT_TRUE(seen.emplace(name.Section, std::string(name.Key)).second) << name.Key << " twice";
  }
}

// A figure given a column is in the output's order, and the order holds no
// other: a new figure with a column fails here until it is placed.
TEST(Figures, CsvAndTableOrdersHoldExactlyTheFiguresWithAColumn) {
  const auto check = [](const auto& order, auto hasColumn, const char* output) {
    for (std::size_t i = 0; i < kFigureCount; ++i) {
      const TFigureId figure = FigureAt(i);
      EXPECT_EQ(std::count(order.begin(), order.end(), figure), hasColumn(NameOf(figure)) ? 1 : 0)
          << NameOf(figure).Key << " in the " << output;
    }
  };
  check(kCsvFigures, [](const TFigureName& name) { return !name.CsvColumn.empty(); }, "CSV");
  check(kTableFigures, [](const TFigureName& name) { return !name.TableLower.empty(); }, "sweep table");
}

// Each figure a report has is in its JSON, and every figure is in one
// report's at least.
TEST(Figures, EveryFigureIsInTheJson) {
  std::set<TFigureId> had;
  for (const TSimReport& report : AllReports()) {
    const nlohmann::json json = nlohmann::json::parse(JsonReport(report));
    const TFigures figures = ReportFigures(report, '.');
    for (std::size_t i = 0; i < kFigureCount; ++i) {
      if (!figures.Has(FigureAt(i))) continue;
      had.insert(FigureAt(i));
      const TFigureName name = NameOf(FigureAt(i));
      const bool top = name.Section == TFigureSection::fsRun || name.Section == TFigureSection::fsGoal ||
                       name.Section == TFigureSection::fsPercentRisk || name.Section == TFigureSection::fsChallenge ||
                       name.Section == TFigureSection::fsUncertainty;
      const nlohmann::json& parent = top ? json : json.at("statistics");
      const std::string section(SectionKey(name.Section));
      const nlohmann::json& object = section.empty() ? parent : parent.at(section);
      EXPECT_TRUE(object.contains(std::string(name.Key))) << section << "." << name.Key;
    }
  }
  EXPECT_EQ(had.size(), kFigureCount) << "a figure no report has";
}

// Every figure's text shows in what --goal --details prints, in one report
// or the other, but those that only choose a sentence or that the JSON alone
// has.
TEST(Figures, EveryFigureIsInTheDetailsText) {
  const std::set<TFigureId> notShown = {
      fiRunsRequested, fiRunsCompleted, fiStopped, fiBalanceSum,  // the JSON's record of the runs
      fiHasEdge, fiLotLimitsBind, fiRisksLargestLoss,             // choose a sentence
      fiRiskUnitFrom, fiRiskBase,                                 // choose words
      fiSampleKind,                                               // chooses the study's sentences
  };
  const std::vector<TSimReport> reports = AllReports();
  for (std::size_t i = 0; i < kFigureCount; ++i) {
    const TFigureId figure = FigureAt(i);
    if (notShown.contains(figure)) continue;
    bool shown = false;
    for (const TSimReport& report : reports) {
      const TFigures figures = ReportFigures(report, '.');
      if (!figures.Has(figure)) continue;
      const TFigure& f = figures[figure];
      shown = shown || (!f.Empty() && PrintedText(report).find(f.Text) != std::string::npos);
    }
    EXPECT_TRUE(shown) << NameOf(figure).Key;
  }
}

}  // namespace
}  // namespace quorvan
