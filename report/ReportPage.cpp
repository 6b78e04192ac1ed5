/*
 * Joins the parts of a report into one HTML document by appending them in the order in which the
 * browser must meet them. The error catcher comes first, then the chart library, the body with its
 * canvases, the data, and last the script that reads the data and draws. Title, chart ids and JSON
 * are escaped on the way in, while the body markup, the style sheet and the scripts go in
 * unchanged.
 */
#include "report/ReportPage.h"

#include "report/ChartJs.h"
#include "report/HtmlText.h"

namespace quorvan {
namespace {

// First in the head, so that an error anywhere after it, in Chart.js
// included, is recorded.
constexpr std::string_view kErrorCatcher = R"(
window.onerror = function (message, source, line) {
  var root = document.documentElement;
  var seen = root.getAttribute('data-script-errors') || '';
  root.setAttribute('data-script-errors', seen + (seen ? ' | ' : '') + message + ' (line ' + line + ')');
};
window.addEventListener('unhandledrejection', function (event) {
  window.onerror(String(event.reason), '', 0);
});
)";

}  // namespace

std::string ReportPage(const TReportPageParts& parts) {
  std::string page;
  // Reserves room for the three parts of varying size plus 64 KiB for the style sheet, the scripts
  // and the frame. It only saves reallocations; a longer page still grows as needed.
  page.reserve(ChartJsText().size() + parts.BodyHtml.size() + parts.DataJson.size() + 64 * 1024);
  // The drawn and error attributes start out empty and are filled by the scripts, so a page whose
  // scripts never ran shows expected charts but none drawn.
  page += "<!DOCTYPE html>\n<html lang=\"en\" data-charts-expected=\"";
  page += HtmlEscaped(parts.ExpectedCharts);
  page += "\" data-charts-drawn=\"\" data-script-errors=\"\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<meta name=\"generator\" content=\"Quorvan\">\n";
  page += "<title>" + HtmlEscaped(parts.Title) + "</title>\n<style>\n";
  page += ReportStyle();
  page += "</style>\n<script>";
  // Has a script element of its own: a syntax error stops the whole element it stands in, so a
  // catcher sharing one with the library could not record that error.
  page += kErrorCatcher;
  page += "</script>\n<script>\n";
  page += ChartJsText();
  page += "\n</script>\n</head>\n<body>\n";
  // Goes in as markup without escaping, so every foreign text in it must have passed through
  // HtmlEscaped before.
  page += parts.BodyHtml;
  // The JSON type keeps the browser from running the element as code. The drawing script looks it
  // up by this id, so the id here and the one in ReportScript must stay the same.
  page += "<script type=\"application/json\" id=\"quorvan-data\">";
  page += ScriptSafeJson(parts.DataJson);
  page += "</script>\n<script>\n";
  // Stands after the canvases and the data because the script runs as soon as it is parsed and
  // looks both up at once; in the head it would find neither.
  page += ReportScript();
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace quorvan
