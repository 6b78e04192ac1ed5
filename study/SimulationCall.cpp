/*
 * Turns field texts into parameters once and plays runs from them. The constructor converts,
 * clamps and checks; after it the inputs, the work and the parameters stay fixed, and Run is
 * RunSimulation followed by Complete on the same outcome. RunSimulation chooses a recorder by what
 * the work and the rules need and leaves its records or columns in the outcome. Complete reads
 * them for the texts and statistics and then drops what is not to be kept, so it comes second, and
 * once per outcome.
 */
#include "study/SimulationCall.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "inputs/InputFields.h"
#include "simulation/NumberTexts.h"
#include "simulation/PercentAmount.h"
#include "simulation/RuinSimulator.h"
#include "simulation/SeedClock.h"
#include "statistics/RunColumnRecorder.h"
#include "statistics/RunRecorder.h"

namespace quorvan {
namespace {

// The caller's host with the call's own sizing mode.
class TFixedModeHost final : public TSimulationHost {
public:
  TFixedModeHost(TSizingMode mode, TSimulationHost& host) : mode_(mode), host_(host) {}
  // The wrapped host's mode is not asked, so a host may answer smNone whatever the inputs say, as
  // TSampleHost does.
  TSizingMode SizingMode() override { return mode_; }
  bool StopRequested() override { return host_.StopRequested(); }
  void RunFinished(std::int32_t index) override { host_.RunFinished(index); }

private:
  TSizingMode mode_;
  TSimulationHost& host_;
};

}  // namespace

std::optional<TPercentRisk> PlayedPercentRisk(const TCallInputs& inputs, const TSimulationParams& params) {
  std::optional<TPercentRisk> percent = inputs.Rules.PercentRisk;
  if (percent && percent->StepsPerLot && inputs.PercentStepsBound) {
    // Multiplied in 64 bits: 3 lots of 10 steps each bound a position at 30 steps.
    percent->MaxSteps = std::int64_t{params.MaxLots} * *percent->StepsPerLot;
  }
  return percent;
}

bool TCallOutcome::Complete() const {
  if (Result.RunsCompleted != Params.NumRuns) return false;
  // Only a stop makes the exact risk incomplete; one left out for another reason still counts as
  // complete.
  return !Details || Details->Exact.Reason != kStoppedReason;
}

TSimulationCall::TSimulationCall(TCallInputs inputs, TCallWork work)
    : inputs_(std::move(inputs)), work_(work), params_(ConvertInputFields(inputs_.Fields)) {
  // Taken before the clamp, so that RunsClamped can compare the two counts.
  runsGiven_ = params_.NumRuns;
  params_.NumRuns = ClampRunCount(params_.NumRuns);
  // Needs the converted Max # of lots, so it follows the conversion; written back so that the runs
  // and the details play the same bounded rule.
  inputs_.Rules.PercentRisk = PlayedPercentRisk(inputs_, params_);
  if (const std::optional<TPercentRisk>& percent = inputs_.Rules.PercentRisk) {
    try {
      RequirePlayablePercentRisk(*percent, params_, inputs_.Rules.TradeList != nullptr);
    } catch (const std::invalid_argument& error) {
      // A sweep point catches Exception, which std::invalid_argument is not; the new type lets one
      // point fail without ending the sweep.
      throw EUnplayableSizing(error.what());
    }
  }
}

TCallOutcome TSimulationCall::Run(TSimulationHost& host, const TExactStopCheck& stopExact) const {
  TCallOutcome outcome = RunSimulation(host);
  Complete(outcome, stopExact);
  return outcome;
}

TCallOutcome TSimulationCall::RunSimulation(TSimulationHost& host) const {
  TCallOutcome outcome;
  outcome.Params = params_;
  outcome.RunsGiven = runsGiven_;
  // Host, clock, simulator and random source are built anew here, so nothing carries over from an
  // earlier call.
  TFixedModeHost fixedMode(inputs_.Sizing, host);
  const TFixedSeedClock clock(inputs_.Seed);
  const TRuinSimulator simulator(clock);
  TTradeRandom random;
  // Without anything that needs the runs' records the engine keeps none, and
  // runs at its full speed; the balances after each trade are kept only for
  // the equity fan, and given up once its bands and paths are taken.
  if (work_.EquityFan) {
    // This recorder hands back the records too, so the branch comes first and also serves details,
    // goals and challenges.
    TEquityFanRecorder fan(params_);
    outcome.Result = simulator.Run(params_, inputs_.Rules, fixedMode, random, fan);
    if (fan.FanRunsCompleted() > 0) outcome.Fan = TCallFan{fan.Bands(), fan.Paths(kFanPaths), fan.FanRunsCompleted()};
    outcome.Records = fan.TakeRecords();
  } else if (work_.Details && !work_.KeepRecords && !inputs_.Rules.GoalPercent && !inputs_.Rules.Challenge) {
    // Only the statistics read the records: 16 bytes a run of them are
    // kept, not the whole record.
    TRunColumnRecorder columns(params_.NumRuns, static_cast<double>(params_.Deposit));
    outcome.Result = simulator.Run(params_, inputs_.Rules, fixedMode, random, columns);
    outcome.Columns = std::make_shared<const TRunColumns>(columns.TakeColumns());
  } else if (work_.Details || work_.KeepRecords || inputs_.Rules.GoalPercent || inputs_.Rules.Challenge) {
    // Complete reads a goal's or a challenge's statistics from whole records, so they are kept
    // here even when KeepRecords is off.
    TRunRecorder recorder(params_.NumRuns);
    outcome.Result = simulator.Run(params_, inputs_.Rules, fixedMode, random, recorder);
    outcome.Records = recorder.TakeRecords();
  } else {
    outcome.Result = simulator.Run(params_, inputs_.Rules, fixedMode, random);
  }
  return outcome;
}

void TSimulationCall::Complete(TCallOutcome& outcome, const TExactStopCheck& stopExact) const {
  const TRunRules& rules = inputs_.Rules;
  outcome.Texts = MakeResultTexts(outcome.Result, params_, work_.DecimalSeparator);
  std::optional<TTradeListSummary> list;
  if (rules.TradeList) {
    list = SummarizeTradeList(*rules.TradeList);
    // The expected profit of one trade of one lot is the list's mean.
    outcome.Texts.ProfitPerTradeText = FormatGeneral(list->Mean, work_.DecimalSeparator);
  }
  if (rules.GoalPercent) outcome.Goal = ComputeGoalStatistics(outcome.Records);
  if (rules.Challenge && !outcome.Records.empty()) {
    outcome.Challenge = ComputeChallengeStatistics(
        outcome.Records, static_cast<std::int32_t>(rules.Challenge->Phases.size()), inputs_.ChallengeFee);
  }
  if (work_.Details) {
    // Stands as it is when ExactRisk is off; otherwise one of the branches below replaces it.
    TExactRuinRisk exact{std::nullopt, "not asked for", 0, 0};
    std::optional<TExactChallenge> exactChallenge;
    if (work_.ExactRisk && rules.Challenge) {
      // Computed once: the exact risk of ruin of a challenge is its failures.
      exactChallenge = ComputeExactChallenge(params_, inputs_.Sizing, rules, {}, stopExact);
      exact = ExactChallengeRuin(*exactChallenge);
    } else if (work_.ExactRisk) {
      exact = ComputeExactRuinRisk(params_, inputs_.Sizing, rules, {}, stopExact);
    }
    // Columns are set only where the runs left no records, so their presence tells which of the
    // two to read.
    outcome.Details = TCallDetails{outcome.Columns ? ComputeRunStatistics(*outcome.Columns, outcome.Result)
                                                   : ComputeRunStatistics(outcome.Records, params_, outcome.Result),
                                   exact,
                                   ComputeTradeRisk(params_, inputs_.Sizing, rules.TradeList.get()), list, {},
                                   exactChallenge};
    if (rules.PercentRisk) {
      TPercentTradeRisk percent = ComputePercentTradeRisk(params_, *rules.PercentRisk, rules.TradeList.get());
      // Replaces the figures per lot just computed, which do not describe percent sizing.
      outcome.Details->TradeRisk = percent.Trade;
      outcome.Details->PercentKelly = percent.Kelly;
    }
  }
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  if (!work_.KeepRecords) std::vector<TRunRecord>().swap(outcome.Records);
  outcome.Columns.reset();
}

}  // namespace quorvan
