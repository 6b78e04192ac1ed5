#include "study/Sweep.h"

#include <tbb/info.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <stdexcept>
#include <string>

#include "inputs/InputTable.h"
#include "simulation/ErrorText.h"
#include "study/PointHandOut.h"

namespace quorvan {
namespace {

// A point's host: it stops when the sweep is stopped; progress is counted in
// points, not runs.
class TPointHost final : public TSimulationHost {
public:
  explicit TPointHost(const TSweepMonitor& monitor) : monitor_(monitor) {}
  TSizingMode SizingMode() override { return TSizingMode::smNone; }
  bool StopRequested() override { return monitor_.StopRequested(); }
  void RunFinished(std::int32_t) override {}

private:
  const TSweepMonitor& monitor_;
};

// A pilot plays this share of a point's runs to tell what the point costs,
// and no fewer runs than kMinPilotRuns: below that a pilot's own set-up
// outweighs what its runs tell, and the point is short enough that where it
// goes hardly matters.
constexpr std::int32_t kPilotShare = 100;
constexpr std::int32_t kMinPilotRuns = 500;

// The processor time the calling thread has taken, which other programs on
// the same cores do not lengthen as they do the time on a clock.
double ThreadSeconds() {
  std::timespec time{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// The processor time a pilot of `inputs` takes: the point's own work on a
// hundredth of its runs, without the exact risk, whose cost does not follow
// the runs, or the samples. A point that fails costs nothing: it fails as
// quickly in full; nor does a point too short for a pilot. Only the order
// the points go out in depends on it, never a figure.
double PilotCost(const TCallInputs& inputs, const TCallWork& work, const TSweepMonitor& monitor) {
  TCallWork pilotWork = work;
  pilotWork.KeepRecords = false;
  pilotWork.ExactRisk = false;
  pilotWork.EquityFan = false;
  try {
    const std::int32_t runs = TSimulationCall(inputs, pilotWork).Params().NumRuns / kPilotShare;
    if (runs < kMinPilotRuns) return 0.0;
    TCallInputs pilot = inputs;
    pilot.Fields.SetText(TControl::NumRunsEdit, std::to_string(runs));
    const auto play = [&] {
      const double start = ThreadSeconds();
      const TSimulationCall call(pilot, pilotWork);
      TPointHost host(monitor);
      TCallOutcome outcome = call.RunSimulation(host);
      // Stopped: the points will not run either.
      if (outcome.Result.RunsCompleted != outcome.Params.NumRuns) return 0.0;
      call.Complete(outcome);
      return ThreadSeconds() - start;
    };
    // A worker's first call also sets up its memory and caches, which took
    // several times a pilot: that one is played twice, and timed the second
    // time.
    thread_local bool warm = false;
    if (!warm) {
      static_cast<void>(play());
      warm = true;
    }
    return play();
  } catch (const Exception&) {
    return 0.0;
  }
}

}  // namespace

std::size_t TSweepPlan::PointCount() const {
  std::size_t count = 1;
  for (const TSweepAxis& axis : Axes) count *= axis.Values.size();
  return count;
}

std::vector<std::size_t> TSweepPlan::ValueIndices(std::size_t point) const {
  std::vector<std::size_t> indices(Axes.size());
  // The last axis varies fastest.
  for (std::size_t i = Axes.size(); i-- > 0;) {
    indices[i] = point % Axes[i].Values.size();
    point /= Axes[i].Values.size();
  }
  return indices;
}

std::vector<std::string> TSweepPlan::Values(std::size_t point) const {
  const std::vector<std::size_t> indices = ValueIndices(point);
  std::vector<std::string> values;
  for (std::size_t i = 0; i < Axes.size(); ++i) values.push_back(Axes[i].Values[indices[i]]);
  return values;
}

TCallInputs TSweepPlan::PointInputs(std::size_t point) const {
  TCallInputs inputs = Base;
  const std::vector<std::size_t> indices = ValueIndices(point);
  for (std::size_t i = 0; i < Axes.size(); ++i) Axes[i].Apply(indices[i], inputs);
  return inputs;
}

TPointOutcome RunPoint(const TCallInputs& inputs, const TCallWork& work, const TSweepMonitor& monitor,
                       const std::optional<TSampleSettings>& sample) {
  TPointOutcome point;
  if (monitor.StopRequested()) return point;
  TCallWork pointWork = work;
  pointWork.KeepRecords = false;
  try {
    const TSimulationCall call(inputs, pointWork);
    TPointHost host(monitor);
    // A point cut short is not the single call's figures; it counts as not
    // run rather than as a partial result, and its texts are not formed
    // (a stop before its first run leaves nothing to divide by).
    TCallOutcome outcome = call.RunSimulation(host);
    if (outcome.Result.RunsCompleted != outcome.Params.NumRuns) return point;
    call.Complete(outcome, [&monitor] { return monitor.StopRequested(); });
    if (!outcome.Complete()) return point;
    if (sample) {
      TSampleSettings inArena = *sample;
      inArena.Jobs = 0;
      outcome.Uncertainty = RunSampleUncertainty(inputs, inArena, [&monitor] { return monitor.StopRequested(); });
      if (!outcome.Uncertainty) return point;
    }
    point.Status = TPointStatus::psDone;
    point.Outcome = std::move(outcome);
  } catch (const Exception& error) {
    point.Status = TPointStatus::psError;
    point.Error = ErrorReportText(error.Message());
  }
  return point;
}

int DefaultSweepJobs() { return tbb::info::default_concurrency(); }

int SweepJobsAtOnce(int jobs) { return std::min(jobs, DefaultSweepJobs()); }

std::vector<TPointOutcome> RunSweep(const TSweepPlan& plan, const TSweepSettings& settings, TSweepMonitor& monitor) {
  if (settings.Jobs < 1) throw std::invalid_argument("a sweep needs at least one job");
  const std::size_t count = plan.PointCount();
  std::vector<TPointOutcome> points(count);
  // Each point lands in its own slot, so neither the jobs nor the order the
  // points go out in changes a figure.
  const int jobs = SweepJobsAtOnce(settings.Jobs);
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  tbb::task_arena arena(jobs);
  arena.execute([&] {
    // Where every point starts at once the order does not matter; otherwise
    // the costliest go first, told by pilots played in the same workers.
    if (jobs > 1 && count > static_cast<std::size_t>(jobs)) {
      std::vector<double> costs(count);
      HandOutInOrder(order, jobs, [&](std::size_t point) {
        if (!monitor.StopRequested()) costs[point] = PilotCost(plan.PointInputs(point), settings.Work, monitor);
      });
      order = CostlyFirst(costs);
    }
    HandOutInOrder(order, jobs, [&](std::size_t point) {
      points[point] = RunPoint(plan.PointInputs(point), settings.Work, monitor, settings.Sample);
      monitor.PointFinished();
    });
  });
  return points;
}

}  // namespace quorvan
