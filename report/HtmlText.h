#pragma once
// Texts put into a report page: anything the report did not write itself is
// escaped here.

#include <string>
#include <string_view>

namespace quorvan {

// Text for an HTML element or a quoted attribute: & < > " ' as character
// references, so markup in the text shows as text. Well-formed UTF-8
// characters pass as they are, each byte that belongs to none shows as
// U+FFFD, control characters as their visible pictures (U+2400 on), so the
// page is valid UTF-8 whatever the text holds.
[[nodiscard]] std::string HtmlEscaped(std::string_view text);

// A JSON text made safe inside a <script> element: < > & written as \u003c,
// \u003e and \u0026, which JSON reads back as the same characters, so that
// no "</script>" or "<!--" in a string can end or change the element.
[[nodiscard]] std::string ScriptSafeJson(std::string_view json);

}  // namespace quorvan
