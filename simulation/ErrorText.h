#pragma once
// The text an error report shows for a message: a "." is appended unless the
// message is empty or already ends in a character of code 0x2E or below, so
// "…zero" gets one, "…value." keeps its own, and ")" or "%" stay bare.

#include <string>

namespace quorvan {

[[nodiscard]] inline std::string ErrorReportText(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > 0x2E) {
    message += '.';
  }
  return message;
}

}  // namespace quorvan
