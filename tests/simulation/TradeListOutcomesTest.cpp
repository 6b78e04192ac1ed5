// The trade-list draws against TTradeRandom::Below(n) drawn one by one, in
// blocks as a plain loop takes them.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>

#include "simulation/TradeListOutcomes.h"
#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

TTradeList Numbered(std::int32_t size) {
  TTradeList list;
  list.Ticks.resize(static_cast<std::size_t>(size));
  std::iota(list.Ticks.begin(), list.Ticks.end(), std::int64_t{1});
  return list;
}

TEST(TradeListOutcomes, EqualTheBoundedDrawsAndBlocksOfTradeRandom) {
  // Irregular takes cross refills; runs end mid-block now and then, as a
  // ruined run does, and the next run starts a block of its own.
  const std::int32_t takes[] = {1, 7, 350, 1024, 3, 8, 9, 1000, 513, 64, 2, 1023};
  for (const std::int32_t size : {1, 2, 3, 7, 100, 500}) {
    // The entries are their places plus one, so each amount names its entry.
    const TTradeList list = Numbered(size);
    for (const std::int32_t block : {1, 2, 5, 350, std::numeric_limits<std::int32_t>::max()}) {
      TTradeRandom random;
      random.Seed(1700000000U + static_cast<std::uint32_t>(size));
      TTradeListOutcomes outcomes(random.State(), list, block);
      std::int32_t start = 0;
      std::int64_t inRun = 0;
      for (std::size_t round = 0; round < 60; ++round) {
        if (round % 5 == 4) {
          outcomes.StartRun();
          inRun = 0;
        }
        const std::int32_t count = takes[round % std::size(takes)];
        const std::int64_t* amounts = outcomes.Ready(count);
        const std::int32_t used = round % 3 == 2 ? count / 2 + 1 : count;
        for (std::int32_t t = 0; t < used; ++t, ++inRun) {
          if (inRun % block == 0) start = random.Below(size);
          const std::int64_t expected = (start + inRun % block) % size + 1;
          ASSERT_EQ(amounts[t], expected) << "size " << size << " block " << block << " round " << round;
        }
        outcomes.Take(used);
        ASSERT_EQ(outcomes.State(), random.State());
      }
    }
  }
}

TEST(TradeListOutcomes, RemainderByMultiplicationEqualsTheSignedRemainder) {
  // Sizes that are powers of two, just beside them, and neither.
  for (const std::int32_t size : {1, 2, 3, 10, 99, 100, 1000, 4097, 1 << 16, 65537, 3000017}) {
    const TTradeList list = Numbered(size);
    TTradeRandom random;
    random.Seed(42);
    TTradeListOutcomes outcomes(random.State(), list, 1);
    for (int round = 0; round < 8; ++round) {
      const std::int64_t* amounts = outcomes.Ready(1024);
      for (int t = 0; t < 1024; ++t) ASSERT_EQ(amounts[t], random.Below(size) + 1) << size;
      outcomes.Take(1024);
    }
  }
}

}  // namespace
}  // namespace quorvan
