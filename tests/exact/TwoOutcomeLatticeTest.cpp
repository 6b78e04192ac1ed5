// The lattice of the work's lower bound taken eight rows at a time agrees,
// count for count at every trade, with the same lattice taken one row at a
// time (the count the bound has always made).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "exact/TwoOutcomeLattice.h"

namespace quorvan {
namespace {

struct TLatticeCase {
  const char* Why;
  std::int64_t High;
  std::int64_t Low;
  TSafeDropAt SafeDrop;
  std::int64_t ZoneDrop;
  std::int64_t Trades;
};

TEST(TwoOutcomeLattice, RowsEightAtATimeCountAsRowsOneAtATime) {
  if (!MachineHas(TInstructionSet::kAvx512)) GTEST_SKIP() << "this processor has no AVX-512 F and DQ";
  const TLatticeCase cases[] = {
      {"the default strategy, 30% of the balance", 55, -25,
       [](std::int64_t offset) { return (3000 + offset) * 3 / 10; }, 275, 420},
      {"one up, one down: every row a block of a few cells", 1, -1, [](std::int64_t) { return 7; }, 1, 300},
      {"a rise of three against a fall of seven, the limit growing by half", 3, -7,
       [](std::int64_t offset) { return 50 + offset / 2; }, 21, 260},
      {"amounts with a gcd of two", 10, -4, [](std::int64_t) { return 100; }, 20, 300},
      {"no zone: the zone's edge out of reach", 7, -3, [](std::int64_t offset) { return 40 + offset; },
       std::int64_t{1} << 56, 200},
      {"a fall far above the rise: fewer rows than a vector", 1, -100, [](std::int64_t) { return 250; }, 100, 60},
      {"every drop ruins but none", 5, -5, [](std::int64_t) { return 0; }, 5, 50},
  };
  for (const TLatticeCase& c : cases) {
    for (const bool zone : {false, true}) {
      SCOPED_TRACE(std::string(c.Why) + (zone ? ", with the zone" : ", without the zone"));
      std::int64_t gcd = c.High;
      for (std::int64_t b = -c.Low; b != 0;) {
        const std::int64_t r = gcd % b;
        gcd = b;
        b = r;
      }
      const std::int64_t peaks = c.Trades * (c.High / gcd) + 1;
      TTwoOutcomeLattice oneAtATime(c.High, c.Low, gcd, peaks, c.SafeDrop, c.ZoneDrop, TInstructionSet::kSse2);
      TTwoOutcomeLattice eightAtATime(c.High, c.Low, gcd, peaks, c.SafeDrop, c.ZoneDrop, TInstructionSet::kAvx512);
      std::uint64_t widest = 0;
      for (std::int64_t t = 1; t <= c.Trades; ++t) {
        oneAtATime.Take(t, zone);
        eightAtATime.Take(t, zone);
        ASSERT_EQ(eightAtATime.Live, oneAtATime.Live) << "trade " << t;
        ASSERT_EQ(eightAtATime.Rows, oneAtATime.Rows) << "trade " << t;
        ASSERT_EQ(eightAtATime.Moves, oneAtATime.Moves) << "trade " << t;
        ASSERT_EQ(eightAtATime.ZoneLive, oneAtATime.ZoneLive) << "trade " << t;
        ASSERT_EQ(eightAtATime.ZoneRows, oneAtATime.ZoneRows) << "trade " << t;
        widest = std::max(widest, oneAtATime.Rows);
      }
      // The table means something only where rows live on.
      EXPECT_GT(widest, 0U);
    }
  }
}

}  // namespace
}  // namespace quorvan
