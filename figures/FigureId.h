#pragma once
// Every figure a call reports, by a name the compiler checks, with the names
// it goes by in each output. The order is the JSON's within each section.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvan {

// Where a figure sits in the JSON: its own object (goal, trade_list, ...) or
// beside the others at the top or in "statistics".
enum class TFigureSection : std::uint8_t {
  fsRun,
  fsGoal,
  fsChallenge,
  fsTradeList,
  fsRiskOfRuin,
  fsEndingBalance,
  fsDrawdown,
  fsRuinTrade,
  fsRuin,
  fsTradeRisk,
  // Percent sizing: its rule, and R beside the Kelly fraction of its unit.
  fsPercentRisk,
  fsPercentKelly,
  fsUncertainty,
};

enum class TFigureId : std::uint8_t {
  // The runs and the four results.
  fiRunsRequested,
  fiRunsCompleted,
  fiStopped,
  fiRuinedRuns,
  fiBalanceSum,
  fiRiskOfRuin,
  fiBalance,
  fiReturn,
  fiProfitPerTrade,
  // Against a goal.
  fiGoalPercent,
  fiGoalBalance,
  fiGoalReached,
  fiGoalReachedInterval,
  fiGoalRuinedFirst,
  fiGoalNeither,
  fiGoalMedianTrade,
  fiGoalRuinedAfterGoal,
  // How the runs of a challenge ended.
  fiChallengePassed,
  fiChallengePassedInterval,
  fiChallengeDailyLoss,
  fiChallengeDailyLossInterval,
  fiChallengeMaxLoss,
  fiChallengeMaxLossInterval,
  fiChallengeTrailingFloor,
  fiChallengeTrailingFloorInterval,
  fiChallengeOutOfTime,
  fiChallengeOutOfTimeInterval,
  fiChallengeDaysMedian,
  fiChallengeDaysP5,
  fiChallengeDaysP95,
  fiChallengeTradesMedian,
  fiChallengeTradesP5,
  fiChallengeTradesP95,
  fiChallengePassedBalanceMean,
  fiChallengePassedBalanceMedian,
  fiChallengeFailedBalanceMean,
  fiChallengeFailedBalanceMedian,
  fiChallengeFee,
  fiChallengeAttempts,
  fiChallengeAttemptsLow,
  fiChallengeAttemptsHigh,
  fiChallengeExpectedFees,
  // The same ends computed exactly, with --details, or why not.
  fiChallengeExactPassed,
  fiChallengeExactDailyLoss,
  fiChallengeExactMaxLoss,
  fiChallengeExactTrailingFloor,
  fiChallengeExactOutOfTime,
  fiChallengeExactReason,
  // The summary of a trade list.
  fiListTrades,
  fiListWinRate,
  fiListMean,
  fiListMedian,
  fiListLargestWin,
  fiListLargestLoss,
  fiListProfitFactor,
  // How far to trust the risk of ruin.
  fiRiskOfRuinInterval,
  fiExactRiskOfRuin,
  fiExactReason,
  fiExactInInterval,
  // How the runs spread.
  fiEndingMean,
  fiEndingMin,
  fiEndingMax,
  fiEndingMedian,
  fiReturnMedian,
  fiEndingP5,
  fiEndingP25,
  fiEndingP75,
  fiEndingP95,
  fiEndingBelowDeposit,
  fiDrawdownMedian,
  fiDrawdownP95,
  fiDrawdownMax,
  fiRuinTradeMedian,
  fiRuinTradeP5,
  fiRuinTradeP95,
  fiRuinedAtOrAboveDeposit,
  // What the first trade risks (exact/TradeRisk.h).
  fiWinProbability,
  fiEdgePerLot,
  fiKellyPercent,
  fiKellyReason,
  fiHasEdge,
  fiLotsByRule,
  fiFirstTradeLots,
  fiLotLimitsBind,
  fiFirstTradePercent,
  fiKellyMultiple,
  fiRulePercent,
  fiKellyAtAverageLoss,
  fiSwitchMiniLots,
  fiSwitchStandardLots,
  fiSwitchPercent,
  fiRisksLargestLoss,
  // Percent sizing's rule (simulation/PercentRisk.h).
  fiRiskPercent,
  fiRiskBase,
  fiRiskUnit,
  fiRiskUnitFrom,
  fiLotStep,
  fiMaxSteps,
  // R beside the Kelly fraction (exact/PercentTradeRisk.h).
  fiPercentKelly,
  fiRiskKellyMultiple,
  fiFirstTradeSteps,
  // How sure the answer is, given the user's sample (--resample-list,
  // --observed-trades; statistics/SampleSpread.h).
  fiSampleKind,
  fiSampleCount,
  fiSampleObservedTrades,
  fiSampleObservedWins,
  fiSampleSkippedMass,
  fiSampleExactRisks,
  fiSampleRiskP5,
  fiSampleRiskMedian,
  fiSampleRiskP95,
  fiSampleRiskAbove1,
  fiSampleRiskAbove5,
  fiSampleRiskAbove10,
  fiSampleBalanceP5,
  fiSampleBalanceMedian,
  fiSampleBalanceP95,
  fiSampleKellyP5,
  fiSampleKellyMedian,
  fiSampleKellyP95,
  fiSampleGoalP5,
  fiSampleGoalMedian,
  fiSampleGoalP95,
  fiSampleNoEdge,
  fiSampleMean,
  fiSampleMeanError,
};

// A new figure goes before this one's end: the last of the list.
inline constexpr std::size_t kFigureCount = static_cast<std::size_t>(TFigureId::fiSampleMeanError) + 1;

[[nodiscard]] constexpr TFigureId FigureAt(std::size_t index) { return static_cast<TFigureId>(index); }

// The object of a section in the JSON; empty for those written beside the
// others.
[[nodiscard]] std::string_view SectionKey(TFigureSection section);

struct TFigureName {
  TFigureSection Section = TFigureSection::fsRun;
  // In the JSON, within its section.
  std::string_view Key;
  // Its CSV column, empty when the CSV has none; an interval has two, this
  // name with "_low" and "_high".
  std::string_view CsvColumn;
  // The sweep table's two header lines; empty when the table has no column.
  std::string_view TableUpper;
  std::string_view TableLower;
  // The JSON writes the text the window shows, not the value.
  bool JsonText = false;
};

[[nodiscard]] TFigureName NameOf(TFigureId figure);

}  // namespace quorvan
