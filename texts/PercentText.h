#pragma once
// Shares and multiples for people to read, beside the result texts' own
// one-decimal form: "3.21%", and "0.032%" rather than "0.00%" for a small
// but real share; "1.32" for a multiple.

#include <string>

namespace quorvan {

// Two decimals, rounded from the exact value of the double, "." as the mark.
// A value below 0.1 keeps two significant digits instead; below a millionth
// it is written in exponent form ("3.2e-08"). "?" for what cannot be written.
[[nodiscard]] std::string FormatTwoDecimals(double value);

// The same with a percent sign: "2.50%", "0.038%", "?%".
[[nodiscard]] std::string FormatPercent2(double value);

}  // namespace quorvan
