#include "study/Sweep.h"

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <stdexcept>

#include "simulation/ErrorText.h"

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
  // Each point lands in its own slot, so fewer jobs than asked change no
  // figure.
  tbb::task_arena arena(SweepJobsAtOnce(settings.Jobs));
  arena.execute([&] {
    // One point per task: points are long, and a free job takes the next.
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, count, 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
          for (std::size_t point = range.begin(); point != range.end(); ++point) {
            points[point] = RunPoint(plan.PointInputs(point), settings.Work, monitor, settings.Sample);
            monitor.PointFinished();
          }
        },
        tbb::simple_partitioner());
  });
  return points;
}

}  // namespace quorvan
