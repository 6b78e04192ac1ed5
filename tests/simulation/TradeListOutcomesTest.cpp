// The trade-list draws, filled by each instruction set's kernel, against
// TTradeRandom::Below(n) drawn one by one, in blocks as a plain loop takes
// them; and the remainder by multiplication that the lanes of list runs and
// the vector kernels take, against the remainder itself, at lengths no list
// in a test could have.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "simulation/InstructionSet.h"
#include "simulation/ListRemainder.h"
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

constexpr std::uint32_t kLargestDraw = 0x7FFFFFFFU;

TEST(ListRemainder, EqualsTheRemainderAtTheEdges) {
  const std::uint32_t sizes[] = {
      1,                 // the reciprocal is 2^32 − 1, every remainder 0
      2, 3, 7,           // small odd and even lengths
      1U << 10U,         // powers of two: the reciprocal is exact
      1U << 30U,
      (1U << 30U) + 1U,  // the reciprocal's largest shortfall relative to the length
      1000003,
      kLargestDraw - 1U,  // near 2^31: most draws need the correction
      kLargestDraw,
  };
  for (const std::uint32_t size : sizes) {
    const TListRemainder remainder = TListRemainder::For(size);
    // Each side of 0, of the length and its multiples, and of the largest draw.
    std::vector<std::uint32_t> draws = {0, 1, kLargestDraw, kLargestDraw - 1U, kLargestDraw - size + 1U};
    for (const std::uint32_t multiple : {size, 2 * size, kLargestDraw / size * size}) {
      if (multiple > kLargestDraw || multiple == 0) continue;
      draws.insert(draws.end(), {multiple - 1U, multiple});
      if (multiple < kLargestDraw) draws.push_back(multiple + 1U);
    }
    for (const std::uint32_t x : draws) ASSERT_EQ(remainder.Of(x), x % size) << x << " % " << size;
  }
  // Draws across the whole range, a prime step apart, for lengths of each kind.
  for (const std::uint32_t size : {3U, 500U, 1U << 16U, kLargestDraw - 2U}) {
    const TListRemainder remainder = TListRemainder::For(size);
    for (std::uint64_t x = 0; x <= kLargestDraw; x += 7919U) {
      ASSERT_EQ(remainder.Of(static_cast<std::uint32_t>(x)), x % size) << x << " % " << size;
    }
  }
}

// The draws are filled by the kernel of each instruction set.
class TradeListOutcomesKernel : public ::testing::TestWithParam<TInstructionSet> {
protected:
  void SetUp() override {
    if (!MachineHas(GetParam())) GTEST_SKIP() << "this machine (or this build) has no " << InstructionSetName(GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Kernels, TradeListOutcomesKernel,
                         ::testing::Values(TInstructionSet::kSse2, TInstructionSet::kAvx2, TInstructionSet::kAvx512),
                         [](const ::testing::TestParamInfo<TInstructionSet>& kernel) {
                           switch (kernel.param) {
                             case TInstructionSet::kSse2: return std::string("Sse2");
                             case TInstructionSet::kAvx2: return std::string("Avx2");
                             case TInstructionSet::kAvx512: return std::string("Avx512");
                           }
                           return std::string("Unknown");
                         });

TEST_P(TradeListOutcomesKernel, EqualTheBoundedDrawsAndBlocksOfTradeRandom) {
  // Irregular takes cross refills; runs end mid-block now and then, as a
  // ruined run does, and the next run starts a block of its own.
  const std::int32_t takes[] = {1, 7, 350, 1024, 3, 8, 9, 1000, 513, 64, 2, 1023};
  for (const std::int32_t size : {1, 2, 3, 7, 100, 500}) {
    // The entries are their places plus one, so each amount names its entry.
    const TTradeList list = Numbered(size);
    for (const std::int32_t block : {1, 2, 5, 350, std::numeric_limits<std::int32_t>::max()}) {
      TTradeRandom random;
      random.Seed(1700000000U + static_cast<std::uint32_t>(size));
      TTradeListOutcomes outcomes(random.State(), list, block, GetParam());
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

TEST_P(TradeListOutcomesKernel, RemainderByMultiplicationEqualsTheSignedRemainder) {
  // Sizes that are powers of two, just beside them, and neither.
  for (const std::int32_t size : {1, 2, 3, 10, 99, 100, 1000, 4097, 1 << 16, 65537, 3000017}) {
    const TTradeList list = Numbered(size);
    TTradeRandom random;
    random.Seed(42);
    TTradeListOutcomes outcomes(random.State(), list, 1, GetParam());
    for (int round = 0; round < 8; ++round) {
      const std::int64_t* amounts = outcomes.Ready(1024);
      for (int t = 0; t < 1024; ++t) ASSERT_EQ(amounts[t], random.Below(size) + 1) << size;
      outcomes.Take(1024);
    }
  }
}

TEST_P(TradeListOutcomesKernel, GoOnFromTheDrawAfterThoseSkipped) {
  // Runs played side by side take their draws elsewhere and skip them here:
  // none, fewer than those held, exactly those held, past them, and many
  // refills' worth; then the next run starts a block of its own.
  const TTradeList list = Numbered(500);
  for (const std::int32_t block : {1, 3}) {
    TTradeRandom random;
    random.Seed(99);
    TTradeListOutcomes outcomes(random.State(), list, block, GetParam());
    std::int32_t inRun = 0;
    std::int32_t start = 0;
    for (const std::uint64_t skip : {0U, 5U, 1U, 4090U, 4096U, 100000U, 3U}) {
      const std::int64_t* amounts = outcomes.Ready(100);
      for (std::int32_t t = 0; t < 100; ++t, ++inRun) {
        if (inRun % block == 0) start = random.Below(500);
        ASSERT_EQ(amounts[t], (start + inRun % block) % 500 + 1) << "block " << block << " skip " << skip;
      }
      outcomes.Take(100);
      outcomes.Skip(skip);
      for (std::uint64_t i = 0; i < skip; ++i) static_cast<void>(random.Next());
      inRun = 0;
      ASSERT_EQ(outcomes.State(), random.State());
    }
  }
}

}  // namespace
}  // namespace quorvan
