/*
 * Picks the number of decimals from the size of the value and leaves the writing to FormatFixed,
 * except for tiny positive values, which stay in exponent form.
 */
#include "texts/PercentText.h"

#include <array>
#include <charconv>
#include <string_view>

#include "simulation/NumberTexts.h"

namespace quorvan {

std::string FormatTwoDecimals(double value) {
  // Room for one significant digit in exponent form.
  std::array<char, 32> buffer{};
  char* const first = buffer.data();
  char* const last = buffer.data() + buffer.size();
  int decimals = 2;
  if (value > 0.0 && value < 0.1) {
    const auto [end, error] = std::to_chars(first, last, value, std::chars_format::scientific, 1);
    if (error != std::errc()) return "?";
    const std::string_view scientific(first, static_cast<std::size_t>(end - first));
    int exponent = 0;
    const char* const exponentText = scientific.data() + scientific.find('e') + 1;
    // std::from_chars takes a minus sign but no plus.
    std::from_chars(exponentText + (*exponentText == '+' ? 1 : 0), end, exponent);
    if (exponent < -6) return std::string(scientific);
    // 0.0321 gives "3.2e-02", so 3 decimals and "0.032". The exponent is read after rounding:
    // 0.0999 gives "1.0e-01", so 2 decimals and "0.10".
    decimals = 1 - exponent;
  }
  return FormatFixed(value, decimals);
}

std::string FormatPercent2(double value) {
  std::string text = FormatTwoDecimals(value);
  text += '%';
  return text;
}

}  // namespace quorvan
