#include "study/RiskBudget.h"

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "simulation/DecimalText.h"

namespace quorvan {
namespace {

// The frontier and budget of the probes of a scan, in grid order: what the
// plain scan would have found, given the same probes.
TGridScan ScanOf(const std::vector<TGridProbe>& probes) {
  TGridScan scan;
  for (std::size_t index = 0; index < probes.size(); ++index) {
    const TGridProbe& probe = probes[index];
    switch (probe.Status) {
      case TPointStatus::psNotRun: scan.End = TBudgetEnd::beStopped; return scan;
      case TPointStatus::psError:
        scan.Played = index + 1;
        scan.End = TBudgetEnd::beError;
        return scan;
      case TPointStatus::psDone: break;
    }
    scan.Played = index + 1;
    switch (probe.Standing) {
      case TRiskStanding::rsWithin: scan.Budget = index; break;
      case TRiskStanding::rsStraddles: break;
      case TRiskStanding::rsPast: scan.End = TBudgetEnd::beLimitPassed; return scan;
    }
  }
  scan.End = TBudgetEnd::beGridEnd;
  return scan;
}

bool EndsScan(const TGridProbe& probe) {
  return probe.Status != TPointStatus::psDone || probe.Standing == TRiskStanding::rsPast;
}

double MedianEnding(const TBudgetRisk& risk) { return risk.Point.Outcome->Details->Statistics.EndingBalance.Median; }

// Passes the stop on and counts nothing: the search by the interval alone
// is not in the progress line.
class TQuietMonitor final : public TSweepMonitor {
public:
  explicit TQuietMonitor(const TSweepMonitor& monitor) : monitor_(monitor) {}
  [[nodiscard]] bool StopRequested() const override { return monitor_.StopRequested(); }
  void PointFinished() override {}

private:
  const TSweepMonitor& monitor_;
};

}  // namespace

TRuinCriterion SimulationIntervalCriterion() {
  return [](const TCallInputs&, const TCallOutcome& outcome) {
    return WilsonInterval(outcome.Result.RuinedRuns, outcome.Result.RunsCompleted);
  };
}

TRiskStanding StandingOf(const TPercentInterval& bounds, double limitPercent) {
  if (bounds.High <= limitPercent) return TRiskStanding::rsWithin;
  if (bounds.Low > limitPercent) return TRiskStanding::rsPast;
  return TRiskStanding::rsStraddles;
}

TGridScan ScanGridInOrder(std::size_t gridSize, const TGridProbeFunction& probe) {
  std::vector<TGridProbe> probes;
  for (std::size_t index = 0; index < gridSize; ++index) {
    probes.push_back(probe(index));
    if (EndsScan(probes.back())) break;
  }
  return ScanOf(probes);
}

TGridScan ScanGrid(std::size_t gridSize, int jobs, const TGridProbeFunction& probe) {
  if (jobs < 1) throw std::invalid_argument("a search needs at least one job");
  std::vector<TGridProbe> probes(gridSize);
  // Risks are handed out in grid order; once one ends the scan, none past
  // it is handed out. Every risk before the first that ends the scan is
  // therefore played, whatever the order they finish in.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> end{gridSize};
  const auto endAt = [&end](std::size_t index) {
    std::size_t seen = end.load();
    while (index < seen && !end.compare_exchange_weak(seen, index)) {
    }
  };
  const auto worker = [&] {
    try {
      for (;;) {
        const std::size_t index = next.fetch_add(1);
        if (index >= end.load()) return;
        // A probe's own parallel work (the samples of a risk) waits only on
        // its own tasks: the waiting thread must not take up another
        // worker's loop, which would hold this risk until the scan ends.
        probes[index] = tbb::this_task_arena::isolate([&] { return probe(index); });
        if (EndsScan(probes[index])) endAt(index);
      }
    } catch (...) {
      // What a probe raises ends the scan for every worker, then reaches the
      // caller.
      endAt(0);
      throw;
    }
  };
  const int workers = std::max(1, std::min(SweepJobsAtOnce(jobs), static_cast<int>(gridSize)));
  tbb::task_arena arena(workers);
  arena.execute([&] {
    tbb::task_group group;
    for (int i = 0; i < workers; ++i) group.run(worker);
    group.wait();
  });
  probes.resize(std::min(gridSize, end.load() + 1));
  return ScanOf(probes);
}

TCallInputs RiskInputs(const TCallInputs& base, std::string_view risk) {
  if (!base.Rules.PercentRisk) throw std::invalid_argument("the risk budget needs percent sizing");
  TCallInputs inputs = base;
  if (!IsPlainDecimal(risk)) throw std::invalid_argument("a risk of the grid is a plain decimal");
  // As --risk reads its text.
  inputs.Rules.PercentRisk->Percent = PlainDecimalValue(risk);
  return inputs;
}

TRiskBudgetOutcome RunRiskBudget(const TRiskBudgetPlan& plan, const TSweepSettings& settings, TSweepMonitor& monitor) {
  const TRuinCriterion criterion = plan.Criterion ? plan.Criterion : SimulationIntervalCriterion();
  TCallWork work = settings.Work;
  // The median ending balance is among the statistics.
  work.Details = true;
  const std::size_t size = plan.Grid.Size();
  std::vector<TBudgetRisk> risks(size);
  const TGridScan scan = ScanGrid(size, settings.Jobs, [&](std::size_t index) {
    TBudgetRisk& risk = risks[index];
    risk.Risk = plan.Grid.Text(index);
    const TCallInputs inputs = RiskInputs(plan.Base, risk.Risk);
    risk.Point = RunPoint(inputs, work, monitor, plan.Sample);
    monitor.PointFinished();
    TGridProbe probe{risk.Point.Status, TRiskStanding::rsStraddles};
    if (risk.Point.Status == TPointStatus::psDone) {
      risk.Bounds = criterion(inputs, *risk.Point.Outcome);
      probe.Standing = StandingOf(*risk.Bounds, plan.MaxRuinPercent);
      risk.Standing = probe.Standing;
    }
    return probe;
  });

  TRiskBudgetOutcome outcome;
  outcome.GridSize = size;
  outcome.End = scan.End;
  outcome.Budget = scan.Budget;
  risks.resize(scan.Played);
  outcome.Frontier = std::move(risks);
  // Every risk up to the budget is done: a failed risk ends the frontier.
  if (outcome.Budget) {
    std::size_t best = 0;
    for (std::size_t index = 1; index <= *outcome.Budget; ++index) {
      if (MedianEnding(outcome.Frontier[index]) > MedianEnding(outcome.Frontier[best])) best = index;
    }
    outcome.BestMedian = best;
  }
  const bool cutShort = outcome.End == TBudgetEnd::beStopped || outcome.End == TBudgetEnd::beError;
  if (plan.Sample && !cutShort) {
    TRiskBudgetPlan alone = plan;
    alone.Sample.reset();
    alone.Criterion = SimulationIntervalCriterion();
    TQuietMonitor quiet(monitor);
    TRiskBudgetOutcome plain = RunRiskBudget(alone, settings, quiet);
    if (plain.End != TBudgetEnd::beStopped) {
      TIntervalBudget interval;
      interval.Played = plain.Frontier.size();
      interval.End = plain.End;
      if (plain.Budget) interval.Budget = plain.Frontier[*plain.Budget];
      outcome.IntervalAlone = std::move(interval);
    }
  }
  return outcome;
}

}  // namespace quorvan
