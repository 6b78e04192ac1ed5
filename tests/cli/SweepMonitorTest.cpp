/*
 * Checks the progress text of a sweep in two steps: the line worked out from points done, total
 * and elapsed time, then the monitor that draws such lines on a stream. The monitor gets a memory
 * stream and a clock the test moves by hand, so the time left is exact and nothing waits.
 */
#include "cli/SweepMonitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quorvan {
namespace {

using std::chrono::milliseconds;

TEST(SweepProgressLine, PointsDoneAndTheTimeLeftAtTheirPace) {
  // The time left is elapsed / done * remaining: 1 of 20 points in 10 s leaves 19 * 10 = 190 s, or
  // 3 min 10 s. With no point done there is no pace and no time is shown.
  const struct {
    std::size_t Done, Total;
    milliseconds Elapsed;
    const char* Ending;
  } cases[] = {
      {0, 20, milliseconds(0), "   0% 0/20 points"},
      // 5 points in 4 s: 15 more take 12 s.
      {5, 20, milliseconds(4000), "  25% 5/20 points, about 12 s left"},
      // Rounded up, never "0 s" while points remain.
      {19, 20, milliseconds(1900), "  95% 19/20 points, about 1 s left"},
      {1, 20, milliseconds(10000), "   5% 1/20 points, about 3 min 10 s left"},
      {1, 1000, milliseconds(10000), "   0% 1/1000 points, about 2 h 46 min left"},
      {20, 20, milliseconds(9000), " 100% 20/20 points"},
      // A sweep of one point.
      {1, 1, milliseconds(9000), " 100% 1/1 point"},
  };
  for (const auto& c : cases) {
    const std::string line = SweepProgressLine(c.Done, c.Total, c.Elapsed);
    EXPECT_TRUE(line.starts_with("[")) << line;
    EXPECT_TRUE(line.ends_with(c.Ending)) << line;
  }
}

TEST(SweepMonitorLine, DrawsEachPointOnOneLineAndEndsIt) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  ASSERT_NE(stream, nullptr);
  volatile std::sig_atomic_t stop = 0;
  auto now = std::chrono::steady_clock::time_point{};
  {
    TSweepMonitorLine monitor(stream, 2, stop, [&now] { return now; });
    monitor.Start();
    now += std::chrono::seconds(3);
    monitor.PointFinished();
    EXPECT_FALSE(monitor.StopRequested());
    // Set after construction: the monitor must read the flag itself, not a copy taken at the
    // start.
    stop = 1;
    EXPECT_TRUE(monitor.StopRequested());
    monitor.PointFinished();
    monitor.Finish();
  }
  // Closing flushes the stream and settles buffer and size, so it must come before they are read.
  // The buffer then belongs to the test, which frees it after copying.
  std::fclose(stream);
  const std::string text(buffer, size);
  std::free(buffer);
  EXPECT_NE(text.find("1/2 points, about 3 s left"), std::string::npos) << text;
  // Each draw padded to 79 columns, so that a shorter line wipes a longer.
  const std::size_t lastDraw = text.rfind('\r');
  // The match begins at the blank before 2/2 and is 11 characters long, so + 10 is its last
  // letter.
  EXPECT_EQ(text.substr(lastDraw + 1, 79).find_last_not_of(' '), text.substr(lastDraw + 1).find(" 2/2 points") + 10)
      << text;
  EXPECT_EQ(text.size() - lastDraw, 1U + 79 + 1) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, redrawn with carriage returns";
}

}  // namespace
}  // namespace quorvan
