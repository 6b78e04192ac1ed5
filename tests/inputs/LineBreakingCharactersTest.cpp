/*
 * Fixes which characters may not stay in a field's text: the predicate is tried on all 256 byte
 * values, the stripping function on whole texts.
 */
#include "inputs/LineBreakingCharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvan {
namespace {

using namespace std::string_literals;

TEST(LineBreakingCharacters, AreExactlyTheFourThatBreakASettingsLine) {
  for (int code = 0; code < 256; ++code) {
    // Where char is signed, codes from 128 on arrive as negative values.
    const char c = static_cast<char>(code);
    const bool breaks = code == 0x0A || code == 0x0D || code == 0x1A || code == 0x00;
    EXPECT_EQ(IsLineBreakingCharacter(c), breaks) << "code " << code;
  }
}

TEST(LineBreakingCharacters, AreDroppedAndEverythingElseStays) {
  struct TCase {
    std::string Text;
    std::string Kept;
    const char* Reason;
  };
  // The s suffix keeps a NUL inside its text, where a plain literal would end at it; the split
  // literals keep a following digit out of the escape.
  const TCase cases[] = {
      {"12\n34", "1234", "a pasted line break would split the field into two lines"},
      {"\r\n5\r\n", "5", "a pasted Windows line end goes as a whole"},
      {"4\x1a" "5", "45", "Ctrl-Z would end the file there"},
      {"3\0" "1"s, "31", "NUL would cut the line short"},
      {"\n\r\x1a\0"s, "", "nothing but line-breaking characters leaves nothing"},
      {" -1.5\tx\x01\x7f\xe9\xff", " -1.5\tx\x01\x7f\xe9\xff", "other white space, controls and high bytes stay"},
      {"", "", "the empty text"},
  };
  for (const TCase& c : cases) EXPECT_EQ(WithoutLineBreakingCharacters(c.Text), c.Kept) << c.Reason;
}

}  // namespace
}  // namespace quorvan
