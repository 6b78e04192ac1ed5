#pragma once
// The report as one self-contained HTML page: opens offline in any current
// browser with no file beside it. Every text that comes from the user
// (field texts, swept values, error texts that quote them) is escaped.

#include <string>

#include "report/BudgetReportData.h"
#include "report/ReportData.h"

namespace quorvan {

// The inputs, the four results, the interval and the exact risk, what ruin
// means, and four charts: the equity fan, the ending balances, the largest
// drawdowns and the ruin curve. At least one run (std::invalid_argument
// otherwise).
[[nodiscard]] std::string RunReportHtml(const TRunReport& report);

// The common inputs, a table of the points, the risk of ruin with its
// interval and the median ending balance against the swept value (for two
// parameters, one line per value of the first), and for two parameters a
// grid of cells coloured by the risk of ruin. One or two parameters, and
// each point with one value per parameter (std::invalid_argument otherwise).
[[nodiscard]] std::string SweepReportHtml(const TSweepReport& report);

// The risk budget: the budget, its risk of ruin and median, Kelly, the best
// median up to the budget, a chart of the risk of ruin by risk per trade with
// the limit, the budget and Kelly marked, one of the median and p5 ending
// balance, and the table of the risks played. A marked risk that did not run
// is std::invalid_argument.
[[nodiscard]] std::string BudgetReportHtml(const TBudgetReport& report);

// The points drawn along a run of `trades` trade numbers: at most about
// kChartPoints, evenly spaced, the first and the last always among them.
inline constexpr std::size_t kChartPoints = 1000;
[[nodiscard]] std::vector<std::size_t> ChartIndices(std::size_t count);

}  // namespace quorvan
