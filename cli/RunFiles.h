#pragma once
// The CSV files quorvan-sim writes from the runs carried out. Numbers are
// written by std::to_chars: the "C" form whatever the locale, and the
// shortest text that reads back as exactly the same double. Lines end in
// "\n".

#include <filesystem>
#include <span>

#include "simulation/RunRecord.h"
#include "statistics/RuinCurve.h"

namespace quorvan {

// run,ending_balance,ruined,trades,max_drawdown_percent: the 0-based run
// number, the balance the run ended with, 1 or 0, the trades made and 100 ×
// the largest drawdown; `withGoal` adds goal_trade, the trade that reached
// the goal (0 for none). Raises ECannotWrite.
void WriteRunsCsv(const std::filesystem::path& file, std::span<const TRunRecord> records, bool withGoal = false);

// trade,ruined_percent: for each trade from 1 to the run length, the percent
// of all runs carried out that were ruined at or before it. Raises
// ECannotWrite.
void WriteRuinCurveCsv(const std::filesystem::path& file, const TRuinCurve& curve);

}  // namespace quorvan
