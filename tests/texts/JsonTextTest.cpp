/*
 * Checks JsonString and JsonNumber against fixed examples and by reading their output back. For
 * strings nlohmann/json is the independent reader: valid UTF-8 must return unchanged, and
 * arbitrary bytes must still give valid JSON. Numbers go back through std::from_chars and must
 * match bit for bit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "texts/JsonText.h"

namespace quorvan {
namespace {

TEST(JsonText, StringsAreEscapedAndAlwaysValidUtf8) {
  EXPECT_EQ(JsonString("12.5%"), "\"12.5%\"");
  EXPECT_EQ(JsonString(""), "\"\"");
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(JsonString("\n\r\t\x01\x1f\x7f"), "\"\\n\\r\\t\\u0001\\u001F\\u007F\"");
  // A lone E9 byte is not valid UTF-8 and is written as the code point of the same number. The
  // literal is split because "\xe95" would be read as a single escape.
  EXPECT_EQ(JsonString("15\xe9" "5"), "\"15\\u00E95\"");
}

// UTF-8 of a code point, for the texts made up below.
std::string Utf8Of(std::uint32_t codePoint) {
  std::string text;
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (codePoint >> 18));
    text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return text;
}

TEST(JsonText, AnyUtf8TextReadsBackAsItselfAndAnyBytesAsValidJson) {
  std::mt19937 random(21);
  // Every length's edges and the surrogates' neighbours, and anywhere else.
  const std::uint32_t edges[] = {0x00, 0x1F, 0x22, 0x5C, 0x7F, 0x80, 0xFF, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD,
                                 0xFFFF, 0x10000, 0x10FFFF};
  std::uniform_int_distribution<std::uint32_t> anyCodePoint(0, 0x10FFFF);
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<int> anyByte(0, 255);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string text;
    for (int i = length(random); i > 0; --i) {
      std::uint32_t codePoint = random() % 2 == 0 ? edges[random() % std::size(edges)] : anyCodePoint(random);
      // Surrogates have no valid UTF-8 form, and the reader would refuse them.
      if (codePoint >= 0xD800 && codePoint <= 0xDFFF) codePoint = 0xFFFD;
      text += Utf8Of(codePoint);
    }
    const std::string json = JsonString(text);
    EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), text) << json;

    // The JSON reader refuses a string that is not UTF-8.
    std::string bytes;
    for (int i = length(random); i > 0; --i) bytes += static_cast<char>(anyByte(random));
    EXPECT_TRUE(nlohmann::json::accept(JsonString(bytes))) << JsonString(bytes);
  }
}

TEST(JsonText, NumbersReadBackAsTheSameDouble) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the value tested is the rounded
  // one.
  const double values[] = {0.0, -0.0, 82474320.0, 0.1, 1.0 / 3.0, -1234567.125, 1e300, 5e-324,
                           std::numeric_limits<double>::max(), 9007199254740993.0, 2147483647.0 * 1000003.0};
  for (const double value : values) {
    const std::string text = JsonNumber(value);
    // Starts at a value that is not in the list, so a conversion that stores nothing would show.
    double back = 1.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    // Compared as bits because == takes 0.0 and -0.0 as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
  }
  EXPECT_EQ(JsonNumber(82474320.0), "82474320");
  EXPECT_EQ(JsonNumber(0.1), "0.1");
}

}  // namespace
}  // namespace quorvan
