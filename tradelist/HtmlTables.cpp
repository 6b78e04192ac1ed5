// TEMPORARY STUB
#include "tradelist/HtmlTables.h"
namespace quorvan {
std::vector<THtmlTable> ReadHtmlTables(std::string_view) { return {}; }
bool LooksLikeHtml(std::string_view s) { auto i = s.find_first_not_of(" \t\r\n"); return i != std::string_view::npos && s[i]=='<'; }
}
