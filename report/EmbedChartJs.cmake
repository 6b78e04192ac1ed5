# Writes OUTPUT, a C++ source that defines quorvan::ChartJsText() as the text
# of INPUT (Chart.js), byte for byte, licence comment included. The text is
# split into raw string literals of at most 16000 bytes, the length every
# compiler accepts, and checked for the sequences that would end or change
# the <script> element it is inlined into (HTML reads them in any case).
file(READ "${INPUT}" text)
string(TOLOWER "${text}" lowered)
foreach(sequence "</script" "<!--")
  string(FIND "${lowered}" "${sequence}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${INPUT} holds ${sequence} and cannot be inlined into a page")
  endif()
endforeach()
string(FIND "${text}" ")chartjs\"" delimiter)
if(NOT delimiter EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string delimiter")
endif()
string(LENGTH "${text}" length)
set(body "")
set(offset 0)
while(offset LESS length)
  string(SUBSTRING "${text}" ${offset} 16000 piece)
  string(APPEND body "    R\"chartjs(${piece})chartjs\",\n")
  math(EXPR offset "${offset} + 16000")
endwhile()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include <array>
#include <string>
#include <string_view>

#include \"report/ChartJs.h\"

namespace quorvan {

const std::string& ChartJsText() {
  static constexpr std::string_view kPieces[] = {
${body}  };
  static const std::string text = [] {
    std::string joined;
    for (const std::string_view piece : kPieces) joined += piece;
    return joined;
  }();
  return text;
}

}  // namespace quorvan
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
