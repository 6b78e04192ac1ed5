// ParseFieldInteger on arbitrary bytes. A model written from the conversion
// rules alone says whether a text converts and, if it does, what its
// canonical form is: the decimal digits without sign, "+" or leading zeros
// (with "-" for a negative value), or the significant hexadecimal digits in
// lower case. The parser must agree: it converts exactly the texts the model
// accepts, to a value that prints back as that canonical form, and raises
// EConvertError with the exact message for every other text.

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "simulation/Exception.h"
#include "simulation/NumberTexts.h"

namespace quorvan::fuzz {
namespace {

enum class TBase { bDecimal, bHexadecimal };

struct TCanonical {
  TBase Base;
  std::string Text;
};

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char LowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view WithoutLeadingZeros(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// Compares two digit runs without leading zeros as numbers.
bool AtMost(std::string_view digits, std::string_view limit) {
  return digits.size() != limit.size() ? digits.size() < limit.size() : digits <= limit;
}

std::optional<TCanonical> ModelCanonical(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;

  std::size_t prefix = 0;
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
    prefix = 1;
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    prefix = 2;
  }
  if (prefix > 0) {
    const std::string_view digits = text.substr(prefix);
    if (digits.empty()) return std::nullopt;
    for (const char c : digits) {
      if (!IsHexDigit(c)) return std::nullopt;
    }
    const std::string_view significant = WithoutLeadingZeros(digits);
    if (significant.size() > 8) return std::nullopt;
    std::string lower;
    for (const char c : significant) lower += LowerCase(c);
    return TCanonical{TBase::bHexadecimal, lower};
  }

  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (!IsDecimalDigit(c)) return std::nullopt;
  }
  const std::string_view magnitude = WithoutLeadingZeros(text);
  if (!AtMost(magnitude, negative ? "2147483648" : "2147483647")) return std::nullopt;
  const bool zero = magnitude == "0";
  return TCanonical{TBase::bDecimal, (negative && !zero ? "-" : "") + std::string(magnitude)};
}

std::string Printed(std::int32_t value, TBase base) {
  std::array<char, 16> buffer{};
  const auto result = base == TBase::bDecimal
                          ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value)
                          : std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                          static_cast<std::uint32_t>(value), 16);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace
}  // namespace quorvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvan;
  using namespace quorvan::fuzz;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<TCanonical> expected = ModelCanonical(text);

  std::optional<std::int32_t> value;
  try {
    value = ParseFieldInteger(text);
  } catch (const EConvertError& error) {
    Require(error.Message() == "'" + text + "' is not a valid integer value", "the conversion error's message",
            error.Message());
  }

  Require(value.has_value() == expected.has_value(),
          value ? "converts a text the rules reject" : "rejects a text the rules accept", text);
  if (!value) return 0;
  Require(Printed(*value, expected->Base) == expected->Text, "the value prints back as its text",
          Printed(*value, expected->Base) + " for " + text);
  Require(ParseFieldInteger(FormatInteger(*value)) == *value, "the integer text converts back to its value",
          FormatInteger(*value));
  return 0;
}
