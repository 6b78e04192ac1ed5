#pragma once
// The noun after a count in the number the count takes: "1 trade",
// "2 trades", "0 trades".

#include <cstdint>
#include <string_view>

namespace quorvan {

[[nodiscard]] constexpr std::string_view CountNoun(std::int64_t count, std::string_view singular,
                                                   std::string_view plural) {
  return count == 1 || count == -1 ? singular : plural;
}

}  // namespace quorvan
