#pragma once
// std::to_chars's shortest text of a double, with a quicker way for the
// whole numbers a balance usually is: the same characters in every case.

#include <charconv>
#include <cmath>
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
    std::uint64_t magnitude = whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    int zeros = 0;
    while (magnitude % 10 == 0) magnitude /= 10, ++zeros;
    int significant = 1;
    for (std::uint64_t rest = magnitude; rest >= 10; rest /= 10) ++significant;
    const int scientific = significant + (significant > 1 ? 5 : 4);
    if (significant + zeros <= scientific) return std::to_chars(first, last, whole);
  }
  return std::to_chars(first, last, value);
}

}  // namespace quorvan
