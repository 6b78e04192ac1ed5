/*
 * Makes a message fit for one terminal line by escaping its control bytes.
 */
#include "cli/ErrorLine.h"

#include <array>
#include <cstdio>

#include "simulation/ErrorText.h"

namespace quorvan {

std::string PrintableText(std::string_view text) {
  std::string line;
  for (const char c : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up never count as negative and pass unchanged; a tab
    // becomes \x09.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\x%02X", static_cast<unsigned>(byte));
      line += escape.data();
    } else {
      line += c;
    }
  }
  return line;
}

// Added after the escaping, which would turn it into \x0A.
std::string PrintableLine(std::string_view text) { return PrintableText(text) + '\n'; }

std::string ErrorLine(std::string_view message) { return PrintableLine(ErrorReportText(std::string(message))); }

}  // namespace quorvan
