// The lattice of the work's lower bound taken eight rows at a time agrees,
// count for count at every trade, with the same lattice taken one row at a
// time (the count the bound has always made); and with the rows that have
// settled counted by residue class, it agrees with every row taken in the
// loop, on every kind of row the machine can take.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "exact/TwoOutcomeLattice.h"

namespace quorvan {
namespace {

// One strategy and its limit. `Low` is negative, and `SafeDrop` takes the offset of a peak from
// the start and gives the largest drop that does not ruin there: for the default strategy one win
// gives offset 55 and 3055 × 3 / 10 = 916 in whole numbers. `ZoneDrop` is a drop in the same
// units; set beyond every limit, it leaves no zone.
struct TLatticeCase {
  const char* Why;
  std::int64_t High;
  std::int64_t Low;
  TSafeDropAt SafeDrop;
  std::int64_t ZoneDrop;
  std::int64_t Trades;
};

// Euclid's algorithm: 55 and 25 leave 5, then 25 and 5 leave 0, so the result is 5. A remainder
// takes the sign of the dividend, hence the sign change at the end. It gives 0 only when both
// arguments are 0, which would break the division by it below.
std::int64_t Gcd(std::int64_t a, std::int64_t b) {
  while (b != 0) {
    const std::int64_t r = a % b;
    a = b;
    b = r;
  }
  return a < 0 ? -a : a;
}

TEST(TwoOutcomeLattice, RowsEightAtATimeCountAsRowsOneAtATime) {
  // Skipping reports the test as not run, where a plain return would count as a pass.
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
    // The zone is switched per run, and each run builds new lattices, so no rows or counts carry
    // over from one setting to the other.
    for (const bool zone : {false, true}) {
      SCOPED_TRACE(std::string(c.Why) + (zone ? ", with the zone" : ", without the zone"));
      const std::int64_t gcd = Gcd(c.High, -c.Low);
      // The highest peak is reached by winning every trade. Counted in steps of the gcd, with one
      // more for the start, the default case needs 420 × (55 / 5) + 1 = 4621 peaks.
      const std::int64_t peaks = c.Trades * (c.High / gcd) + 1;
      // Both lattices keep every row in the loop, so the width of the row step is the only
      // difference between them. Settled rows would bypass the very code compared here.
      constexpr auto kEveryRow = TTwoOutcomeLattice::TSettling::kEveryRow;
      TTwoOutcomeLattice oneAtATime(c.High, c.Low, gcd, peaks, c.SafeDrop, c.ZoneDrop, TInstructionSet::kSse2,
                                    kEveryRow);
      TTwoOutcomeLattice eightAtATime(c.High, c.Low, gcd, peaks, c.SafeDrop, c.ZoneDrop, TInstructionSet::kAvx512,
                                      kEveryRow);
      std::uint64_t widest = 0;
      // The two lattices advance together, one trade at a time from trade 1. Comparing after each
      // trade stops at the first one where they part, rather than at a total in which errors might
      // cancel.
      for (std::int64_t t = 1; t <= c.Trades; ++t) {
        oneAtATime.Take(t, zone);
        eightAtATime.Take(t, zone);
        ASSERT_EQ(eightAtATime.Live, oneAtATime.Live) << "trade " << t;
        ASSERT_EQ(eightAtATime.Rows, oneAtATime.Rows) << "trade " << t;
        ASSERT_EQ(eightAtATime.Moves, oneAtATime.Moves) << "trade " << t;
        ASSERT_EQ(eightAtATime.ZoneLive, oneAtATime.ZoneLive) << "trade " << t;
        ASSERT_EQ(eightAtATime.ZoneRows, oneAtATime.ZoneRows) << "trade " << t;
        // Remembers the most rows seen at any trade, since two lattices whose rows had all died
        // would agree on zeros and prove nothing.
        widest = std::max(widest, oneAtATime.Rows);
      }
      // The table means something only where rows live on.
      EXPECT_GT(widest, 0U);
    }
  }
}

// The reference keeps every row in the loop, one at a time, while the other lattice may move rows
// out of it. The limits are chosen for the shapes a settled row can have: a zone of several cells,
// one or none, single-cell rows, and limits that grow evenly or in jumps.
TEST(TwoOutcomeLattice, SettledRowsCountAsRowsTakenInTheLoop) {
  // Each case long enough for rows to settle, so that the tables are used.
  const TLatticeCase cases[] = {
      {"the default strategy, 30% of the balance", 55, -25,
       [](std::int64_t offset) { return (3000 + offset) * 3 / 10; }, 275, 700},
      {"a rise of three against a fall of seven, the limit growing by half", 3, -7,
       [](std::int64_t offset) { return 50 + offset / 2; }, 21, 400},
      {"amounts with a gcd of two, a fixed limit", 10, -4, [](std::int64_t) { return 100; }, 20, 400},
      {"the zone's edge one cell below the limit's: zones of one or two cells", 3, -7,
       [](std::int64_t) { return 25; }, 18, 300},
      {"the zone's edge at the limit's cell: a zone of at most one cell", 3, -7, [](std::int64_t) { return 25; },
       24, 300},
      {"the zone's edge below the limit: no zone in a settled row", 3, -7, [](std::int64_t) { return 25; }, 31,
       300},
      {"the limit one short of the spread: rows of a single cell at times", 4, -5,
       [](std::int64_t) { return 8; }, 5, 300},
      {"a limit that grows in steps, so rows settle at several residues of it", 9, -4,
       [](std::int64_t offset) { return 40 + (offset / 7) * 3; }, 13, 300},
      {"no zone: the zone's edge out of reach", 7, -3, [](std::int64_t offset) { return 40 + offset; },
       std::int64_t{1} << 56, 250},
      {"a rise of one unit: a new row is made only by the row just below it", 1, -3,
       [](std::int64_t offset) { return 12 + offset / 4; }, 3, 400},
      {"one up, one down, a fixed limit", 2, -2, [](std::int64_t) { return 6; }, 2, 300},
  };
  for (const TLatticeCase& c : cases) {
    for (const bool zone : {false, true}) {
      for (const TInstructionSet rowsBy : {TInstructionSet::kSse2, TInstructionSet::kAvx512}) {
        // Only this instruction set is passed over. Skipping the whole test would also lose the
        // one-row comparison, which does not need AVX-512.
        if (rowsBy == TInstructionSet::kAvx512 && !MachineHas(rowsBy)) continue;  // said by the test above
        SCOPED_TRACE(std::string(c.Why) + (zone ? ", with the zone" : ", without the zone") +
                     (rowsBy == TInstructionSet::kAvx512 ? ", eight rows at a time" : ", one row at a time"));
        const std::int64_t gcd = Gcd(c.High, -c.Low);
        const std::int64_t peaks = c.Trades * (c.High / gcd) + 1;
        // The reference stays on `kSse2` even when the other lattice takes eight rows at a time,
        // so that run checks settling and the wide step together.
        TTwoOutcomeLattice everyRow(c.High, c.Low, gcd, peaks, c.SafeDrop, c.ZoneDrop, TInstructionSet::kSse2,
                                    TTwoOutcomeLattice::TSettling::kEveryRow);
        // Leaving out the last argument lets rows settle, the behaviour under test.
        TTwoOutcomeLattice settling(c.High, c.Low, gcd, peaks, c.SafeDrop, c.ZoneDrop, rowsBy);
        for (std::int64_t t = 1; t <= c.Trades; ++t) {
          everyRow.Take(t, zone);
          settling.Take(t, zone);
          ASSERT_EQ(settling.Live, everyRow.Live) << "trade " << t;
          ASSERT_EQ(settling.Rows, everyRow.Rows) << "trade " << t;
          ASSERT_EQ(settling.Moves, everyRow.Moves) << "trade " << t;
          ASSERT_EQ(settling.ZoneLive, everyRow.ZoneLive) << "trade " << t;
          ASSERT_EQ(settling.ZoneRows, everyRow.ZoneRows) << "trade " << t;
        }
        // A reference that settled rows too would share the code under test and could agree with
        // its mistakes.
        EXPECT_EQ(everyRow.SettledRows(), 0);
        // A good share of the rows has left the loop by the end.
        EXPECT_GT(settling.SettledRows() * 3, static_cast<std::int64_t>(everyRow.Rows));
      }
    }
  }
}

}  // namespace
}  // namespace quorvan
