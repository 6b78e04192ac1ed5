#pragma once
// Numbers for people to read, thousands grouped.

#include <cstdint>
#include <string>

namespace quorvan {

// Thousands separated by ",", "." as the decimal mark: 1234567 ->
// "1,234,567", 4029.368 with two decimals -> "4,029.37". Trailing zeros of
// the decimals are dropped.
[[nodiscard]] std::string GroupedNumber(double value, int maxDecimals = 0);
// The same with every one of `decimals` decimals kept: 4029.3 with two ->
// "4,029.30", so that amounts side by side have one form.
[[nodiscard]] std::string GroupedFixed(double value, int decimals);
[[nodiscard]] std::string GroupedInteger(std::int64_t value);

}  // namespace quorvan
