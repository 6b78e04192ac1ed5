/*
 * Builds JSON text in memory: strings byte by byte, numbers through to_chars, whose output ignores
 * the locale.
 */
#include "simulation/JsonText.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace quorvan {

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    // Where char is signed, byte 0xE9 would otherwise widen to a negative int and format as
    // FFFFFFE9, not 00E9.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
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
  // to_chars writes no terminator, so end bounds the text.
  return std::string(buffer.data(), end);
}

}  // namespace quorvan
