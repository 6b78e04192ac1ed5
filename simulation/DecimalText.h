#pragma once
// Plain decimal numbers as people type them into an option: digits with at
// most one point between digits ("0.5", "2.25", "100"), never a sign, an
// exponent, a blank, a hexadecimal prefix, INF or NAN, so that what was
// typed is the number meant. The value is std::from_chars's reading of the
// text, the double nearest to it; stepping works on the digits, so that 0.1
// stepped by 0.1 twice is exactly the text 0.3.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvan {

// Digits with at most one point, a digit on each side of it.
[[nodiscard]] bool IsPlainDecimal(std::string_view text);

// The nearest double to a plain decimal text.
[[nodiscard]] double PlainDecimalValue(std::string_view text);

// Whether a plain decimal text is above 0 and at most 100, compared on its
// digits: 100.0000000000000000001 is above 100 though no double says so.
[[nodiscard]] bool IsPercentAboveZero(std::string_view text);

// A decimal number held exactly: Digits × 10^−Decimals.
struct TDecimal {
  std::int64_t Digits = 0;
  std::int32_t Decimals = 0;

  friend bool operator==(const TDecimal&, const TDecimal&) = default;
};

// The most decimals, and digits in all, a TDecimal holds.
inline constexpr std::int32_t kMaxDecimalDigits = 18;

// Empty unless the text is plain and holds at most kMaxDecimalDigits digits
// once the leading zeros are dropped.
[[nodiscard]] std::optional<TDecimal> ParseDecimal(std::string_view text);

// The same number with `decimals` decimals, rounded half up; `decimals` at
// most kMaxDecimalDigits and the digits within 64 bits.
[[nodiscard]] TDecimal RescaleDecimal(TDecimal value, std::int32_t decimals);

// "0.5", "1", "2.25": the shortest text, trailing zeros of the decimals
// dropped.
[[nodiscard]] std::string FormatDecimal(TDecimal value);

}  // namespace quorvan
