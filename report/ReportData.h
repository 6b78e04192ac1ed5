#pragma once
// What a report shows: one simulation with its runs, or a sweep of many
// points. The writer (HtmlReport.h) takes these and nothing else, so a
// sweep fills a TSweepReport point by point and gets the same page style,
// escaping and charts as a single run.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exact/ExactChallenge.h"
#include "exact/ExactRuinRisk.h"
#include "exact/PercentTradeRisk.h"
#include "exact/TradeRisk.h"
#include "figures/Figure.h"
#include "simulation/ChallengeRules.h"
#include "simulation/ResultTexts.h"
#include "simulation/RuinRule.h"
#include "simulation/RunRecord.h"
#include "simulation/SimulationParams.h"
#include "statistics/ChallengeStatistics.h"
#include "statistics/EquityFan.h"
#include "statistics/GoalStatistics.h"
#include "statistics/RunStatistics.h"
#include "statistics/SampleSpread.h"
#include "statistics/TradeListSummary.h"
#include "statistics/WilsonInterval.h"

namespace quorvan {

// One input as the user gave it: the window's label, the option's name, the
// field text exactly as typed (escaped by the writer) and, where it was
// converted, its value.
struct TReportInput {
  std::string Label;
  std::string Option;
  std::string Text;
  std::optional<std::int32_t> Value;
  // Set for an input the runs did not use (the two outcomes beside a trade
  // list, the lot modes' inputs beside percent sizing), which the table
  // marks so, saying with what.
  bool NotUsed = false;
  std::string NotUsedWith = "a trade list";
};

// The user's list of trades the runs drew from, in place of the two
// outcomes of Avg profit, Avg loss and % wins.
struct TReportTradeList {
  // As given (escaped by the writer).
  std::string File;
  std::int64_t Trades = 0;
  // Trades taken per draw.
  std::int32_t Block = 1;
  // Set when the details were worked out.
  std::optional<TTradeListSummary> Summary;
  // How the file was read, in plain lines ("Decimal mark: comma (found in
  // the amounts)"; escaped by the writer), shown below the list's facts.
  std::vector<std::string> ReadNotes;
  // The list's own entries, per lot in currency, for its histogram; empty
  // where the page draws none (a sweep).
  std::vector<double> Entries;
};

// A goal above the deposit, and how the runs ended against it.
struct TReportGoal {
  std::int32_t Percent = 0;
  double GoalBalance = 0.0;
  TGoalStatistics Statistics;
};

// A challenge's rules, the balance that passes each phase, and how the runs
// ended.
struct TReportChallenge {
  TChallengeRules Rules;
  std::vector<double> GoalBalances;
  TChallengeStatistics Statistics;
  // The ends computed exactly, or why they were not (both empty: not tried).
  std::optional<TExactChallengeShares> Exact = std::nullopt;
  std::string ExactReason = {};
};

// The common part of both reports.
struct TReportSetting {
  // The ten inputs in the order the window shows them (for a sweep: those
  // not swept).
  std::vector<TReportInput> Inputs;
  // Empty for a sweep over the sizing.
  std::string Sizing;
  // Under percent sizing, its rule in words ("1% of the balance before
  // each trade, ..."; "R of ..." for a swept risk); empty otherwise.
  std::string PercentRule;
  std::uint32_t Seed = 0;
  // Set when the trades come from a list.
  std::optional<TReportTradeList> TradeList;
  // What ruin means for these inputs ("the balance fell more than 30% below
  // its running peak").
  std::string RuinRule;
  // The decimal mark of the window's texts shown on the page (the profit
  // per trade), by which the page chooses how it groups thousands.
  char DecimalMark = '.';
};

struct TRunReport {
  TReportSetting Setting;
  TSimulationParams Params;
  // What the limit is measured from, for the charts that draw it.
  TRuinRule Ruin = TRuinRule::rrPeak;
  // The run count after clamping.
  std::int32_t RunsRequested = 0;
  TSimulationResult Result;
  TResultTexts Texts;
  TRunStatistics Statistics;
  TExactRuinRisk Exact;
  // What the first trade risks beside the Kelly fraction; shown when set.
  std::optional<TTradeRisk> TradeRisk;
  // Under percent sizing: R beside the Kelly fraction of its unit.
  std::optional<TPercentKelly> PercentKelly;
  // Set with a goal.
  std::optional<TReportGoal> Goal;
  // Set with a challenge.
  std::optional<TReportChallenge> Challenge;
  // Every run carried out, for the histograms and the ruin curve.
  std::span<const TRunRecord> Records;
  // The equity fan: bands over the first FanRuns runs carried out, and the
  // first paths.
  std::vector<TEquityBand> Bands;
  std::int32_t FanRuns = 0;
  std::vector<TEquityPath> Paths;
  // With --resample-list or --observed-trades: how the figures spread over
  // the samples of the strategy.
  std::optional<TSampleSummary> Uncertainty;
};

struct TSweepPoint {
  // The text of each swept parameter at this point, in the order of
  // TSweepReport::Parameters.
  std::vector<std::string> Values;
  // The runs, their statistics and the trade risk (figures/CallFigures.h);
  // empty when the point did not run, Error then says why (the error box's
  // text, or "not run" after a stop).
  std::optional<TFigures> Figures;
  std::string Error;
};

struct TSweepReport {
  TReportSetting Setting;
  // The labels of the swept parameters, one or two; with two, the points
  // form a grid in which the first varies slowest.
  std::vector<std::string> Parameters;
  std::vector<TSweepPoint> Points;
  // Stopped before every point was run.
  bool Stopped = false;
};

}  // namespace quorvan
