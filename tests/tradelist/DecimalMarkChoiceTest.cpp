// The one decimal mark of a file, chosen from what its amounts allow, and
// the messages when they allow none or read differently under both.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tradelist/AmountText.h"
#include "tradelist/DecimalMarkChoice.h"
#include "tradelist/TradeListError.h"

namespace quorvan {
namespace {

// A choice gathers evidence over a whole file: Outcome reads each text with ReadAmountText, hands
// both readings to Note in line order, and then asks Decide for the single mark. The result, a
// mark or the message of an ETradeListError, is turned into a string so that one comparison covers
// both endings. The last test looks at the state between the notes through Allows.
constexpr TDecimalMark kPoint = TDecimalMark::dmPoint;
constexpr TDecimalMark kComma = TDecimalMark::dmComma;
// This matters when lone commas are all there is to go on: "1,234" is then taken as thousands, but
// as a decimal comma where commas do not split the fields.
constexpr bool kCommaSplits = true;    // a CSV file, a plain list or an HTML table
constexpr bool kSemicolonSplits = false;  // a file split by ";" or a tab

// Rows that expect a mark fill Chosen and may leave Message off thanks to its default; rows that
// expect an error leave Chosen empty and fill Message.
struct TChoiceCase {
  const char* Why;
  std::vector<std::string> Amounts;  // on lines 1, 2, ...
  bool CommaSplitsFields;
  std::optional<TDecimalMark> Given;
  std::optional<TDecimalMark> Chosen;  // empty: the message
  std::string Message = {};
};

// The mark chosen for the amounts, or the message of the error on the way.
std::string Outcome(const TChoiceCase& c) {
  try {
    TDecimalMarkChoice choice(c.Given, c.CommaSplitsFields);
    for (std::size_t i = 0; i < c.Amounts.size(); ++i) {
      choice.Note(ReadAmountText(c.Amounts[i]), "t.csv", i + 1, c.Amounts[i]);
    }
    switch (choice.Decide("t.csv")) {
      case TDecimalMark::dmPoint: return "point";
      case TDecimalMark::dmComma: return "comma";
    }
    // Reached only if Decide returns a value outside the two enumerators. The empty string matches
    // no expected outcome, so such a case fails.
    return "";
  } catch (const ETradeListError& error) {
    return error.Message();
  }
}

TEST(DecimalMarkChoice, ChoosesTheMarkTheAmountsAllow) {
  // An amount that reads under one mark only settles the file, even after ambiguous ones: "12,5"
  // decides for the comma although "1.234" and "1,234" came before. Without such an amount the
  // lone separators decide, and amounts with equal readings, such as "12" or "0.000", count for
  // neither side. A given mark goes before all of this.
  const TChoiceCase cases[] = {
      {"whole amounts read alike: the point", {"12", "-3", "1 234"}, kSemicolonSplits, {}, kPoint},
      {"a decimal point rules out the comma", {"12", "12.50", "1,234"}, kCommaSplits, {}, kPoint},
      {"a decimal comma rules out the point", {"12", "12,5", "1.234"}, kCommaSplits, {}, kComma},
      {"point thousands and a decimal comma", {"1.234,56", "-7"}, kCommaSplits, {}, kComma},
      {"two points are thousands: a comma file", {"1.234.567", "1.234"}, kSemicolonSplits, {}, kComma},
      {"only lone points: a decimal point", {"1.234", "5.678"}, kSemicolonSplits, {}, kPoint},
      {"the same in a comma file", {"1.234"}, kCommaSplits, {}, kPoint},
      {"only lone commas, split by ';': a decimal comma", {"1,234", "-5,678"}, kSemicolonSplits, {}, kComma},
      {"only lone commas elsewhere: thousands", {"1,234", "-5,678"}, kCommaSplits, {}, kPoint},
      {"readings alike are no kind: '0.000'", {"0.000", "1,234"}, kSemicolonSplits, {}, kComma},
      {"--decimal-comma over what would be thousands", {"1,234"}, kCommaSplits, kComma, kComma},
      {"--decimal-point over lone points and commas", {"1.234", "1,234"}, kSemicolonSplits, kPoint, kPoint},
      {"a decimal mark ends the question of the kinds", {"1.234", "1,234", "12,5"}, kSemicolonSplits, {}, kComma},
  };
  for (const TChoiceCase& c : cases) {
    SCOPED_TRACE(c.Why);
    // Chosen is dereferenced unchecked, so every row of this table must set it. An unexpected
    // error shows up as its message in the failed comparison.
    EXPECT_EQ(Outcome(c), *c.Chosen == kPoint ? "point" : "comma");
  }
}

TEST(DecimalMarkChoice, NamesTheAmountsThatLeaveNoMark) {
  const std::string sayWhich = "; say which the file uses with --decimal-point or --decimal-comma";
  const TChoiceCase cases[] = {
      {"no amount under either mark", {"5", "12.5 x"}, kCommaSplits, {}, {}, "t.csv:2: '12.5 x' is not an amount"},
      {"the same with a mark given", {"1e5"}, kCommaSplits, kComma, {}, "t.csv:1: '1e5' is not an amount"},
      {"a long text cut in the message", {std::string(70, '9') + "x"}, kCommaSplits, {}, {},
       "t.csv:1: '" + std::string(60, '9') + "...' is not an amount"},
      {"not under --decimal-point", {"12.5", "1.234,5"}, kCommaSplits, kPoint, {},
       "t.csv:2: '1.234,5' is not an amount with --decimal-point"},
      {"not under --decimal-comma", {"12,5", "1,234.50"}, kSemicolonSplits, kComma, {},
       "t.csv:2: '1,234.50' is not an amount with --decimal-comma"},
      {"a decimal comma after a decimal point", {"5", "-1", "1,234.50", "2", "3", "4", "12,5"}, kSemicolonSplits, {}, {},
       "t.csv:7: '12,5' reads only with a decimal comma, but line 3 '1,234.50' only with a decimal point" + sayWhich},
      {"a decimal point after a decimal comma, the first of them named", {"12,5", "3,25", "12.50"}, kCommaSplits, {}, {},
       "t.csv:3: '12.50' reads only with a decimal point, but line 1 '12,5' only with a decimal comma" + sayWhich},
      {"lone points and lone commas", {"5", "1,234", "2", "3", "1.234", "7,500"}, kCommaSplits, {}, {},
       "t.csv: '1,234' on line 2 and '1.234' on line 5 read differently with a decimal point and a decimal comma" +
           sayWhich},
      {"the same, the point first", {"1.500", "1,500"}, kSemicolonSplits, {}, {},
       "t.csv: '1.500' on line 1 and '1,500' on line 2 read differently with a decimal point and a decimal comma" +
           sayWhich},
  };
  for (const TChoiceCase& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(Outcome(c), c.Message);
  }
}

TEST(DecimalMarkChoice, SaysWhichMarksTheAmountsSoFarAllow) {
  TDecimalMarkChoice choice(std::nullopt, kCommaSplits);
  EXPECT_TRUE(choice.Allows(kPoint) && choice.Allows(kComma));
  // The text reads as 1.234 or as 1234. Both readings exist, so both marks stay open.
  choice.Note(ReadAmountText("1.234"), "t.csv", 1, "1.234");
  EXPECT_TRUE(choice.Allows(kPoint) && choice.Allows(kComma)) << "differing readings rule out neither";
  // After a point used for thousands the comma can only be decimal, so this one amount closes the
  // point for the file.
  choice.Note(ReadAmountText("1.234,5"), "t.csv", 2, "1.234,5");
  EXPECT_FALSE(choice.Allows(kPoint));
  EXPECT_TRUE(choice.Allows(kComma));

  // A given mark narrows the choice at construction, before any amount is noted.
  const TDecimalMarkChoice given(kComma, kCommaSplits);
  EXPECT_FALSE(given.Allows(kPoint)) << "a given mark is the only one";
  EXPECT_TRUE(given.Allows(kComma));
}

}  // namespace
}  // namespace quorvan
