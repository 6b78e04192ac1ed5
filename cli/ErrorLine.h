#pragma once
// The one line quorvan-sim writes on standard error for a failure.

#include <string>
#include <string_view>

namespace quorvan {

// `text` as one line: a control character, which a field text from the
// command line or a settings file may hold, is written as \xHH so that it can
// neither break the line nor drive the terminal. Ends with a line feed.
[[nodiscard]] std::string PrintableLine(std::string_view text);
// The same without the line feed, for a text inside a line.
[[nodiscard]] std::string PrintableText(std::string_view text);

// The error box's text for `message`, with its "." rule, as a printable line.
[[nodiscard]] std::string ErrorLine(std::string_view message);

}  // namespace quorvan
