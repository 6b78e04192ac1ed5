// Prints quorvan-sim's option table, one "--name kind" line per row in the
// order of --help, for the test that holds the manual page, the completion,
// the fuzz dictionary and the README to it.

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/SimOptions.h"

namespace {

std::string_view KindName(quorvan::TOptionValueKind kind) {
  using enum quorvan::TOptionValueKind;
  switch (kind) {
    case vkNone:
      return "flag";
    case vkText:
      return "text";
    case vkChoice:
      return "choice";
    case vkFileRead:
      return "file-read";
    case vkFileWritten:
      return "file-written";
    case vkSweepAxis:
      return "sweep-axis";
  }
  return "?";
}

}  // namespace

int main() {
  for (const quorvan::TSimOption& row : quorvan::SimOptionTable()) {
    const std::string line = "--" + std::string(row.Name) + " " + std::string(KindName(row.Kind)) + "\n";
    std::fputs(line.c_str(), stdout);
  }
  return 0;
}
