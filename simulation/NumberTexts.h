#pragma once
// Every conversion between a number and a field text. The rules fix every
// character, so the same values give the same texts on any machine and under
// any process locale: the formatters use std::to_chars, never the C locale
// machinery.
//
//   ParseFieldInteger  "007", " 12", "+12", "$1a", "0X1a" -> 32-bit integer
//   FormatInteger      -2147483648 -> "-2147483648"
//   FormatWholeNumber  3500003000.7 -> "3500003000", -0.5 -> "0"  (every digit, no wrap)
//   FormatPercent1     0.25 -> "0.2%"   (exact value of the double, ties to even)
//   FormatGeneral      1164.88 -> "1164.88", 1e-5 -> "1E-5"  (15 significant digits)

#include <cstdint>
#include <string>
#include <string_view>

#include "simulation/Extended.h"

namespace quorvan {

// Leading spaces (code 32 only), then either a decimal number with an optional
// sign in the signed 32-bit range, or a hexadecimal one after "$", "x", "X",
// "0x" or "0X" with at most eight significant digits read as a 32-bit pattern.
// Anything else raises EConvertError "'<text>' is not a valid integer value".
[[nodiscard]] std::int32_t ParseFieldInteger(std::string_view text);

[[nodiscard]] std::string FormatInteger(std::int32_t value);

// The whole-number part of `value`, truncated toward zero, with every digit
// it has: no wrap and no exponent, whatever its size. "-" only for a value
// of -1 or below, so anything strictly between -1 and 1 gives "0".
[[nodiscard]] std::string FormatWholeNumber(Extended value);

// `decimals` decimals rounded from the exact value of the double, ties to
// even, with `decimalSeparator` as the mark: 1234.5 with 2 -> "1234.50". The
// one fixed form every number text is cut from; "?" for what cannot be
// written.
[[nodiscard]] std::string FormatFixed(double value, int decimals, char decimalSeparator = '.');

// "%.1f" in the C locale followed by "%": "." as the mark whatever the
// locale, "-" whenever the sign bit is set (-0.0%).
[[nodiscard]] std::string FormatPercent1(double value);

// General form with up to 15 significant digits: the magnitude rounded to 18
// significant digits (ties to even), then to 15 by the 16th digit (5 or more
// rounds up), trailing zeros removed; plain digits for decimal exponents from
// -3 to 15, otherwise d.dddE<exp>. Zero of either sign gives "0"; an
// infinity or a NaN gives "INF" or "NAN", after "-" when its sign bit is set.
[[nodiscard]] std::string FormatGeneral(double value, char decimalSeparator);

// The decimal symbol of the user's regional settings, used only by the profit
// per trade. One for the program; "." until someone sets it.
[[nodiscard]] char DecimalSeparator();
void SetDecimalSeparator(char separator);
// The separator for a regional decimal symbol: the symbol itself when it is
// exactly one character, "." otherwise.
[[nodiscard]] char DecimalSeparatorFromSymbol(std::string_view symbol);

// FormatGeneral with the program's DecimalSeparator as it is at the call.
[[nodiscard]] inline std::string FormatGeneral(double value) { return FormatGeneral(value, DecimalSeparator()); }

}  // namespace quorvan
