/*
 * Pins down how strings are escaped for JSON and checks that numbers written as text parse back to
 * the identical double.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>

#include "simulation/JsonText.h"

namespace quorvan {
namespace {

TEST(JsonText, StringsAreEscapedAndAlwaysValidUtf8) {
  EXPECT_EQ(JsonString("12.5%"), "\"12.5%\"");
  EXPECT_EQ(JsonString(""), "\"\"");
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(JsonString("\n\r\t\x01\x1f\x7f"), "\"\\n\\r\\t\\u0001\\u001F\\u007F\"");
  // The literal is split because \xe9 would otherwise take the 5 as another hex digit.
  EXPECT_EQ(JsonString("15\xe9" "5"), "\"15\\u00E95\"");
}

TEST(JsonText, NumbersReadBackAsTheSameDouble) {
  const double values[] = {0.0, -0.0, 82474320.0, 0.1, 1.0 / 3.0, -1234567.125, 1e300, 5e-324,
                           std::numeric_limits<double>::max(), 9007199254740993.0, 2147483647.0 * 1000003.0};
  for (const double value : values) {
    const std::string text = JsonNumber(value);
    // Starts at a value not in the list, so a result left unwritten cannot pass.
    double back = 1.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    // Comparing bits tells -0.0 from 0.0, which == treats as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
  }
  EXPECT_EQ(JsonNumber(82474320.0), "82474320");
  EXPECT_EQ(JsonNumber(0.1), "0.1");
}

}  // namespace
}  // namespace quorvan
