#pragma once
// The figures of a call from what it computed, section by section. Amounts
// (balances, the edge, the list's mean) are written with `decimalSeparator`,
// shares with "." as the result texts write theirs.

#include <cstdint>

#include "exact/ExactRuinRisk.h"
#include "exact/TradeRisk.h"
#include "figures/Figure.h"
#include "simulation/ResultTexts.h"
#include "simulation/SimulationParams.h"
#include "statistics/ChallengeStatistics.h"
#include "statistics/GoalStatistics.h"
#include "statistics/RunStatistics.h"
#include "statistics/TradeListSummary.h"

namespace quorvan {

// The runs and the four results; `params` those the runs used, the run count
// clamped.
void AddRunFigures(TFigures& figures, const TSimulationParams& params, const TSimulationResult& result,
                   const TResultTexts& texts);
// A goal of `percent` above the deposit, reached at `goalBalance`.
void AddGoalFigures(TFigures& figures, std::int32_t percent, double goalBalance, const TGoalStatistics& goal,
                    char decimalSeparator);
// How the runs of a challenge ended; the fee's figures are empty without a
// fee, the spreads without a pass or a failure.
void AddChallengeFigures(TFigures& figures, const TChallengeStatistics& challenge, char decimalSeparator);
void AddTradeListFigures(TFigures& figures, const TTradeListSummary& list, char decimalSeparator);
// The interval and the exact risk, and how the runs spread.
void AddRunStatisticsFigures(TFigures& figures, const TRunStatistics& statistics, const TExactRuinRisk& exact,
                             char decimalSeparator);
void AddTradeRiskFigures(TFigures& figures, const TTradeRisk& risk, char decimalSeparator);

}  // namespace quorvan
