#pragma once
// The value of an option that takes a decimal number, such as --daily-loss
// 4.5: plain digits with at most one decimal point, read by std::from_chars,
// so that no locale, sign, exponent, blank or hexadecimal form slips in.

#include <string_view>

namespace quorvan {

// Raises EUsageError naming --`option` for anything but plain decimal
// digits with at most one point and a digit on either side ("2", "2.5",
// "0.25"), or for a value too large for a double.
[[nodiscard]] double ParseDecimalOption(std::string_view option, std::string_view text);

}  // namespace quorvan
