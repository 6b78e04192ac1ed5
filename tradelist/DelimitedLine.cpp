#include "tradelist/DelimitedLine.h"

namespace quorvan {
namespace {

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

bool SplitDelimitedLine(std::string_view line, char delimiter, std::vector<TField>& fields) {
  fields.assign(1, TField());
  bool inQuotes = false;
  std::size_t i = 0;
  while (i < line.size()) {
    // The text up to the next character that may end it, taken whole (a
    // plain loop: find_first_of looks each byte up in the set with memchr).
    std::size_t end = i;
    while (end < line.size() && line[end] != '"' && (inQuotes || line[end] != delimiter)) ++end;
    fields.back().Text.append(line.substr(i, end - i));
    if (end == line.size()) break;
    i = end + 1;
    if (inQuotes) {
      if (i < line.size() && line[i] == '"') {
        fields.back().Text += '"';  // "" inside quotes is one quote
        ++i;
      } else {
        inQuotes = false;
      }
    } else if (line[end] == '"' && IsBlank(fields.back().Text)) {
      fields.back().Text.clear();
      fields.back().Quoted = true;
      inQuotes = true;
    } else if (line[end] == '"') {
      fields.back().Text += '"';
    } else {
      fields.emplace_back();
    }
  }
  return !inQuotes;
}

char DelimiterOf(std::string_view firstLine) {
  for (const char candidate : {'\t', ';', ','}) {
    bool inQuotes = false;
    for (const char c : firstLine) {
      if (c == '"') inQuotes = !inQuotes;
      if (!inQuotes && c == candidate) return candidate;
    }
  }
  return ',';
}

}  // namespace quorvan
