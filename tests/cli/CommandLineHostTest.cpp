/*
 * Raises the stop flag before or between runs and checks when the host reports it; the first run
 * is exempt.
 */
#include <gtest/gtest.h>

#include "cli/CommandLineHost.h"

namespace quorvan {
namespace {

TEST(CommandLineHost, StopIsHonouredFromTheSecondRunOn) {
  volatile std::sig_atomic_t stop = 1;
  TCommandLineHost host(TSizingMode::smAutomatic, stop, nullptr);
  EXPECT_FALSE(host.StopRequested()) << "the first run always takes place";
  host.RunFinished(0);
  EXPECT_TRUE(host.StopRequested());
  EXPECT_EQ(host.SizingMode(), TSizingMode::smAutomatic);
}

TEST(CommandLineHost, RunsOnUntilTheFlagIsRaised) {
  volatile std::sig_atomic_t stop = 0;
  TCommandLineHost host(TSizingMode::smNone, stop, nullptr);
  host.RunFinished(0);
  host.RunFinished(1);
  EXPECT_FALSE(host.StopRequested());
  // Changed after construction, so the host has to read the caller's variable, not a copy taken
  // earlier.
  stop = 1;
  EXPECT_TRUE(host.StopRequested());
}

}  // namespace
}  // namespace quorvan
