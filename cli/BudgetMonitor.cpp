/*
 * Keeps a one-line count of played risks up to date on a stream, with Start, PointFinished and
 * Finish each taking the lock around the shared state and Draw relying on its caller to hold it.
 */
#include "cli/BudgetMonitor.h"

#include <algorithm>

#include "simulation/CountNoun.h"

namespace quorvan {

std::string BudgetProgressLine(std::size_t played, std::size_t gridSize) {
  std::string line = std::to_string(played);
  line += ' ';
  line += CountNoun(static_cast<std::int64_t>(played), "risk", "risks");
  line += " played, at most ";
  line += std::to_string(gridSize);
  return line;
}

TBudgetMonitorLine::TBudgetMonitorLine(std::FILE* stream, std::size_t gridSize,
                                       const volatile std::sig_atomic_t& stopFlag)
    : stream_(stream), gridSize_(gridSize), stopFlag_(stopFlag) {}

void TBudgetMonitorLine::Start() {
  const std::lock_guard lock(mutex_);
  Draw();
}

void TBudgetMonitorLine::PointFinished() {
  const std::lock_guard lock(mutex_);
  ++played_;
  Draw();
}

void TBudgetMonitorLine::Finish() {
  const std::lock_guard lock(mutex_);
  if (!lineOpen_) return;
  std::fputc('\n', stream_);
  std::fflush(stream_);
  lineOpen_ = false;
}

void TBudgetMonitorLine::Draw() {
  if (stream_ == nullptr) return;
  std::string line = BudgetProgressLine(played_, gridSize_);
  // The carriage return only moves the cursor back, so the padding to 79 columns wipes what a
  // longer text left there.
  line.resize(std::max<std::size_t>(line.size(), 79), ' ');
  std::fprintf(stream_, "\r%s", line.c_str());
  std::fflush(stream_);
  lineOpen_ = true;
}

}  // namespace quorvan
