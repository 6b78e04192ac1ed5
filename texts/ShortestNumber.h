#pragma once
// std::to_chars's shortest text of a double, with a quicker way for the
// whole numbers a balance usually is: the same characters in every case.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quorvan {

// What std::to_chars(first, last, value) writes and returns. A whole number
// other than 0, below 2^53 in magnitude, is written as the integer it is
// when std::to_chars would write it in the fixed form:
// - its shortest digits are its own without the t zeros it ends in: a
//   double that close to zero is at most 1 from its neighbours, so it reads
//   back from any decimal less than ½ away, and a decimal with fewer digits
//   is a multiple of 10^(t+1), at least 10^t ≥ 1 away;
// - of its n digits, s = n − t are significant: the fixed form takes n
//   characters, the scientific one s + 4 ("de+XX", an exponent below 16) or
//   s + 5 ("d.dde+XX"), and a tie goes to the fixed form.
// Other numbers, and those the scientific form writes shorter (1e+05 for
// 100000), take std::to_chars.
inline std::to_chars_result ShortestChars(char* first, char* last, double value) {
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (value > -kExactIntegers && value < kExactIntegers && value == std::trunc(value) && value != 0.0) {
    const auto whole = static_cast<std::int64_t>(value);
    const std::to_chars_result written = std::to_chars(first, last, whole);
    if (written.ec == std::errc()) {
      // The digits as written; a number other than 0 has one that is not 0.
      const std::ptrdiff_t digits = written.ptr - first - (whole < 0 ? 1 : 0);
      std::ptrdiff_t zeros = 0;
      while (written.ptr[-1 - zeros] == '0') ++zeros;
      const std::ptrdiff_t significant = digits - zeros;
      if (digits <= significant + (significant > 1 ? 5 : 4)) return written;
    }
  }
  return std::to_chars(first, last, value);
}

}  // namespace quorvan
