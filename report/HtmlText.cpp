/*
 * Makes foreign text fit to stand inside a page. HtmlEscaped walks the bytes of a text and copies
 * whole UTF-8 characters, swaps markup characters for references and turns whatever cannot be
 * shown into a visible symbol through AppendCodePoint. ScriptSafeJson is separate and works on
 * single characters, because its three targets are ASCII and no byte of a longer UTF-8 character
 * can equal them. Neither keeps any state, and neither output suits the other's place: character
 * references are not decoded inside a script element.
 */
#include "report/HtmlText.h"


#include "simulation/Utf8Text.h"

namespace quorvan {
namespace {

// Shown for each byte of a text that is no part of a UTF-8 character.
constexpr unsigned kReplacementCharacter = 0xFFFD;

// Encodes one code point as one, two or three UTF-8 bytes, so it holds only up to U+FFFF; a larger
// value would need a fourth byte. For 0xFFFD the three parts are 0xF, 0x3F and 0x3D, which gives
// the bytes EF BF BD.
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

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      // The rest of the text is passed, not one byte, since the length depends on the bytes that
      // follow. A length of 0 means that no well-formed character starts here.
      const std::size_t length = Utf8SequenceLength(text.substr(i));
      if (length > 0) {
        out += text.substr(i, length);
        i += length;
      } else {
        AppendCodePoint(out, kReplacementCharacter);
        // Steps over one byte only, so that a valid character right after a broken byte is still
        // found; three stray bytes give three replacement characters.
        ++i;
      }
      continue;
    }
    // Advances before the switch, because each continue in it goes on with the outer loop and
    // would otherwise read the same byte forever.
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
      // The control pictures lie in the order of the control codes, so adding the byte finds the
      // right one: a line feed, 0x0A, becomes U+240A. Tabs and line breaks are thus shown as
      // symbols too and do not act as white space.
      AppendCodePoint(out, 0x2400U + byte);
    } else if (byte == 0x7F) {
      // DEL lies outside the run of codes below 0x20, so its picture has to be named by itself.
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

}  // namespace quorvan
