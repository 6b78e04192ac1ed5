#include "tradelist/DelimitedLine.h"

namespace quorvan {
namespace {

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

bool SplitDelimitedLine(std::string_view line, char delimiter, std::vector<TField>& fields) {
  fields.assign(1, TField());
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c != '"') {
        fields.back().Text += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back().Text += '"';
        ++i;
      } else {
        inQuotes = false;
      }
    } else if (c == '"' && IsBlank(fields.back().Text)) {
      fields.back().Text.clear();
      fields.back().Quoted = true;
      inQuotes = true;
    } else if (c == delimiter) {
      fields.emplace_back();
    } else {
      fields.back().Text += c;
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
