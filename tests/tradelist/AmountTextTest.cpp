// Amounts as exports write them, read under a decimal point and a decimal
// comma: signs, currencies, thousands groups, rounding and what is refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "simulation/Int128.h"
#include "tradelist/AmountText.h"

namespace quorvan {
namespace {

using TMillionths = std::optional<std::int64_t>;

// Each row holds one text and what it should read as under a decimal point and under a decimal
// comma. ExpectReadings passes the text to ReadAmountText once and checks both answers, so a row
// also pins which mark refuses it. The tables build up from plain numbers to signs, currencies,
// groups and rounding, and the last test composes these parts at random and checks that they read
// back exactly.
struct TAmountCase {
  std::string Text;
  TMillionths Point;  // empty: does not read under the mark
  TMillionths Comma;
  const char* Why;
};

// An empty reading stays empty, so a refusal is never mistaken for zero. The cast keeps only 64
// bits, which holds whole amounts up to about 9.2 million million; readings beyond that must be
// compared as TInt128.
TMillionths Narrowed(const std::optional<TInt128>& value) {
  if (!value) return std::nullopt;
  return static_cast<std::int64_t>(*value);
}

// Both traces are attached to a failure, since the text alone may hide what a row is about, as
// with blanks that look alike. EXPECT rather than ASSERT lets the remaining rows run after a
// mismatch.
void ExpectReadings(const std::vector<TAmountCase>& cases) {
  for (const TAmountCase& c : cases) {
    SCOPED_TRACE(c.Why);
    SCOPED_TRACE(c.Text);
    const TAmountReadings readings = ReadAmountText(c.Text);
    EXPECT_EQ(Narrowed(readings.Point), c.Point);
    EXPECT_EQ(Narrowed(readings.Comma), c.Comma);
  }
}

// One whole unit in millionths, the scale of every expected value: "12.5" is 12500000.
constexpr std::int64_t kOne = 1000000;

// A text with a point often has no comma reading, because the point would then have to group
// thousands. In "0.000001" six digits follow it instead of three, so only the point reading is
// left, with the value 1.
TEST(AmountText, ReadsPlainNumbers) {
  ExpectReadings({
      {"12", 12 * kOne, 12 * kOne, "whole: alike under both marks"},
      {"0", 0, 0, "zero"},
      {"007", 7 * kOne, 7 * kOne, "leading zeros"},
      {"  12.5\t", 12500000, {}, "blanks around"},
      {".5", 500000, {}, "a point with no digit before it, as always"},
      {"3.", 3 * kOne, {}, "a point with no digit after it"},
      {"0.000001", 1, {}, "a millionth"},
  });
}

// The sign may be said once, by a plus, a minus or a pair of parentheses. Saying it twice refuses
// the text instead of cancelling out: "(-5)" is neither 5 nor -5. Blanks are accepted inside
// parentheses but not between a sign and its digits.
TEST(AmountText, ReadsSignsAndParentheses) {
  ExpectReadings({
      {"-12.5", -12500000, {}, "a minus"},
      {"+12", 12 * kOne, 12 * kOne, "a plus"},
      {"(12.50)", -12500000, {}, "parentheses for a loss"},
      {"( 12 )", -12 * kOne, -12 * kOne, "blanks inside parentheses"},
      {"-0", 0, 0, "minus zero is zero"},
      {"(-5)", {}, {}, "parentheses and a minus say the sign twice"},
      {"-(5)", {}, {}, "the same the other way round"},
      {"--5", {}, {}, "two minus signs"},
      {"+-5", {}, {}, "a plus and a minus"},
      {"((5))", {}, {}, "two pairs of parentheses"},
      {"(5", {}, {}, "a parenthesis that does not close"},
      {"5)", {}, {}, "one that does not open"},
      {"- 5", {}, {}, "a blank after the sign"},
      {"5-", {}, {}, "a sign after the number"},
  });
}

// At most one currency may stand on one side of the number, and the sign may come before or after
// it. A code may touch a digit, as in "usd12.50", but not another letter, or "12 USDX" would pass
// as an amount. The currency has no say in the decimal mark: "US$1,000" is still 1000 under the
// point and 1 under the comma.
TEST(AmountText, ReadsACurrencyBeforeOrAfter) {
  ExpectReadings({
      {"$637.50", 637500000, {}, "a symbol before"},
      {"$(25.00)", -25 * kOne, {}, "a symbol before parentheses"},
      {"($62.50)", -62500000, {}, "a symbol inside parentheses"},
      {"-$12.00", -12 * kOne, {}, "the sign before the symbol"},
      {"$-12.00", -12 * kOne, {}, "the sign after the symbol"},
      {"1 234,56 €", {}, 1234560000, "a symbol after, European style"},
      {"1\u00A0234,56\u00A0€", {}, 1234560000, "the same with non-breaking spaces"},
      {"12.5 USDT", 12500000, {}, "a stablecoin's code after"},
      {"USD 12.50", 12500000, {}, "a code before"},
      {"usd12.50", 12500000, {}, "a code in lower case, no blank"},
      {"£3", 3 * kOne, 3 * kOne, "a pound sign"},
      {"-12.00 EUR", -12 * kOne, {}, "a sign and a code after"},
      {"€-2", -2 * kOne, -2 * kOne, "a sign after a symbol before"},
      {"(12.50) EUR", -12500000, {}, "a code after the parentheses"},
      {"(12.50 EUR)", -12500000, {}, "a code inside them"},
      {"US$1,000", 1000 * kOne, kOne, "a prefixed dollar"},
      {"1,000 US$", 1000 * kOne, kOne, "a prefixed dollar after, not read as '$' after 'US'"},
      {"HK$5", 5 * kOne, 5 * kOne, "another prefixed dollar"},
      {"₿0.5", 500000, {}, "a bitcoin sign"},
      {"0.5 XBT", 500000, {}, "a bitcoin code"},
      {"12.50 USD USD", {}, {}, "two currencies"},
      {"$12 €", {}, {}, "two currencies on both sides"},
      {"$$12", {}, {}, "a symbol twice"},
      {"$", {}, {}, "a symbol alone"},
      {"USD", {}, {}, "a code alone"},
      {"12 USDX", {}, {}, "a code with a letter more is a word"},
      {"12 XUSD", {}, {}, "a code with a letter before"},
      {"12 dollars", {}, {}, "a word"},
  });
}

// Groups need one to three digits first, exactly three in each later group, and one kind of
// separator throughout. A comma that fails as a separator may still be a decimal comma: "1234,567"
// has four digits in front, so the point reading is empty while the comma reading is 1234.567, or
// 1234567000 millionths.
TEST(AmountText, ReadsThousandsGroups) {
  ExpectReadings({
      {"1 234", 1234 * kOne, 1234 * kOne, "blanks group under both marks"},
      {"1'234'567", 1234567 * kOne, 1234567 * kOne, "apostrophes group under both"},
      {"1\u2019234.5", 1234500000, {}, "a right single quote groups"},
      {"1\u202F234,5", {}, 1234500000, "a narrow no-break space groups"},
      {"123,456", 123456 * kOne, 123456000, "a first group of three, or three decimals"},
      {"-12,345,678.5", -12345678500000, {}, "several groups, a sign and decimals"},
      {"1234,567", {}, 1234567000, "a first group of four: no grouping, but a decimal comma"},
      {"1,23,456", {}, {}, "Indian grouping"},
      {"1,23", {}, 1230000, "a later group of two: only a decimal comma"},
      {"1,2345", {}, 1234500, "a later group of four: the same"},
      {",234", {}, {}, "a separator at the start"},
      {"1,234,", {}, {}, "a separator at the end"},
      {"1 234 ", 1234 * kOne, 1234 * kOne, "a blank at the end is no separator, just a blank"},
      {"1,,234", {}, {}, "two separators in a row"},
      {"1,234 567", {}, {}, "two kinds of separator"},
      {"1'234,567.5", {}, {}, "two kinds of separator before a point"},
      {"1 234.5 6", {}, {}, "a separator after the decimal mark"},
      {"12 34", {}, {}, "a blank between two numbers"},
  });
}

// The same character is a thousands separator under one mark and the decimal mark under the other.
// "1,234" therefore fills both readings with different values, 1234 units and 1.234 units, while
// "1,234,567" can only be grouped. The marks are not treated alike at the edges: ".5" and "3."
// read, but ",5" and "3," do not.
TEST(AmountText, ReadsTheDecimalMarkAsTheSeparatorsAllow) {
  ExpectReadings({
      {"12.50", 12500000, {}, "a point and two decimals: only a decimal point"},
      {"12,5", {}, 12500000, "a comma and one decimal: only a decimal comma"},
      {"1.234,56", {}, 1234560000, "point thousands and a decimal comma"},
      {"1,234.50", 1234500000, {}, "comma thousands and a decimal point"},
      {"1,234", 1234 * kOne, 1234000, "a lone comma before three digits: both, differing"},
      {"1.234", 1234000, 1234 * kOne, "a lone point before three digits: both, differing"},
      {"0.000", 0, 0, "both, alike"},
      {"1.234.567", {}, 1234567 * kOne, "two points: only thousands"},
      {"1,234,567", 1234567 * kOne, {}, "two commas: only thousands"},
      {"1.2.3", {}, {}, "two points that group nothing"},
      {",5", {}, {}, "a decimal comma with no digit before it"},
      {"3,", {}, {}, "a decimal comma with no digit after it"},
      {".", {}, {}, "a point alone"},
  });
}

// Digits past the sixth decimal are rounded, and an exact half goes to the even neighbour.
// "0.0000015" is 1.5 millionths and becomes 2; "0.0000025" is 2.5 and also becomes 2. Any digit
// past the half breaks the tie, so "0.00000051" goes up to 1.
TEST(AmountText, RoundsToMillionthsATieToEven) {
  ExpectReadings({
      {"0.0000005", 0, {}, "a tie below an even digit stays"},
      {"0.0000015", 2, {}, "a tie below an odd digit goes up"},
      {"0.00000051", 1, {}, "past the tie goes up"},
      {"0.0000004999", 0, {}, "short of the tie stays"},
      {"-0.0000025", -2, {}, "a negative tie to the even digit"},
      {"0,0000015", {}, 2, "the same under a decimal comma"},
      {"1.9999995", 2 * kOne, {}, "the carry reaches the whole part"},
  });
  // With 26 significant digits the text still counts as an amount: the reading is the largest
  // TInt128, not empty. It is compared without Narrowed, which would cut that value down to 64
  // bits.
  const TAmountReadings huge = ReadAmountText("12345678901234567890123456");
  EXPECT_EQ(huge.Point, std::numeric_limits<TInt128>::max()) << "more than 25 significant digits";
  EXPECT_EQ(huge.Comma, std::numeric_limits<TInt128>::max());
  // The same largest value is expected for a negative amount, so code that tests for it need not
  // look for a second, negative one.
  EXPECT_EQ(ReadAmountText("-1 234 567 890 123 456 789 012 345 678").Point, std::numeric_limits<TInt128>::max())
      << "grouped, negative";
  // Digits are counted from the first that is not zero, so padding alone cannot push a small
  // number over the limit.
  EXPECT_EQ(Narrowed(ReadAmountText("00000000000000000000000000001").Point), kOne) << "leading zeros are not significant";
}

// Several of these texts are numbers to the C library: strtod takes "1e5", "NaN", "inf" and
// "0x1F". A reader rebuilt on it would accept them and fail here.
TEST(AmountText, RefusesWhatIsNoAmount) {
  ExpectReadings({
      {"", {}, {}, "nothing"},
      {"   ", {}, {}, "blanks"},
      {"1e5", {}, {}, "an exponent"},
      {"NaN", {}, {}, "not a number"},
      {"inf", {}, {}, "infinity"},
      {"-", {}, {}, "a sign alone"},
      {"()", {}, {}, "parentheses alone"},
      {"0x1F", {}, {}, "hexadecimal"},
      {"12.50 USD, x", {}, {}, "text after"},
      {"Total: 3", {}, {}, "a total line"},
      {"\u00A0", {}, {}, "a non-breaking space alone"},
  });
}

// Only the start of the text counts, so "12.50 USD USD" and "1e5" begin like amounts although
// ReadAmountText refuses them. A currency alone is not enough: "USD 3" qualifies, while "USD" and
// "EUR/USD" do not, as no number follows the code.
TEST(AmountText, BeginsLikeAmountAfterASignOrCurrency) {
  const struct {
    const char* Text;
    bool Begins;
    const char* Why;
  } cases[] = {
      {"12.50 USD USD", true, "a digit first"},
      {".5x", true, "a point and a digit"},
      {"(-5)", true, "a parenthesis and a sign"},
      {"$12", true, "a symbol"},
      {"-$5", true, "a sign and a symbol"},
      {"USD 3", true, "a code and a blank"},
      {"€-2", true, "a symbol and a sign"},
      {"1e5", true, "an exponent"},
      {"NaN", true, "the words for what is not a number"},
      {"-Infinity", true, "in any case, signed"},
      {"Profit", false, "a header"},
      {"Profit (USD)", false, "a header with its currency"},
      {"USD", false, "a code alone"},
      {"$", false, "a symbol alone"},
      {"EUR/USD", false, "a pair"},
      {"", false, "nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(BeginsLikeAmount(c.Text), c.Begins) << c.Text;
  }
}

// Random amounts written in the forms exports use read back exactly under
// the mark they were written with.
TEST(AmountText, ReadsBackRandomAmountsInEveryExportForm) {
  // The two lists differ only in their first entry. The decimal mark in use is left out as a
  // separator, and the other mark takes its place.
  const std::string kPointSeparators[] = {",", "'", "\u2019", " ", "\u00A0", "\u202F"};
  const std::string kCommaSeparators[] = {".", "'", "\u2019", " ", "\u00A0", "\u202F"};
  const std::string kCurrencies[] = {"$", "€", "£", "US$", "₿", "USD", "eur", "USDT"};
  const std::string kGaps[] = {"", " ", "\u00A0"};
  // Exclusive upper bounds, picked at random so that short numbers come up as often as long ones.
  // The bound 1 always gives zero. The largest gives at most 15 digits, which with six decimals
  // makes 21 and stays below the limit of 25 significant digits.
  const std::uint64_t kWholeBounds[] = {1, 10, 1000, 1000000, 1000000000000ULL, 1000000000000000ULL};
  // A fixed seed makes a failing round come back on the next run.
  std::mt19937_64 generator(20261225);
  const auto pick = [&generator](std::size_t n) { return static_cast<std::size_t>(generator() % n); };
  for (int round = 0; round < 20000; ++round) {
    const bool comma = pick(2) == 1;
    const std::uint64_t whole = generator() % kWholeBounds[pick(std::size(kWholeBounds))];
    // Zero to six decimals, so nothing is ever rounded and the expected value is exact.
    const std::size_t decimals = pick(7);
    std::uint64_t scale = 1;
    for (std::size_t i = 0; i < decimals; ++i) scale *= 10;
    const std::uint64_t fraction = generator() % scale;
    const bool negative = pick(2) == 1;

    const std::string plain = std::to_string(whole);
    const bool grouped = pick(2) == 1;
    const std::string& separator = comma ? kCommaSeparators[pick(6)] : kPointSeparators[pick(6)];
    std::string number;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      // A separator goes before a digit when the digits still to come number a multiple of three:
      // in "1234567" before the 2 and the 5, giving 1,234,567. The test on i keeps "123" from
      // starting with one.
      if (grouped && i > 0 && (plain.size() - i) % 3 == 0) number += separator;
      number += plain[i];
    }
    if (decimals > 0) {
      const std::string digits = std::to_string(fraction);
      number += comma ? ',' : '.';
      // Puts back the zeros to_string drops: 5 with three decimals becomes "005". The fraction is
      // below scale, so it has no more digits than decimals and the subtraction cannot wrap.
      // Without decimals it would, as "0" has one digit, which is why the block is skipped then.
      number += std::string(decimals - digits.size(), '0');
      number += digits;
    }

    // The sign as a minus or parentheses, a plus now and then for a gain;
    // the currency before or after, the sign inside or outside it.
    const bool parentheses = negative && pick(2) == 1;
    std::string sign = negative ? "-" : (pick(4) == 0 ? "+" : "");
    if (parentheses) {
      // The parentheses already say the loss; a minus kept beside them would make the text one
      // that is refused.
      sign.clear();
      number = "(" + number + ")";
    }
    const std::string& currency = kCurrencies[pick(std::size(kCurrencies))];
    const std::string& gap = kGaps[pick(std::size(kGaps))];
    std::string text;
    switch (pick(4)) {
      case 0: text = sign + number; break;
      case 1: text = sign + currency + gap + number; break;
      case 2: text = currency + gap + sign + number; break;
      default: text = sign + number + gap + currency; break;
    }
    if (pick(4) == 0) text = " " + text + "\t";

    // Scale divides a million evenly, so the fraction converts without loss: 12.50 has fraction 50
    // and scale 100, giving 12000000 + 50 * 10000 = 12500000. The casts come before the
    // multiplication because a whole part near 10^15 times a million does not fit in 64 bits.
    TInt128 expected = static_cast<TInt128>(whole) * 1000000 + static_cast<TInt128>(fraction) * (1000000 / scale);
    if (negative) expected = -expected;
    const TAmountReadings readings = ReadAmountText(text);
    // Only the mark the text was written with is checked. The other reading may be empty or, for a
    // text like "1,234", a different number.
    const std::optional<TInt128>& read = comma ? readings.Comma : readings.Point;
    // ASSERT ends the test here, so an empty reading is not dereferenced on the next line.
    ASSERT_TRUE(read.has_value()) << text;
    ASSERT_TRUE(*read == expected) << text;
  }
}

}  // namespace
}  // namespace quorvan
