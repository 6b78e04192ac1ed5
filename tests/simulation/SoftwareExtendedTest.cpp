// The software extended type against the x87 hardware, operation by
// operation, on the operands the core meets and on random ones over the
// whole range: every result must be the same value, bit for bit. Built
// wherever long double is the x87 format, whichever type the core uses.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "simulation/Int128.h"
#include "simulation/SoftwareExtended.h"

namespace quorvan {
namespace {

using Software = TSoftwareExtended;
using Hardware = long double;
static_assert(std::numeric_limits<Hardware>::digits == 64);

// Exact conversions through the significand and the exponent, so that no
// conversion of either library stands between the two.
Software ToSoftware(Hardware x) {
  if (x == 0) return std::signbit(x) ? -Software(0) : Software(0);
  int exponent = 0;
  const Hardware fraction = std::frexp(std::fabs(x), &exponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const Software magnitude = ldexp(Software(significand), exponent - 64);
  return x < 0 ? -magnitude : magnitude;
}

Hardware ToHardware(const Software& x) {
  if (x == 0) return signbit(x) ? -0.0L : 0.0L;
  int exponent = 0;
  const Software fraction = frexp(abs(x), &exponent);
  const auto significand = static_cast<std::uint64_t>(ldexp(fraction, 64));
  const Hardware magnitude = std::ldexp(static_cast<Hardware>(significand), exponent - 64);
  return x < 0 ? -magnitude : magnitude;
}

std::string Show(Hardware x) {
  char text[64];
  std::snprintf(text, sizeof text, "%La", x);
  return text;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same value with the same sign, zeros included.
::testing::AssertionResult Same(Hardware software, Hardware hardware) {
  if (software == hardware && std::signbit(software) == std::signbit(hardware)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "software " << Show(software) << ", hardware " << Show(hardware);
}

void ExpectSameArithmetic(Hardware a, Hardware b) {
  const Software sa = ToSoftware(a);
  const Software sb = ToSoftware(b);
  ASSERT_TRUE(Same(ToHardware(sa), a));
  ASSERT_TRUE(Same(ToHardware(sa + sb), a + b)) << Show(a) << " + " << Show(b);
  ASSERT_TRUE(Same(ToHardware(Software(sa) + Software(sb)), a + b)) << "temporaries";
  ASSERT_TRUE(Same(ToHardware(sa - sb), a - b)) << Show(a) << " - " << Show(b);
  ASSERT_TRUE(Same(ToHardware(sa - Software(sb)), a - b)) << "a temporary on the right";
  ASSERT_TRUE(Same(ToHardware(Software(sa) - sb), a - b)) << "a temporary on the left";
  ASSERT_TRUE(Same(ToHardware(Software(sa) - Software(sb)), a - b)) << "temporaries";
  Software sum = sa;
  sum += sb;
  ASSERT_TRUE(Same(ToHardware(sum), a + b)) << "in place";
  ASSERT_TRUE(Same(ToHardware(sa * sb), a * b)) << Show(a) << " * " << Show(b);
  if (b != 0) {
    ASSERT_TRUE(Same(ToHardware(sa / sb), a / b)) << Show(a) << " / " << Show(b);
  }
  ASSERT_EQ(sa < sb, a < b);
  ASSERT_EQ(sa > sb, a > b);
  ASSERT_EQ(sa == sb, a == b);
  ASSERT_EQ(sa >= sb, a >= b);
  ASSERT_TRUE(SameBits(static_cast<double>(sa), static_cast<double>(a))) << "to double: " << Show(a);
  if (std::fabs(a) < 0x1p63L) {
    ASSERT_EQ(static_cast<std::int64_t>(sa), static_cast<std::int64_t>(a)) << "truncation: " << Show(a);
    ASSERT_TRUE(Same(ToHardware(floor(sa)), std::floor(a))) << "floor: " << Show(a);
  }
  if (a >= 0) {
    ASSERT_TRUE(Same(ToHardware(sqrt(sa)), std::sqrt(a))) << "sqrt: " << Show(a);
  }
}

Hardware RandomValue(std::mt19937_64& random, int lowestExponent, int highestExponent) {
  const std::uint64_t significand = random() | (std::uint64_t{1} << 63U);
  const auto span = static_cast<std::uint64_t>(highestExponent - lowestExponent + 1);
  const int exponent = lowestExponent + static_cast<int>(random() % span);
  const Hardware magnitude = std::ldexp(static_cast<Hardware>(significand), exponent - 63);
  return (random() & 1U) != 0 ? -magnitude : magnitude;
}

// What the engine, the results and the statistics compute: whole-number
// balances and peaks, 32-bit amounts, lot quotients, ruin limits, sums of
// balances, averages and percentages.
TEST(SoftwareExtended, AgreesWithTheHardwareOnTheCoresOperands) {
  std::mt19937_64 random(2024);
  for (const Hardware zero : {0.0L, -0.0L}) {
    for (const Hardware other : {0.0L, -0.0L, 1.0L, -1.0L, 0x1p70L}) {
      ExpectSameArithmetic(zero, other);
      ExpectSameArithmetic(other, zero);
    }
  }
  // Whole numbers less a whole number from the left, as the results do.
  for (const int whole : {0, 1, 25, -3000}) {
    ASSERT_TRUE(Same(ToHardware(whole - Software(whole)), static_cast<Hardware>(whole) - whole));
    ASSERT_TRUE(Same(ToHardware(static_cast<double>(whole) - Software(whole)), static_cast<Hardware>(whole) - whole));
    ASSERT_TRUE(Same(ToHardware(std::int64_t{whole} - Software(whole)), static_cast<Hardware>(whole) - whole));
  }
  constexpr std::int64_t kTwoPow53 = std::int64_t{1} << 53;
  constexpr std::int64_t kAboveTwoPow53 = kTwoPow53 + 1;
  constexpr std::int64_t kBelowMinusTwoPow53 = -kTwoPow53 - 1;
  constexpr std::int64_t kTwoPow62 = std::int64_t{1} << 62;
  constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
  const std::int64_t edges[] = {
      0,         1,         -1,       99, 100, kInt32Max, kInt32Min, kTwoPow53, kAboveTwoPow53, kBelowMinusTwoPow53,
      kTwoPow62, kInt64Max, kInt64Min};
  for (const std::int64_t a : edges) {
    for (const std::int64_t b : edges) ExpectSameArithmetic(static_cast<Hardware>(a), static_cast<Hardware>(b));
  }
  for (int i = 0; i < 200000; ++i) {
    const int bits = 1 + static_cast<int>(random() % 62U);
    const auto whole = static_cast<std::int64_t>(random() >> (64U - static_cast<unsigned>(bits)));
    const auto small = static_cast<std::int32_t>(static_cast<std::uint32_t>(random()));
    // Balances are doubles: whole numbers above 2^53 are rounded to one.
    const Hardware balance = static_cast<Hardware>(static_cast<double>((random() & 1U) != 0 ? -whole : whole));
    ExpectSameArithmetic(balance, small);
    ExpectSameArithmetic(small, balance);
    ExpectSameArithmetic(balance * 0.01L, balance);
    ExpectSameArithmetic(static_cast<Hardware>(small) * balance, 0.01L);
    ExpectSameArithmetic(balance / small, 100);
  }
}

TEST(SoftwareExtended, AgreesWithTheHardwareOverTheWholeRange) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 300000; ++i) {
    // Near each other, far apart, and from the double range's ends.
    ExpectSameArithmetic(RandomValue(random, -70, 70), RandomValue(random, -70, 70));
    ExpectSameArithmetic(RandomValue(random, -1100, 1100), RandomValue(random, -140, 140));
    ExpectSameArithmetic(RandomValue(random, 1020, 1030), RandomValue(random, -2, 2));
    ExpectSameArithmetic(RandomValue(random, -1080, -1018), RandomValue(random, -2, 2));
  }
}

TEST(SoftwareExtended, ConvertsDoublesAndIntegersExactly) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) {
      ASSERT_TRUE(Same(ToHardware(Software(value)), static_cast<Hardware>(value))) << value;
      ASSERT_TRUE(SameBits(static_cast<double>(Software(value)), value)) << value;
    }
    const auto integer = static_cast<std::int64_t>(random());
    ASSERT_EQ(ToHardware(Software(integer)), static_cast<Hardware>(integer)) << integer;
  }
}

// Sums of trade-list entries need 128 bits; they are rounded once, to
// nearest, ties to even.
TEST(SoftwareExtended, RoundsWideIntegersAsTheHardwareDoes) {
  std::mt19937_64 random(13);
  for (int i = 0; i < 200000; ++i) {
    TUint128 value = ((static_cast<TUint128>(random()) << 64U) | random()) >> (random() % 128U);
    if (i % 3 == 0) {
      // 65 significant bits ending in 1: exactly halfway between two values.
      const TUint128 halfway = (static_cast<TUint128>(random() | (std::uint64_t{1} << 63U)) << 1U) | 1U;
      value = halfway << (random() % 63U);
    }
    ASSERT_TRUE(Same(ToHardware(Software(value)), static_cast<Hardware>(value)));
    const auto half = static_cast<TInt128>(value >> 1U);
    for (const TInt128 signedValue : {half, -half}) {
      ASSERT_TRUE(Same(ToHardware(Software(signedValue)), static_cast<Hardware>(signedValue)));
    }
  }
}

// Operands 65 binary places apart, where the library by itself rounds
// wrongly: both orders and all signs, the larger a power of two (whose step
// toward zero is half as long) with the smaller exactly half that step (a
// tie), just above it or as large as its octave allows, and at random.
TEST(SoftwareExtended, AgreesWhereTheOperandsLieSixtyFivePlacesApart) {
  const auto check = [](Hardware larger, Hardware smaller) {
    for (const Hardware l : {larger, -larger}) {
      for (const Hardware s : {smaller, -smaller}) {
        ExpectSameArithmetic(l, s);
        ExpectSameArithmetic(s, l);
      }
    }
  };
  for (int e = -70; e <= 70; e += 7) {
    const Hardware power = std::ldexp(1.0L, e);
    const Hardware halfStep = std::ldexp(1.0L, e - 65);
    check(power, halfStep);
    check(power, std::nextafter(halfStep, 1.0L));
    check(power, std::nextafter(std::ldexp(1.0L, e - 64), 0.0L));
  }
  std::mt19937_64 random(5);
  for (int i = 0; i < 50000; ++i) {
    const Hardware larger = std::fabs(RandomValue(random, -60, 60));
    const Hardware smaller = std::fabs(RandomValue(random, std::ilogb(larger) - 65, std::ilogb(larger) - 65));
    check(larger, smaller);
    check(std::ldexp(1.0L, std::ilogb(larger)), smaller);
  }
}

}  // namespace
}  // namespace quorvan
