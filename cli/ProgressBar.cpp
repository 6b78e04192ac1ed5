/*
 * Formats a run count as a bar of fixed width and redraws it in place on a stream. Draw records
 * the percentage, the time and the open line, which Update and Abandon test before they write.
 */
#include "cli/ProgressBar.h"

#include <algorithm>
#include <utility>

namespace quorvan {
namespace {

constexpr std::int32_t kBarWidth = 30;
constexpr std::chrono::milliseconds kMinRedrawInterval{50};

std::int64_t Share(std::int32_t done, std::int32_t total, std::int32_t scale) {
  // An empty total counts as complete, which also keeps the division below from a zero divisor.
  if (total <= 0) return scale;
  // In 64 bits, since a count above some 21 million times 100 would overflow 32. With 3500 of
  // 10000, scale 30 gives 10 and scale 100 gives 35.
  const std::int64_t clamped = std::min<std::int64_t>(std::max<std::int32_t>(done, 0), total);
  return clamped * scale / total;
}

}  // namespace

std::string ProgressLine(std::int32_t done, std::int32_t total) {
  const auto filled = static_cast<std::size_t>(Share(done, total, kBarWidth));
  std::string line = "[";
  line.append(filled, '#');
  line.append(static_cast<std::size_t>(kBarWidth) - filled, '.');
  line += "] ";
  const std::string percent = std::to_string(Share(done, total, 100));
  line.append(3 - std::min<std::size_t>(3, percent.size()), ' ');
  line += percent + "% " + std::to_string(done) + "/" + std::to_string(total);
  return line;
}

TProgressBar::TProgressBar(std::FILE* stream, std::int32_t total, TClock clock)
    : stream_(stream), total_(total), clock_(std::move(clock)) {}

std::int32_t TProgressBar::Percent(std::int32_t done) const {
  return static_cast<std::int32_t>(Share(done, total_, 100));
}

void TProgressBar::Start() { Draw(0); }

void TProgressBar::Update(std::int32_t done) {
  const std::int32_t percent = Percent(done);
  if (percent == shownPercent_) return;
  // A percentage skipped here is not recorded, so a later call with the same one can still draw
  // it.
  if (clock_() - lastDraw_ < kMinRedrawInterval) return;
  Draw(done);
}

void TProgressBar::Finish(std::int32_t done) {
  Draw(done);
  Abandon();
}

void TProgressBar::Abandon() {
  // After Finish nothing is open, so another call adds no second line feed.
  if (!lineOpen_) return;
  std::fputc('\n', stream_);
  std::fflush(stream_);
  lineOpen_ = false;
}

void TProgressBar::Draw(std::int32_t done) {
  std::fprintf(stream_, "\r%s", ProgressLine(done, total_).c_str());
  std::fflush(stream_);
  shownPercent_ = Percent(done);
  lastDraw_ = clock_();
  lineOpen_ = true;
}

}  // namespace quorvan
