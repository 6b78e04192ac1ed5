#pragma once
// JSON texts for quorvan-sim's machine-readable output and the data of its
// reports.

#include <string>
#include <string_view>

namespace quorvan {

// A JSON string literal. Quotes, backslashes and control characters are
// escaped; a byte of 0x80 or more (the texts are 8-bit) is written as the
// code point of the same number, so the output is always valid UTF-8.
[[nodiscard]] std::string JsonString(std::string_view text);

// The shortest decimal text that reads back as exactly the same double.
// Finite values only; JSON has no infinity or NaN.
[[nodiscard]] std::string JsonNumber(double value);

}  // namespace quorvan
