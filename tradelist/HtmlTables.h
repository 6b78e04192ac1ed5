#pragma once
// The tables of an HTML page, as an account statement saved as a web page
// holds its trades: each row's cells as text, read with gumbo, which takes
// the bytes as they are and builds the tree a browser would, broken markup
// included (a missing </tr>, <tbody> or </td> is implied as a browser
// implies it).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

// The largest page read. The caller refuses a larger one before handing it
// over: the parser's tree takes many times the page's bytes, and its source
// positions count in 32 bits.
inline constexpr std::size_t kMaxHtmlBytes = std::size_t{256} << 20;

struct THtmlRow {
  // Each cell's text (th or td): the text of the cell's elements joined,
  // character references decoded, a <br> a blank, runs of ASCII white space
  // one blank, trimmed. A non-breaking space (U+00A0) stays as it is, since
  // amounts group thousands with it. A table inside the cell, and scripts,
  // styles and templates, add nothing. A cell that spans n columns is
  // followed by n - 1 empty ones, so that every cell stands under the
  // header of its column.
  std::vector<std::string> Cells;
  // The 1-based line of the page where the row's <tr> begins; for a row the
  // page leaves to be implied (a cell with no <tr> before it), the line of
  // its first cell.
  std::size_t Line = 0;
  // A cell of the row spans more than one column (a title or a total).
  bool JoinsCells = false;
};

using THtmlTable = std::vector<THtmlRow>;

// Every table of the page in the order the page opens them; a table inside a
// cell is a table of its own, and its rows are not its outer row's. A row
// belongs to its nearest enclosing table; a row of no table is left out.
// Raises std::length_error for a page longer than kMaxHtmlBytes.
[[nodiscard]] std::vector<THtmlTable> ReadHtmlTables(std::string_view html);

// The text starts (after a byte order mark and blanks) with "<", as a page
// does and no list of numbers can.
[[nodiscard]] bool LooksLikeHtml(std::string_view start);

}  // namespace quorvan
