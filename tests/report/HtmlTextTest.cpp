// The texts a report puts into its page: what comes from outside is escaped,
// numbers are grouped for people.

#include "report/HtmlText.h"
#include "report/PageNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "texts/JsonText.h"

namespace quorvan {
namespace {

// Compares the page's text helpers with exact expected strings: HtmlEscaped for element and
// attribute text, JsonString for the same bytes as a JSON literal, ScriptSafeJson for JSON placed
// in a script element, and TPageNumbers for grouped figures. The tables of cases carry their own
// reasons, which are streamed into the failure message, so a broken row is named by its sentence.
// The tests share no state, so a new case is just one more row.
TEST(HtmlText, MarkupInATextShowsAsText) {
  struct TCase {
    std::string Text;
    std::string Escaped;
    const char* Why;
  };
  // A control byte becomes U+2400 plus its value, so the tab, 0x09, shows as U+2409; 0x7f is the
  // exception and shows as U+2421. The texts built with a length need it at least for NUL: a plain
  // literal would end at the zero byte and leave an empty string.
  const TCase cases[] = {
      {"3000", "3000", "digits pass"},
      {"</script><script>alert(1)</script>", "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;", "no element"},
      {"\" onmouseover=\"x", "&quot; onmouseover=&quot;x", "no way out of a double-quoted attribute"},
      {"' onload='x", "&#39; onload=&#39;x", "nor of a single-quoted one"},
      {"&amp; <!--", "&amp;amp; &lt;!--", "an entity stays as typed; no comment opens"},
      {std::string("a\tb\x1b[2J\x7f", 8), "a\u2409b\u241b[2J\u2421", "control characters as their pictures"},
      {std::string("\0", 1), "\u2400", "even NUL"},
      {"\x1f", "\u241f", "the last control byte below the blank"},
      {"\x01 ~", "\u2401 ~", "the blank and the tilde, either end of the printable range, pass"},
  };
  for (const TCase& c : cases) EXPECT_EQ(HtmlEscaped(c.Text), c.Escaped) << c.Why;
}

// Names and texts are bytes: JSON and HTML show the UTF-8 characters among
// them as they are and mark each byte that belongs to none, JSON as the
// code point of its value, HTML as U+FFFD.
TEST(HtmlText, Utf8PassesAndEveryOtherByteIsMarkedInJsonAndHtmlAlike) {
  struct TCase {
    std::string Text;
    std::string Json;
    std::string Html;
    const char* Why;
  };
  // Marks are counted per byte, not per broken sequence: E2 82, then A, then F0 9F 98 gives two
  // marks, the A and three marks. C0 BC would decode to 0x3C, the '<', if overlong forms were
  // accepted. A literal is split before a letter such as the d of "des", because a hex escape
  // takes every hex digit that follows it.
  const TCase cases[] = {
      {"trädes-€.csv", "\"trädes-€.csv\"", "trädes-€.csv", "two- and three-byte characters as they are"},
      {"\xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", "\"\xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf\"", "\xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf",
       "four bytes, up to U+10FFFF"},
      {"\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80", "\"\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\"",
       "\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80", "the first and last of each length"},
      {"\xed\x9f\xbf\xee\x80\x80", "\"\xed\x9f\xbf\xee\x80\x80\"", "\xed\x9f\xbf\xee\x80\x80", "either side of the surrogates"},
      {"tr\xe4" "des", "\"tr\\u00E4des\"", "tr\ufffddes", "a Latin-1 name"},
      {"\xc0\xbc\xc1\xbf", "\"\\u00C0\\u00BC\\u00C1\\u00BF\"", "\ufffd\ufffd\ufffd\ufffd", "an overlong '<' is no markup"},
      {"\xe0\x80\xaf\xf0\x8f\xbf\xbf", "\"\\u00E0\\u0080\\u00AF\\u00F0\\u008F\\u00BF\\u00BF\"",
       "\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd", "overlong three and four bytes"},
      {"\xe2\x82" "A\xf0\x9f\x98", "\"\\u00E2\\u0082A\\u00F0\\u009F\\u0098\"", "\ufffd\ufffdA\ufffd\ufffd\ufffd",
       "sequences cut short, mid-text and at the end"},
      {"\x80\xbf\xa4" "\xc3\xa9", "\"\\u0080\\u00BF\\u00A4\xc3\xa9\"", "\ufffd\ufffd\ufffd\xc3\xa9",
       "lone continuation bytes, then a character again"},
      {"\xed\xa0\x80\xed\xbf\xbf", "\"\\u00ED\\u00A0\\u0080\\u00ED\\u00BF\\u00BF\"", "\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd",
       "surrogates encoded in UTF-8"},
      {"\xf4\x90\x80\x80\xf5\xff", "\"\\u00F4\\u0090\\u0080\\u0080\\u00F5\\u00FF\"", "\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd",
       "past U+10FFFF, and bytes that begin nothing"},
      {"\xe2\x82\xac<\"", "\"\xe2\x82\xac<\\\"\"", "\xe2\x82\xac&lt;&quot;", "markup after a character is still escaped"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(JsonString(c.Text), c.Json) << c.Why;
    EXPECT_EQ(HtmlEscaped(c.Text), c.Html) << c.Why;
  }
}

TEST(HtmlText, JsonInAScriptCannotEndOrChangeIt) {
  EXPECT_EQ(ScriptSafeJson(R"({"a":"</script><!--<script>&"})"),
            R"({"a":"\u003c/script\u003e\u003c!--\u003cscript\u003e\u0026"})");
  EXPECT_EQ(ScriptSafeJson(R"({"n":[1,2.5,null],"s":"x\"y"})"), R"({"n":[1,2.5,null],"s":"x\"y"})");
}

TEST(PageNumbers, GroupsByACommaUnlessTheResultsUseItAsTheirDecimalMark) {
  struct TCase {
    char DecimalMark;
    double Value;
    int Decimals;
    const char* Text;
    const char* Reason;
  };
  const TCase cases[] = {
      {'.', 4029.37, 2, "4,029.37", "a decimal point: the usual comma grouping"},
      {';', 4029.37, 2, "4,029.37", "any mark other than the comma keeps it"},
      {',', 4029.37, 2, "4\u202F029.37", "a decimal comma: a narrow no-break space between groups"},
      {',', -1234567.0, 0, "-1\u202F234\u202F567", "every group, after the sign"},
      {',', 999.5, 1, "999.5", "no group, nothing replaced"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TPageNumbers(c.DecimalMark).Number(c.Value, c.Decimals), c.Text) << c.Reason;
  }
  // The magnitude of INT64_MIN does not fit into an int64_t, so a grouping that first negates the
  // value would overflow here.
  EXPECT_EQ(TPageNumbers(',').Integer(INT64_MIN), "-9\u202F223\u202F372\u202F036\u202F854\u202F775\u202F808");
  EXPECT_EQ(TPageNumbers('.').Integer(1000), "1,000");
  EXPECT_EQ(TPageNumbers('.').Amount(22147.6), "22,147.60") << "an amount keeps both decimals";
  EXPECT_EQ(TPageNumbers(',').Amount(4500), "4\u202F500.00");
}

}  // namespace
}  // namespace quorvan
