#pragma once
// The tables of an HTML page, as an account statement saved as a web page
// holds its trades: each row's cells as text, read with gumbo.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

// The largest page read: a statement of many thousand trades is far less.
inline constexpr std::size_t kMaxHtmlBytes = std::size_t{256} << 20;

struct THtmlRow {
  // Each cell's text (th or td): character references decoded, runs of
  // white space one blank, trimmed.
  std::vector<std::string> Cells;
  // The 1-based line of the page where the row begins.
  std::size_t Line = 0;
  // A cell of the row spans more than one column (a title or a total).
  bool JoinsCells = false;
};

using THtmlTable = std::vector<THtmlRow>;

// Every table of the page in the order the page opens them; a table inside a
// cell is a table of its own, and its rows are not its outer row's.
[[nodiscard]] std::vector<THtmlTable> ReadHtmlTables(std::string_view html);

// The text starts (after a byte order mark and blanks) with "<", as a page
// does and no list of numbers can.
[[nodiscard]] bool LooksLikeHtml(std::string_view start);

}  // namespace quorvan
