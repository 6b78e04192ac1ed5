#pragma once
// The characters that no input field may hold. Each field's text is one line
// of Quorvan.cfg, and at the next load a line feed would end the line early,
// a carriage return would vanish, a Ctrl-Z would end the whole file and a NUL
// would cut the line short: every later field would shift or be lost. Typing
// cannot produce them (the key filter passes only digits and backspace); text
// that reaches a field in any other way loses them.

#include <algorithm>
#include <string>
#include <string_view>

namespace quorvan {

[[nodiscard]] constexpr bool IsLineBreakingCharacter(char c) {
  return c == '\n' || c == '\r' || c == '\x1A' || c == '\0';
}

// `text` without its line-breaking characters; every other byte stays.
[[nodiscard]] inline std::string WithoutLineBreakingCharacters(std::string_view text) {
  std::string kept(text);
  std::erase_if(kept, IsLineBreakingCharacter);
  return kept;
}

}  // namespace quorvan
