/*
 * Pins the text of one progress line and the exact bytes the bar sends to its stream. The drawing
 * tests write into a memory stream and give the bar a clock that reads a field of the fixture, so
 * time moves only when a test adds to it. Each expected text is the whole stream so far, built on
 * the one before, so an extra redraw fails like a missing one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/ProgressBar.h"

namespace quorvan {
namespace {

using namespace std::chrono_literals;

TEST(ProgressBar, Line) {
  EXPECT_EQ(ProgressLine(0, 10000), "[..............................]   0% 0/10000");
  EXPECT_EQ(ProgressLine(3500, 10000), "[##########....................]  35% 3500/10000");
  // 99% of 30 cells is 29.7, and 29 are filled: rounding down keeps the bar from looking full
  // early.
  EXPECT_EQ(ProgressLine(99, 100), "[#############################.]  99% 99/100");
  EXPECT_EQ(ProgressLine(1000000, 1000000), "[##############################] 100% 1000000/1000000");
}

// Captures what the bar writes and lets the test move time on.
class ProgressBarDrawing : public ::testing::Test {
protected:
  void SetUp() override { stream_ = open_memstream(&buffer_, &size_); }
  void TearDown() override {
    std::fclose(stream_);
    std::free(buffer_);
  }
  std::string Written() {
    // open_memstream brings buffer_ and size_ up to date at a flush or close, so they are read
    // after it.
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

  std::FILE* stream_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

TEST_F(ProgressBarDrawing, RedrawsOnAPercentageChangeAtMostEvery50Ms) {
  TProgressBar bar(stream_, 1000, [this] { return now_; });
  bar.Start();
  const std::string start = "\r" + ProgressLine(0, 1000);
  EXPECT_EQ(Written(), start);

  now_ += 100ms;
  bar.Update(5);  // still 0%
  EXPECT_EQ(Written(), start);
  bar.Update(10);  // 1%
  const std::string first = start + "\r" + ProgressLine(10, 1000);
  EXPECT_EQ(Written(), first);

  now_ += 49ms;
  bar.Update(20);  // 2%, but too soon
  EXPECT_EQ(Written(), first);
  now_ += 1ms;
  bar.Update(21);
  const std::string second = first + "\r" + ProgressLine(21, 1000);
  EXPECT_EQ(Written(), second);

  bar.Finish(1000);
  EXPECT_EQ(Written(), second + "\r" + ProgressLine(1000, 1000) + "\n");
}

TEST_F(ProgressBarDrawing, AbandonEndsAnOpenLineOnly) {
  TProgressBar bar(stream_, 100, [this] { return now_; });
  bar.Abandon();
  EXPECT_EQ(Written(), "");
  bar.Start();
  bar.Abandon();
  bar.Abandon();
  EXPECT_EQ(Written(), "\r" + ProgressLine(0, 100) + "\n");
}

}  // namespace
}  // namespace quorvan
