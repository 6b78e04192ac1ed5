// The tables of an HTML page as rows of cell texts: each row in its nearest
// table, the texts as a browser shows them, the rows a browser implies, and
// the line each row starts on.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tradelist/HtmlTables.h"

namespace quorvan {
namespace {

struct TRow {
  std::vector<std::string> Cells;
  std::size_t Line = 0;
  bool JoinsCells = false;
  // Compares cells, line and flag together; EXPECT_EQ on the nested vectors relies on it.
  bool operator==(const TRow&) const = default;
};
using TTables = std::vector<std::vector<TRow>>;

// Resizing appends empty strings. {"1", "big"} with 999 more makes 1001 cells: one for "1" and
// 1000 for the cell whose colspan is held at the maximum.
std::vector<std::string> WithEmpty(std::vector<std::string> cells, std::size_t empty) {
  cells.resize(cells.size() + empty);
  return cells;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of TRow.
// Without it a failed comparison would print the raw bytes of the row.
void PrintTo(const TRow& row, std::ostream* out) {
  *out << "line " << row.Line << (row.JoinsCells ? " joined" : "") << ":";
  for (const std::string& cell : row.Cells) *out << " [" << cell << "]";
}

// Taking a string_view keeps the length of the page, so one that holds a NUL byte is passed on
// whole.
TTables TablesOf(std::string_view html) {
  TTables tables;
  for (const THtmlTable& table : ReadHtmlTables(html)) {
    std::vector<TRow> rows;
    for (const THtmlRow& row : table) rows.push_back({row.Cells, row.Line, row.JoinsCells});
    tables.push_back(rows);
  }
  return tables;
}

using namespace std::string_view_literals;

// U+00A0 in UTF-8. The reader keeps it in the cell text, unlike the white space it folds and
// trims.
const std::string kNoBreakSpace = "\xC2\xA0";

TEST(HtmlTables, ReadsEveryTableAsABrowserBuildsIt) {
  const struct {
    const char* What;
    std::string Html;
    TTables Tables;
  } cases[] = {
      {"two tables in the order of the page",
       "<table><tr><td>a</td></tr></table>\n<p>between</p>\n<table><tr><td>b</td><td>c</td></tr></table>",
       {{{{"a"}, 1}}, {{{"b", "c"}, 3}}}},
      {"a table inside a cell is a table of its own and no text of the cell",
       "<table><tr><td>out <table><tr><td>in</td></tr>\n<tr><td>deep</td></tr></table> side</td><td>x</td></tr>\n"
       "<tr><td>2</td></tr></table>",
       {{{{"out side", "x"}, 1}, {{"2"}, 3}}, {{{"in"}, 1}, {{"deep"}, 2}}}},
      {"character references decoded, a non-breaking space kept as it is",
       "<table><tr><td>A&amp;B</td><td>1&nbsp;234.50</td><td>&#36;5</td><td>&lt;&#x41;&gt;</td></tr></table>",
       {{{{"A&B", "1" + kNoBreakSpace + "234.50", "$5", "<A>"}, 1}}}},
      {"a non-breaking space at an end is no blank to trim",
       "<table><tr><td>&nbsp;7&nbsp;</td><td>&nbsp;</td></tr></table>",
       {{{{kNoBreakSpace + "7" + kNoBreakSpace, kNoBreakSpace}, 1}}}},
      {"a <br> is a blank, runs of white space are one, both ends trimmed",
       "<table><tr><td>a<br>b</td><td> a <br/>\n\t b </td><td><br></td><td>\r\n  x\f\t y  </td></tr></table>",
       {{{{"a b", "a b", "", "x y"}, 1}}}},
      {"th and td alike, in thead, tbody and tfoot",
       "<table><thead><tr><th>Ticket</th><th>Profit</th></tr></thead>\n"
       "<tbody><tr><td>1</td><td>5</td></tr></tbody>\n<tfoot><tr><th>Sum</th><td>5</td></tr></tfoot></table>",
       {{{{"Ticket", "Profit"}, 1}, {{"1", "5"}, 2}, {{"Sum", "5"}, 3}}}},
      {"attributes, quoted or not, even one holding a tag, are no text",
       "<table class=\"deals\" border=1><tr align='right' bgcolor=#F7F7F7><td title=\"<td>x</td>\" "
       "style=\"color:red\">5</td><td nowrap>6</td></tr></table>",
       {{{{"5", "6"}, 1}}}},
      {"the text of elements inside a cell joins, comments and scripts add nothing",
       "<table><tr><td><b>Net</b> <span class=\"p\">-1</span>.5<!-- x --><script>var y = 1;</script>"
       "<style>td{}</style></td></tr></table>",
       {{{{"Net -1.5"}, 1}}}},
      {"a cell spanning columns flags its row and stands before empty cells for the columns it spans; colspan is "
       "read as HTML reads a number, and at most 1000",
       "<table><tr><td colspan=\"4\">Closed Transactions:</td></tr>\n<tr><td colspan=1>a</td><td>b</td></tr>\n"
       "<tr><td colspan=\" 2px\">t</td></tr>\n<tr><td colspan=0>z</td><td colspan=x>y</td></tr>\n"
       "<tr><td>1</td><th colspan=99999999999999999999999>big</th></tr></table>",
       {{{{"Closed Transactions:", "", "", ""}, 1, true},
         {{"a", "b"}, 2},
         {{"t", ""}, 3, true},
         {{"z", "y"}, 4},
         {WithEmpty({"1", "big"}, 999), 5, true}}}},
      {"a missing </td> and </tr> end where the next cell and row begin",
       "<table><tr><td>a<td>b\n<tr><td>c</table>",
       {{{{"a", "b"}, 1}, {{"c"}, 2}}}},
      {"cells with no <tr> or <tbody> make a row, on the line of its first cell",
       "<table>\n\n  <td>a</td>\n<td>b</td>\n</table>",
       {{{{"a", "b"}, 3}}}},
      {"the line of the <tr>, through CRLF, a lone CR and a tag over two lines",
       "<html>\r\n<table>\r\n<tr><td>1</td></tr>\r\r<tr\n class=x><td>\n2</td></tr></table>",
       {{{{"1"}, 3}, {{"2"}, 5}}}},
      {"broken markup: stray end tags, text outside the cells, a page that stops inside a tag",
       "<table>stray<tr><td>a</b></i></span><td>b</div></tr></tbody></td>\n<tr><td>c<",
       {{{{"a", "b"}, 1}, {{"c<"}, 2}}}},
      {"a row with no cells is a row",
       "<table><tr></tr><tr><td>a</td></tr></table>",
       {{{{}, 1}, {{"a"}, 1}}}},
      {"rows of no table are no rows", "<tr><td>a</td></tr><td>b</td>", {}},
      {"an empty table", "<table></table>", {{}}},
      {"an empty page", "", {}},
      {"a page without a table", "<!DOCTYPE html><html><body><p>1.5</p></body></html>", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(TablesOf(c.Html), c.Tables);
  }
}

// The literal needs its sv suffix: built from a plain char pointer, the view would stop at the NUL
// and lose the rest of the page.
TEST(HtmlTables, ReadsBytesThatAreNoTextAsABrowserDoes) {
  // A byte that is no UTF-8 is U+FFFD, a NUL in a cell is dropped, and a
  // cell's own UTF-8 stays as it is.
  EXPECT_EQ(TablesOf("<table><tr><td>\xFF|\0|\xE2\x82\xAC</td></tr></table>"sv), (TTables{{{{"\xEF\xBF\xBD||\xE2\x82\xAC"}, 1}}}));
}

TEST(HtmlTables, ReadsAPageNestedFarDeeperThanAnyStatement) {
  // gumbo's own tree release recurses once per level, which these levels
  // take past the end of the stack.
  std::string html = "<table><tr><td>1";
  // The spans are never closed, so each opens inside the one before and the tree grows a million
  // levels deep. Walking it for the text must not recurse per level either.
  for (int i = 0; i < 1'000'000; ++i) html += "<span>";
  // Lands in the innermost span and must still join the "1" outside, with no blank between them,
  // as spans add none.
  html += "2";
  EXPECT_EQ(TablesOf(html), (TTables{{{{"12"}, 1}}}));
}

// The first character that counts must be '<', after at most one byte order mark and then any
// ASCII white space. A '<' further on proves nothing, since "Amount\n<5\n" is a list. A second
// mark or a non-breaking space already counts as content and makes the answer false.
TEST(HtmlTables, TellsAPageFromAList) {
  const struct {
    const char* What;
    std::string Start;
    bool Html;
  } cases[] = {
      {"a page", "<html>", true},
      {"a byte order mark and blank lines before a doctype", "\xEF\xBB\xBF\r\n \t\n<!DOCTYPE html>", true},
      {"a fragment", "<table><tr><td>1", true},
      {"a list of numbers", "1.5\n-2\n", false},
      {"a list that holds a '<' later", "Amount\n<5\n", false},
      {"nothing", "", false},
      {"blanks only", " \r\n\t", false},
      {"a byte order mark only", "\xEF\xBB\xBF", false},
      {"a second byte order mark is no blank", "\xEF\xBB\xBF\xEF\xBB\xBF<html>", false},
      {"a non-breaking space is no blank", "\xC2\xA0<html>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(LooksLikeHtml(c.Start), c.Html);
  }
}

}  // namespace
}  // namespace quorvan
