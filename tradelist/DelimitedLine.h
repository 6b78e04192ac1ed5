#pragma once
// The fields of one line of a delimited export: split at its delimiter
// outside quotes, quoted as CSV quotes ("" inside quotes is one quote).

#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

struct TField {
  std::string Text;
  // The field stood in quotes, where the delimiter cannot have cut it.
  bool Quoted = false;
};

// `line` split at `delimiter` into `fields`; false when its quotes do not
// close.
[[nodiscard]] bool SplitDelimitedLine(std::string_view line, char delimiter, std::vector<TField>& fields);

// The delimiter of a first line: a tab if it holds one outside quotes, else
// ";" if it holds one, else ","; a plain list has none, and then "," splits
// nothing. A comma comes last, since in a file split by ";" or a tab it is
// the decimal comma of its amounts ("2025-01-06;US500;12,5").
[[nodiscard]] char DelimiterOf(std::string_view firstLine);

}  // namespace quorvan
