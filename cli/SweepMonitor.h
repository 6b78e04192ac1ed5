#pragma once
// quorvan-sim's watch over a sweep: the stop request raised from outside
// (Ctrl-C), and a progress line on standard error counting points done of
// points with an estimate of the time left. The points call in from the
// sweep's worker threads; the line is drawn under a lock.

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "study/Sweep.h"

namespace quorvan {

// "[#######.......................]  25% 5/20 points, about 12 s left"; no
// estimate before the first point is done.
[[nodiscard]] std::string SweepProgressLine(std::size_t done, std::size_t total, std::chrono::milliseconds elapsed);

class TSweepMonitorLine final : public TSweepMonitor {
public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  // `stream` may be null: no line is drawn. The stop flag is read, never
  // written.
  TSweepMonitorLine(std::FILE* stream, std::size_t points, const volatile std::sig_atomic_t& stopFlag,
                    TClock clock = std::chrono::steady_clock::now);

  [[nodiscard]] bool StopRequested() const override { return stopFlag_ != 0; }
  void PointFinished() override;

  // Draws the line with no point done.
  void Start();
  // Ends the line, so that what follows starts on a line of its own.
  void Finish();

private:
  void Draw();

  std::FILE* stream_;
  std::size_t points_;
  const volatile std::sig_atomic_t& stopFlag_;
  TClock clock_;
  std::mutex mutex_;
  std::size_t done_ = 0;
  std::chrono::steady_clock::time_point started_;
  bool lineOpen_ = false;
};

}  // namespace quorvan
