#include <gtest/gtest.h>

#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

TEST(TradeRandom, SeedOneGivesTheReferenceDraws) {
  TTradeRandom random;
  random.Seed(1);
  for (const int expected : {49, 4, 86, 44, 12}) EXPECT_EQ(random.Below(100), expected);
}

TEST(TradeRandom, SeedingIsOneStepOfTheThirtyTwoBitGenerator) {
  TTradeRandom random;
  random.Seed(0);
  EXPECT_EQ(random.State(), 1U);  // 0 × 22695477 + 1
  random.Seed(0xFFFFFFFFU);
  // The product wraps modulo 2^32 and the high word is cleared.
  EXPECT_EQ(random.State(), static_cast<std::uint32_t>(0xFFFFFFFFU * 22695477U + 1U));
}

TEST(TradeRandom, BelowZeroNeitherDrawsNorAdvances) {
  TTradeRandom random;
  random.Seed(7);
  const auto before = random.State();
  EXPECT_EQ(random.Below(0), 0);
  EXPECT_EQ(random.State(), before);
}

TEST(TradeRandom, NextStaysInThirtyOneBitsAndBelowUsesTheSignedRemainder) {
  TTradeRandom random;
  random.Seed(12345);
  bool sawTopHalf = false;
  for (int i = 0; i < 100000; ++i) {
    TTradeRandom twin = random;
    const std::int32_t next = random.Next();
    ASSERT_GE(next, 0);
    sawTopHalf = sawTopHalf || next >= 0x40000000;
    // The remainder of a non-negative value by a negative divisor is
    // non-negative and below its magnitude.
    EXPECT_EQ(twin.Below(-100), next % 100);
  }
  EXPECT_TRUE(sawTopHalf);  // bit 62 of the state does reach the output
}

}  // namespace
}  // namespace quorvan
