#pragma once
// A field's text as the reader compares it: without the blanks around it,
// and in lower case, since exports write their names and kinds in any case.

#include <cctype>
#include <string>
#include <string_view>

namespace quorvan {

[[nodiscard]] inline std::string_view TrimmedBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

[[nodiscard]] inline std::string LowerCase(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace quorvan
