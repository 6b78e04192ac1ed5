/*
 * Pins the exact text that numbers are turned into and the integers that text is turned into,
 * mostly through tables of input, expected result and reason. Rejected input is checked down to
 * the message of the exception. Large whole numbers are compared with a separate conversion that
 * works on integers alone, so a rounding error in the tested code cannot hide in the expected
 * text. The default decimal separator and the C locale outlast the test that sets them, so those
 * tests put back the point and "C" at their end; otherwise later tests could see a comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "simulation/Exception.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/NumberTexts.h"

namespace quorvan {
namespace {

// --- ParseFieldInteger -------------------------------------------------------

struct ParseCase {
  std::string text;
  std::int32_t expected;
  const char* why;
};

TEST(ParseFieldInteger, AcceptsDecimalAndHexadecimalForms) {
  // The length limit counts significant digits only: $000000001 has nine digits but one that
  // counts, while $100000000 has nine that count and is refused in the next test. Eight hex digits
  // fill all 32 bits, so $FFFFFFFF is -1 and not an overflow.
  const ParseCase cases[] = {
      {"007", 7, "leading zeros are allowed"},
      {" 12", 12, "leading spaces are skipped"},
      {"   -5", -5, "spaces before a sign too"},
      {"+12", 12, "an explicit plus sign"},
      {"-0", 0, "negative zero is zero"},
      {"-2147483648", std::numeric_limits<std::int32_t>::min(), "the smallest value"},
      {"2147483647", std::numeric_limits<std::int32_t>::max(), "the largest value"},
      {"0000000000002147483647", 2147483647, "many leading zeros do not count"},
      {"$1a", 26, "dollar prefix"},
      {"x1A", 26, "x prefix, upper-case digits"},
      {"0X1a", 26, "0X prefix"},
      {"0x0", 0, "hexadecimal zero"},
      {"$000000001", 1, "leading zeros are not significant digits"},
      {"$FFFFFFFF", -1, "the 32-bit pattern read as signed"},
      {"$80000000", std::numeric_limits<std::int32_t>::min(), "top bit set"},
      {" $7fffffff", 2147483647, "spaces before a prefix"},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParseFieldInteger(c.text), c.expected) << '"' << c.text << "\": " << c.why;
  }
}

TEST(ParseFieldInteger, RejectsEverythingElse) {
  // The text is a std::string so that it can hold a NUL: the case built with an explicit length of
  // 2 keeps it, where a plain literal would be cut off there.
  const std::pair<std::string, const char*> cases[] = {
      {"", "empty"},
      {"   ", "blanks only"},
      {"\t12", "a tab is not a skipped blank"},
      {"12 ", "a trailing blank"},
      {"- 5", "a blank after the sign"},
      {"+-5", "two signs"},
      {"--5", "two minus signs"},
      {"-", "a sign alone"},
      {"2147483648", "one above the range"},
      {"-2147483649", "one below the range"},
      {"99999999999", "far out of range"},
      {"$100000000", "nine significant hex digits"},
      {"$", "a prefix without digits"},
      {"0x", "a 0x prefix without digits"},
      {"-$1", "no sign in hexadecimal form"},
      {"-0x1", "no sign in hexadecimal form"},
      {"+0x10", "no sign in hexadecimal form"},
      {"$1g", "not a hex digit"},
      {"00x1", "a prefix only at the start"},
      {"1.5", "decimal point"},
      {"1,000", "grouping"},
      {"1e3", "exponent"},
      {"5.0", "a settings file line with a decimal point"},
      {std::string("1\0", 2), "a NUL inside the text"},
      {"\xB9", "an 8-bit character"},
  };
  for (const auto& [text, why] : cases) {
    try {
      (void)ParseFieldInteger(text);
      // Records the failure without throwing, so the loop goes on and the other texts are still
      // checked.
      ADD_FAILURE() << '"' << text << "\" was accepted: " << why;
    } catch (const EConvertError& error) {
      // The message quotes the text unchanged, untrimmed.
      EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value") << why;
    }
  }
}

TEST(ParseFieldInteger, ConversionErrorIsAnException) {
  // A handler for the base type must catch the conversion error too.
  EXPECT_THROW((void)ParseFieldInteger("abc"), Exception);
}

// --- FormatInteger -----------------------------------------------------------

TEST(FormatInteger, PlainDecimal) {
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(100), "100");
  EXPECT_EQ(FormatInteger(1000000), "1000000");
  EXPECT_EQ(FormatInteger(-42), "-42");
  // The magnitude 2147483648 has no positive 32-bit counterpart, so negating the value in 32 bits
  // before writing its digits would overflow.
  EXPECT_EQ(FormatInteger(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

// --- FormatWholeNumber -------------------------------------------------------

struct WholeCase {
  // A long double, because 18446744073709551615 needs 64 significant bits; as a double it would
  // already be rounded to 2^64.
  long double value;
  std::string expected;
  const char* why;
};

TEST(FormatWholeNumber, WritesEveryDigitOfTheWholePart) {
  const WholeCase cases[] = {
      {0.0L, "0", "zero"},
      {-0.0L, "0", "negative zero has no sign"},
      {0.99L, "0", "below one truncates to zero"},
      {-0.99L, "0", "above minus one is zero, without a sign"},
      {-1.0L, "-1", "minus one keeps its sign"},
      {3000.9975L, "3000", "truncated, never rounded up"},
      {-2999.5L, "-2999", "truncated toward zero"},
      {2147483647.0L, "2147483647", "the largest 32-bit value, as before"},
      {-2147483648.0L, "-2147483648", "the smallest 32-bit value, as before"},
      {2147483648.0L, "2147483648", "one past 32 bits does not wrap"},
      {3500003000.0L, "3500003000", "a large average balance"},
      {9223372036854775808.0L, "9223372036854775808", "2^63, past the 64-bit integers"},
      {-18446744073709551615.0L, "-18446744073709551615", "the widest long double significand"},
      {1e20L, "100000000000000000000", "a power of ten beyond 64 bits"},
      {static_cast<long double>(std::numeric_limits<double>::max()),
       "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154045895"
       "35143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551339423045832"
       "36903222948165808559332123348274797826204144723168738177180919299881250404026184124858368",
       "the largest double, all 309 digits"},
  };
  for (const WholeCase& c : cases) EXPECT_EQ(FormatWholeNumber(static_cast<Extended>(c.value)), c.expected) << c.why;
}

// The exact decimal digits of m × 2^e, by schoolbook doubling in base 10^9.
std::string ExactDecimal(std::uint64_t m, int e) {
  // Each limb holds nine decimal digits, and a doubled limb plus its carry stays below 2 × 10^9,
  // far inside 64 bits.
  constexpr std::uint64_t kBase = 1000000000;
  // Three limbs hold any 64-bit value: 18446744073709551615 splits into 709551615, 446744073 and
  // 18.
  std::vector<std::uint64_t> limbs = {m % kBase, (m / kBase) % kBase, m / kBase / kBase};  // little-endian
  for (int i = 0; i < e; ++i) {
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : limbs) {
      limb = limb * 2 + carry;
      // The carry is 0 or 1: the largest limb, 999999999, doubled with a carry gives 1999999999,
      // which leaves 999999999 and carries 1.
      carry = limb / kBase;
      limb %= kBase;
    }
    // A carry out of the top limb starts a new one, so the number grows as far as the doubling
    // needs.
    if (carry != 0) limbs.push_back(carry);
  }
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
  std::string text = std::to_string(limbs.back());
  for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
    const std::string part = std::to_string(*it);
    // Every limb but the top one is padded to nine digits, or its leading zeros would be lost:
    // limbs 5 and 1 must read 1000000005, not 15.
    text += std::string(9 - part.size(), '0') + part;
  }
  return text;
}

TEST(FormatWholeNumber, IsExactUpToTheLargestDouble) {
  // Full 64-bit significands at every binary exponent a balance can reach.
  std::mt19937_64 random(20240601);
  // A 64-bit significand times 2^960 stays below 2^1024, where the range of a double ends.
  for (int e = 0; e <= 1024 - 64; ++e) {
    // Setting the top bit makes the significand use its full width, so each exponent is tried with
    // the longest number it allows.
    const std::uint64_t m = random() | (std::uint64_t{1} << 63);
    using std::ldexp;
    // Called without std:: so that an overload belonging to Extended is found if there is one.
    // Scaling by a power of two changes only the exponent, so no digit is lost.
    const Extended value = ldexp(static_cast<Extended>(m), e);
    ASSERT_EQ(FormatWholeNumber(value), ExactDecimal(m, e)) << m << " x 2^" << e;
    ASSERT_EQ(FormatWholeNumber(-value), "-" + ExactDecimal(m, e)) << m << " x 2^" << e;
  }
}

// --- FormatPercent1 ----------------------------------------------------------

TEST(FormatPercent1, RoundsTheExactValueOfTheDoubleTiesToEven) {
  // At one decimal the only halfway points a double can hold exactly end in .25 or .75: 12.25 goes
  // down to 12.2 and 12.75 up to 12.8, both to the even digit. Values such as 0.15 are stored
  // slightly off the half and simply go to the nearer side.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0%"},
      {100.0, "100.0%"},
      {100.0 * 100 / 300, "33.3%"},
      {0.125, "0.1%"},    // exact tie, even digit below
      {0.25, "0.2%"},     // exact tie: 1 of 400 runs
      {0.75, "0.8%"},     // exact tie: 3 of 400 runs, even digit above
      {12.25, "12.2%"},
      {12.75, "12.8%"},
      {0.15, "0.1%"},     // the double lies just below 0.15
      {0.05, "0.1%"},     // the double lies just above 0.05
      {-0.04, "-0.0%"},   // rounds to zero but keeps its sign
      {-0.0, "-0.0%"},
      {-12.5, "-12.5%"},
      {123456789.96, "123456790.0%"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(FormatPercent1(value), expected) << value;
}

TEST(FormatPercent1, WritesHugeReturnsWithoutExponent) {
  // 10^20 is exactly a double, so the zeros are its true digits.
  EXPECT_EQ(FormatPercent1(1e20), "100000000000000000000.0%");
}

// --- FormatGeneral -----------------------------------------------------------

struct GeneralCase {
  double value;
  const char* withPoint;
  const char* withComma;
};

TEST(FormatGeneral, FifteenSignificantDigitsInBothSeparators) {
  // Plain notation is kept for up to 15 digits before the mark and down to 0.0001; beyond that an
  // E form without a plus sign or padding is used. The choice follows the rounding:
  // 999999999999999.5 has 15 digits before the mark, but it rounds up to 10^15, which has 16, and
  // so becomes 1E15.
  const GeneralCase cases[] = {
      {15.0, "15", "15"},                                   // the default inputs
      {-0.5, "-0.5", "-0,5"},
      {0.01, "0.01", "0,01"},
      {1164.88, "1164.88", "1164,88"},
      {2147483647.0, "2147483647", "2147483647"},
      {123456789012345.67, "123456789012346", "123456789012346"},  // 16th digit rounds up
      {999999999999999.0, "999999999999999", "999999999999999"},
      {1000000000000000.0, "1E15", "1E15"},                 // 16 digits before the mark
      {1234567890123456.0, "1.23456789012346E15", "1,23456789012346E15"},
      {0.0001, "0.0001", "0,0001"},                         // smallest plain exponent
      {0.00001, "1E-5", "1E-5"},
      {0.000012345, "1.2345E-5", "1,2345E-5"},
      {-21474836.47, "-21474836.47", "-21474836,47"},
      {0.1, "0.1", "0,1"},                                  // 0.1000000000000000055 → 0.1
      {999999999999999.5, "1E15", "1E15"},                  // carry through all 15 digits
      {0.9999999999999999, "1", "1"},                       // carry moves the mark to the right
      {1e300, "1E300", "1E300"},
      {-4.9e-324, "-4.94065645841247E-324", "-4,94065645841247E-324"},
  };
  for (const GeneralCase& c : cases) {
    EXPECT_EQ(FormatGeneral(c.value, '.'), c.withPoint) << c.value;
    EXPECT_EQ(FormatGeneral(c.value, ','), c.withComma) << c.value;
  }
}

// Unlike FormatPercent1, which keeps the minus of -0.0, this form drops it.
TEST(FormatGeneral, ZeroOfEitherSignIsZero) {
  EXPECT_EQ(FormatGeneral(0.0, '.'), "0");
  EXPECT_EQ(FormatGeneral(-0.0, ','), "0");
}

TEST(FormatGeneral, NamesInfinitiesAndNaNs) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(FormatGeneral(kInfinity, '.'), "INF");
  EXPECT_EQ(FormatGeneral(-kInfinity, ','), "-INF");
  EXPECT_EQ(FormatGeneral(kNaN, '.'), "NAN");
  // A NaN compares false with everything, so its sign shows only in the sign bit, not in a test
  // against zero.
  EXPECT_EQ(FormatGeneral(-kNaN, '.'), "-NAN");
}

TEST(FormatGeneral, ExactHundredthsUpToFifteenDigitsComeBackExactly) {
  // Profit values are integers divided by 100; below 1e15 and with at most
  // 15 significant digits their text is the exact decimal number.
  for (std::int64_t cents : {1LL, 5LL, 99LL, 150LL, 1234567LL, 99999999999999LL, 123456789012345LL}) {
    const double value = static_cast<double>(static_cast<Extended>(cents) * kOneHundredth);
    // The expected text is built from integers alone: 5 cents give "0.05", 150 give "1.5" with the
    // trailing zero dropped, and whole amounts get no mark at all.
    std::string expected = std::to_string(cents / 100);
    const std::int64_t fraction = cents % 100;
    if (fraction != 0) {
      expected += '.';
      expected += static_cast<char>('0' + fraction / 10);
      if (fraction % 10 != 0) expected += static_cast<char>('0' + fraction % 10);
    }
    EXPECT_EQ(FormatGeneral(value, '.'), expected) << cents;
  }
}

// --- DecimalSeparator --------------------------------------------------------

TEST(DecimalSeparator, OnlyASingleCharacterSymbolIsTaken) {
  EXPECT_EQ(DecimalSeparatorFromSymbol(","), ',');
  EXPECT_EQ(DecimalSeparatorFromSymbol("."), '.');
  // The separator is a single char, so a symbol of no bytes or of several falls back to the point.
  EXPECT_EQ(DecimalSeparatorFromSymbol(""), '.');
  EXPECT_EQ(DecimalSeparatorFromSymbol("\xD9\xAB"), '.');  // a two-byte symbol
}

TEST(DecimalSeparator, AppliesToTheProfitTextOnly) {
  // Sets the mark that FormatGeneral uses when it is called without one.
  SetDecimalSeparator(',');
  EXPECT_EQ(FormatGeneral(12.5), "12,5");
  EXPECT_EQ(FormatPercent1(12.5), "12.5%");
  SetDecimalSeparator('.');
  EXPECT_EQ(FormatGeneral(12.5), "12.5");
}

TEST(NumberTexts, DoNotDependOnTheProcessLocale) {
  // A locale with a comma as its decimal point, if the machine has one.
  const char* const candidates[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
  for (const char* name : candidates) {
    // For a locale the machine lacks, setlocale returns null and changes nothing, so the first one
    // present is used. If none is, the checks run in the current locale.
    if (std::setlocale(LC_ALL, name) != nullptr) break;
  }
  EXPECT_EQ(FormatPercent1(12.25), "12.2%");
  EXPECT_EQ(FormatGeneral(1164.88, '.'), "1164.88");
  EXPECT_EQ(ParseFieldInteger("1234"), 1234);
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace quorvan
