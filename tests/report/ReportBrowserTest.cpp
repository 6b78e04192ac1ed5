// Reports opened in a real browser: headless Chromium loads each page from
// its file, as a user would, and the test reads from the page itself (the
// marks its script leaves on <html>) that every chart was drawn and no
// script failed. The figures shown are checked against quorvan-sim's JSON
// of the same run, and texts from outside are checked to show as text.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "report/HtmlReport.h"
#include "tests/cli/ChildProcess.h"
#include "tests/report/Chromium.h"
#include "tests/report/ReportFixtures.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::FieldsWith;
using testing::ReadBytes;
using testing::RenderInChromium;
using testing::RootAttribute;
using testing::RunProcess;
using testing::TChildProcess;
using testing::TextAfter;
using testing::TProcessOutcome;
using testing::TProcessSetup;
using testing::TRenderedPage;
using testing::TTemporaryDirectory;
using testing::WriteBytes;
using namespace std::chrono_literals;

const std::vector<std::string> kPlainLocale = {"LC_ALL=C"};

std::set<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::set<std::string> words;
  for (std::string word; stream >> word;) words.insert(word);
  return words;
}

// Every chart the page meant to draw was drawn, and nothing failed.
void ExpectEveryChartDrawn(const TRenderedPage& page) {
  ASSERT_TRUE(page.Rendered) << page.Log;
  EXPECT_EQ(RootAttribute(page.Dom, "data-report-state"), "done") << "the drawing script ran to its end";
  EXPECT_EQ(RootAttribute(page.Dom, "data-script-errors"), "");
  const std::optional<std::string> expected = RootAttribute(page.Dom, "data-charts-expected");
  const std::optional<std::string> drawn = RootAttribute(page.Dom, "data-charts-drawn");
  ASSERT_TRUE(expected && drawn);
  EXPECT_FALSE(expected->empty());
  EXPECT_EQ(Words(*drawn), Words(*expected));
}

// "1,234.5" and "2.25%" as numbers.
double ShownNumber(const std::optional<std::string>& text) {
  EXPECT_TRUE(text.has_value());
  std::string digits;
  for (const char c : text.value_or("")) {
    if (c != ',' && c != '%') digits += c;
  }
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  EXPECT_NE(end, digits.c_str()) << *text;
  return value;
}

std::string Shown(const std::string& dom, const std::string& id) {
  return TextAfter(dom, "id=\"" + id + "\">").value_or("<missing " + id + ">");
}

// Shown with two decimals, or two significant digits below 0.1.
void ExpectShownAs(const std::string& dom, const std::string& id, double value) {
  const double shown = ShownNumber(TextAfter(dom, "id=\"" + id + "\">"));
  EXPECT_NEAR(shown, value, std::max(0.005, std::abs(value) * 0.05) + 1e-12) << id;
}

// The cells of the percentile table's row `key`, as shown.
std::vector<std::string> PercentileCells(const std::string& dom, const std::string& key) {
  std::vector<std::string> cells;
  std::size_t at = dom.find("data-row=\"" + key + "\"");
  const std::size_t end = dom.find("</tr>", at);
  while (at != std::string::npos && (at = dom.find("<td>", at)) < end) {
    at += 4;
    cells.push_back(dom.substr(at, dom.find("</td>", at) - at));
  }
  return cells;
}

// Each row of the table is the JSON's row of the same name, p1 to p99, and
// the table has no other row.
void ExpectPercentileTableShowsTheJson(const std::string& dom, const nlohmann::json& percentiles) {
  EXPECT_EQ(percentiles["percents"], nlohmann::json({1, 5, 10, 25, 50, 75, 90, 95, 99}));
  std::size_t rows = 0;
  for (const auto& [key, values] : percentiles.items()) {
    if (key == "percents") continue;
    ++rows;
    const std::vector<std::string> cells = PercentileCells(dom, key);
    ASSERT_EQ(cells.size(), values.size()) << key;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (values[i].is_null()) {
        EXPECT_EQ(cells[i], "-") << key << " p" << percentiles["percents"][i];
      } else {
        const double value = values[i].get<double>();
        EXPECT_NEAR(ShownNumber(cells[i]), value, 0.005 + std::abs(value) * 1e-12) << key << " " << cells[i];
      }
    }
  }
  std::size_t shownRows = 0;
  for (std::size_t at = dom.find("data-row=\""); at != std::string::npos; at = dom.find("data-row=\"", at + 1)) {
    ++shownRows;
  }
  EXPECT_EQ(shownRows, rows);
}

// What the user reads in the page is what quorvan-sim's JSON says of the
// same run.
void ExpectPageShowsTheJson(const std::string& dom, const nlohmann::json& json) {
  EXPECT_EQ(Shown(dom, "risk-of-ruin"), json["risk_of_ruin"]);
  EXPECT_EQ(Shown(dom, "balance"), json["balance"]);
  EXPECT_EQ(Shown(dom, "return"), json["return"]);
  EXPECT_EQ(Shown(dom, "profit-per-trade"), json["profit_per_trade"]);
  EXPECT_EQ(Shown(dom, "sizing"), json["sizing"]);
  EXPECT_EQ(ShownNumber(TextAfter(dom, "id=\"seed\">")), json["seed"].get<double>());
  EXPECT_EQ(ShownNumber(TextAfter(dom, "id=\"runs-requested\">")), json["runs_requested"].get<double>());
  EXPECT_EQ(ShownNumber(TextAfter(dom, "id=\"runs-completed\">")), json["runs_completed"].get<double>());
  EXPECT_EQ(Shown(dom, "stopped-flag"), json["stopped"].get<bool>() ? "yes, by the user" : "no");
  EXPECT_EQ(TextAfter(dom, "id=\"stopped\">").has_value(), json["stopped"].get<bool>()) << "the banner";

  if (json.contains("trade_list")) {
    EXPECT_EQ(Shown(dom, "trade-list-file"), json["trade_list"]["file"]);
  }
  if (json.contains("goal")) ExpectShownAs(dom, "goal-reached", json["goal"]["reached"]);
  const nlohmann::json& statistics = json["statistics"];
  if (json["ruined_runs"].get<int>() > 0) {
    EXPECT_EQ(ShownNumber(TextAfter(dom, "id=\"ruined-above-deposit\">")),
              statistics["ruined_at_or_above_deposit"].get<double>());
  }
  ExpectShownAs(dom, "interval-low", statistics["risk_of_ruin_interval"][0]);
  ExpectShownAs(dom, "interval-high", statistics["risk_of_ruin_interval"][1]);
  ExpectShownAs(dom, "ending-mean", statistics["ending_balance"]["mean"]);
  ExpectShownAs(dom, "ending-median", statistics["ending_balance"]["median"]);
  ExpectShownAs(dom, "below-deposit", statistics["ending_balance"]["below_deposit"]);
  const nlohmann::json& risk = statistics["trade_risk"];
  if (!risk["first_trade_percent"].is_null()) {
    const std::string text = Shown(dom, "risk-per-trade");
    const std::string lead = "the first trade risks ";
    ASSERT_TRUE(text.starts_with(lead)) << text;
    EXPECT_NEAR(std::strtod(text.c_str() + lead.size(), nullptr), risk["first_trade_percent"].get<double>(),
                0.005 + 1e-12)
        << text;
  }
  ExpectPercentileTableShowsTheJson(dom, statistics["percentiles"]);
  // A trade list's own entries are drawn: the chart is expected (and so
  // checked drawn) exactly with a list.
  const std::string expected = RootAttribute(dom, "data-charts-expected").value_or("");
  EXPECT_EQ(Words(expected).contains("chart-list"), json.contains("trade_list")) << expected;
  if (json.contains("trade_list")) {
    // Its bars hold every entry once, from the largest loss to the largest win.
    const std::optional<std::string> data = TextAfter(dom, "id=\"quorvan-data\">");
    ASSERT_TRUE(data);
    const nlohmann::json list = nlohmann::json::parse(*data).at("list");
    double entries = 0;
    for (const auto& count : list["counts"]) entries += count.get<double>();
    EXPECT_EQ(entries, json["trade_list"]["trades"].get<double>());
    const double start = list["start"].get<double>();
    const double end = start + list["width"].get<double>() * static_cast<double>(list["counts"].size());
    EXPECT_LE(start, statistics["trade_list"]["largest_loss"].get<double>());
    EXPECT_GT(end, statistics["trade_list"]["largest_win"].get<double>());
  }
  if (statistics["exact_risk_of_ruin"].is_null()) {
    EXPECT_EQ(Shown(dom, "exact-risk"), "not computed: " + statistics["exact_risk_of_ruin_reason"].get<std::string>());
  } else {
    ExpectShownAs(dom, "exact-risk", statistics["exact_risk_of_ruin"]);
  }
}

struct TSimCase {
  const char* Name;
  std::vector<std::string> Arguments;
  // Whether the run has ruined runs, so that the case shows what it is for.
  bool SomeRuined;
};

const TSimCase kSimCases[] = {
    {"SizingNone", {"--sizing", "none", "--max-drawdown", "10", "--runs", "2000", "--seed", "7"}, true},
    {"SizingSimpleWithRuins", {"--sizing", "simple", "--runs", "2000", "--seed", "1"}, true},
    {"SizingAutomatic", {"--sizing", "automatic", "--runs", "2000", "--seed", "7"}, true},
    {"WithoutAnyRuin", {"--perc-wins", "100", "--runs", "500", "--seed", "7"}, false},
    {"TradeListWithADepositRuleAndAGoal",
     {"--trade-list", QUORVAN_EXAMPLES "/trades.csv", "--ruin", "deposit", "--goal", "50", "--sizing", "simple",
      "--runs", "1000", "--seed", "1"},
     true},
    {"ManyTradesAndSpaceAndHexTexts",
     {"--trades", "30000", "--perc-wins", "30", "--runs", "100", "--deposit", "  $BB8", "--seed", "2"},
     true},
};

void PrintTo(const TSimCase& c, std::ostream* out) { *out << c.Name; }

class ReportInBrowser : public ::testing::TestWithParam<TSimCase> {};

TEST_P(ReportInBrowser, EveryChartIsDrawnAndTheFiguresAreTheRunsOwn) {
  const TTemporaryDirectory directory;
  const auto page = directory / "report.html";
  std::vector<std::string> arguments = GetParam().Arguments;
  arguments.insert(arguments.end(), {"--json", "--details", "--report", page.string()});
  const TProcessOutcome outcome = RunProcess(QUORVAN_SIM_PATH, TProcessSetup{arguments, kPlainLocale, std::nullopt});
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  const nlohmann::json json = nlohmann::json::parse(outcome.Out);
  EXPECT_EQ(json["ruined_runs"].get<int>() > 0, GetParam().SomeRuined);

  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  ExpectPageShowsTheJson(rendered.Dom, json);
}

INSTANTIATE_TEST_SUITE_P(Runs, ReportInBrowser, ::testing::ValuesIn(kSimCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(ReportInBrowser, AStoppedRunShowsWhatWasCarriedOut) {
  const TTemporaryDirectory directory;
  const auto page = directory / "report.html";
  TChildProcess child(QUORVAN_SIM_PATH,
                      TProcessSetup{{"--progress", "--json", "--details", "--runs", "1000", "--trades", "1000000",
                                     "--max-drawdown", "100", "--seed", "11", "--report", page.string()},
                                    kPlainLocale,
                                    std::nullopt});
  ASSERT_TRUE(child.WaitForStderr(1, 30s));
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(120s);
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  const nlohmann::json json = nlohmann::json::parse(outcome.Out);
  ASSERT_TRUE(json["stopped"].get<bool>());

  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  ExpectPageShowsTheJson(rendered.Dom, json);
}

// The page with a script of the test's own after the report's, which
// writes on <html> the tick labels of every axis as drawn
// (data-ticks-CANVAS-AXIS, joined by "|") and where the fan's median line
// ends (data-median-end: trade, balance and the axis's last trade).
TRenderedPage RenderWithAxesRead(const std::filesystem::path& page) {
  static constexpr std::string_view kReader = R"(<script>
(function () {
  var root = document.documentElement;
  document.querySelectorAll('canvas').forEach(function (canvas) {
    var chart = Chart.getChart(canvas);
    if (!chart) return;
    Object.keys(chart.scales).forEach(function (key) {
      var labels = chart.scales[key].ticks.map(function (tick) { return tick.label; });
      root.setAttribute('data-ticks-' + canvas.id + '-' + key, labels.join('|'));
    });
    chart.data.datasets.forEach(function (set) {
      if (set.label !== 'Median' || set.data.length === 0) return;
      var end = set.data[set.data.length - 1];
      root.setAttribute('data-median-end', end.x + ',' + end.y + ',' + chart.scales.x.max);
    });
  });
})();
</script>
</body>)";
  std::string html = ReadBytes(page);
  const std::size_t body = html.rfind("</body>");
  EXPECT_NE(body, std::string::npos);
  html.replace(body, std::string_view("</body>").size(), kReader);
  const auto read = page.parent_path() / ("read-" + page.filename().string());
  WriteBytes(read, html);
  return RenderInChromium(read);
}

std::vector<std::string> TickLabels(const TRenderedPage& page, const std::string& canvas, const std::string& axis) {
  const std::optional<std::string> joined = RootAttribute(page.Dom, "data-ticks-" + canvas + "-" + axis);
  EXPECT_TRUE(joined.has_value()) << canvas << " " << axis;
  std::vector<std::string> labels;
  std::istringstream stream(joined.value_or(""));
  for (std::string label; std::getline(stream, label, '|');) labels.push_back(label);
  return labels;
}

struct TAxesCase {
  const char* Name;
  std::vector<std::string> Arguments;
  // Axes of whole numbers (trade numbers, runs), as canvas and axis.
  std::vector<std::pair<std::string, std::string>> Whole;
  // Labels an axis must show exactly, when the case is about them.
  std::vector<std::pair<std::string, std::string>> ExactAxis;
  std::vector<std::string> Exact;
};

void PrintTo(const TAxesCase& c, std::ostream* out) { *out << c.Name; }

const std::vector<std::pair<std::string, std::string>> kRunAxes = {
    {"chart-fan", "x"},      {"chart-fan", "y"},      {"chart-ending", "x"}, {"chart-ending", "y"},
    {"chart-drawdown", "x"}, {"chart-drawdown", "y"}, {"chart-ruin", "x"},   {"chart-ruin", "y"}};
const std::vector<std::pair<std::string, std::string>> kRunWholeAxes = {
    {"chart-fan", "x"}, {"chart-ending", "y"}, {"chart-drawdown", "y"}, {"chart-ruin", "x"}};
const std::vector<std::pair<std::string, std::string>> kSweepAxes = {
    {"chart-sweep-risk", "x"}, {"chart-sweep-risk", "y"}, {"chart-sweep-balance", "x"}, {"chart-sweep-balance", "y"}};

const TAxesCase kAxesCases[] = {
    // Five trades on an axis a tick every half trade would fill.
    {"FiveTrades",
     {"--trades", "5", "--runs", "100", "--seed", "3"},
     kRunWholeAxes,
     {{"chart-fan", "x"}},
     {"0", "1", "2", "3", "4", "5"}},
    {"OneTrade", {"--trades", "1", "--runs", "100", "--seed", "3"}, kRunWholeAxes, {{"chart-ruin", "x"}}, {"0", "1"}},
    // One value: shown once, not among made-up neighbours; the median's
    // flat line gets labels with the decimals that tell them apart.
    {"OneValueSweep",
     {"--runs", "100", "--seed", "4", "--sweep", "runs=500"},
     {},
     {{"chart-sweep-risk", "x"}, {"chart-sweep-balance", "x"}},
     {"500"}},
    {"ThreeValueSweepOfTrades",
     {"--runs", "100", "--seed", "4", "--sweep", "trades=1:3:1"},
     {{"chart-sweep-risk", "x"}, {"chart-sweep-balance", "x"}},
     {},
     {}},
};

class AxesInBrowser : public ::testing::TestWithParam<TAxesCase> {};

TEST_P(AxesInBrowser, TickLabelsNeverRepeatAndWholeNumberAxesHaveWholeTicks) {
  const TAxesCase& c = GetParam();
  const TTemporaryDirectory directory;
  const auto page = directory / "report.html";
  std::vector<std::string> arguments = c.Arguments;
  arguments.insert(arguments.end(), {"--no-progress", "--report", page.string()});
  const TProcessOutcome outcome = RunProcess(QUORVAN_SIM_PATH, TProcessSetup{arguments, kPlainLocale, std::nullopt});
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;

  const TRenderedPage rendered = RenderWithAxesRead(page);
  ExpectEveryChartDrawn(rendered);
  const bool sweep = std::ranges::find(c.Arguments, "--sweep") != c.Arguments.end();
  for (const auto& [canvas, axis] : sweep ? kSweepAxes : kRunAxes) {
    const std::vector<std::string> labels = TickLabels(rendered, canvas, axis);
    EXPECT_FALSE(labels.empty()) << canvas << " " << axis;
    const std::set<std::string> distinct(labels.begin(), labels.end());
    EXPECT_EQ(distinct.size(), labels.size()) << canvas << " " << axis << ": " << ::testing::PrintToString(labels);
  }
  for (const auto& [canvas, axis] : c.Whole) {
    for (const std::string& label : TickLabels(rendered, canvas, axis)) {
      EXPECT_EQ(label.find_first_not_of("-0123456789,"), std::string::npos) << canvas << " " << axis << ": " << label;
    }
  }
  for (const auto& [canvas, axis] : c.ExactAxis) {
    EXPECT_EQ(TickLabels(rendered, canvas, axis), c.Exact) << canvas << " " << axis;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, AxesInBrowser, ::testing::ValuesIn(kAxesCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(ReportInBrowser, EveryRunRuinedBeforeTheFansFirstTradeNumberEndsTheMedianWhereTheRunsEnded) {
  // A stride of 100 trades; every run loses 25 a trade and is ruined at
  // trade 37 with 2,075.
  const TTemporaryDirectory directory;
  const auto page = directory / "report.html";
  const TProcessOutcome outcome =
      RunProcess(QUORVAN_SIM_PATH, TProcessSetup{{"--trades", "1000000", "--perc-wins", "0", "--runs", "100", "--seed",
                                                  "1", "--json", "--report", page.string()},
                                                 kPlainLocale,
                                                 std::nullopt});
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  ASSERT_EQ(nlohmann::json::parse(outcome.Out)["balance"], "2075");

  const TRenderedPage rendered = RenderWithAxesRead(page);
  ExpectEveryChartDrawn(rendered);
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-median-end"), "37,2075,37");
  EXPECT_EQ(TickLabels(rendered, "chart-fan", "x").back(), "37");
}

// A text a script would run, and what it would do to the page.
const std::string kInjection = "</script><script>document.documentElement.dataset.injected='1'</script>";
const std::string kMarkup = "<img src=x onerror=\"document.documentElement.dataset.injected='2'\">";

TEST(ReportInBrowser, InputTextsShowAsTextAndNeverRun) {
  TTextFieldStore shown;
  shown.SetText(TControl::DepositEdit, kInjection);
  shown.SetText(TControl::AvgProfitEdit, kMarkup);
  shown.SetText(TControl::PercWinsEdit, "<!--<script>");
  const testing::TRunReportFixture run(FieldsWith({{TControl::NumRunsEdit, "300"}}), TSizingMode::smSimple, 4, -1,
                                       &shown);
  const TTemporaryDirectory directory;
  const auto page = directory / "report.html";
  WriteBytes(page, RunReportHtml(run.Report()));

  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-injected"), std::nullopt);
  EXPECT_EQ(TextAfter(rendered.Dom, "data-option=\"deposit\">"), kInjection);
  EXPECT_EQ(TextAfter(rendered.Dom, "data-option=\"avg-profit\">"), kMarkup);
  EXPECT_EQ(TextAfter(rendered.Dom, "data-option=\"perc-wins\">"), "<!--<script>");
}

// quorvan-sim's sweep with --json and --report; the JSON of its points.
nlohmann::json SweepWithReport(std::vector<std::string> arguments, const std::filesystem::path& page, int exitCode) {
  arguments.insert(arguments.end(), {"--json", "--no-progress", "--report", page.string()});
  const TProcessOutcome outcome = RunProcess(QUORVAN_SIM_PATH, TProcessSetup{arguments, kPlainLocale, std::nullopt});
  EXPECT_EQ(outcome.ExitCode, exitCode) << outcome.Err;
  return nlohmann::json::parse(outcome.Out)["points"];
}

// The text a point shows: its risk of ruin, or why it has none.
std::string PointText(const nlohmann::json& point) {
  if (point["status"] == "done") return point["result"]["risk_of_ruin"];
  if (point["status"] == "error") return point["error"];
  return "not run";
}

TEST(ReportInBrowser, OneParameterSweepWithPointsThatFail) {
  const TTemporaryDirectory directory;
  const auto page = directory / "sweep.html";
  const nlohmann::json points = SweepWithReport({"--sizing", "simple", "--runs", "400", "--trades", "200", "--seed",
                                                 "9", "--sweep", "per-lot=250,500,1000,0," + kInjection + ",4000"},
                                                page, 1);
  ASSERT_EQ(points.size(), 6U);
  EXPECT_EQ(points[3]["status"], "error") << "a lot per zero divides by zero";
  EXPECT_EQ(points[4]["status"], "error") << "no number";
  EXPECT_NE(points[4]["error"].get<std::string>().find(kInjection), std::string::npos) << "the error quotes it";

  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-injected"), std::nullopt);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string row = "id=\"point-" + std::to_string(i) + "\"><td class=\"field-text\">";
    EXPECT_EQ(TextAfter(rendered.Dom, row), points[i]["inputs"]["per-lot"]) << i;
    const std::size_t at = rendered.Dom.find(row);
    ASSERT_NE(at, std::string::npos);
    const bool done = points[i]["status"] == "done";
    EXPECT_EQ(TextAfter(rendered.Dom.substr(at), done ? "class=\"number risk\">" : "class=\"failed\">"),
              PointText(points[i]))
        << i;
  }
}

// With a goal, each point's row shows the share that reached it with its
// interval and the share ruined first, as the JSON of the point has them.
TEST(ReportInBrowser, ASweepWithAGoalShowsEachPointsPassRate) {
  const TTemporaryDirectory directory;
  const auto page = directory / "sweep.html";
  const nlohmann::json points = SweepWithReport(
      {"--runs", "400", "--seed", "3", "--goal", "40", "--max-drawdown", "20", "--sweep", "perc-wins=36,40,44"}, page,
      0);
  ASSERT_EQ(points.size(), 3U);
  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::size_t at = rendered.Dom.find("id=\"point-" + std::to_string(i) + "\"");
    ASSERT_NE(at, std::string::npos);
    const std::string row = rendered.Dom.substr(at);
    const nlohmann::json& goal = points[i]["result"]["goal"];
    const std::string reached = TextAfter(row, "class=\"number goal-reached\">").value_or("");
    EXPECT_NEAR(ShownNumber(reached), goal["reached"].get<double>(), 0.005 + 1e-12) << reached;
    const std::string low = reached.substr(reached.find('(') + 1);
    EXPECT_NEAR(ShownNumber(low), goal["reached_interval"][0].get<double>(), 0.005 + 1e-12) << reached;
    EXPECT_NEAR(ShownNumber(TextAfter(row, "class=\"number goal-ruined-first\">")), goal["ruined_first"].get<double>(),
                0.005 + 1e-12);
  }
}

TEST(ReportInBrowser, TwoParameterGridColouredByRiskWithTheNumberInEachCell) {
  const TTemporaryDirectory directory;
  const auto page = directory / "grid.html";
  const nlohmann::json points = SweepWithReport({"--runs", "300", "--trades", "200", "--seed", "5", "--sweep",
                                                 "perc-wins=40:60:10", "--sweep", "avg-profit=35:75:20"},
                                                page, 0);
  ASSERT_EQ(points.size(), 9U);

  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  const std::size_t grid = rendered.Dom.find("id=\"risk-grid\"");
  ASSERT_NE(grid, std::string::npos);
  // Row by row, the first swept option slowest, as the points come.
  std::string rest = rendered.Dom.substr(grid);
  for (const nlohmann::json& point : points) {
    const std::size_t cell = rest.find("<td class=\"cell\" style=\"background:");
    ASSERT_NE(cell, std::string::npos);
    rest = rest.substr(cell);
    EXPECT_EQ(TextAfter(rest, "\">"), PointText(point)) << point["inputs"].dump();
    rest = rest.substr(1);
  }
}

TEST(ReportInBrowser, ASweepWhosePointsAllFailSaysSoAndShowsItsTextsAsText) {
  const TTemporaryDirectory directory;
  const auto page = directory / "failed.html";
  const nlohmann::json points =
      SweepWithReport({"--deposit", kMarkup, "--runs", "100", "--seed", "3", "--sweep", "per-lot=500,1000"}, page, 1);
  ASSERT_EQ(points.size(), 2U);

  const TRenderedPage rendered = RenderInChromium(page);
  ASSERT_TRUE(rendered.Rendered) << rendered.Log;
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-report-state"), "done");
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-script-errors"), "");
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-charts-expected"), "") << "no point to draw";
  EXPECT_TRUE(TextAfter(rendered.Dom, "id=\"nothing-ran\">").has_value());
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-injected"), std::nullopt);
  EXPECT_EQ(TextAfter(rendered.Dom, "data-option=\"deposit\">"), kMarkup);
  EXPECT_EQ(TextAfter(rendered.Dom, "class=\"failed\">"), PointText(points[0]));
}

}  // namespace
}  // namespace quorvan
