#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>

#include "simulation/ExtendedArithmetic.h"

namespace quorvan {
namespace {

constexpr std::int64_t kIndefinite = std::numeric_limits<std::int64_t>::min();

TEST(ExtendedArithmetic, TruncationGoesTowardZeroAndNeverRaises) {
  struct Case {
    long double value;
    std::int64_t expected;
    const char* why;
  };
  const Case cases[] = {
      {2.9L, 2, "positive fractions drop"},
      {-2.9L, -2, "negative fractions go up, toward zero"},
      {9223372036854775807.0L - 1.0L, 9223372036854775806, "just inside the range"},
      {9223372036854775808.0L, kIndefinite, "2^63 does not fit"},
      {-9223372036854775808.0L, kIndefinite, "-2^63 itself is the indefinite value"},
      {1e30L, kIndefinite, "far out of range"},
      {-1e30L, kIndefinite, "far out of range, negative"},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncateToInt64(c.value), c.expected) << c.why;
  EXPECT_EQ(Low32(TruncateToInt64(1e30L)), 0) << "out of range leaves low bits 0";
  EXPECT_EQ(Low32(std::int64_t{0x80000000}), std::numeric_limits<std::int32_t>::min()) << "2^31 wraps";
}

TEST(ExtendedArithmetic, DivisionFaultsAreRaisedNotReturned) {
  EXPECT_THROW((void)CheckedDivide(1.0L, 0.0L), EZeroDivide);
  EXPECT_THROW((void)CheckedDivide(-1.0L, -0.0L), EZeroDivide);
  EXPECT_THROW((void)CheckedDivide(0.0L, 0.0L), EInvalidOp);
  EXPECT_EQ(CheckedDivide(1.0L, 4.0L), 0.25L);
  // Underflow is silent.
  EXPECT_GT(CheckedDivide(LDBL_MIN, 1e10L), 0.0L);
}

TEST(ExtendedArithmetic, StoringTooLargeAValueOverflows) {
  EXPECT_THROW((void)StoreAsDouble(static_cast<long double>(DBL_MAX) * 2.0L), EOverflow);
  EXPECT_THROW((void)StoreAsDouble(-static_cast<long double>(DBL_MAX) * 2.0L), EOverflow);
  EXPECT_EQ(StoreAsDouble(static_cast<long double>(DBL_MAX)), DBL_MAX);
  EXPECT_EQ(StoreAsDouble(0.1L), 0.1);  // rounded to nearest
}

TEST(ExtendedArithmetic, ProductsWrapAtThirtyTwoBits) {
  EXPECT_EQ(WrappingMultiply(214748365, 10), -2147483646);
  EXPECT_EQ(WrappingMultiply(std::numeric_limits<std::int32_t>::min(), 10), 0);
  EXPECT_EQ(WrappingMultiply(std::numeric_limits<std::int32_t>::min(), -1), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(WrappingMultiply(-7, 6), -42);
}

TEST(ExtendedArithmetic, IntermediatesCarryASixtyFourBitSignificand) {
  SetUpFloatingPointEnvironment();
  volatile long double one = 1.0L;
  // 2^-63 survives an addition to 1 only with a 64-bit significand.
  EXPECT_NE(one + 0x1p-63L, one);
  EXPECT_EQ(one + 0x1p-64L, one);  // and ties round to even
}

}  // namespace
}  // namespace quorvan
