// The block-generated trade outcomes against TTradeRandom drawn one by one.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "simulation/TradeOutcomes.h"
#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(TradeOutcomes, AdvanceEqualsThatManySteps) {
  TTradeRandom random;
  random.Seed(20261222);
  const std::uint64_t start = random.State();
  for (std::uint64_t steps = 0; steps <= 3000; ++steps) {
    ASSERT_EQ(AdvanceTradeRandom(start, steps), random.State()) << steps << " steps";
    (void)random.Next();
  }
  // Jumps compose, and the generator's period is 2^64.
  const std::uint64_t far = 0x8000000000000123ULL;
  EXPECT_EQ(AdvanceTradeRandom(AdvanceTradeRandom(start, far), 77), AdvanceTradeRandom(start, far + 77));
  EXPECT_EQ(AdvanceTradeRandom(AdvanceTradeRandom(start, 1ULL << 63), 1ULL << 63), start);
  EXPECT_NE(AdvanceTradeRandom(start, 1ULL << 63), start);
}

TEST(TradeOutcomes, EqualTheDrawsOfTradeRandomOneByOne) {
  // Irregular takes cross many refills and every lane boundary; the state
  // handed back must be the generator's after as many draws.
  const std::int32_t takes[] = {1, 7, 350, 1024, 3, 8, 9, 1000, 513, 64, 2, 1023};
  for (const std::uint32_t seed : {0U, 1U, 0xFFFFFFFFU, 1700000000U}) {
    for (const std::int32_t percWins : {50, 1, 99, 37, 100, 0, -3, 101, kMin, kMax}) {
      TTradeRandom random;
      random.Seed(seed);
      TTradeOutcomes outcomes(random.State(), percWins);
      for (std::size_t round = 0; round < 40; ++round) {
        const std::int32_t count = takes[round % std::size(takes)];
        const std::uint8_t* wins = outcomes.Ready(count);
        // Take only part of what was made ready now and then, as a ruined run does.
        const std::int32_t used = round % 3 == 2 ? count / 2 + 1 : count;
        for (std::int32_t t = 0; t < used; ++t) {
          const bool expected = random.Below(100) < percWins;
          ASSERT_EQ(wins[t] != 0, expected)
              << "seed " << seed << " wins " << percWins << " round " << round << " trade " << t;
        }
        outcomes.Take(used);
        ASSERT_EQ(outcomes.State(), random.State());
      }
    }
  }
}

}  // namespace
}  // namespace quorvan
