#pragma once
// A study: one call's inputs and up to two swept options, every combination
// of their values a point, each point an ordinary single call with the same
// seed (common random numbers: neighbouring points differ by the swept value,
// not by luck). The points run in parallel on oneTBB, the costliest first
// where some must wait (study/PointHandOut.h); each point's outcome lands in
// its own slot, so the results come out in point order whatever the order
// the points went out and finished in, and do not depend on the number of
// jobs.
// Only the points in flight hold their runs' records.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "study/SampleUncertainty.h"
#include "study/SimulationCall.h"
#include "study/SweepAxis.h"

namespace quorvan {

struct TSweepPlan {
  // What every point starts from: the inputs of the single call.
  TCallInputs Base;
  // The first varies slowest.
  std::vector<TSweepAxis> Axes;

  [[nodiscard]] std::size_t PointCount() const;
  // For each axis, the index of its value at point `point`.
  [[nodiscard]] std::vector<std::size_t> ValueIndices(std::size_t point) const;
  // The swept texts at point `point`, one per axis.
  [[nodiscard]] std::vector<std::string> Values(std::size_t point) const;
  // The base inputs with point `point`'s values written in.
  [[nodiscard]] TCallInputs PointInputs(std::size_t point) const;
};

enum class TPointStatus {
  // The point ran in full: its outcome is the single call's.
  psDone,
  // Its inputs did not convert, or it faulted.
  psError,
  // A stop came before it started or while it ran.
  psNotRun,
};

struct TPointOutcome {
  TPointStatus Status = TPointStatus::psNotRun;
  // Set when done.
  std::optional<TCallOutcome> Outcome;
  // The text the window's error box would show, when the point failed.
  std::string Error;
};

// How the caller follows a sweep; called from the worker threads, so both
// must be safe to call from several threads at once.
class TSweepMonitor {
public:
  virtual ~TSweepMonitor() = default;
  // Once true, points in flight stop after their current run and no point
  // starts.
  [[nodiscard]] virtual bool StopRequested() const = 0;
  // One more point has finished, whatever its status.
  virtual void PointFinished() = 0;

protected:
  TSweepMonitor() = default;
  TSweepMonitor(const TSweepMonitor&) = default;
  TSweepMonitor& operator=(const TSweepMonitor&) = default;
};

struct TSweepSettings {
  // Points run at once, 1 or more.
  int Jobs = 1;
  // The work of every point; the points never keep their records.
  TCallWork Work;
  // When set, every point also plays the samples of its strategy, in the
  // sweep's jobs (Jobs is not read).
  std::optional<TSampleSettings> Sample;
};

// Runs every point of `plan`; one outcome per point, in point order. Errors
// other than a point's conversion error or fault (running out of memory)
// propagate.
[[nodiscard]] std::vector<TPointOutcome> RunSweep(const TSweepPlan& plan, const TSweepSettings& settings,
                                                  TSweepMonitor& monitor);

// The jobs a sweep runs by default: the hardware threads this process may
// use.
[[nodiscard]] int DefaultSweepJobs();

// The points a sweep asked for `jobs` runs at once: no more than
// DefaultSweepJobs, beyond which oneTBB adds no worker (and warns on
// standard error).
[[nodiscard]] int SweepJobsAtOnce(int jobs);

// One point as RunSweep runs it, on the calling thread.
[[nodiscard]] TPointOutcome RunPoint(const TCallInputs& inputs, const TCallWork& work, const TSweepMonitor& monitor,
                                   const std::optional<TSampleSettings>& sample = std::nullopt);

}  // namespace quorvan
