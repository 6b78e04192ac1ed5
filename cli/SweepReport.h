#pragma once
// What quorvan-sim prints after a sweep: a text table with one row per
// point, one JSON object with every point's full result, or a CSV file with
// one line per point. A point that failed shows the error box's text, a
// point that a stop kept from finishing shows "not run".

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "study/Sweep.h"
#include "tradelist/TradeListSource.h"

namespace quorvan {

// The seed on a line of its own, then the table: the swept values, the risk
// of ruin and its 95% interval, the mean (the Balance text) and median ending
// balance, the share of runs that ended below the deposit, the return, and
// the share of the balance the first trade risks with its multiple of Kelly.
// Columns as wide as their longest entry, two spaces apart, or one where two
// would not fit 80 columns. Balances use `decimalSeparator`.
// Under percent sizing, its rule in words as the first point that ran
// played it, R standing for a swept risk; empty otherwise or when no point
// ran.
[[nodiscard]] std::string SweepPercentRule(const TSweepPlan& plan, const std::vector<TPointOutcome>& points,
                                           char decimalSeparator);

[[nodiscard]] std::string SweepTable(const TSweepPlan& plan, const std::vector<TPointOutcome>& points,
                                     char decimalSeparator);

// {"seed":..,"sizing":..,"inputs":{name:text,..},"sweep":[{"name":..,
// "values":[..]},..],"points":[{"inputs":{name:text,..},"status":"done",
// "result":{the single call's --json --details object}},..]}, one point per
// line; `source` says how the trade list was read, for each point's
// "trade_list".
[[nodiscard]] std::string SweepJson(const TSweepPlan& plan, const std::vector<TPointOutcome>& points,
                                    const TTradeListSource& source);

// The header, then one line per point: the swept values, the status and
// error, and the figures as numbers in the "C" form that read back as the
// same double. A swept value's column is named after its option, "sweep_"
// in front where a figure's column has that name (runs). Raises
// ECannotWrite.
void WriteSweepCsv(const std::filesystem::path& file, const TSweepPlan& plan,
                   const std::vector<TPointOutcome>& points);

// A single call's CSV: the sweep's header and line without swept values,
// for an outcome with details. Its status is "done", or "stopped" when a
// stop cut the runs short, the figures then over the runs carried out.
// Raises ECannotWrite.
void WriteCallCsv(const std::filesystem::path& file, const TCallInputs& inputs, const TCallOutcome& outcome);

// The points that ran and were clamped: one "given -> used" per distinct run
// count, in point order; empty when none was.
[[nodiscard]] std::string ClampedRunCounts(const std::vector<TPointOutcome>& points);

}  // namespace quorvan
