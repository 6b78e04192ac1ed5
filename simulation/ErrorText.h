#pragma once
// The text an error report shows for a message: a "." is appended unless the
// message is empty or already ends in a character of code 0x2E or below, so
// "…zero" gets one, "…value." keeps its own, and ")" or "%" stay bare.
// What the user typed is quoted the one way every message quotes it.

#include <string>
#include <string_view>

namespace quorvan {

[[nodiscard]] inline std::string ErrorReportText(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > 0x2E) {
    message += '.';
  }
  return message;
}

// "'5x'": a text the user gave, inside a message.
[[nodiscard]] inline std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += '\'';
  return quoted;
}

}  // namespace quorvan
