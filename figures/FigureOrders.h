#pragma once
// The figures that have a CSV column or a sweep-table column, in the order of
// those outputs (which is not the JSON's). A figure whose name has a column
// belongs in its list: tests/figures/FiguresTest.cpp checks both ways.

#include <array>

#include "figures/FigureId.h"

namespace quorvan {

inline constexpr std::array kCsvFigures = {
    TFigureId::fiRunsRequested,      TFigureId::fiRunsCompleted, TFigureId::fiRuinedRuns,
    TFigureId::fiRiskOfRuin,         TFigureId::fiRiskOfRuinInterval, TFigureId::fiEndingMean,
    TFigureId::fiEndingMedian,       TFigureId::fiEndingBelowDeposit, TFigureId::fiReturn,
    TFigureId::fiReturnMedian,       TFigureId::fiFirstTradePercent,  TFigureId::fiKellyPercent,
    TFigureId::fiKellyMultiple,
    // With a goal only.
    TFigureId::fiGoalReached,        TFigureId::fiGoalReachedInterval, TFigureId::fiGoalRuinedFirst,
    // With percent sizing only.
    TFigureId::fiRiskPercent,        TFigureId::fiRiskBase,            TFigureId::fiRiskUnit,
    TFigureId::fiLotStep,
    // With --resample-list or --observed-trades only.
    TFigureId::fiSampleRiskP95,
    // With a challenge only.
    TFigureId::fiChallengePassed,    TFigureId::fiChallengePassedInterval, TFigureId::fiChallengeDailyLoss,
    TFigureId::fiChallengeMaxLoss,   TFigureId::fiChallengeTrailingFloor,  TFigureId::fiChallengeOutOfTime,
};

inline constexpr std::array kTableFigures = {
    TFigureId::fiRiskOfRuin,         TFigureId::fiRiskOfRuinInterval, TFigureId::fiBalance,
    TFigureId::fiEndingMedian,       TFigureId::fiReturn,             TFigureId::fiReturnMedian,
    TFigureId::fiFirstTradePercent,  TFigureId::fiKellyMultiple,
    // With a goal only.
    TFigureId::fiGoalReached,        TFigureId::fiGoalReachedInterval, TFigureId::fiGoalRuinedFirst,
    // With --resample-list or --observed-trades only.
    TFigureId::fiSampleRiskP95,
    // With a challenge only.
    TFigureId::fiChallengePassed,    TFigureId::fiChallengePassedInterval, TFigureId::fiChallengeDailyLoss,
    TFigureId::fiChallengeMaxLoss,   TFigureId::fiChallengeTrailingFloor,  TFigureId::fiChallengeOutOfTime,
};

// Whether a figure of these orders is one a call has only with a goal.
[[nodiscard]] inline bool IsGoalFigure(TFigureId figure) { return NameOf(figure).Section == TFigureSection::fsGoal; }
// Whether it is one a call has only with percent sizing.
[[nodiscard]] inline bool IsPercentFigure(TFigureId figure) {
  return NameOf(figure).Section == TFigureSection::fsPercentRisk;
}
// Whether a call has it only with a study of its sample.
[[nodiscard]] inline bool IsSampleFigure(TFigureId figure) {
  return NameOf(figure).Section == TFigureSection::fsUncertainty;
}
// Whether it is one a call has only with a challenge.
[[nodiscard]] inline bool IsChallengeFigure(TFigureId figure) {
  return NameOf(figure).Section == TFigureSection::fsChallenge;
}

}  // namespace quorvan
