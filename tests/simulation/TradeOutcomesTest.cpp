// The block-generated trade outcomes against TTradeRandom drawn one by one,
// with each kernel the machine can run (SSE2, or its plain C++ twin where
// the build has no SSE2 code, AVX2, AVX-512), and each against SSE2.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "simulation/TargetFeatures.h"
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

class TradeOutcomesKernel : public ::testing::TestWithParam<TInstructionSet> {
protected:
  void SetUp() override {
    if (!MachineHas(GetParam())) GTEST_SKIP() << "this machine (or this build) has no " << InstructionSetName(GetParam());
  }
};

TEST_P(TradeOutcomesKernel, EqualTheDrawsOfTradeRandomOneByOne) {
  // Irregular takes cross many refills and every lane boundary; the state
  // handed back must be the generator's after as many draws.
  const std::int32_t takes[] = {1, 7, 350, 1024, 3, 8, 9, 1000, 513, 64, 2, 1023, 31, 33, 8192, 5600, 63, 65};
  for (const std::uint32_t seed : {0U, 1U, 0xFFFFFFFFU, 1700000000U}) {
    for (const std::int32_t percWins : {50, 1, 99, 37, 100, 0, -3, 101, kMin, kMax}) {
      TTradeRandom random;
      random.Seed(seed);
      TTradeOutcomes outcomes(random.State(), percWins, GetParam());
      for (std::size_t round = 0; round < 40; ++round) {
        const std::int32_t count = takes[round % std::size(takes)];
        const TOutcomeBits wins = outcomes.Ready(count);
        // Take only part of what was made ready now and then, as a ruined run does.
        const std::int32_t used = round % 3 == 2 ? count / 2 + 1 : count;
        for (std::int32_t t = 0; t < used; ++t) {
          const bool expected = random.Below(100) < percWins;
          ASSERT_EQ(wins.Win(t), expected) << "seed " << seed << " wins " << percWins << " round " << round
                                           << " trade " << t;
          // The same bit seen through a window.
          ASSERT_EQ((wins.Window(t) & 1U) != 0, expected);
        }
        outcomes.Take(used);
        ASSERT_EQ(outcomes.State(), random.State());
      }
    }
  }
}

// kSse2 takes the plain C++ twin of the SSE2 loop in a portable build and
// on other targets, where the others are skipped.
INSTANTIATE_TEST_SUITE_P(Kernels, TradeOutcomesKernel,
                         ::testing::Values(TInstructionSet::kSse2, TInstructionSet::kAvx2, TInstructionSet::kAvx512),
                         [](const ::testing::TestParamInfo<TInstructionSet>& kernel) {
                           switch (kernel.param) {
                             case TInstructionSet::kSse2:
                               return std::string(QUORVAN_USE_SSE2 ? "Sse2" : "PlainTwin");
                             case TInstructionSet::kAvx2:
                               return std::string("Avx2");
                             case TInstructionSet::kAvx512:
                               break;
                           }
                           return std::string("Avx512");
                         });

TEST_P(TradeOutcomesKernel, GivesTheSse2OutcomesDrawForDraw) {
  if (GetParam() == TInstructionSet::kSse2) GTEST_SKIP() << "the SSE2 kernel is the one compared with";
  // About 100000 draws for every win percentage from 1 to 99, taken in
  // blocks of different lengths so that the two refill at different points.
  for (std::int32_t percWins = 1; percWins < 100; ++percWins) {
    const auto seed = static_cast<std::uint32_t>(percWins) * 2654435761U;
    TTradeRandom random;
    random.Seed(seed);
    TTradeOutcomes sse2(random.State(), percWins, TInstructionSet::kSse2);
    TTradeOutcomes kernel(random.State(), percWins, GetParam());
    const std::int32_t count = 350 + percWins;
    for (std::int32_t block = 0; block < 100000 / count + 1; ++block) {
      const TOutcomeBits expected = sse2.Ready(count);
      const TOutcomeBits actual = kernel.Ready(count);
      for (std::int32_t t = 0; t < count; ++t) {
        ASSERT_EQ(actual.Win(t), expected.Win(t)) << "wins " << percWins << " block " << block << " trade " << t;
      }
      sse2.Take(count);
      kernel.Take(count);
    }
    ASSERT_EQ(kernel.State(), sse2.State());
  }
}

}  // namespace
}  // namespace quorvan
