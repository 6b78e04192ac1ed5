/*
 * Builds JSON string and number tokens. JsonString walks the bytes once, copying whole UTF-8
 * characters and escaping what may not stand as it is. JsonNumber leaves the choice of digits to
 * std::to_chars.
 */
#include "texts/JsonText.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "simulation/Utf8Text.h"

namespace quorvan {

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      // A length of 0 falls through to the escape below, which consumes just this one byte, so the
      // next byte is tried afresh as the start of a character.
      if (const std::size_t length = Utf8SequenceLength(text.substr(i)); length > 0) {
        json += text.substr(i, length);
        i += length;
        continue;
      }
    }
    ++i;
    switch (c) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
        // Control characters, and a byte that is no part of a UTF-8
        // character as the code point of its own value.
        if (byte < 0x20 || byte >= 0x7F) {
          std::array<char, 8> escape{};
          std::snprintf(escape.data(), escape.size(), "\\u%04X", static_cast<unsigned>(byte));
          json += escape.data();
        } else {
          json += c;
        }
    }
  }
  json += '"';
  return json;
}

std::string JsonNumber(double value) {
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return "null";
  return std::string(buffer.data(), end);
}

}  // namespace quorvan
