#pragma once
// How quorvan-sim lays out its tables of figures (a sweep's points, a risk
// budget's frontier): each column as wide as its widest cell or header,
// two blanks between columns while the table fits an 80-column terminal,
// one once it would not.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace quorvan {

inline constexpr std::size_t kTerminalWidth = 80;

struct TTableLayout {
  std::vector<std::size_t> Widths;
  std::size_t Gap = 2;
};

// `headerWidths` holds the widest header line of each column; every row
// has one cell per column.
[[nodiscard]] inline TTableLayout LayOutTable(std::vector<std::size_t> headerWidths,
                                              const std::vector<std::vector<std::string>>& rows) {
  TTableLayout layout{std::move(headerWidths), 2};
  for (const std::vector<std::string>& cells : rows) {
    for (std::size_t i = 0; i < cells.size(); ++i) layout.Widths[i] = std::max(layout.Widths[i], cells[i].size());
  }
  std::size_t total = 0;
  for (const std::size_t width : layout.Widths) total += width;
  layout.Gap = total + 2 * (layout.Widths.size() - 1) <= kTerminalWidth ? 2 : 1;
  return layout;
}

}  // namespace quorvan
