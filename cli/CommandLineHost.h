#pragma once
// The engine's host in quorvan-sim: one sizing mode for the whole
// simulation, a stop request raised from outside (Ctrl-C), and progress.

#include <csignal>

#include "cli/ProgressBar.h"
#include "simulation/SimulationHost.h"

namespace quorvan {

class TCommandLineHost final : public TSimulationHost {
public:
  // `progress` may be null. The stop flag is read, never written.
  TCommandLineHost(TSizingMode mode, const volatile std::sig_atomic_t& stopFlag, TProgressBar* progress)
      : mode_(mode), stopFlag_(stopFlag), progress_(progress) {}

  TSizingMode SizingMode() override { return mode_; }
  // The first run always takes place, as in the window, which clears its
  // stop request when a simulation starts; so there is always at least one
  // run to average over.
  bool StopRequested() override { return runsFinished_ > 0 && stopFlag_ != 0; }
  void RunFinished(std::int32_t index) override {
    runsFinished_ = index + 1;
    if (progress_ != nullptr) progress_->Update(runsFinished_);
  }

private:
  TSizingMode mode_;
  const volatile std::sig_atomic_t& stopFlag_;
  TProgressBar* progress_;
  std::int32_t runsFinished_ = 0;
};

}  // namespace quorvan
