#pragma once
// The CSV files quorvan-sim writes from the runs carried out. Numbers are
// written by std::to_chars: the "C" form whatever the locale, and the
// shortest text that reads back as exactly the same double. Lines end in
// "\n".

#include <filesystem>
#include <span>
#include <string_view>

#include "simulation/RunRecord.h"
#include "statistics/EquityFan.h"
#include "statistics/RuinCurve.h"

namespace quorvan {

// run,ending_balance,ruined,trades,max_drawdown_percent: the 0-based run
// number, the balance the run ended with, 1 or 0, the trades made and 100 ×
// the largest drawdown; `withGoal` adds goal_trade, the trade that reached
// the goal (0 for none). Raises ECannotWrite.
void WriteRunsCsv(const std::filesystem::path& file, std::span<const TRunRecord> records, bool withGoal = false);

// trade,ruined_percent: for each trade from 1 to the last ruin (trade 1 when
// no run was ruined), the percent of all runs carried out that were ruined
// at or before it, then the same share at the run length (see
// TRuinCurve::ForEachPoint). Raises ECannotWrite.
void WriteRuinCurveCsv(const std::filesystem::path& file, const TRuinCurve& curve);

// trade,p5,p25,p50,p75,p95: the equity fan's percentiles of the balance
// after each of its trade numbers, from trade 0 (the deposit). Raises
// ECannotWrite.
void WriteBandsCsv(const std::filesystem::path& file, std::span<const TEquityBand> bands);

// A whole text, such as the HTML report. Raises ECannotWrite.
void WriteTextFile(const std::filesystem::path& file, std::string_view text);

}  // namespace quorvan
