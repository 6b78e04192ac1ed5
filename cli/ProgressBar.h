#pragma once
// A one-line progress bar redrawn in place with a carriage return. It is
// redrawn only when the shown percentage changes, and not more often than
// every 50 ms, so that even a million short runs pay only an integer compare
// per run.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace quorvan {

// "[#######.............]  35% 3500/10000"
[[nodiscard]] std::string ProgressLine(std::int32_t done, std::int32_t total);

class TProgressBar {
public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  TProgressBar(std::FILE* stream, std::int32_t total, TClock clock = std::chrono::steady_clock::now);

  // Draws the empty bar.
  void Start();
  void Update(std::int32_t done);
  // Draws the final count and ends the line.
  void Finish(std::int32_t done);
  // Ends the line without a final draw, so that an error message starts on a
  // line of its own.
  void Abandon();

private:
  void Draw(std::int32_t done);
  [[nodiscard]] std::int32_t Percent(std::int32_t done) const;

  std::FILE* stream_;
  std::int32_t total_;
  TClock clock_;
  std::int32_t shownPercent_ = -1;
  std::chrono::steady_clock::time_point lastDraw_{};
  bool lineOpen_ = false;
};

}  // namespace quorvan
