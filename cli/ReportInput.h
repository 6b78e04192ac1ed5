#pragma once
// What quorvan-sim hands to the report writer: a single call's outcome, or a
// sweep's points.

#include <vector>

#include "cli/SimReport.h"
#include "report/BudgetReportData.h"
#include "report/ReportData.h"
#include "study/SimulationCall.h"
#include "study/RiskBudget.h"
#include "study/Sweep.h"
#include "tradelist/TradeListSource.h"

namespace quorvan {

// The report of a call that kept its records, its details and its equity
// fan (std::invalid_argument otherwise), with `report` made from it. The
// report refers to the outcome's records, which must outlive it.
// `decimalMark` is the mark the call's profit per trade was written with.
// `list` is the trade list the runs drew from, if any, whose entries the page
// draws.
[[nodiscard]] TRunReport MakeRunReport(const TSimReport& report, const TCallOutcome& outcome, char decimalMark,
                                       const TTradeList* list = nullptr);

// The report of a sweep whose points carry their details, one outcome per
// point of `plan`, its trade list read as `source` says.
[[nodiscard]] TSweepReport MakeSweepReport(const TSweepPlan& plan, const std::vector<TPointOutcome>& points,
                                          char decimalMark, const TTradeListSource& source);

// The report of a risk-budget search whose risks carry their details, its
// trade list read as `source` says.
[[nodiscard]] TBudgetReport MakeBudgetReport(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome,
                                             char decimalMark, const TTradeListSource& source);

}  // namespace quorvan
