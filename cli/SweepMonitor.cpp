/*
 * Keeps one progress line current on a stream by redrawing it in place as points finish. Start,
 * PointFinished and Finish each take the mutex, and the first two draw while holding it. Each
 * drawing estimates the time left from the clock reading that Start took, so Start belongs before
 * the first point.
 */
#include "cli/SweepMonitor.h"

#include <utility>

#include "cli/ProgressBar.h"
#include "simulation/CountNoun.h"

namespace quorvan {
namespace {

// "12 s", "3 min 05 s", "2 h 10 min".
std::string Duration(std::chrono::seconds duration) {
  const auto seconds = duration.count();
  if (seconds < 60) return std::to_string(seconds) + " s";
  if (seconds < 3600) {
    const auto rest = seconds % 60;
    return std::to_string(seconds / 60) + " min " + (rest < 10 ? "0" : "") + std::to_string(rest) + " s";
  }
  // Whole minutes past the hour, leftover seconds dropped: 7859 s gives "2 h 10 min".
  const auto minutes = seconds / 60 % 60;
  return std::to_string(seconds / 3600) + " h " + (minutes < 10 ? "0" : "") + std::to_string(minutes) + " min";
}

}  // namespace

std::string SweepProgressLine(std::size_t done, std::size_t total, std::chrono::milliseconds elapsed) {
  std::string line = ProgressLine(static_cast<std::int32_t>(done), static_cast<std::int32_t>(total)) + " " +
                     std::string(CountNoun(static_cast<std::int64_t>(total), "point", "points"));
  // Also keeps the division below from a zero `done` and the unsigned subtraction from wrapping.
  if (done == 0 || done >= total) return line;
  // The points left at the pace of the points done, rounded up to a second.
  const auto left = elapsed.count() * static_cast<std::int64_t>(total - done) / static_cast<std::int64_t>(done);
  // With 5 of 20 points done in 4100 ms, 12300 ms are left, shown as 13 s.
  return line + ", about " + Duration(std::chrono::seconds((left + 999) / 1000)) + " left";
}

// `clock_` is declared before `started_`, so it is already set when called here.
TSweepMonitorLine::TSweepMonitorLine(std::FILE* stream, std::size_t points, const volatile std::sig_atomic_t& stopFlag,
                                     TClock clock)
    : stream_(stream), points_(points), stopFlag_(stopFlag), clock_(std::move(clock)), started_(clock_()) {}

void TSweepMonitorLine::Start() {
  const std::lock_guard lock(mutex_);
  started_ = clock_();
  Draw();
}

void TSweepMonitorLine::PointFinished() {
  const std::lock_guard lock(mutex_);
  ++done_;
  Draw();
}

void TSweepMonitorLine::Finish() {
  const std::lock_guard lock(mutex_);
  // With a null stream no line ever opens, so the writes below are not reached.
  if (!lineOpen_) return;
  std::fputc('\n', stream_);
  std::fflush(stream_);
  lineOpen_ = false;
}

// The caller holds `mutex_`; locking it again here would deadlock.
void TSweepMonitorLine::Draw() {
  if (stream_ == nullptr) return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - started_);
  // Padded, so that a shorter estimate wipes the end of a longer one.
  std::string line = SweepProgressLine(done_, points_, elapsed);
  line.resize(std::max<std::size_t>(line.size(), 79), ' ');
  std::fprintf(stream_, "\r%s", line.c_str());
  std::fflush(stream_);
  lineOpen_ = true;
}

}  // namespace quorvan
