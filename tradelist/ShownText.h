#pragma once
// A text as a message shows it: quoted, and cut short when long, so that one
// bad line of a megabyte does not fill the terminal.

#include <string>
#include <string_view>

namespace quorvan {

// "'TEXT'", or its first 60 bytes and "..." inside the quotes when longer.
[[nodiscard]] std::string ShownText(std::string_view text);

}  // namespace quorvan
