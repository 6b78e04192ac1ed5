/*
 * Replays one call once per sample of its strategy and gathers the figures into a weighted
 * summary. A plan comes first, from ListPlan for drawn lists or PercentPlan for a measured win
 * rate; it fixes the samples, their weights and the summary's mean. RunSampleUncertainty then
 * hands each sample to PlaySample in a oneTBB loop and passes the outcomes to SummarizeSamples in
 * plan order. The tasks share the plan and the inputs read-only, and one atomic stop flag. A
 * single unfinished sample leaves the whole study without a summary.
 */
#include "study/SampleUncertainty.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "exact/ExactRuinRisk.h"
#include "exact/TradeRisk.h"
#include "inputs/InputTable.h"
#include "simulation/CountNoun.h"
#include "simulation/DerivedResults.h"
#include "statistics/ObservedWinRate.h"
#include "statistics/Percentile.h"
#include "study/ResampledList.h"

namespace quorvan {
namespace {

// The call's host: the sizing is the inputs' own (TSimulationCall sees to
// it), and the study's stop ends the runs.
class TSampleHost final : public TSimulationHost {
public:
  explicit TSampleHost(const TSampleStopCheck& stop) : stop_(stop) {}
  TSizingMode SizingMode() override { return TSizingMode::smNone; }
  // An empty check means no stop; it is tested first because calling an empty std::function
  // throws.
  bool StopRequested() override { return stop_ && stop_(); }
  void RunFinished(std::int32_t) override {}

private:
  // Held by reference, so the check must outlive the host.
  const TSampleStopCheck& stop_;
};

// What one sample is: a list's number, or a percent with its weight.
struct TSample {
  // PlaySample reads it by the plan's kind: 7 is the eighth drawn list, or 7 % wins.
  std::int32_t Index = 0;
  double Weight = 1.0;
};

struct TSamplePlan {
  std::vector<TSample> Samples;
  TSampleSummary Summary;
};

// Turns away unusable lists before anything is played, then numbers the samples from 0. The plan
// holds numbers only: PlaySample draws each list when its turn comes, so the lists are not all in
// memory from the start.
TSamplePlan ListPlan(const TCallInputs& inputs, std::int32_t lists) {
  if (!inputs.Rules.TradeList) throw ESampleError("drawing lists needs a trade list");
  const TTradeList& list = *inputs.Rules.TradeList;
  if (list.Ticks.size() < kMinResampledTrades) {
    std::string message = "a list of ";
    const auto trades = static_cast<std::int64_t>(list.Ticks.size());
    message += Counted(trades, std::to_string(trades), "trade", "trades");
    message += " cannot say how sure the answer is: lists drawn from fewer than ";
    message += std::to_string(kMinResampledTrades);
    message += " trades repeat a handful of the same entries";
    throw ESampleError(message);
  }
  // The length check above leaves the list non-empty, which front() needs.
  if (std::all_of(list.Ticks.begin(), list.Ticks.end(), [&](std::int64_t t) { return t == list.Ticks.front(); })) {
    throw ESampleError("every trade of the list is the same amount: each list drawn from it is the list itself");
  }
  TSamplePlan plan;
  plan.Summary.Kind = TSampleKind::skTradeLists;
  for (std::int32_t i = 0; i < lists; ++i) plan.Samples.push_back({i, 1.0});
  std::vector<double> amounts;
  const double scale = static_cast<double>(list.Scale());
  // Ticks count units of 1/scale: 1250 ticks at a scale of 100 are an amount of 12.5.
  for (const std::int64_t ticks : list.Ticks) amounts.push_back(static_cast<double>(ticks) / scale);
  plan.Summary.Mean = TradeListMean(list);
  plan.Summary.MeanStandardError = MeanWithStandardError(amounts).StandardError;
  return plan;
}

TSamplePlan PercentPlan(const TCallInputs& inputs, std::int64_t trades) {
  if (inputs.Rules.TradeList) throw ESampleError("a measured win rate is one of the two outcomes, not a trade list");
  // Built only to convert the fields, with nothing run, so the plan reads the same parameters the
  // samples' own calls start from.
  const TSimulationCall call(inputs, TCallWork{});
  const TSimulationParams& params = call.Params();
  if (params.PercWins < 0 || params.PercWins > 100) {
    throw ESampleError("a win rate measured over trades lies from 0 to 100 percent, not " +
                       std::to_string(params.PercWins));
  }
  TSamplePlan plan;
  TSampleSummary& summary = plan.Summary;
  summary.Kind = TSampleKind::skObservedTrades;
  summary.ObservedTrades = trades;
  summary.ObservedWins = ObservedWins(params.PercWins, trades);
  const TWinRateWeights weights = WinRateWeights(summary.ObservedWins, trades);
  summary.SkippedMass = weights.SkippedMass;
  for (const TPercentWeight& percent : weights.Percents) plan.Samples.push_back({percent.PercWins, percent.Weight});
  // The edge at the measured rate, and its binomial error.
  const double q = static_cast<double>(summary.ObservedWins) / static_cast<double>(trades);
  const double win = params.AvgProfit;
  const double loss = params.AvgLoss;
  // A trade brings win with chance q and costs loss otherwise, so its two outcomes lie win + loss
  // apart, the factor of the error below. With 60 wins in 100 trades, a win of 200 and a loss of
  // 100, the mean is 120 - 40 = 80 and its error 300 × sqrt(0.24 / 100), about 14.7.
  summary.Mean = q * win - (1.0 - q) * loss;
  summary.MeanStandardError = (win + loss) * std::sqrt(q * (1.0 - q) / static_cast<double>(trades));
  return plan;
}

// One sample played as the call is, into its figures; empty when stopped.
std::optional<TSampleOutcome> PlaySample(const TCallInputs& base, TSampleKind kind, const TSample& sample,
                                         const TSampleStopCheck& stop) {
  // Each sample changes a copy of its own, since other tasks read the base at the same time.
  TCallInputs inputs = base;
  if (kind == TSampleKind::skTradeLists) {
    // The seed and the sample's number settle the draw, so it does not matter which task makes it
    // or when.
    inputs.Rules.TradeList = std::make_shared<const TTradeList>(
        ResampledTradeList(*base.Rules.TradeList, base.Seed, static_cast<std::uint32_t>(sample.Index)));
  } else {
    inputs.Fields.SetText(TControl::PercWinsEdit, std::to_string(sample.Index));
  }
  TCallWork work;
  // Complete drops the records without this, and the median and the challenge's share below are
  // taken from them.
  work.KeepRecords = true;
  work.ExactRisk = false;
  const TSimulationCall call(inputs, work);
  TSampleHost host(stop);
  TCallOutcome outcome = call.RunSimulation(host);
  // Fewer runs than asked for mean a stop. The sample is dropped whole, before Complete forms
  // texts from runs cut short.
  if (outcome.Result.RunsCompleted != outcome.Params.NumRuns) return std::nullopt;
  call.Complete(outcome);

  TSampleOutcome figures;
  figures.Index = sample.Index;
  figures.Weight = sample.Weight;
  figures.RiskOfRuinPercent = RiskOfRuin(outcome.Result);
  std::vector<double> endings;
  endings.reserve(outcome.Records.size());
  for (const TRunRecord& record : outcome.Records) endings.push_back(record.EndingBalance);
  const int median = 50;
  // By nearest rank the median is an ending that some run had, not the mean of two: of four
  // endings it is the second smallest.
  figures.MedianEndingBalance = NearestRankValues<double>(endings, std::span<const int>(&median, 1)).front();
  // Takes the list of this sample, not the base's, so the Kelly percent varies with the draw; for
  // a win rate the pointer is null.
  const TTradeRisk risk = ComputeTradeRisk(outcome.Params, inputs.Sizing, inputs.Rules.TradeList.get());
  figures.KellyPercent = risk.KellyPercent;
  if (inputs.Rules.Challenge) {
    const auto passed = std::count_if(outcome.Records.begin(), outcome.Records.end(), [](const TRunRecord& record) {
      return record.ChallengeEnd == TChallengeEnd::cePassed;
    });
    // Runs that ended in any other way stay in the divisor: 30 passes in 200 runs are 15 percent.
    figures.GoalReachedPercent = 100.0 * static_cast<double>(passed) / static_cast<double>(outcome.Records.size());
  } else if (outcome.Goal) {
    figures.GoalReachedPercent = outcome.Goal->ReachedPercent;
  }
  if (kind == TSampleKind::skTradeLists) {
    figures.Mean = TradeListMean(*inputs.Rules.TradeList);
  } else {
    figures.Mean = risk.EdgePerLot;
    // One lot per trade has an exact risk: no noise of the runs in it.
    // Percent sizing and challenges keep their simulated figures: their
    // exact models take far longer per percent than its runs do.
    if (inputs.Sizing == TSizingMode::smNone && !inputs.Rules.PercentRisk && !inputs.Rules.Challenge) {
      const TExactRuinRisk exact = ComputeExactRuinRisk(outcome.Params, inputs.Sizing, inputs.Rules, {},
                                                        [&stop] { return stop && stop(); });
      // A stop in here drops the sample too; falling back on the simulated figure would let the
      // moment of the stop change the result.
      if (exact.Reason == kStoppedReason) return std::nullopt;
      // Where no exact percent comes back, the simulated risk set above stands.
      if (exact.RiskPercent) {
        figures.RiskOfRuinPercent = *exact.RiskPercent;
        figures.ExactRisk = true;
      }
    }
  }
  return figures;
}

}  // namespace

std::optional<TSampleSummary> RunSampleUncertainty(const TCallInputs& inputs, const TSampleSettings& settings,
                                                   const TSampleStopCheck& stop) {
  // Equal means both are set or neither is. That is a mistake of the calling code, hence
  // invalid_argument and not ESampleError, which speaks of the user's sample.
  if (settings.Lists.has_value() == settings.ObservedTrades.has_value()) {
    throw std::invalid_argument("a study of the sample draws lists or weighs a measured win rate");
  }
  if (settings.Lists && (*settings.Lists < kMinResampledLists || *settings.Lists > kMaxResampledLists)) {
    throw std::invalid_argument("the number of drawn lists is out of range");
  }
  TSamplePlan plan = settings.Lists ? ListPlan(inputs, *settings.Lists) : PercentPlan(inputs, *settings.ObservedTrades);
  const TSampleKind kind = plan.Summary.Kind;
  const std::size_t count = plan.Samples.size();
  // Sized before the loop, so that each task fills its own element without a lock; an element left
  // empty marks a sample not played to its end.
  std::vector<std::optional<TSampleOutcome>> played(count);
  std::atomic<bool> stopped = false;
  // PlaySample gets this joined check as well, so one sample's stop also ends the runs of samples
  // already under way.
  const TSampleStopCheck stopOrStopped = [&] { return stopped.load() || (stop && stop()); };
  const auto run = [&] {
    // One sample per task: each is a whole simulation.
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, count, 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
          for (std::size_t i = range.begin(); i != range.end(); ++i) {
            if (stopOrStopped()) return;
            played[i] = PlaySample(inputs, kind, plan.Samples[i], stopOrStopped);
            if (!played[i]) stopped = true;
          }
        },
        tbb::simple_partitioner());
  };
  if (settings.Jobs > 0) {
    // The arena caps how many threads work on this loop, the calling thread among them.
    tbb::task_arena arena(settings.Jobs);
    arena.execute(run);
  } else {
    run();
  }
  std::vector<TSampleOutcome> outcomes;
  outcomes.reserve(count);
  for (std::optional<TSampleOutcome>& outcome : played) {
    // A summary over just the samples that happened to finish would depend on timing, so there is
    // none.
    if (!outcome) return std::nullopt;
    outcomes.push_back(*outcome);
  }
  TSampleSummary summary = std::move(plan.Summary);
  summary.Samples = static_cast<std::int64_t>(count);
  summary.GoalIsChallenge = inputs.Rules.Challenge.has_value();
  SummarizeSamples(summary, std::move(outcomes));
  return summary;
}

double SampleRiskOfRuinPercentile(const TSampleSummary& summary, int percent) {
  // The two vectors run in step: entry i of each belongs to the same sample. Risks of 2, 5 and 9
  // with weights 0.5, 0.3 and 0.2 give 5 at 75 percent, where the running weight first reaches
  // 0.75.
  std::vector<double> risks;
  std::vector<double> weights;
  for (const TSampleOutcome& outcome : summary.Outcomes) {
    risks.push_back(outcome.RiskOfRuinPercent);
    weights.push_back(outcome.Weight);
  }
  return WeightedNearestRank(risks, weights, percent);
}

std::optional<double> SampleRiskOfRuin(const TCallInputs& inputs, const TSampleSettings& settings, int percent,
                                       const TSampleStopCheck& stop) {
  const std::optional<TSampleSummary> summary = RunSampleUncertainty(inputs, settings, stop);
  // Empty rather than a number, so that a stop cannot be taken for a risk of 0.
  if (!summary) return std::nullopt;
  return SampleRiskOfRuinPercentile(*summary, percent);
}

}  // namespace quorvan
