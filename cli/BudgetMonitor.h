#pragma once
// quorvan-sim's watch over a risk-budget search: the stop request raised from
// outside (Ctrl-C), as for a sweep, and a line on standard error counting the
// risks played. The search ends at the first risk past the limit, which no
// one knows beforehand, so the line gives no bar and no time left, only the
// count and the most the grid holds. Drawn under a lock: the risks call in
// from the search's worker threads.

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

#include "study/Sweep.h"

namespace quorvan {

// "12 risks played, at most 2000".
[[nodiscard]] std::string BudgetProgressLine(std::size_t played, std::size_t gridSize);

class TBudgetMonitorLine final : public TSweepMonitor {
public:
  // `stream` may be null: no line is drawn. The stop flag is read, never
  // written.
  TBudgetMonitorLine(std::FILE* stream, std::size_t gridSize, const volatile std::sig_atomic_t& stopFlag);

  [[nodiscard]] bool StopRequested() const override { return stopFlag_ != 0; }
  void PointFinished() override;

  // Draws the line with no risk played.
  void Start();
  // Ends the line, so that what follows starts on a line of its own.
  void Finish();

private:
  void Draw();

  std::FILE* stream_;
  std::size_t gridSize_;
  const volatile std::sig_atomic_t& stopFlag_;
  std::mutex mutex_;
  std::size_t played_ = 0;
  bool lineOpen_ = false;
};

}  // namespace quorvan
