#pragma once
// The figures of a call from what it computed, section by section. Amounts
// (balances, the edge, the list's mean) are written with `decimalSeparator`,
// shares with "." as the result texts write theirs.

#include <cstdint>

#include <string_view>

#include "exact/ExactChallenge.h"
#include "exact/ExactRuinRisk.h"
#include "exact/PercentTradeRisk.h"
#include "exact/TradeRisk.h"
#include "figures/Figure.h"
#include "simulation/ResultTexts.h"
#include "simulation/SimulationParams.h"
#include "statistics/ChallengeStatistics.h"
#include "statistics/GoalStatistics.h"
#include "statistics/RunStatistics.h"
#include "statistics/SampleSpread.h"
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
// The challenge's ends computed exactly, or the reason they were not (all
// empty for an empty reason: not tried).
void AddExactChallengeFigures(TFigures& figures, const TExactChallenge& exact);
void AddTradeListFigures(TFigures& figures, const TTradeListSummary& list, char decimalSeparator);
// The interval and the exact risk, and how the runs spread.
void AddRunStatisticsFigures(TFigures& figures, const TRunStatistics& statistics, const TExactRuinRisk& exact,
                             char decimalSeparator);
void AddTradeRiskFigures(TFigures& figures, const TTradeRisk& risk, char decimalSeparator);
// Percent sizing's rule: its unit in currency (Avg loss for the two
// outcomes) and where it came from, in words.
void AddPercentRiskFigures(TFigures& figures, const TPercentRisk& risk, double unit, std::string_view unitFrom,
                           char decimalSeparator);
void AddPercentKellyFigures(TFigures& figures, const TPercentKelly& kelly);

// "1%", "0.25%": R as typed, the shortest text of its double.
[[nodiscard]] std::string RiskText(double percent);
// "0.01" for 100 steps per lot.
[[nodiscard]] std::string LotStepText(std::int64_t stepsPerLot);
// How the figures spread over the samples of the strategy the user's sample
// allows.
void AddSampleFigures(TFigures& figures, const TSampleSummary& summary, char decimalSeparator);

}  // namespace quorvan
