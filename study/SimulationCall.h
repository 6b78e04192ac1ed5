#pragma once
// One simulation as a single quorvan-sim call makes it, from the ten field
// texts, the sizing mode and the seed to the result texts and, when asked,
// the statistics of the runs, the trade risk and the exact risk of ruin. A
// single call and every point of a sweep go through here, which is what makes
// a point's figures those of the single call with the same inputs, bit for
// bit.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exact/ExactChallenge.h"
#include "exact/ExactRuinRisk.h"
#include "exact/PercentTradeRisk.h"
#include "exact/TradeRisk.h"
#include "inputs/TextFieldStore.h"
#include "simulation/Exception.h"
#include "simulation/ResultTexts.h"
#include "simulation/RunRecord.h"
#include "simulation/RunRules.h"
#include "simulation/SimulationHost.h"
#include "simulation/SimulationParams.h"
#include "statistics/ChallengeStatistics.h"
#include "statistics/EquityFan.h"
#include "statistics/GoalStatistics.h"
#include "statistics/RunColumns.h"
#include "statistics/RunStatistics.h"
#include "statistics/SampleSpread.h"
#include "statistics/TradeListSummary.h"

namespace quorvan {

// What R is a percent of a loss of: Avg loss (the two outcomes), the
// list's largest loss, --risk-unit, or one currency unit for a list in R
// multiples.
enum class TRiskUnitFrom { ufAvgLoss, ufLargestLoss, ufGiven, ufRMultiples };

// Everything that decides the figures of one call; a sweep point is a copy
// with the swept values written in.
struct TCallInputs {
  // The ten input fields, as typed into the window; the other controls of the
  // store are not read.
  TTextFieldStore Fields;
  TSizingMode Sizing = TSizingMode::smNone;
  std::uint32_t Seed = 0;
  // The ruin rule, the goal and the trade list; a point of a sweep shares the
  // list of the call. The list's file names it in the reports.
  TRunRules Rules;
  std::string TradeListFile;
  // Under percent sizing, where its unit comes from, for the texts.
  TRiskUnitFrom RiskUnitFrom = TRiskUnitFrom::ufAvgLoss;
  // With percent sizing in lot steps: Max # of lots bounds the steps of a
  // position, MaxSteps = MaxLots × StepsPerLot, set by the call from the
  // converted field.
  bool PercentStepsBound = false;
  // With a challenge: the fee of one attempt, for the fees expected until a
  // pass.
  std::optional<double> ChallengeFee;
};

// What is computed beyond the four results, and how the texts are written.
struct TCallWork {
  // The statistics of the runs, the trade risk and, with ExactRisk, the exact
  // risk of ruin.
  bool Details = false;
  // Without it the details say the exact risk was not asked for.
  bool ExactRisk = true;
  // Every run's record handed back in TCallOutcome::Records.
  bool KeepRecords = false;
  // The equity fan of the runs, in TCallOutcome::Fan.
  bool EquityFan = false;
  // The decimal mark of the profit per trade.
  char DecimalSeparator = '.';
};

struct TCallDetails {
  TRunStatistics Statistics;
  TExactRuinRisk Exact;
  // Under percent sizing, the percent rule's (PercentTradeRisk.h).
  TTradeRisk TradeRisk;
  // With a trade list.
  std::optional<TTradeListSummary> TradeList;
  // Under percent sizing: R beside the Kelly fraction of its unit.
  std::optional<TPercentKelly> PercentKelly;
  // With a challenge and ExactRisk: its ends computed exactly, whose
  // failures are Exact.
  std::optional<TExactChallenge> ExactChallenge;
};

// The balance by trade number over a call's runs, for its report and its
// bands file: the bands over the first runs (see TEquityFanRecorder) and
// the first kFanPaths runs whole.
struct TCallFan {
  std::vector<TEquityBand> Bands;
  std::vector<TEquityPath> Paths;
  // The runs the bands are over.
  std::int32_t Runs = 0;
};

// Enough whole runs to show how runs go, few enough to tell apart.
inline constexpr std::int32_t kFanPaths = 20;

struct TCallOutcome {
  // The parameters the runs used, the run count clamped.
  TSimulationParams Params;
  // The run count as converted, before the clamp.
  std::int32_t RunsGiven = 0;
  TSimulationResult Result;
  TResultTexts Texts;
  std::optional<TCallDetails> Details;
  // With a goal.
  std::optional<TGoalStatistics> Goal;
  // With a challenge, when a run was carried out.
  std::optional<TChallengeStatistics> Challenge;
  // Every run's record with KeepRecords; between the two halves of a run,
  // also while a goal's or a challenge's statistics need them.
  std::vector<TRunRecord> Records;
  // In their place, between the two halves of a run whose records only the
  // statistics of the details read: what those read of them.
  std::shared_ptr<const TRunColumns> Columns;
  // Set with EquityFan.
  std::optional<TCallFan> Fan;
  // How the figures spread over the samples of the strategy, when a study of
  // the sample was asked for (study/SampleUncertainty.h).
  std::optional<TSampleSummary> Uncertainty;

  // Whether the simulation ran every run asked for and, with details, the
  // exact risk was not cut short.
  [[nodiscard]] bool Complete() const;
};

// Percent sizing that the converted inputs leave no way to play: an Avg
// loss of 0 or below for the two outcomes, a Max # of lots that bounds the
// steps below one. A point of a sweep fails with it alone.
class EUnplayableSizing : public Exception {
public:
  using Exception::Exception;
};

// The percent rule the runs play: the inputs' own, its steps bounded by the
// converted Max # of lots where PercentStepsBound says so.
[[nodiscard]] std::optional<TPercentRisk> PlayedPercentRisk(const TCallInputs& inputs,
                                                            const TSimulationParams& params);

class TSimulationCall {
public:
  // Converts the ten field texts in the window's order; raises EConvertError
  // for the first that is not an integer, and EUnplayableSizing for percent
  // sizing the converted inputs cannot play. With a trade list the profit per
  // trade is the list's mean, and with a goal the outcome says how the runs
  // ended against it.
  TSimulationCall(TCallInputs inputs, TCallWork work);

  [[nodiscard]] const TCallInputs& Inputs() const { return inputs_; }
  // The parameters the runs will use, the run count clamped.
  [[nodiscard]] const TSimulationParams& Params() const { return params_; }
  [[nodiscard]] std::int32_t RunsGiven() const { return runsGiven_; }
  [[nodiscard]] bool RunsClamped() const { return runsGiven_ != params_.NumRuns; }

  // Runs the simulation and completes the outcome. `host` is asked whether
  // to stop and told of each finished run; the sizing mode is always the
  // inputs' own. The exact risk asks `stopExact`, which may be empty. Raises
  // what the engine and the result texts raise (EZeroDivide, EInvalidOp,
  // EOverflow).
  [[nodiscard]] TCallOutcome Run(TSimulationHost& host, const TExactStopCheck& stopExact = {}) const;

  // The two halves of Run, for a caller that shows the end of the runs
  // before the texts and details are worked out: the runs alone, then the
  // texts, the details and the records.
  [[nodiscard]] TCallOutcome RunSimulation(TSimulationHost& host) const;
  void Complete(TCallOutcome& outcome, const TExactStopCheck& stopExact = {}) const;

private:
  TCallInputs inputs_;
  TCallWork work_;
  TSimulationParams params_;
  std::int32_t runsGiven_ = 0;
};

}  // namespace quorvan
