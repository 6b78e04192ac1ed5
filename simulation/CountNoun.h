#pragma once
// The noun after a count in the number the count takes: "1 trade",
// "2 trades", "0 trades".

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvan {

[[nodiscard]] constexpr std::string_view CountNoun(std::int64_t count, std::string_view singular,
                                                   std::string_view plural) {
  return count == 1 || count == -1 ? singular : plural;
}

// "1 trade", "1,000 trades": the count as `countText` writes it, then its
// noun.
[[nodiscard]] inline std::string Counted(std::int64_t count, std::string_view countText, std::string_view singular,
                                         std::string_view plural) {
  std::string text(countText);
  text += ' ';
  text += CountNoun(count, singular, plural);
  return text;
}

// "1 lot", "3 lots".
[[nodiscard]] inline std::string LotsText(std::int32_t lots, std::string_view lotsText) {
  return Counted(lots, lotsText, "lot", "lots");
}

}  // namespace quorvan
