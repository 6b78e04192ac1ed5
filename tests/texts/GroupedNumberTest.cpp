// Numbers grouped by thousands for people to read.

#include "texts/GroupedNumber.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quorvan {
namespace {

TEST(GroupedNumber, NumbersForPeople) {
  struct TCase {
    double Value;
    int Decimals;
    const char* Text;
  };
  const TCase cases[] = {
      {0, 0, "0"},
      {999, 0, "999"},
      {1000, 0, "1,000"},
      {1234567, 0, "1,234,567"},
      {-1234567, 0, "-1,234,567"},
      {4029.368, 2, "4,029.37"},
      {4029.3, 2, "4,029.3"},
      {4029.004, 2, "4,029"},
      {-0.001, 2, "0"},
      {3500003000.5, 2, "3,500,003,000.5"},
      {1e20, 0, "100,000,000,000,000,000,000"},
  };
  for (const TCase& c : cases) EXPECT_EQ(GroupedNumber(c.Value, c.Decimals), c.Text) << c.Value;
  // Amounts side by side keep every decimal, so that none reads shorter.
  EXPECT_EQ(GroupedFixed(4029.3, 2), "4,029.30");
  EXPECT_EQ(GroupedFixed(3000, 2), "3,000.00");
  EXPECT_EQ(GroupedFixed(-1234567.125, 2), "-1,234,567.12");
  EXPECT_EQ(GroupedFixed(-0.001, 2), "0.00") << "a negative amount that rounds to zero reads as zero";
  EXPECT_EQ(GroupedInteger(0), "0");
  EXPECT_EQ(GroupedInteger(4294967295), "4,294,967,295");
  EXPECT_EQ(GroupedInteger(INT64_MIN), "-9,223,372,036,854,775,808");
}

}  // namespace
}  // namespace quorvan
