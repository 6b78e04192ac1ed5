#pragma once
// The frame every report page shares: the head with its style sheet, the
// catcher of script errors and Chart.js, then the body, the page's data and
// the script that draws the charts. The script records into the <html>
// element each chart it has drawn (data-charts-drawn, by canvas id) and any
// script error (data-script-errors), so that a test can read from the page
// itself whether everything was drawn.

#include <string>
#include <string_view>

namespace quorvan {

struct TReportPageParts {
  // Plain text, escaped here.
  std::string Title;
  // Markup written by the report itself, texts already escaped.
  std::string BodyHtml;
  // A JSON text for the script, made safe here.
  std::string DataJson;
  // The canvas ids the script is to draw, separated by spaces.
  std::string ExpectedCharts;
};

[[nodiscard]] std::string ReportPage(const TReportPageParts& parts);

// The page's style sheet and script.
[[nodiscard]] std::string_view ReportStyle();
[[nodiscard]] std::string_view ReportScript();

}  // namespace quorvan
