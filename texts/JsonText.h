#pragma once
// JSON texts for quorvan-sim's machine-readable output and the data of its
// reports.

#include <string>
#include <string_view>

namespace quorvan {

// A JSON string literal, always valid UTF-8. Quotes, backslashes and
// control characters (DEL too) are escaped; well-formed UTF-8 characters are
// written as they are, and each byte that belongs to none is written as
// \u0080..\u00FF, the code point of its own value, the only way such an
// escape appears.
[[nodiscard]] std::string JsonString(std::string_view text);

// The shortest decimal text that reads back as exactly the same double.
// Finite values only; JSON has no infinity or NaN.
[[nodiscard]] std::string JsonNumber(double value);

}  // namespace quorvan
