#pragma once
// What the risk budget's report shows: the budget, the best median up to it
// and Kelly, and the frontier of the risks played, each with the figures of
// the single call with --risk at it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "figures/Figure.h"
#include "report/ReportData.h"

namespace quorvan {

struct TBudgetRiskRow {
  // The risk per trade as --risk takes it, and its value in percent.
  std::string Risk;
  double Percent = 0.0;
  // Empty when the risk did not run; Error then says why.
  std::optional<TFigures> Figures;
  std::string Error;
};

struct TBudgetReport {
  TReportSetting Setting;
  double MaxRuinPercent = 0.0;
  std::string RiskStep;
  std::vector<TBudgetRiskRow> Frontier;
  // Indices into Frontier.
  std::optional<std::size_t> Budget;
  std::optional<std::size_t> BestMedian;
  // The Kelly fraction in percent per trade; empty without an edge.
  std::optional<double> KellyPercent;
  // How the search ended, one plain sentence.
  std::string Ending;
  // A stop or a failed risk cut the search short.
  bool CutShort = false;
  // Empty when the risks are judged by the simulation's 95% interval; else
  // what they are judged by ("p95 risk of ruin over 200 drawn lists"), each
  // row's figures then holding the p95 over its samples.
  std::string SampleCriterion;
  // With the sample's criterion: the budget the interval alone gives ("8.25"
  // or "none"), empty when that search was not played.
  std::optional<std::string> IntervalAloneBudget;
};

}  // namespace quorvan
