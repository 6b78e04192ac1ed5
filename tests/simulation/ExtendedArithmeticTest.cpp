#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "simulation/ExtendedArithmetic.h"
#include "simulation/Int128.h"

namespace quorvan {
namespace {

constexpr std::int64_t kIndefinite = std::numeric_limits<std::int64_t>::min();

Extended PowerOfTwo(int exponent) {
  using std::ldexp;
  return ldexp(Extended(1), exponent);
}

TEST(ExtendedArithmetic, TruncationGoesTowardZeroAndNeverRaises) {
  struct Case {
    Extended value;
    std::int64_t expected;
    const char* why;
  };
  const Extended twoPow63 = PowerOfTwo(63);
  const Case cases[] = {
      {Extended(29) / 10, 2, "positive fractions drop"},
      {Extended(-29) / 10, -2, "negative fractions go up, toward zero"},
      {twoPow63 - 2, 9223372036854775806, "just inside the range"},
      {twoPow63 - 1, 9223372036854775807, "the largest int64 is exact"},
      {twoPow63, kIndefinite, "2^63 does not fit"},
      {-twoPow63, kIndefinite, "-2^63 itself is the indefinite value"},
      {-twoPow63 + 1, -9223372036854775807, "just inside the range, negative"},
      {PowerOfTwo(100), kIndefinite, "far out of range"},
      {-PowerOfTwo(100), kIndefinite, "far out of range, negative"},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncateToInt64(c.value), c.expected) << c.why;
  EXPECT_EQ(Low32(TruncateToInt64(PowerOfTwo(100))), 0) << "out of range leaves low bits 0";
  EXPECT_EQ(Low32(std::int64_t{0x80000000}), std::numeric_limits<std::int32_t>::min()) << "2^31 wraps";
}

TEST(ExtendedArithmetic, DivisionFaultsAreRaisedNotReturned) {
  EXPECT_THROW((void)CheckedDivide(1, 0), EZeroDivide);
  EXPECT_THROW((void)CheckedDivide(-1, -Extended(0)), EZeroDivide);
  EXPECT_THROW((void)CheckedDivide(0, 0), EInvalidOp);
  EXPECT_THROW((void)CheckedDivide(std::numeric_limits<Extended>::quiet_NaN(), 0), EInvalidOp);
  EXPECT_EQ(CheckedDivide(1, 4), Extended(0.25));
  // Underflow is silent: the hardware's results go gradually into its
  // denormals, the software format's (which has none, far below anything
  // the program computes) to zero.
  const Extended smallest = std::numeric_limits<Extended>::min();
  EXPECT_NO_THROW((void)CheckedDivide(smallest, 1e10));
#if !QUORVAN_SOFTWARE_EXTENDED
  EXPECT_GT(CheckedDivide(LDBL_MIN, 1e10L), 0.0L);
#endif
}

TEST(ExtendedArithmetic, UnderflowIsSilentAndGradualInDoubles) {
  // The smallest quotient the program can form, a double's least value over
  // a 32-bit divisor, is exact in the extended range.
  const Extended quotient = CheckedDivide(std::numeric_limits<double>::denorm_min(), -2147483648.0);
  EXPECT_EQ(quotient * -2147483648.0, std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(StoreAsDouble(quotient), -0.0);
  EXPECT_EQ(StoreAsDouble(CheckedDivide(DBL_MIN, 4)), DBL_MIN / 4);
  EXPECT_EQ(StoreAsDouble(CheckedDivide(DBL_MIN, 3)), DBL_MIN / 3) << "rounded once, in the double's denormals";
}

TEST(ExtendedArithmetic, StoringTooLargeAValueOverflows) {
  const Extended largest = DBL_MAX;
  // Half an ulp of DBL_MAX above it is the first value that rounds away.
  const Extended halfUlp = PowerOfTwo(1023 - 53);
  EXPECT_THROW((void)StoreAsDouble(largest * 2), EOverflow);
  EXPECT_THROW((void)StoreAsDouble(-largest * 2), EOverflow);
  EXPECT_THROW((void)StoreAsDouble(largest + halfUlp), EOverflow);
  EXPECT_EQ(StoreAsDouble(largest + halfUlp - PowerOfTwo(1023 - 63)), DBL_MAX) << "rounds down to DBL_MAX";
  EXPECT_EQ(StoreAsDouble(largest), DBL_MAX);
  EXPECT_EQ(StoreAsDouble(Extended(1) / 10), 0.1);  // rounded to nearest
}

TEST(ExtendedArithmetic, ProductsWrapAtThirtyTwoBits) {
  EXPECT_EQ(WrappingMultiply(214748365, 10), -2147483646);
  EXPECT_EQ(WrappingMultiply(std::numeric_limits<std::int32_t>::min(), 10), 0);
  EXPECT_EQ(WrappingMultiply(std::numeric_limits<std::int32_t>::min(), -1), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(WrappingMultiply(-7, 6), -42);
}

TEST(ExtendedArithmetic, IntermediatesCarryASixtyFourBitSignificand) {
  SetUpFloatingPointEnvironment();
  volatile double half = 0.5;  // kept from being folded at compile time
  const Extended one = 2 * static_cast<Extended>(half);
  // 2^-63 survives an addition to 1 only with a 64-bit significand.
  EXPECT_NE(one + PowerOfTwo(-63), one);
  EXPECT_EQ(one + PowerOfTwo(-64), one);                                      // a tie rounds to even, down
  EXPECT_EQ(one + PowerOfTwo(-63) + PowerOfTwo(-64), one + PowerOfTwo(-62));  // and up
}

TEST(ExtendedArithmetic, HasTheExponentRangeOfTheX87Format) {
  using std::frexp;
  int exponent = 0;
  (void)frexp(std::numeric_limits<Extended>::max(), &exponent);
  EXPECT_EQ(exponent, 16384);
  (void)frexp(std::numeric_limits<Extended>::min(), &exponent);
  EXPECT_EQ(exponent, -16381);
}

TEST(ExtendedArithmetic, OneHundredthIsTheNearestValue) {
  using std::ldexp;
  constexpr std::uint64_t kSignificand = 0xA3D70A3D70A3D70AULL;
  EXPECT_EQ(kOneHundredth, ldexp(Extended(kSignificand), -70));
  // 100 × significand is 2^70 − 24: 0.01 lies 0.24 of a unit above it.
  EXPECT_EQ((TUint128{1} << 70U) - TUint128{kSignificand} * 100U, 24U);
#if !QUORVAN_SOFTWARE_EXTENDED
  EXPECT_EQ(kOneHundredth, 0.01L);
#endif
}

// A subtraction whose operands' exponents differ by 65, as a balance sum
// with a balance of the other sign can: stored as a double, it is the larger
// operand.
TEST(ExtendedArithmetic, FarApartDoublesSubtractToTheLargerOneStored) {
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    const double significand = 1.0 + static_cast<double>(random() >> 12U) * 0x1p-52;
    const int exponent = static_cast<int>(random() % 120U);
    const double larger = std::ldexp(i % 7 == 0 ? 1.0 : significand, exponent);
    const double smaller = std::ldexp(1.0 + static_cast<double>(random() >> 12U) * 0x1p-52, exponent - 65);
    ASSERT_EQ(StoreAsDouble(static_cast<Extended>(larger) - smaller), larger) << larger << " - " << smaller;
    ASSERT_EQ(StoreAsDouble(static_cast<Extended>(-larger) + smaller), -larger) << -larger << " + " << smaller;
    ASSERT_EQ(StoreAsDouble(static_cast<Extended>(smaller) - larger), -larger) << smaller << " - " << larger;
  }
}

}  // namespace
}  // namespace quorvan
