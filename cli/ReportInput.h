#pragma once
// What quorvan-sim hands to the report writer after a single call.

#include "cli/SimReport.h"
#include "report/ReportData.h"
#include "study/SimulationCall.h"

namespace quorvan {

// The report of a call that kept its records, its details and its equity
// fan (std::invalid_argument otherwise), with `report` made from it. The
// report refers to the outcome's records, which must outlive it.
[[nodiscard]] TRunReport MakeRunReport(const TSimReport& report, const TCallOutcome& outcome);

}  // namespace quorvan
