// The texts a report puts into its page: what comes from outside is escaped,
// numbers are grouped for people.

#include "report/HtmlText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quorvan {
namespace {

TEST(HtmlText, MarkupInATextShowsAsText) {
  struct TCase {
    std::string Text;
    std::string Escaped;
    const char* Why;
  };
  const TCase cases[] = {
      {"3000", "3000", "digits pass"},
      {"</script><script>alert(1)</script>", "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;", "no element"},
      {"\" onmouseover=\"x", "&quot; onmouseover=&quot;x", "no way out of a double-quoted attribute"},
      {"' onload='x", "&#39; onload=&#39;x", "nor of a single-quoted one"},
      {"&amp; <!--", "&amp;amp; &lt;!--", "an entity stays as typed; no comment opens"},
      {std::string("a\tb\x1b[2J\x7f", 8), "a\u2409b\u241b[2J\u2421", "control characters as their pictures"},
      {std::string("\0", 1), "\u2400", "even NUL"},
      {"\xe9\xff", "\u00e9\u00ff", "8-bit texts become valid UTF-8"},
  };
  for (const TCase& c : cases) EXPECT_EQ(HtmlEscaped(c.Text), c.Escaped) << c.Why;
}

TEST(HtmlText, JsonInAScriptCannotEndOrChangeIt) {
  EXPECT_EQ(ScriptSafeJson(R"({"a":"</script><!--<script>&"})"),
            R"({"a":"\u003c/script\u003e\u003c!--\u003cscript\u003e\u0026"})");
  EXPECT_EQ(ScriptSafeJson(R"({"n":[1,2.5,null],"s":"x\"y"})"), R"({"n":[1,2.5,null],"s":"x\"y"})");
}

TEST(HtmlText, NumbersForPeople) {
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
  EXPECT_EQ(GroupedInteger(0), "0");
  EXPECT_EQ(GroupedInteger(4294967295), "4,294,967,295");
  EXPECT_EQ(GroupedInteger(INT64_MIN), "-9,223,372,036,854,775,808");
}

}  // namespace
}  // namespace quorvan
