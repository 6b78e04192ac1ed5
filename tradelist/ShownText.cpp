#include "tradelist/ShownText.h"

namespace quorvan {

// Built by appends: GCC 12 at -O3 reads "'" + std::string(...) as a copy
// that may overlap itself and stops the build.
std::string ShownText(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  std::string shown;
  shown.reserve(kLongest + 5);
  shown += '\'';
  shown.append(text.substr(0, kLongest));
  shown += text.size() <= kLongest ? "'" : "...'";
  return shown;
}

}  // namespace quorvan
