// The safe drop found by steps from a nearby value is the floor's, whatever
// the value it starts from: at limits that are whole numbers (where a step
// compare off by one shows), at negative limits and at those past any drop.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "exact/SafeDrop.h"

namespace quorvan {
namespace {

TEST(SafeDrop, StepsFromANearbyValueFindTheFloorsValue) {
  struct TLimitCase {
    const char* Why;
    std::int32_t MaxDrawdown;
    double FirstPeak;
    double PeakStep;
  };
  const TLimitCase cases[] = {
      {"the default 30%: every tenth peak a whole limit", 30, 2000.0, 1.0},
      {"100%: every limit a whole number", 100, 0.0, 1.0},
      {"7% in steps of 5: limits just off whole numbers", 7, 3000.0, 5.0},
      {"150%: limits above the peak", 150, 1.0, 3.0},
      {"0%: no drop but 0 is safe", 0, 10.0, 1.0},
      {"a negative limit: every drop ruins", -5, 100.0, 7.0},
      {"peaks near 2^53, drops near 2^52", 50, 9007199254740000.0, 1.0},
      {"negative balances as peaks", 30, -400.0, 1.0},
  };
  for (const TLimitCase& c : cases) {
    SCOPED_TRACE(c.Why);
    std::int64_t last = -1;
    for (int i = 0; i < 400; ++i) {
      const double peak = c.FirstPeak + i * c.PeakStep;
      const std::int64_t floor = LargestSafeDrop(c.MaxDrawdown, peak);
      SCOPED_TRACE("peak " + std::to_string(peak));
      // In order, as the work bound asks: each from the one before.
      last = LargestSafeDropNear(c.MaxDrawdown, peak, last);
      ASSERT_EQ(last, floor);
      // From either side, near and far, and from out of range.
      for (const std::int64_t near : {floor - 1, floor + 1, floor - 63, floor + 64, floor - 1000, floor + 1000,
                                      std::int64_t{-1}, std::int64_t{0}, std::int64_t{1} << 62}) {
        ASSERT_EQ(LargestSafeDropNear(c.MaxDrawdown, peak, near), floor) << "from " << near;
      }
    }
  }
  // Past any drop: 2^62, from any start.
  EXPECT_EQ(LargestSafeDropNear(100, 9.3e18, 5), std::int64_t{1} << 62);
  EXPECT_EQ(LargestSafeDrop(100, 9.3e18), std::int64_t{1} << 62);
}

}  // namespace
}  // namespace quorvan
