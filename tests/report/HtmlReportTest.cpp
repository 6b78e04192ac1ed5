// The report page as text: Chart.js inlined as Debian ships it, the page's
// own scripts the only ones whatever the inputs hold, and the shape checks
// of a sweep. How the page looks and runs is the browser test's part.

#include "report/HtmlReport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "report/ChartJs.h"
#include "tests/report/ReportFixtures.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::FieldsWith;
using testing::TRunReportFixture;

// Counts matches that do not overlap. `part` must not be empty: the search moves on by its length
// and would otherwise stay in place for ever.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Compares the embedded text with the file the build names, so any change to the bytes on the way
// in shows up, including a lost licence comment.
TEST(ChartJs, InlinedByteForByteWithItsLicence) {
  EXPECT_EQ(ChartJsText(), testing::ReadBytes(QUORVAN_CHARTJS_FILE));
  EXPECT_TRUE(ChartJsText().starts_with("/*!")) << "the licence comment comes first";
}

TEST(ChartIndices, EvenlySpacedWithTheFirstAndTheLast) {
  EXPECT_TRUE(ChartIndices(0).empty());
  EXPECT_EQ(ChartIndices(1), std::vector<std::size_t>{0});
  EXPECT_EQ(ChartIndices(kChartPoints).size(), kChartPoints) << "every point while they fit";
  // One point more than twice the limit: a stride of two would give kChartPoints + 1 indices, so
  // the stride has to round up to three. With a limit of 100 the indices would run 0, 3, ... 198,
  // and 200 is then added as the last point. The expected 2 * kChartPoints - 2 is a multiple of
  // three only when kChartPoints leaves a remainder of one, so a new limit may need new numbers
  // here.
  const std::vector<std::size_t> odd = ChartIndices(2 * kChartPoints + 1);
  EXPECT_EQ(odd[1], 3U) << "a stride of three";
  EXPECT_EQ(odd[odd.size() - 2], 2 * kChartPoints - 2) << "the last of the stride";
  EXPECT_EQ(odd.back(), 2 * kChartPoints) << "then the last point itself";
  const std::vector<std::size_t> many = ChartIndices(1000001);
  // The one above the limit is the last point, added when the stride does not land on it.
  EXPECT_LE(many.size(), kChartPoints + 1);
  EXPECT_EQ(many.back(), 1000000U);
}

// The hostile text goes in through `shown`, while the run takes its own inputs from FieldsWith, so
// the simulation still has usable numbers and a full page is built. Counting the tags catches an
// added script wherever in the page it might land.
TEST(HtmlReport, TheInputsCannotAddAScript) {
  const std::string hostile = "</script><script>document.documentElement.dataset.injected='1'</script>";
  TTextFieldStore shown;
  shown.SetText(TControl::DepositEdit, hostile);
  shown.SetText(TControl::AvgProfitEdit, "<!--<script>");
  const TRunReportFixture run(FieldsWith({{TControl::NumRunsEdit, "200"}}), TSizingMode::smNone, 3, -1, &shown);
  const std::string page = RunReportHtml(run.Report());
  // The error catcher, Chart.js, the data and the drawing script.
  EXPECT_EQ(Occurrences(page, "<script"), 4U);
  EXPECT_EQ(Occurrences(page, "</script"), 4U);
  // Inside a script, "<!--" followed by "<script" makes an HTML parser read past the next closing
  // tag, so this text could break the page without adding a script of its own.
  EXPECT_EQ(Occurrences(page, "<!--"), 0U);
  // The input must still be shown, as escaped text; dropping it would satisfy the counts above
  // too.
  EXPECT_NE(page.find("&lt;/script&gt;&lt;script&gt;document.documentElement.dataset.injected=&#39;1&#39;"),
            std::string::npos);
  for (const char* canvas : {"chart-fan", "chart-ending", "chart-drawdown", "chart-ruin"}) {
    EXPECT_NE(page.find("<canvas id=\"" + std::string(canvas) + "\""), std::string::npos) << canvas;
  }
}

// How the list was read shows line by line under the list's facts, as
// text: a header of the user's file may hold anything.
TEST(HtmlReport, TheTradeListsReadNotesShowAsTextBelowIt) {
  const TRunReportFixture run(FieldsWith({{TControl::NumRunsEdit, "200"}}), TSizingMode::smNone, 3);
  TRunReport report = run.Report();
  report.Setting.TradeList = TReportTradeList{"trades.csv", 305, 1, std::nullopt, {}, {}};
  EXPECT_EQ(RunReportHtml(report).find("trade-list-read"), std::string::npos) << "no notes, no fact";

  // The first note carries quotes and a tag, the second is plain, so both the escaping and the
  // order of the lines are checked.
  report.Setting.TradeList->ReadNotes = {"Amount per trade: 'Profit' + '<img src=x>'",
                                         "Decimal mark: comma (found in the amounts)"};
  const std::string page = RunReportHtml(report);
  // Matched as one piece, so the notes must follow each other in order with nothing between them.
  EXPECT_NE(page.find("<dt>Read from the file</dt><dd id=\"trade-list-read\"><ul class=\"read-notes\">"
                      "<li>Amount per trade: &#39;Profit&#39; + &#39;&lt;img src=x&gt;&#39;</li>"
                      "<li>Decimal mark: comma (found in the amounts)</li></ul></dd>"),
            std::string::npos);
  // If the list's own fact were missing, find would give npos, the largest value, and this would
  // fail as well.
  EXPECT_LT(page.find("id=\"trade-list\""), page.find("id=\"trade-list-read\"")) << "after the list's own fact";
}

// A page whose profit per trade reads "15,5" cannot group its own
// thousands by ',' as well: "4,029.37" beside it would read as two forms of
// one mark.
TEST(HtmlReport, ThousandsAreNotGroupedByTheDecimalMarkOfTheResults) {
  // The larger deposit is there to bring the mean ending balance into the thousands; a mean below
  // 1000 would have no group mark to look at.
  const TRunReportFixture run(FieldsWith({{TControl::NumRunsEdit, "200"}, {TControl::DepositEdit, "30000"}}),
                              TSizingMode::smNone, 3);
  // Cuts out the text of the mean alone, since commas occur all over the rest of the page. The
  // span has to be in the page for the result to mean anything.
  const auto endingMean = [](const std::string& page) {
    const std::string open = "<span id=\"ending-mean\">";
    const std::size_t from = page.find(open) + open.size();
    return page.substr(from, page.find("</span>", from) - from);
  };
  TRunReport comma = run.Report();
  comma.Setting.DecimalMark = ',';
  const std::string commaPage = RunReportHtml(comma);
  EXPECT_EQ(endingMean(commaPage).find(','), std::string::npos) << endingMean(commaPage);
  EXPECT_NE(endingMean(commaPage).find("\u202F"), std::string::npos) << "grouped by a narrow no-break space";
  EXPECT_NE(commaPage.find("\"groupMark\":\"\u202F\""), std::string::npos) << "and the charts' labels the same";

  // The decimal mark was changed only in the copy `comma`, so this report still has the fixture's
  // own setting.
  const std::string pointPage = RunReportHtml(run.Report());
  EXPECT_NE(endingMean(pointPage).find(','), std::string::npos) << "a decimal point keeps the comma grouping";
  EXPECT_NE(pointPage.find("\"groupMark\":\",\""), std::string::npos);
}

// The same single point, with one value, is kept throughout and only the parameter names change,
// so each throw comes from the number of names: none, three, then two against one value. The last
// case matches one name to one value and must pass even though the point has no result.
TEST(HtmlReport, ASweepHasOneOrTwoParametersAndAValueOfEachAtEveryPoint) {
  TSweepReport sweep;
  sweep.Points.push_back({{"1000"}, std::nullopt, "not run"});
  EXPECT_THROW(static_cast<void>(SweepReportHtml(sweep)), std::invalid_argument) << "no parameter";
  sweep.Parameters = {"One mini-lot per", "% wins", "Avg loss"};
  EXPECT_THROW(static_cast<void>(SweepReportHtml(sweep)), std::invalid_argument) << "three parameters";
  sweep.Parameters = {"One mini-lot per", "% wins"};
  EXPECT_THROW(static_cast<void>(SweepReportHtml(sweep)), std::invalid_argument) << "a value missing";
  sweep.Parameters = {"One mini-lot per"};
  EXPECT_NO_THROW(static_cast<void>(SweepReportHtml(sweep))) << "every point not run is still a page";
}

}  // namespace
}  // namespace quorvan
