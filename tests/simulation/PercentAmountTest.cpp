#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "simulation/PercentAmount.h"

namespace quorvan {
namespace {

TEST(PercentAmount, TheFloorOfAPositionIsTheLibrarysFloor) {
  using std::floor;
  using std::ldexp;
  const Extended one = 1;
  const Extended below1 = one - ldexp(one, -64);
  const Extended twoPow63 = ldexp(one, 63);
  const Extended cases[] = {
      0,                                 // no position at all
      0.5,                               // a tie rounds to even, 0, already the floor
      1.5,                               // a tie rounds to even, 2, one too high
      2.5,                               // a tie to even, 2
      below1,                            // the largest value below one
      one,                               // whole values stay
      ldexp(one, 62) + 0.5,              // the finest fraction left near 2^62
      twoPow63 - 1,                      // the largest whole value below 2^63
      twoPow63 - 0.5,                    // just below 2^63, a fraction
      twoPow63,                          // from here on every value is whole
      ldexp(one, 900),                   // far beyond any lot count
      std::numeric_limits<Extended>::max(),
  };
  for (const Extended x : cases) {
    SCOPED_TRACE(static_cast<double>(x));
    EXPECT_EQ(FloorOfNonNegative(x), floor(x));
  }
}

}  // namespace
}  // namespace quorvan
