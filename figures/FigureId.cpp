/*
 * Maps each figure to the section, JSON key, CSV column and sweep table header it goes by, and
 * each section to the key of its JSON object. Both functions are plain switches without state, and
 * the views they return point at string literals, so a caller can keep them. The loops in
 * figures/Figure.cpp walk the ids up to kFigureCount, ask NameOf for each and compare its Section
 * with the one wanted. The order in the JSON is therefore the enum's, and moving a case here
 * changes no output.
 */
#include "figures/FigureId.h"

namespace quorvan {

std::string_view SectionKey(TFigureSection section) {
  switch (section) {
    // An empty key makes WriteFigureSection open no object: the members go straight into the
    // object being written. Their keys must then differ from everything else in that object, as
    // "risk_of_ruin" here and "risk_of_ruin_interval" of fsRiskOfRuin do.
    case TFigureSection::fsRun: return {};
    case TFigureSection::fsGoal: return "goal";
    case TFigureSection::fsChallenge: return "challenge";
    case TFigureSection::fsTradeList: return "trade_list";
    case TFigureSection::fsRiskOfRuin: return {};
    case TFigureSection::fsEndingBalance: return "ending_balance";
    case TFigureSection::fsDrawdown: return "max_drawdown";
    case TFigureSection::fsRuinTrade: return "ruin_trade";
    case TFigureSection::fsRuin: return {};
    case TFigureSection::fsTradeRisk: return "trade_risk";
    case TFigureSection::fsPercentRisk: return "percent_risk";
    case TFigureSection::fsPercentKelly: return "percent_kelly";
    case TFigureSection::fsUncertainty: return "uncertainty";
  }
  // Reached only by a value outside the enumerators. There is no default label, so a compiler that
  // checks switches over enums can point out a new section without a case.
  return {};
}

// The braces fill TFigureName by position: section, JSON key, CSV column, upper and lower table
// header, JsonText. The four in the middle are all string views, so two swapped names still
// compile and only show in the output. {} leaves a name empty, which means that the output has no
// such column.
TFigureName NameOf(TFigureId figure) {
  using enum TFigureSection;
  switch (figure) {
    case TFigureId::fiRunsRequested: return {fsRun, "runs_requested", "runs", {}, {}, false};
    case TFigureId::fiRunsCompleted: return {fsRun, "runs_completed", "runs_completed", {}, {}, false};
    case TFigureId::fiStopped: return {fsRun, "stopped", {}, {}, {}, false};
    case TFigureId::fiRuinedRuns: return {fsRun, "ruined_runs", "ruined_runs", {}, {}, false};
    case TFigureId::fiBalanceSum: return {fsRun, "balance_sum", {}, {}, {}, false};
    // Read in full: key "risk_of_ruin" in the JSON, a CSV column of the same name, a table header
    // of "Risk of" above "ruin", and true for JsonText. With that flag WriteFigureMembers writes
    // figure.Text, for instance "2.50%", and not the number. Only this figure and the three after
    // it set it.
    case TFigureId::fiRiskOfRuin: return {fsRun, "risk_of_ruin", "risk_of_ruin", "Risk of", "ruin", true};
    // The table shows this mean, but the CSV has no column for it: "mean_balance" there comes from
    // fiEndingMean, which in turn has no table column.
    case TFigureId::fiBalance: return {fsRun, "balance", {}, "Mean", "balance", true};
    case TFigureId::fiReturn: return {fsRun, "return", "return", "Mean", "return", true};
    case TFigureId::fiProfitPerTrade: return {fsRun, "profit_per_trade", {}, {}, {}, true};

    // Inside the "goal" object the keys need no prefix, so "percent" and "balance" are enough, and
    // "balance" does not clash with the one of fsRun. The CSV has no nesting, which is why its
    // columns below start with "goal_".
    case TFigureId::fiGoalPercent: return {fsGoal, "percent", {}, {}, {}, false};
    case TFigureId::fiGoalBalance: return {fsGoal, "balance", {}, {}, {}, false};
    case TFigureId::fiGoalReached: return {fsGoal, "reached", "goal_reached", "Goal", "reached", false};
    // Shares its CSV name with fiGoalReached on purpose: an interval is written under the name
    // with "_low" and "_high", giving goal_reached, goal_reached_low and goal_reached_high. In the
    // JSON the two need different keys, because they are members of one object.
    case TFigureId::fiGoalReachedInterval:
      return {fsGoal, "reached_interval", "goal_reached", "Goal 95%", "interval", false};
    case TFigureId::fiGoalRuinedFirst: return {fsGoal, "ruined_first", "goal_ruined_first", "Ruined", "first", false};
    case TFigureId::fiGoalNeither: return {fsGoal, "neither", {}, {}, {}, false};
    case TFigureId::fiGoalMedianTrade: return {fsGoal, "median_trade", {}, {}, {}, false};

    case TFigureId::fiGoalRuinedAfterGoal: return {fsGoal, "ruined_after_goal", {}, {}, {}, false};

    // The five ends of a run (passed, daily loss, max loss, trailing floor, out of time) each have
    // a share and an interval. All five shares have a CSV and a table column, but of the intervals
    // only that of the passed runs has them; the other four are in the JSON alone.
    case TFigureId::fiChallengePassed: return {fsChallenge, "passed", "challenge_passed", "Pass", "rate", false};
    case TFigureId::fiChallengePassedInterval:
      return {fsChallenge, "passed_interval", "challenge_passed", "Pass 95%", "interval", false};
    case TFigureId::fiChallengeDailyLoss:
      return {fsChallenge, "daily_loss", "challenge_daily_loss", "Daily", "loss", false};
    case TFigureId::fiChallengeDailyLossInterval: return {fsChallenge, "daily_loss_interval", {}, {}, {}, false};
    case TFigureId::fiChallengeMaxLoss: return {fsChallenge, "max_loss", "challenge_max_loss", "Max", "loss", false};
    case TFigureId::fiChallengeMaxLossInterval: return {fsChallenge, "max_loss_interval", {}, {}, {}, false};
    case TFigureId::fiChallengeTrailingFloor:
      return {fsChallenge, "trailing_floor", "challenge_trailing_floor", "Trail", "floor", false};
    case TFigureId::fiChallengeTrailingFloorInterval:
      return {fsChallenge, "trailing_floor_interval", {}, {}, {}, false};
    case TFigureId::fiChallengeOutOfTime:
      return {fsChallenge, "out_of_time", "challenge_out_of_time", "Out of", "time", false};
    case TFigureId::fiChallengeOutOfTimeInterval: return {fsChallenge, "out_of_time_interval", {}, {}, {}, false};
    case TFigureId::fiChallengeDaysMedian: return {fsChallenge, "days_to_pass_median", {}, {}, {}, false};
    case TFigureId::fiChallengeDaysP5: return {fsChallenge, "days_to_pass_p5", {}, {}, {}, false};
    case TFigureId::fiChallengeDaysP95: return {fsChallenge, "days_to_pass_p95", {}, {}, {}, false};
    case TFigureId::fiChallengeTradesMedian: return {fsChallenge, "trades_to_pass_median", {}, {}, {}, false};
    case TFigureId::fiChallengeTradesP5: return {fsChallenge, "trades_to_pass_p5", {}, {}, {}, false};
    case TFigureId::fiChallengeTradesP95: return {fsChallenge, "trades_to_pass_p95", {}, {}, {}, false};
    case TFigureId::fiChallengePassedBalanceMean: return {fsChallenge, "passed_balance_mean", {}, {}, {}, false};
    case TFigureId::fiChallengePassedBalanceMedian: return {fsChallenge, "passed_balance_median", {}, {}, {}, false};
    case TFigureId::fiChallengeFailedBalanceMean: return {fsChallenge, "failed_balance_mean", {}, {}, {}, false};
    case TFigureId::fiChallengeFailedBalanceMedian: return {fsChallenge, "failed_balance_median", {}, {}, {}, false};
    // Without a fee these figures are empty but still set, so their keys stay in the object with
    // null as the value.
    case TFigureId::fiChallengeFee: return {fsChallenge, "fee", {}, {}, {}, false};
    case TFigureId::fiChallengeAttempts: return {fsChallenge, "expected_attempts", {}, {}, {}, false};
    case TFigureId::fiChallengeAttemptsLow: return {fsChallenge, "expected_attempts_low", {}, {}, {}, false};
    case TFigureId::fiChallengeAttemptsHigh: return {fsChallenge, "expected_attempts_high", {}, {}, {}, false};
    case TFigureId::fiChallengeExpectedFees: return {fsChallenge, "expected_fees", {}, {}, {}, false};
    // The exact ends belong to the same section as the simulated ones, and WriteFigureMembers
    // reads every figure of a section through the throwing operator[]. They must therefore be set,
    // as empty, even when the exact computation was not tried.
    case TFigureId::fiChallengeExactPassed: return {fsChallenge, "exact_passed", {}, {}, {}, false};
    case TFigureId::fiChallengeExactDailyLoss: return {fsChallenge, "exact_daily_loss", {}, {}, {}, false};
    case TFigureId::fiChallengeExactMaxLoss: return {fsChallenge, "exact_max_loss", {}, {}, {}, false};
    case TFigureId::fiChallengeExactTrailingFloor: return {fsChallenge, "exact_trailing_floor", {}, {}, {}, false};
    case TFigureId::fiChallengeExactOutOfTime: return {fsChallenge, "exact_out_of_time", {}, {}, {}, false};
    case TFigureId::fiChallengeExactReason: return {fsChallenge, "exact_reason", {}, {}, {}, false};

    case TFigureId::fiListTrades: return {fsTradeList, "trades", {}, {}, {}, false};
    case TFigureId::fiListWinRate: return {fsTradeList, "win_rate", {}, {}, {}, false};
    case TFigureId::fiListMean: return {fsTradeList, "mean", {}, {}, {}, false};
    case TFigureId::fiListMedian: return {fsTradeList, "median", {}, {}, {}, false};
    case TFigureId::fiListLargestWin: return {fsTradeList, "largest_win", {}, {}, {}, false};
    case TFigureId::fiListLargestLoss: return {fsTradeList, "largest_loss", {}, {}, {}, false};
    case TFigureId::fiListProfitFactor: return {fsTradeList, "profit_factor", {}, {}, {}, false};

    // Takes the CSV name of fiRiskOfRuin, a figure of another section, so the bounds come out as
    // risk_of_ruin_low and risk_of_ruin_high.
    case TFigureId::fiRiskOfRuinInterval:
      return {fsRiskOfRuin, "risk_of_ruin_interval", "risk_of_ruin", "95%", "interval", false};
    case TFigureId::fiExactRiskOfRuin: return {fsRiskOfRuin, "exact_risk_of_ruin", {}, {}, {}, false};
    case TFigureId::fiExactReason: return {fsRiskOfRuin, "exact_risk_of_ruin_reason", {}, {}, {}, false};
    case TFigureId::fiExactInInterval: return {fsRiskOfRuin, "exact_in_interval", {}, {}, {}, false};

    case TFigureId::fiEndingMean: return {fsEndingBalance, "mean", "mean_balance", {}, {}, false};
    case TFigureId::fiEndingMin: return {fsEndingBalance, "min", {}, {}, {}, false};
    case TFigureId::fiEndingMax: return {fsEndingBalance, "max", {}, {}, {}, false};
    case TFigureId::fiEndingMedian: return {fsEndingBalance, "median", "median_balance", "Median", "balance", false};
    case TFigureId::fiReturnMedian:
      return {fsEndingBalance, "median_return", "median_return", "Median", "return", false};
    case TFigureId::fiEndingP5: return {fsEndingBalance, "p5", {}, {}, {}, false};
    case TFigureId::fiEndingP25: return {fsEndingBalance, "p25", {}, {}, {}, false};
    case TFigureId::fiEndingP75: return {fsEndingBalance, "p75", {}, {}, {}, false};
    case TFigureId::fiEndingP95: return {fsEndingBalance, "p95", {}, {}, {}, false};
    case TFigureId::fiEndingBelowDeposit:
      return {fsEndingBalance, "below_deposit", "below_deposit", {}, {}, false};
    // "median" and "p95" also occur in other sections. That works because each of those sections
    // has its own object; giving one of them an empty key in SectionKey would put equal keys side
    // by side.
    case TFigureId::fiDrawdownMedian: return {fsDrawdown, "median", {}, {}, {}, false};
    case TFigureId::fiDrawdownP95: return {fsDrawdown, "p95", {}, {}, {}, false};
    case TFigureId::fiDrawdownMax: return {fsDrawdown, "max", {}, {}, {}, false};
    case TFigureId::fiRuinTradeMedian: return {fsRuinTrade, "median", {}, {}, {}, false};
    case TFigureId::fiRuinTradeP5: return {fsRuinTrade, "p5", {}, {}, {}, false};
    case TFigureId::fiRuinTradeP95: return {fsRuinTrade, "p95", {}, {}, {}, false};
    // Alone in its section because SectionKey(fsRuin) is empty: the figure is written beside the
    // "ruin_trade" object, where fsRuinTrade would put it inside.
    case TFigureId::fiRuinedAtOrAboveDeposit: return {fsRuin, "ruined_at_or_above_deposit", {}, {}, {}, false};

    case TFigureId::fiWinProbability: return {fsTradeRisk, "win_probability", {}, {}, {}, false};
    case TFigureId::fiEdgePerLot: return {fsTradeRisk, "edge_per_lot", {}, {}, {}, false};
    case TFigureId::fiKellyPercent: return {fsTradeRisk, "kelly_percent", "kelly", {}, {}, false};
    case TFigureId::fiKellyReason: return {fsTradeRisk, "kelly_reason", {}, {}, {}, false};
    case TFigureId::fiHasEdge: return {fsTradeRisk, "has_edge", {}, {}, {}, false};
    case TFigureId::fiLotsByRule: return {fsTradeRisk, "lots_by_rule", {}, {}, {}, false};
    case TFigureId::fiFirstTradeLots: return {fsTradeRisk, "first_trade_lots", {}, {}, {}, false};
    case TFigureId::fiLotLimitsBind: return {fsTradeRisk, "lot_limits_bind", {}, {}, {}, false};
    // The names differ by output: "first_trade_percent" in the JSON, "first_trade_risk" in the
    // CSV, "Risk/" above "trade" in the table.
    case TFigureId::fiFirstTradePercent:
      return {fsTradeRisk, "first_trade_percent", "first_trade_risk", "Risk/", "trade", false};
    case TFigureId::fiKellyMultiple: return {fsTradeRisk, "kelly_multiple", "kelly_multiple", "x", "Kelly", false};
    case TFigureId::fiRulePercent: return {fsTradeRisk, "rule_percent", {}, {}, {}, false};
    case TFigureId::fiKellyAtAverageLoss:
      return {fsTradeRisk, "kelly_percent_at_average_loss", {}, {}, {}, false};
    case TFigureId::fiSwitchMiniLots: return {fsTradeRisk, "switch_mini_lots", {}, {}, {}, false};
    case TFigureId::fiSwitchStandardLots: return {fsTradeRisk, "switch_standard_lots", {}, {}, {}, false};
    case TFigureId::fiSwitchPercent: return {fsTradeRisk, "switch_percent", {}, {}, {}, false};
    case TFigureId::fiRisksLargestLoss: return {fsTradeRisk, "risks_largest_loss", {}, {}, {}, false};

    case TFigureId::fiRiskPercent: return {fsPercentRisk, "risk_percent", "risk_percent", {}, {}, false};
    case TFigureId::fiRiskBase: return {fsPercentRisk, "risk_from", "risk_from", {}, {}, false};
    case TFigureId::fiRiskUnit: return {fsPercentRisk, "risk_unit", "risk_unit", {}, {}, false};
    case TFigureId::fiRiskUnitFrom: return {fsPercentRisk, "risk_unit_from", {}, {}, {}, false};
    case TFigureId::fiLotStep: return {fsPercentRisk, "lot_step", "lot_step", {}, {}, false};
    case TFigureId::fiMaxSteps: return {fsPercentRisk, "max_steps", {}, {}, {}, false};

    // Kept apart from fsPercentRisk so that a call can have the rule without the Kelly figures:
    // Has and the writers decide by section, not by figure.
    case TFigureId::fiPercentKelly: return {fsPercentKelly, "kelly_percent_of_unit", {}, {}, {}, false};
    case TFigureId::fiRiskKellyMultiple: return {fsPercentKelly, "risk_kelly_multiple", {}, {}, {}, false};
    case TFigureId::fiFirstTradeSteps: return {fsPercentKelly, "first_trade_steps", {}, {}, {}, false};
    case TFigureId::fiSampleKind: return {fsUncertainty, "kind", {}, {}, {}, false};
    case TFigureId::fiSampleCount: return {fsUncertainty, "samples", {}, {}, {}, false};
    case TFigureId::fiSampleObservedTrades: return {fsUncertainty, "observed_trades", {}, {}, {}, false};
    case TFigureId::fiSampleObservedWins: return {fsUncertainty, "observed_wins", {}, {}, {}, false};
    case TFigureId::fiSampleSkippedMass: return {fsUncertainty, "skipped_mass", {}, {}, {}, false};
    case TFigureId::fiSampleExactRisks: return {fsUncertainty, "exact_risks", {}, {}, {}, false};
    // One flat object holds the spreads of several quantities, so the key's start names the
    // quantity and its end the point of the spread. "median_balance_median" is thus the median
    // point for the quantity "median_balance".
    case TFigureId::fiSampleRiskP5: return {fsUncertainty, "risk_of_ruin_p5", {}, {}, {}, false};
    case TFigureId::fiSampleRiskMedian: return {fsUncertainty, "risk_of_ruin_median", {}, {}, {}, false};
    case TFigureId::fiSampleRiskP95:
      // The only figure of this section with a CSV or a table column; the others are in the JSON
      // alone.
      return {fsUncertainty, "risk_of_ruin_p95", "sample_risk_of_ruin_p95", "Sample", "p95 risk", false};
    case TFigureId::fiSampleRiskAbove1: return {fsUncertainty, "risk_above_1", {}, {}, {}, false};
    case TFigureId::fiSampleRiskAbove5: return {fsUncertainty, "risk_above_5", {}, {}, {}, false};
    case TFigureId::fiSampleRiskAbove10: return {fsUncertainty, "risk_above_10", {}, {}, {}, false};
    case TFigureId::fiSampleBalanceP5: return {fsUncertainty, "median_balance_p5", {}, {}, {}, false};
    case TFigureId::fiSampleBalanceMedian: return {fsUncertainty, "median_balance_median", {}, {}, {}, false};
    case TFigureId::fiSampleBalanceP95: return {fsUncertainty, "median_balance_p95", {}, {}, {}, false};
    case TFigureId::fiSampleKellyP5: return {fsUncertainty, "kelly_percent_p5", {}, {}, {}, false};
    case TFigureId::fiSampleKellyMedian: return {fsUncertainty, "kelly_percent_median", {}, {}, {}, false};
    case TFigureId::fiSampleKellyP95: return {fsUncertainty, "kelly_percent_p95", {}, {}, {}, false};
    case TFigureId::fiSampleGoalP5: return {fsUncertainty, "goal_reached_p5", {}, {}, {}, false};
    case TFigureId::fiSampleGoalMedian: return {fsUncertainty, "goal_reached_median", {}, {}, {}, false};
    case TFigureId::fiSampleGoalP95: return {fsUncertainty, "goal_reached_p95", {}, {}, {}, false};
    case TFigureId::fiSampleNoEdge: return {fsUncertainty, "no_edge", {}, {}, {}, false};
    case TFigureId::fiSampleMean: return {fsUncertainty, "mean", {}, {}, {}, false};
    // The last id, from which kFigureCount is computed. An id added after it would be skipped by
    // the loops and would index past the end of the array in TFigures.
    case TFigureId::fiSampleMeanError: return {fsUncertainty, "mean_standard_error", {}, {}, {}, false};
  }
  // A figure without a case ends here with the defaults, fsRun and an empty key. It would then
  // count as one of the run's figures: set, it is written under an empty key, and unset, it makes
  // writing that section throw.
  return {};
}

}  // namespace quorvan
