#include "report/HtmlText.h"

#include <array>
#include <charconv>
#include <cmath>

#include "simulation/NumberTexts.h"
#include "simulation/Utf8Text.h"

namespace quorvan {
namespace {

// Shown for each byte of a text that is no part of a UTF-8 character.
constexpr unsigned kReplacementCharacter = 0xFFFD;

void AppendCodePoint(std::string& out, unsigned codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

std::string GroupDigits(std::string_view digits) {
  std::string grouped;
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i >= lead && (i - lead) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text.substr(i));
      if (length > 0) {
        out += text.substr(i, length);
        i += length;
      } else {
        AppendCodePoint(out, kReplacementCharacter);
        ++i;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&#39;"; continue;
      default: break;
    }
    if (byte < 0x20) {
      AppendCodePoint(out, 0x2400U + byte);
    } else if (byte == 0x7F) {
      AppendCodePoint(out, 0x2421U);
    } else {
      out += c;
    }
  }
  return out;
}

std::string ScriptSafeJson(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (const char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else {
      out += c;
    }
  }
  return out;
}

std::string GroupedInteger(std::int64_t value) {
  const std::string digits = std::to_string(value);
  if (value >= 0) return GroupDigits(digits);
  // Appended, not prefixed: GCC 12's -O3 sees an overlapping copy in
  // "-" + text where there is none (here and below).
  std::string negative = "-";
  negative += GroupDigits(std::string_view(digits).substr(1));
  return negative;
}

std::string GroupedNumber(double value, int maxDecimals) {
  if (!std::isfinite(value)) return value > 0 ? "∞" : value < 0 ? "-∞" : "?";
  const std::string fixed = FormatFixed(value, maxDecimals);
  if (fixed == "?") return fixed;
  std::string_view text = fixed;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::string_view whole = text;
  std::string_view decimals;
  if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
    whole = text.substr(0, point);
    decimals = text.substr(point + 1);
    while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
  }
  std::string out = GroupDigits(whole);
  if (!decimals.empty()) {
    out += '.';
    out += decimals;
  }
  // A negative value that rounds to zero reads as zero.
  if (!negative || out.find_first_not_of("0.,") == std::string::npos) return out;
  std::string withSign = "-";
  withSign += out;
  return withSign;
}

}  // namespace quorvan
