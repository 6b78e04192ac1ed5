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
#include "report/RiskSteps.h"
#include "tests/cli/ChildProcess.h"
#include "tests/report/Chromium.h"
#include "tests/report/ReportFixtures.h"
#include "tests/support/TemporaryDirectory.h"
#include "texts/PercentText.h"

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

// Runs quorvan-sim as a child process that writes both a report page and JSON, renders the page in
// Chromium and compares the resulting DOM with that JSON. Texts and marks are read straight from
// the DOM; what is only painted on a canvas is reached through RenderWithAxesRead, which copies
// the chart objects into attributes first. Tests that expect charts call ExpectEveryChartDrawn
// before they look at details, so a script that failed is reported as such. Each test works in a
// temporary directory of its own, and fixed seeds keep the figures repeatable.
const std::vector<std::string> kPlainLocale = {"LC_ALL=C"};

// Splits at white space into a set, so neither order nor repetition counts: "b a b" equals "a b".
// An empty text gives an empty set.
std::set<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::set<std::string> words;
  for (std::string word; stream >> word;) words.insert(word);
  return words;
}

// Every chart the page meant to draw was drawn, and nothing failed.
void ExpectEveryChartDrawn(const TRenderedPage& page) {
  // A fatal assertion leaves only this helper, not the test that called it. Without a rendered
  // page there are no marks to read, so the browser's log is the useful thing to show.
  ASSERT_TRUE(page.Rendered) << page.Log;
  EXPECT_EQ(RootAttribute(page.Dom, "data-report-state"), "done") << "the drawing script ran to its end";
  // The attribute has to be there and be empty. An absent one is nullopt, which does not equal "",
  // so a page whose script never set the mark fails here too.
  EXPECT_EQ(RootAttribute(page.Dom, "data-script-errors"), "");
  const std::optional<std::string> expected = RootAttribute(page.Dom, "data-charts-expected");
  const std::optional<std::string> drawn = RootAttribute(page.Dom, "data-charts-drawn");
  ASSERT_TRUE(expected && drawn);
  // Two empty lists would compare equal below, and a page that meant to draw nothing would pass. A
  // page that rightly has no charts therefore needs its own checks, as the sweep whose points all
  // fail has.
  EXPECT_FALSE(expected->empty());
  EXPECT_EQ(Words(*drawn), Words(*expected));
}

// "1,234.5" and "2.25%" as numbers.
double ShownNumber(const std::optional<std::string>& text) {
  EXPECT_TRUE(text.has_value());
  std::string digits;
  for (const char c : text.value_or("")) {
    // Dropping the commas lets strtod read past the grouping: "1,234.5" becomes 1234.5. Reading
    // stops at the first character that belongs to no number, so text after the figure does no
    // harm, while a lone "-" converts nothing and fails the check on the end pointer.
    if (c != ',' && c != '%') digits += c;
  }
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  EXPECT_NE(end, digits.c_str()) << *text;
  return value;
}

std::string Shown(const std::string& dom, const std::string& id) {
  // The search text ends with the tag's '>', so the id has to be the last attribute of its
  // element. The placeholder names the missing id in the failure message, where an empty string
  // could pass for an empty element.
  return TextAfter(dom, "id=\"" + id + "\">").value_or("<missing " + id + ">");
}

// Shown with two decimals, or two significant digits below 0.1.
void ExpectShownAs(const std::string& dom, const std::string& id, double value) {
  const double shown = ShownNumber(TextAfter(dom, "id=\"" + id + "\">"));
  // The slack is the larger of 0.005 and 5% of the value. The two meet at 0.1: a value of 0.04 may
  // be off by 0.005, one of 200 by 10. The tiny addend keeps a value rounded at exactly half a
  // unit from failing on floating-point noise.
  EXPECT_NEAR(shown, value, std::max(0.005, std::abs(value) * 0.05) + 1e-12) << id;
}

// The cells of the percentile table's row `key`, as shown.
std::vector<std::string> PercentileCells(const std::string& dom, const std::string& key) {
  std::vector<std::string> cells;
  // A row that is not found leaves npos here, the loop below is skipped and the result is empty;
  // the caller's comparison of sizes then reports the row by its key.
  std::size_t at = dom.find("data-row=\"" + key + "\"");
  const std::size_t end = dom.find("</tr>", at);
  // The next cell counts only while it begins before this row's end tag; otherwise it belongs to a
  // later row. When no cell is left, find gives npos, the largest value, which ends the loop as
  // well.
  while (at != std::string::npos && (at = dom.find("<td>", at)) < end) {
    // Steps over the four characters of "<td>". Only cells without attributes match that text, so
    // a cell given a class would no longer be collected.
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
    // Fatal, because the loop below indexes the JSON's values by the page's cells.
    ASSERT_EQ(cells.size(), values.size()) << key;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // A percentile the JSON holds as null has no number to show, and the page writes a dash for
      // it.
      if (values[i].is_null()) {
        EXPECT_EQ(cells[i], "-") << key << " p" << percentiles["percents"][i];
      } else {
        const double value = values[i].get<double>();
        // Half of the last shown decimal is allowed, plus a relative 1e-12 for the doubles
        // themselves, so even a balance in the millions has to agree to the cent.
        EXPECT_NEAR(ShownNumber(cells[i]), value, 0.005 + std::abs(value) * 1e-12) << key << " " << cells[i];
      }
    }
  }
  // The loop above asks only for rows the JSON has. Counting each data-row mark in the whole page
  // also catches a row the JSON knows nothing of, and it requires that no other element uses that
  // attribute.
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
  // The page may group the digits of the seed and the run counts, so they are compared as numbers,
  // whereas the texts above have to match character for character.
  EXPECT_EQ(ShownNumber(TextAfter(dom, "id=\"seed\">")), json["seed"].get<double>());
  EXPECT_EQ(ShownNumber(TextAfter(dom, "id=\"runs-requested\">")), json["runs_requested"].get<double>());
  EXPECT_EQ(ShownNumber(TextAfter(dom, "id=\"runs-completed\">")), json["runs_completed"].get<double>());
  EXPECT_EQ(Shown(dom, "stopped-flag"), json["stopped"].get<bool>() ? "yes, by the user" : "no");
  // Two elements tell of a stop: the flag among the facts is there in either case, the banner only
  // after a stop. Comparing presence with the JSON's flag checks both directions.
  EXPECT_EQ(TextAfter(dom, "id=\"stopped\">").has_value(), json["stopped"].get<bool>()) << "the banner";

  if (json.contains("trade_list")) {
    EXPECT_EQ(Shown(dom, "trade-list-file"), json["trade_list"]["file"]);
  }
  if (json.contains("goal")) ExpectShownAs(dom, "goal-reached", json["goal"]["reached"]);
  const nlohmann::json& statistics = json["statistics"];
  // The share of ruined runs that ended at or above the deposit is looked up only when some run
  // was ruined. The cases state whether they have ruined runs, so this branch cannot drop out
  // unnoticed.
  if (json["ruined_runs"].get<int>() > 0) {
    EXPECT_EQ(ShownNumber(TextAfter(dom, "id=\"ruined-above-deposit\">")),
              statistics["ruined_at_or_above_deposit"].get<double>());
  }
  ExpectShownAs(dom, "interval-low", statistics["risk_of_ruin_interval"][0]);
  ExpectShownAs(dom, "interval-high", statistics["risk_of_ruin_interval"][1]);
  ExpectShownAs(dom, "ending-mean", statistics["ending_balance"]["mean"]);
  ExpectShownAs(dom, "ending-median", statistics["ending_balance"]["median"]);
  // Beside each card's window text, the figure in the page's form; beside
  // the means, the median run.
  ExpectShownAs(dom, "risk-of-ruin-page", 100.0 * json["ruined_runs"].get<double>() / json["runs_completed"].get<double>());
  ExpectShownAs(dom, "median-balance", statistics["ending_balance"]["median"]);
  ExpectShownAs(dom, "median-return", statistics["ending_balance"]["median_return"]);
  const double deposit = json["inputs"]["deposit"]["value"];
  // The page's own return is the mean's gain over the deposit in percent: a deposit of 3000 and a
  // mean of 3300 would give 300 * 100 / 3000 = 10.
  ExpectShownAs(dom, "return-page", (statistics["ending_balance"]["mean"].get<double>() - deposit) * 100 / deposit);
  // One form per kind: every amount in the facts has two decimals.
  for (const char* id : {"ending-mean", "ending-median", "median-balance", "profit-per-trade-page"}) {
    const std::string shown = Shown(dom, id);
    const std::size_t point = shown.rfind('.');
    // The point and two digits make three characters: "1,234.50" has eight, its point is at index
    // 5, and 8 - 5 = 3. The presence test comes first, because a missing point gives npos.
    EXPECT_TRUE(point != std::string::npos && shown.size() - point == 3) << id << ": " << shown;
  }
  // With a trade list, the two outcomes' inputs are marked as not used.
  for (const char* option : {"avg-profit", "avg-loss", "perc-wins"}) {
    // Compares optionals, so without a trade list the note has to be absent, not merely empty.
    EXPECT_EQ(TextAfter(dom, "class=\"not-used-note\" data-option=\"" + std::string(option) + "\">"),
              json.contains("trade_list") ? std::optional<std::string>("not used with a trade list") : std::nullopt)
        << option;
  }
  ExpectShownAs(dom, "below-deposit", statistics["ending_balance"]["below_deposit"]);
  const nlohmann::json& risk = statistics["trade_risk"];
  if (!risk["first_trade_percent"].is_null()) {
    const std::string text = Shown(dom, "risk-per-trade");
    const std::string lead = "the first trade risks ";
    // Has to hold before the next statement, which starts reading lead.size() characters into the
    // text.
    ASSERT_TRUE(text.starts_with(lead)) << text;
    // The number is followed by more text, at which strtod stops. Half of the second decimal is
    // the rounding allowed.
    EXPECT_NEAR(std::strtod(text.c_str() + lead.size(), nullptr), risk["first_trade_percent"].get<double>(),
                0.005 + 1e-12)
        << text;
  }
  // A list's Kelly fraction with what the bet loses at its average loss; the
  // jump to standard lots; the ruined runs that had reached the goal.
  if (!risk["kelly_percent_at_average_loss"].is_null()) {
    ExpectShownAs(dom, "kelly", risk["kelly_percent"]);
    ExpectShownAs(dom, "kelly-average-loss", risk["kelly_percent_at_average_loss"]);
  }
  // Presence is tied to the JSON in both directions: a value without its element fails, and so
  // does an element shown although the JSON holds null.
  EXPECT_EQ(TextAfter(dom, "id=\"switch-percent\">").has_value(), !risk["switch_percent"].is_null());
  if (!risk["switch_percent"].is_null()) ExpectShownAs(dom, "switch-percent", risk["switch_percent"]);
  if (json.contains("goal") && json["ruined_runs"].get<int>() > 0) {
    EXPECT_EQ(ShownNumber(TextAfter(dom, "id=\"ruined-after-goal\">")), json["goal"]["ruined_after_goal"].get<double>());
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
    // A sum of whole counts is exact in doubles, so equality is right here; an entry left out of
    // the bars or put into two of them would change it.
    EXPECT_EQ(entries, json["trade_list"]["trades"].get<double>());
    const double start = list["start"].get<double>();
    const double end = start + list["width"].get<double>() * static_cast<double>(list["counts"].size());
    EXPECT_LE(start, statistics["trade_list"]["largest_loss"].get<double>());
    // The last edge has to lie strictly past the largest win. With a start of -50, a width of 10
    // and eight bars the edge is 30, and a win of exactly 30 would need a ninth bar.
    EXPECT_GT(end, statistics["trade_list"]["largest_win"].get<double>());
  }
  // How sure: the spread over the samples, and the histogram of their risks
  // beside the call's interval.
  EXPECT_EQ(Words(expected).contains("chart-sample"), json.contains("uncertainty")) << expected;
  if (json.contains("uncertainty")) {
    const nlohmann::json& sample = json["uncertainty"];
    ExpectShownAs(dom, "sample-risk-median", sample["risk_of_ruin_median"]);
    ExpectShownAs(dom, "sample-risk-p5", sample["risk_of_ruin_p5"]);
    ExpectShownAs(dom, "sample-risk-p95", sample["risk_of_ruin_p95"]);
    ExpectShownAs(dom, "sample-risk-above-5", sample["risk_above_5"]);
    ExpectShownAs(dom, "sample-risk-above-10", sample["risk_above_10"]);
    const std::optional<std::string> data = TextAfter(dom, "id=\"quorvan-data\">");
    ASSERT_TRUE(data);
    const nlohmann::json chart = nlohmann::json::parse(*data).at("sample");
    // The kind of sample decides the unit of the bars: drawn trade lists are counted one by one,
    // so with 30 samples the heights add up to 30, while any other kind is weighted and adds up to
    // 100.
    const bool lists = sample["kind"] == "trade lists";
    double height = 0;
    for (const auto& bar : chart["counts"]) height += bar.get<double>();
    // Every list once, or the whole weight in percent.
    EXPECT_NEAR(height, lists ? sample["samples"].get<double>() : 100.0, 1e-9);
    // Fatal, since the loop walks both arrays with one index. It also ties the order together: the
    // chart's risks stand in the order of the JSON's outcomes.
    ASSERT_EQ(chart["risks"].size(), sample["outcomes"].size());
    for (std::size_t i = 0; i < chart["risks"].size(); ++i) {
      EXPECT_EQ(chart["risks"][i], sample["outcomes"][i]["risk_of_ruin"]) << i;
    }
    // Both sides are JSON numbers, not shown texts, so they are compared without any rounding
    // allowance.
    EXPECT_EQ(chart["p95"], sample["risk_of_ruin_p95"]);
    EXPECT_EQ(chart["intervalLow"], statistics["risk_of_ruin_interval"][0]);
    EXPECT_EQ(chart["intervalHigh"], statistics["risk_of_ruin_interval"][1]);
  }
  if (statistics["exact_risk_of_ruin"].is_null()) {
    // When the exact figure is null, the JSON gives the reason in words, and the page has to quote
    // it unchanged after its lead.
    EXPECT_EQ(Shown(dom, "exact-risk"), "not computed: " + statistics["exact_risk_of_ruin_reason"].get<std::string>());
  } else {
    ExpectShownAs(dom, "exact-risk", statistics["exact_risk_of_ruin"]);
  }
}

// One parameterised run of quorvan-sim. Name becomes part of the test's name, so GoogleTest wants
// it unique within the suite and made of letters, digits and underscores.
struct TSimCase {
  const char* Name;
  std::vector<std::string> Arguments;
  // Whether the run has ruined runs, so that the case shows what it is for.
  bool SomeRuined;
};

// Each case steers the page into a part that others leave out: a list's own chart, the goal, the
// spread over samples, no ruin at all. In the last one the deposit "  $BB8" is hexadecimal for
// 3000 with blanks before it, which the page has to carry as a text. After a change of seed or run
// count, SomeRuined has to be checked again.
const TSimCase kSimCases[] = {
    {"SizingNone", {"--sizing", "none", "--max-drawdown", "10", "--runs", "2000", "--seed", "7"}, true},
    {"SizingSimpleWithRuins", {"--sizing", "simple", "--runs", "2000", "--seed", "1"}, true},
    {"SizingAutomatic", {"--sizing", "automatic", "--runs", "2000", "--seed", "7"}, true},
    // 4 mini lots at the switch, then a whole standard lot of ten.
    {"SizingAutomaticWithAJumpAtTheSwitch",
     {"--sizing", "automatic", "--per-lot", "2500", "--goal", "100", "--runs", "2000", "--seed", "7"},
     true},
    {"WithoutAnyRuin", {"--perc-wins", "100", "--runs", "500", "--seed", "7"}, false},
    {"TradeListWithADepositRuleAndAGoal",
     {"--trade-list", QUORVAN_EXAMPLES "/trades.csv", "--ruin", "deposit", "--goal", "50", "--sizing", "simple",
      "--runs", "1000", "--seed", "1"},
     true},
    {"TradeListWithDrawnLists",
     {"--trade-list", QUORVAN_EXAMPLES "/trades.csv", "--resample-list", "30", "--runs", "1000", "--seed", "3"},
     true},
    {"MeasuredWinRate", {"--perc-wins", "35", "--observed-trades", "150", "--runs", "1000", "--seed", "3"}, true},
    {"ManyTradesAndSpaceAndHexTexts",
     {"--trades", "30000", "--perc-wins", "30", "--runs", "100", "--deposit", "  $BB8", "--seed", "2"},
     true},
};

// GoogleTest finds this overload through the parameter's namespace and prints the case by name;
// without it a failure would show the struct's raw bytes.
void PrintTo(const TSimCase& c, std::ostream* out) { *out << c.Name; }

// Serves only the parameterised test. The plain tests further down share its name but derive from
// ::testing::Test, and the instantiated ones are listed as Runs/ReportInBrowser, so a filter on
// "ReportInBrowser.*" does not select these.
class ReportInBrowser : public ::testing::TestWithParam<TSimCase> {};

TEST_P(ReportInBrowser, EveryChartIsDrawnAndTheFiguresAreTheRunsOwn) {
  const TTemporaryDirectory directory;
  const auto page = directory / "report.html";
  std::vector<std::string> arguments = GetParam().Arguments;
  arguments.insert(arguments.end(), {"--json", "--details", "--report", page.string()});
  const TProcessOutcome outcome = RunProcess(QUORVAN_SIM_PATH, TProcessSetup{arguments, kPlainLocale, std::nullopt});
  // Comes before the parsing, which throws on output that is no JSON; a failed run thus shows its
  // error text instead of an exception.
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  const nlohmann::json json = nlohmann::json::parse(outcome.Out);
  // Guards the case itself: if a change to the simulation left it without ruined runs, the
  // comparisons that depend on them would be skipped silently.
  EXPECT_EQ(json["ruined_runs"].get<int>() > 0, GetParam().SomeRuined);

  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  ExpectPageShowsTheJson(rendered.Dom, json);
}

INSTANTIATE_TEST_SUITE_P(Runs, ReportInBrowser, ::testing::ValuesIn(kSimCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// A thousand runs of a million trades are up to a billion trades, enough work for the run to be
// still going when the signal arrives. The interrupted process is expected to finish its page and
// JSON and to exit with 0, and the usual comparison then covers the part that was carried out.
TEST(ReportInBrowser, AStoppedRunShowsWhatWasCarriedOut) {
  const TTemporaryDirectory directory;
  const auto page = directory / "report.html";
  TChildProcess child(QUORVAN_SIM_PATH,
                      TProcessSetup{{"--progress", "--json", "--details", "--runs", "1000", "--trades", "1000000",
                                     "--max-drawdown", "100", "--seed", "11", "--report", page.string()},
                                    kPlainLocale,
                                    std::nullopt});
  // The signal is sent only once the child has written to its error stream, for which --progress
  // is given; a signal during start-up could end the process before there is any run to stop.
  ASSERT_TRUE(child.WaitForStderr(1, 30s));
  child.Signal(SIGINT);
  const TProcessOutcome outcome = child.Finish(120s);
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
  const nlohmann::json json = nlohmann::json::parse(outcome.Out);
  // Had the run finished before the signal took effect, the rest would test an ordinary page and
  // prove nothing about stopping.
  ASSERT_TRUE(json["stopped"].get<bool>());

  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  ExpectPageShowsTheJson(rendered.Dom, json);
}

// The page with a script of the test's own after the report's, which
// writes on <html> the tick labels of every axis as drawn
// (data-ticks-CANVAS-AXIS, joined by "|"), where the fan's median line
// ends (data-median-end: trade, balance and the axis's last trade), and
// each chart as drawn (data-chart-CANVAS: JSON of its scales' types and its
// datasets' labels, types, data and whiskers).
TRenderedPage RenderWithAxesRead(const std::filesystem::path& page) {
  // A data set without a type of its own takes the chart's, as Chart.js does. Whiskers fall back
  // to null because JSON.stringify drops undefined members, and the tests want the key there. A
  // canvas without a chart is skipped, so its attributes stay absent and the readers below report
  // it.
  static constexpr std::string_view kReader = R"(<script>
(function () {
  var root = document.documentElement;
  document.querySelectorAll('canvas').forEach(function (canvas) {
    var chart = Chart.getChart(canvas);
    if (!chart) return;
    var drawn = { scales: {}, sets: [] };
    Object.keys(chart.scales).forEach(function (key) {
      var labels = chart.scales[key].ticks.map(function (tick) { return tick.label; });
      root.setAttribute('data-ticks-' + canvas.id + '-' + key, labels.join('|'));
      drawn.scales[key] = chart.scales[key].type;
    });
    chart.data.datasets.forEach(function (set) {
      drawn.sets.push({ label: set.label, type: set.type || chart.config.type, data: set.data,
                        whiskers: set.whiskers || null });
    });
    root.setAttribute('data-chart-' + canvas.id, JSON.stringify(drawn));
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
  // Takes the last end tag of the body, as the page's own data may hold the same characters
  // earlier. Scripts run in document order, so one placed there finds the charts already made.
  const std::size_t body = html.rfind("</body>");
  EXPECT_NE(body, std::string::npos);
  // The inserted text brings its own closing body tag, which is why the old one is replaced and
  // not kept.
  html.replace(body, std::string_view("</body>").size(), kReader);
  // The extended page goes beside the original under another name, so the report as quorvan-sim
  // wrote it stays unchanged in the directory.
  const auto read = page.parent_path() / ("read-" + page.filename().string());
  WriteBytes(read, html);
  return RenderInChromium(read);
}

std::vector<std::string> TickLabels(const TRenderedPage& page, const std::string& canvas, const std::string& axis) {
  const std::optional<std::string> joined = RootAttribute(page.Dom, "data-ticks-" + canvas + "-" + axis);
  EXPECT_TRUE(joined.has_value()) << canvas << " " << axis;
  std::vector<std::string> labels;
  std::istringstream stream(joined.value_or(""));
  // "0|1|2" gives three labels. An empty text gives none, which the caller's check for emptiness
  // catches. A label that itself held the separator would come apart here.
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
  // One list for the whole case: every axis named in ExactAxis is compared with these same labels,
  // so axes with different labels need separate cases.
  std::vector<std::string> Exact;
};

void PrintTo(const TAxesCase& c, std::ostream* out) { *out << c.Name; }

const std::vector<std::pair<std::string, std::string>> kRunAxes = {
    {"chart-fan", "x"},      {"chart-fan", "y"},      {"chart-ending", "x"}, {"chart-ending", "y"},
    {"chart-drawdown", "x"}, {"chart-drawdown", "y"}, {"chart-ruin", "x"},   {"chart-ruin", "y"}};
// The subset of the run's axes that count something: trade numbers along the fan and the ruin
// curve, runs up the two histograms. Balances and percentages are left out, since their ticks may
// have decimals.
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
    // Risks below one on a number line, with ticks of their decimals, not
    // of whole numbers.
    {"RiskSweepInPercent",
     {"--sizing", "percent", "--runs", "100", "--trades", "50", "--seed", "4", "--sweep", "risk=0.25:1:0.25"},
     {},
     {{"chart-sweep-risk", "x"}, {"chart-sweep-balance", "x"}},
     {"0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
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
  // A sweep's page has other charts than a single run's, so the presence of the option decides
  // which axes are expected. Asking for an axis of the other page would fail for want of its
  // attribute.
  const bool sweep = std::ranges::find(c.Arguments, "--sweep") != c.Arguments.end();
  for (const auto& [canvas, axis] : sweep ? kSweepAxes : kRunAxes) {
    const std::vector<std::string> labels = TickLabels(rendered, canvas, axis);
    EXPECT_FALSE(labels.empty()) << canvas << " " << axis;
    const std::set<std::string> distinct(labels.begin(), labels.end());
    // Labels repeat when ticks lie closer together than their decimals can tell: 0.5 and 1 both
    // written without decimals could come out as the same "1". A set smaller than the list shows
    // that.
    EXPECT_EQ(distinct.size(), labels.size()) << canvas << " " << axis << ": " << ::testing::PrintToString(labels);
  }
  for (const auto& [canvas, axis] : c.Whole) {
    for (const std::string& label : TickLabels(rendered, canvas, axis)) {
      // Digits, the sign and the grouping comma are all a whole number needs: "1,000" passes,
      // while "0.5" fails at its point.
      EXPECT_EQ(label.find_first_not_of("-0123456789,"), std::string::npos) << canvas << " " << axis << ": " << label;
    }
  }
  for (const auto& [canvas, axis] : c.ExactAxis) {
    EXPECT_EQ(TickLabels(rendered, canvas, axis), c.Exact) << canvas << " " << axis;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, AxesInBrowser, ::testing::ValuesIn(kAxesCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// A chart as the page drew it (see RenderWithAxesRead).
nlohmann::json DrawnChart(const TRenderedPage& page, const std::string& canvas) {
  const std::optional<std::string> text = RootAttribute(page.Dom, "data-chart-" + canvas);
  EXPECT_TRUE(text.has_value()) << canvas;
  return text ? nlohmann::json::parse(*text) : nlohmann::json::object();
}

// The dataset of a drawn chart whose label begins with `lead`; null when
// there is none.
nlohmann::json DrawnSet(const nlohmann::json& chart, const std::string& lead) {
  // Matches the beginning only, since labels go on with a figure, such as the amount after "Ruin
  // floor ". The first match wins, so a lead has to be long enough to tell the chart's data sets
  // apart.
  for (const nlohmann::json& set : chart["sets"]) {
    if (set["label"].get<std::string>().starts_with(lead)) return set;
  }
  return nullptr;
}

// quorvan-sim's run with --json --details and --report; its JSON and the
// page with its charts read.
struct TReadRun {
  nlohmann::json Json;
  TRenderedPage Page;
};

// The directory belongs to the caller, so the files outlive this function. The arguments are taken
// by value because the output options are appended to them.
TReadRun RunAndRead(std::vector<std::string> arguments, const TTemporaryDirectory& directory) {
  const auto page = directory / "report.html";
  arguments.insert(arguments.end(), {"--json", "--details", "--no-progress", "--report", page.string()});
  const TProcessOutcome outcome = RunProcess(QUORVAN_SIM_PATH, TProcessSetup{arguments, kPlainLocale, std::nullopt});
  // Not a fatal assertion: GoogleTest allows those only in functions returning void, and this one
  // returns the run.
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
  TReadRun run{nlohmann::json::parse(outcome.Out), RenderWithAxesRead(page)};
  ExpectEveryChartDrawn(run.Page);
  return run;
}

struct TRuleCase {
  const char* Name;
  std::vector<std::string> Arguments;
  bool DepositRule;
};

void PrintTo(const TRuleCase& c, std::ostream* out) { *out << c.Name; }

class RuinLinesInBrowser : public ::testing::TestWithParam<TRuleCase> {};

// The deposit rule's floor is a balance: it is drawn on the fan, and the
// peak-drop chart, which does not measure it, draws no limit. The peak rule
// draws its limit on the drop and no floor.
TEST_P(RuinLinesInBrowser, TheLimitIsDrawnOnTheAxisItIsMeasuredOn) {
  const TTemporaryDirectory directory;
  const TReadRun run = RunAndRead(GetParam().Arguments, directory);
  const nlohmann::json& inputs = run.Json["inputs"];
  const double deposit = inputs["deposit"]["value"].get<double>();
  const double limit = inputs["max-drawdown"]["value"].get<double>();
  // Confirms the rule from the run's own output before the branches rely on it, so a case with
  // wrong arguments is not taken for a wrong drawing.
  ASSERT_EQ(run.Json["ruin"], GetParam().DepositRule ? "deposit" : "peak");

  const nlohmann::json floor = DrawnSet(DrawnChart(run.Page, "chart-fan"), "Ruin floor ");
  const nlohmann::json peakLimit = DrawnSet(DrawnChart(run.Page, "chart-drawdown"), "Ruin limit ");
  if (GetParam().DepositRule) {
    ASSERT_FALSE(floor.is_null());
    // The floor is what is left of the deposit at the limit: 3333 with 27% gives 3333 * 73 / 100 =
    // 2433.09, the case that needs cents.
    EXPECT_DOUBLE_EQ(floor["data"][0]["y"].get<double>(), deposit * (100 - limit) / 100);
    // "Ruin floor " is eleven characters long, so what remains is the amount as the legend writes
    // it, and the note has to write it the same way. Renaming the label means changing this
    // number.
    EXPECT_EQ(Shown(run.Page.Dom, "ruin-floor"), floor["label"].get<std::string>().substr(11)) << "note and legend";
    EXPECT_TRUE(peakLimit.is_null());
    EXPECT_TRUE(TextAfter(run.Page.Dom, "id=\"drawdown-no-limit\">").has_value()) << "the page says why";
  } else {
    EXPECT_TRUE(floor.is_null());
    ASSERT_FALSE(peakLimit.is_null());
    // The limit is a vertical line on the drop's axis, so its value is the x of its points,
    // whereas the floor on the fan is a y.
    EXPECT_DOUBLE_EQ(peakLimit["data"][0]["x"].get<double>(), limit);
    EXPECT_FALSE(TextAfter(run.Page.Dom, "id=\"drawdown-no-limit\">").has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RuinLinesInBrowser,
    ::testing::Values(TRuleCase{"Peak", {"--runs", "500", "--seed", "1"}, false},
                      TRuleCase{"Deposit", {"--ruin", "deposit", "--max-drawdown", "20", "--runs", "500", "--seed", "1"}, true},
                      // 3333 × 73% is no whole amount.
                      TRuleCase{"DepositWithCents",
                                {"--ruin", "deposit", "--deposit", "3333", "--max-drawdown", "27", "--runs", "300",
                                 "--seed", "2"},
                                true}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TScaleCase {
  const char* Name;
  std::vector<std::string> Arguments;
  bool Logarithmic;
};

void PrintTo(const TScaleCase& c, std::ostream* out) { *out << c.Name; }

class BalanceAxesInBrowser : public ::testing::TestWithParam<TScaleCase> {};

// A logarithmic balance axis exactly when the runs' ending balances spread
// over more than 30 times, said on the page, the deposit, mean and median
// still marked.
TEST_P(BalanceAxesInBrowser, LogarithmicWhenTheRunsSpreadOverMoreThanThirtyTimes) {
  const TTemporaryDirectory directory;
  const TReadRun run = RunAndRead(GetParam().Arguments, directory);
  const nlohmann::json& ending = run.Json["statistics"]["ending_balance"];
  const double least = ending["min"].get<double>();
  // Checks that the case lies on the intended side before looking at the page. Ending balances
  // from 1,000 to 31,000 call for the logarithmic axis, those up to exactly 30,000 do not. A least
  // balance of zero or below rules it out, as such a value has no logarithm.
  EXPECT_EQ(least > 0 && ending["max"].get<double>() > 30 * least, GetParam().Logarithmic) << ending.dump();

  const std::string type = GetParam().Logarithmic ? "logarithmic" : "linear";
  const nlohmann::json histogram = DrawnChart(run.Page, "chart-ending");
  EXPECT_EQ(histogram["scales"]["x"], type);
  EXPECT_EQ(DrawnChart(run.Page, "chart-fan")["scales"]["y"], type);
  EXPECT_EQ(TextAfter(run.Page.Dom, "id=\"ending-log-note\">").has_value(), GetParam().Logarithmic);
  EXPECT_EQ(TextAfter(run.Page.Dom, "id=\"fan-log-note\">").has_value(), GetParam().Logarithmic);
  // The marks are found by their leads, and each stands at its unrounded value, not at the edge or
  // the middle of a bar.
  for (const auto& [mark, value] : {std::pair{"Deposit ", run.Json["inputs"]["deposit"]["value"].get<double>()},
                                    std::pair{"Mean ", ending["mean"].get<double>()},
                                    std::pair{"Median ", ending["median"].get<double>()}}) {
    const nlohmann::json set = DrawnSet(histogram, mark);
    ASSERT_FALSE(set.is_null()) << mark;
    EXPECT_DOUBLE_EQ(set["data"][0]["x"].get<double>(), value) << mark;
  }
  // Every run in a bar, on either axis.
  double runs = 0;
  for (const nlohmann::json& set : histogram["sets"]) {
    // The deposit, mean and median are data sets of the same chart; only the bars hold counts of
    // runs.
    if (set["type"] != "bar") continue;
    for (const nlohmann::json& bar : set["data"]) runs += bar["y"].get<double>();
  }
  EXPECT_EQ(runs, run.Json["runs_completed"].get<double>());
}

INSTANTIATE_TEST_SUITE_P(
    Sizings, BalanceAxesInBrowser,
    ::testing::Values(TScaleCase{"AutomaticCompounds", {"--sizing", "automatic", "--runs", "2000", "--seed", "1"}, true},
                      TScaleCase{"NoneStaysLinear", {"--sizing", "none", "--runs", "2000", "--seed", "1"}, false}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(ReportInBrowser, TheGoalIsALineOnTheFanAndTheTradeOfReachingItIsCharted) {
  const TTemporaryDirectory directory;
  const TReadRun run = RunAndRead({"--goal", "5", "--perc-wins", "35", "--max-drawdown", "10", "--runs", "1000", "--seed", "1"}, directory);
  const nlohmann::json& goal = run.Json["goal"];
  const nlohmann::json line = DrawnSet(DrawnChart(run.Page, "chart-fan"), "Goal ");
  ASSERT_FALSE(line.is_null());
  // The goal is given in percent, but the line is drawn at the balance it amounts to, which the
  // JSON has worked out.
  EXPECT_EQ(line["data"][0]["y"].get<double>(), goal["balance"].get<double>());

  const nlohmann::json chart = DrawnChart(run.Page, "chart-goal");
  const nlohmann::json median = DrawnSet(chart, "Median trade ");
  ASSERT_FALSE(median.is_null());
  EXPECT_EQ(median["data"][0]["x"].get<double>(), goal["median_trade"].get<double>());
  double reached = 0;
  double ruinedAfter = 0;
  // The bars are split over data sets by what became of the run afterwards. Both kinds reached the
  // goal, so their sum is compared with the share reached: 120 and 30 of 1000 runs would make 15%.
  for (const nlohmann::json& set : chart["sets"]) {
    if (set["type"] != "bar") continue;
    for (const nlohmann::json& bar : set["data"]) {
      (set["label"] == "Reached, then ruined" ? ruinedAfter : reached) += bar["y"].get<double>();
    }
  }
  EXPECT_NEAR(100 * (reached + ruinedAfter) / run.Json["runs_completed"].get<double>(), goal["reached"].get<double>(),
              1e-9);
  // Without such runs the second part would be zero, and its handling would go untested.
  EXPECT_GT(ruinedAfter, 0) << "the case has runs ruined after reaching the goal";
}

TEST(ReportInBrowser, AGoalNoRunReachedSaysSoInPlaceOfItsChart) {
  const TTemporaryDirectory directory;
  const TReadRun run = RunAndRead({"--goal", "1000", "--trades", "20", "--runs", "200", "--seed", "1"}, directory);
  // The premise of the case: twenty trades do not bring any run to a goal of 1000 percent, so
  // there is no median trade.
  ASSERT_TRUE(run.Json["goal"]["median_trade"].is_null());
  EXPECT_TRUE(TextAfter(run.Page.Dom, "id=\"goal-never-reached\">").has_value());
  // The canvas has to be absent from the page, not just left undrawn; an empty one would look like
  // a chart that failed.
  EXPECT_EQ(run.Page.Dom.find("id=\"chart-goal\""), std::string::npos);
}

// Each trade's share ruined with its own interval: the band grows with the
// curve and ends at the risk of ruin's interval.
TEST(ReportInBrowser, TheRuinCurvesBandIsEachTradesOwnInterval) {
  const TTemporaryDirectory directory;
  const TReadRun run = RunAndRead({"--sizing", "simple", "--runs", "2000", "--seed", "1"}, directory);
  const nlohmann::json chart = DrawnChart(run.Page, "chart-ruin");
  // The three data sets are taken by position: the curve first, then the upper and the lower edge
  // of the band. A set put in front of them would shift these indices.
  const nlohmann::json& curve = chart["sets"][0]["data"];
  const nlohmann::json& high = chart["sets"][1]["data"];
  const nlohmann::json& low = chart["sets"][2]["data"];
  ASSERT_EQ(curve.size(), high.size());
  ASSERT_EQ(curve.size(), low.size());
  for (std::size_t i = 0; i < curve.size(); ++i) {
    EXPECT_LE(low[i]["y"].get<double>(), curve[i]["y"].get<double>()) << i;
    EXPECT_GE(high[i]["y"].get<double>(), curve[i]["y"].get<double>()) << i;
  }
  const nlohmann::json& interval = run.Json["statistics"]["risk_of_ruin_interval"];
  // The last point covers the whole run, so its interval is the very one the JSON gives for the
  // risk of ruin, and the two are equal without rounding.
  EXPECT_EQ(low.back()["y"], interval[0]);
  EXPECT_EQ(high.back()["y"], interval[1]);
  EXPECT_EQ(low.front()["y"], 0.0) << "no run is ruined before the first trade";
  // A band that used the final interval at each trade would begin at interval[1] itself, so a
  // start below half of it shows that the edge grows along the curve.
  EXPECT_LT(high.front()["y"].get<double>(), interval[1].get<double>() / 2) << "not the final interval throughout";
}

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
  // Fixes the arithmetic the page is then held to: 37 losses of 25 are 925, and 3000 - 925 = 2075.
  ASSERT_EQ(nlohmann::json::parse(outcome.Out)["balance"], "2075");

  const TRenderedPage rendered = RenderWithAxesRead(page);
  ExpectEveryChartDrawn(rendered);
  // Trade and balance of the median's last point, then the axis's last trade. The axis ending at
  // 37 too shows that it is cut to where the runs ended, not drawn out to a million.
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-median-end"), "37,2075,37");
  EXPECT_EQ(TickLabels(rendered, "chart-fan", "x").back(), "37");
}

// A text a script would run, and what it would do to the page.
const std::string kInjection = "</script><script>document.documentElement.dataset.injected='1'</script>";
// Works without a script element: the image cannot load, and its error handler would set the mark.
// The value differs from the one above, so a failure tells which text ran.
const std::string kMarkup = "<img src=x onerror=\"document.documentElement.dataset.injected='2'\">";

TEST(ReportInBrowser, InputTextsShowAsTextAndNeverRun) {
  TTextFieldStore shown;
  shown.SetText(TControl::DepositEdit, kInjection);
  shown.SetText(TControl::AvgProfitEdit, kMarkup);
  // Inside a script element this pair makes HTML parsers pass over the next end tag as part of the
  // script, so it can upset a page even though it closes nothing.
  shown.SetText(TControl::PercWinsEdit, "<!--<script>");
  // The page is built in the test's own process, with texts to show that are kept apart from the
  // fields set here. The fixture gets a pointer to them, so they are declared before it and
  // outlive it.
  const testing::TRunReportFixture run(FieldsWith({{TControl::NumRunsEdit, "300"}}), TSizingMode::smSimple, 4, -1,
                                       &shown);
  const TTemporaryDirectory directory;
  const auto page = directory / "report.html";
  WriteBytes(page, RunReportHtml(run.Report()));

  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  // Neither mark may exist, whatever its value, so one comparison with nullopt covers every text.
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-injected"), std::nullopt);
  // The expected values are the raw texts, which shows that escaping loses nothing: the reader
  // sees exactly what was typed.
  EXPECT_EQ(TextAfter(rendered.Dom, "data-option=\"deposit\">"), kInjection);
  EXPECT_EQ(TextAfter(rendered.Dom, "data-option=\"avg-profit\">"), kMarkup);
  EXPECT_EQ(TextAfter(rendered.Dom, "data-option=\"perc-wins\">"), "<!--<script>");
}

// quorvan-sim's sweep with --json and --report; the JSON of its points.
nlohmann::json SweepWithReport(std::vector<std::string> arguments, const std::filesystem::path& page, int exitCode) {
  // A failed point does not hold back the page or the JSON: the tests expect exit code 1 in that
  // case and still read every point from the output, so the code is a parameter here.
  arguments.insert(arguments.end(), {"--json", "--no-progress", "--report", page.string()});
  const TProcessOutcome outcome = RunProcess(QUORVAN_SIM_PATH, TProcessSetup{arguments, kPlainLocale, std::nullopt});
  EXPECT_EQ(outcome.ExitCode, exitCode) << outcome.Err;
  return nlohmann::json::parse(outcome.Out)["points"];
}

// The text a point shows: its risk of ruin with two decimals, as the page
// writes shares, or why it has none.
std::string PointText(const nlohmann::json& point) {
  if (point["status"] == "done") {
    const nlohmann::json& result = point["result"];
    // Worked out from the counts, not taken from a formatted field: 30 ruined of 400 runs are 7.5,
    // shown with two decimals.
    return FormatPercent2(100.0 * result["ruined_runs"].get<double>() / result["runs_completed"].get<double>());
  }
  if (point["status"] == "error") return point["error"];
  return "not run";
}

TEST(ReportInBrowser, OneParameterSweepWithPointsThatFail) {
  const TTemporaryDirectory directory;
  const auto page = directory / "sweep.html";
  // The list is split at commas, and the injected text has none, so it stays a single value and
  // the sweep has six points.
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
    // The search text runs from the row's id to its first cell, so what follows is the value as it
    // was given. Its exact markup is part of the check.
    const std::string row = "id=\"point-" + std::to_string(i) + "\"><td class=\"field-text\">";
    EXPECT_EQ(TextAfter(rendered.Dom, row), points[i]["inputs"]["per-lot"]) << i;
    const std::size_t at = rendered.Dom.find(row);
    ASSERT_NE(at, std::string::npos);
    const bool done = points[i]["status"] == "done";
    // The page is cut at the row's start, so the first match is this row's. A point that ran shows
    // its risk in one kind of cell, a failed one its error in another.
    EXPECT_EQ(TextAfter(rendered.Dom.substr(at), done ? "class=\"number risk\">" : "class=\"failed\">"),
              PointText(points[i]))
        << i;
  }
}

struct TCategoryCase {
  const char* Name;
  std::vector<std::string> Arguments;
  // The key under which each point's inputs hold the swept text; the bars' labels are expected to
  // be those texts.
  std::string Option;
};

void PrintTo(const TCategoryCase& c, std::ostream* out) { *out << c.Name; }

class CategorySweepInBrowser : public ::testing::TestWithParam<TCategoryCase> {};

// Values that are not whole numbers are categories: a bar each, the risk's
// interval a whisker, in the points' order.
TEST_P(CategorySweepInBrowser, BarsWithTheIntervalAsAWhisker) {
  const TTemporaryDirectory directory;
  const auto page = directory / "sweep.html";
  const nlohmann::json points = SweepWithReport(GetParam().Arguments, page, 0);
  const TRenderedPage rendered = RenderWithAxesRead(page);
  ExpectEveryChartDrawn(rendered);
  const nlohmann::json risk = DrawnChart(rendered, "chart-sweep-risk");
  EXPECT_EQ(risk["scales"]["x"], "category");
  // One data set only: the interval belongs to the bars themselves as whiskers, not to sets of its
  // own as it does along the ruin curve.
  ASSERT_EQ(risk["sets"].size(), 1U);
  const nlohmann::json& bars = risk["sets"][0];
  EXPECT_EQ(bars["type"], "bar");
  std::vector<std::string> labels;
  for (const nlohmann::json& point : points) labels.push_back(point["inputs"][GetParam().Option]);
  // Compares whole lists, so the order of the points is checked and no category may be left
  // without its label.
  EXPECT_EQ(TickLabels(rendered, "chart-sweep-risk", "x"), labels);
  ASSERT_EQ(bars["data"].size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const nlohmann::json& result = points[i]["result"];
    // On this axis the data are plain numbers matched to the labels by position, not pairs of x
    // and y as in the other charts.
    EXPECT_DOUBLE_EQ(bars["data"][i].get<double>(),
                     100.0 * result["ruined_runs"].get<double>() / result["runs_completed"].get<double>())
        << i;
    const nlohmann::json& interval = result["statistics"]["risk_of_ruin_interval"];
    EXPECT_EQ(bars["whiskers"][i]["low"], interval[0]) << i;
    EXPECT_EQ(bars["whiskers"][i]["high"], interval[1]) << i;
  }
  const nlohmann::json balance = DrawnChart(rendered, "chart-sweep-balance");
  EXPECT_EQ(balance["sets"][0]["type"], "bar");
  EXPECT_EQ(balance["sets"][0]["data"][1], points[1]["result"]["statistics"]["ending_balance"]["median"]);
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, CategorySweepInBrowser,
    ::testing::Values(TCategoryCase{"SizingAll", {"--sizing", "all", "--runs", "1000", "--seed", "1"}, "sizing"},
                      // Hexadecimal deposits: texts, not plain numbers.
                      TCategoryCase{"HexTexts",
                                    {"--sizing", "simple", "--runs", "500", "--seed", "1", "--sweep",
                                     "deposit=$BB8,$1770,$2EE0"},
                                    "deposit"}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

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
    // The cell holds the share and then its interval in brackets. With "38.25% (33.47" the reading
    // stops at the blank, which leaves 38.25.
    EXPECT_NEAR(ShownNumber(reached), goal["reached"].get<double>(), 0.005 + 1e-12) << reached;
    // Starts just after the bracket to read the interval's lower end. Without a bracket, npos + 1
    // wraps to 0 and the share itself would be read again, which then has to equal the lower end
    // to pass.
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
                                                 "perc-wins=30:50:10", "--sweep", "avg-profit=30:70:20"},
                                                page, 0);
  // Three values of each option, 30, 40 and 50 by 30, 50 and 70, give nine points.
  ASSERT_EQ(points.size(), 9U);

  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  const std::size_t grid = rendered.Dom.find("id=\"risk-grid\"");
  ASSERT_NE(grid, std::string::npos);
  // Row by row, the first swept option slowest, as the points come, each
  // in the colour of its risk's step.
  std::string rest = rendered.Dom.substr(grid);
  std::set<std::size_t> steps;
  for (const nlohmann::json& point : points) {
    const std::string open = "<td class=\"cell\" style=\"background:";
    const std::size_t cell = rest.find(open);
    ASSERT_NE(cell, std::string::npos);
    // The text already read is cut off after each cell, so the cells have to come in the points'
    // order and none can be matched twice.
    rest = rest.substr(cell + open.size());
    const nlohmann::json& result = point["result"];
    const std::size_t step =
        RiskStepOf(100.0 * result["ruined_runs"].get<double>() / result["runs_completed"].get<double>());
    steps.insert(step);
    // What follows is the rest of the style attribute, so the colour has to be all there is up to
    // the closing quote.
    EXPECT_EQ(rest.substr(0, rest.find('"')), kRiskSteps[step].Colour) << point["inputs"].dump();
    EXPECT_EQ(TextAfter(rest, "\">"), PointText(point)) << point["inputs"].dump();
  }
  // Guards the case: if all the points fell into one step, a grid in a single colour would pass.
  EXPECT_GE(steps.size(), 4U) << "the case spans several steps";
  // The legend states every step.
  const std::size_t legend = rendered.Dom.find("id=\"risk-steps\"");
  ASSERT_NE(legend, std::string::npos);
  std::string stated = rendered.Dom.substr(legend);
  for (const TRiskStep& step : kRiskSteps) {
    const std::size_t at = stated.find("class=\"risk-step\"");
    ASSERT_NE(at, std::string::npos) << step.Label;
    // Moving one character on is enough to keep the next search from finding the same entry, so
    // each step has to have its own, in the table's order.
    stated = stated.substr(at + 1);
    EXPECT_EQ(TextAfter(stated, "\">"), step.Label);
  }
}

TEST(ReportInBrowser, ASweepWhosePointsAllFailSaysSoAndShowsItsTextsAsText) {
  const TTemporaryDirectory directory;
  const auto page = directory / "failed.html";
  // The deposit is no number, so both points fail whatever their lot size, and the same text is
  // used to show that it appears as typed.
  const nlohmann::json points =
      SweepWithReport({"--deposit", kMarkup, "--runs", "100", "--seed", "3", "--sweep", "per-lot=500,1000"}, page, 1);
  ASSERT_EQ(points.size(), 2U);

  const TRenderedPage rendered = RenderInChromium(page);
  // The shared check is not used here, because it demands at least one expected chart. Its other
  // conditions are repeated, and the list of charts has to be there and be empty.
  ASSERT_TRUE(rendered.Rendered) << rendered.Log;
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-report-state"), "done");
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-script-errors"), "");
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-charts-expected"), "") << "no point to draw";
  EXPECT_TRUE(TextAfter(rendered.Dom, "id=\"nothing-ran\">").has_value());
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-injected"), std::nullopt);
  EXPECT_EQ(TextAfter(rendered.Dom, "data-option=\"deposit\">"), kMarkup);
  EXPECT_EQ(TextAfter(rendered.Dom, "class=\"failed\">"), PointText(points[0]));
}

// quorvan-sim's risk budget with --json and --report; its JSON.
nlohmann::json BudgetWithReport(std::vector<std::string> arguments, const std::filesystem::path& page) {
  // Percent sizing is added for each caller. The whole output is returned, since the budget, the
  // frontier and Kelly are separate members of it.
  arguments.insert(arguments.end(), {"--sizing", "percent", "--json", "--no-progress", "--report", page.string()});
  const TProcessOutcome outcome = RunProcess(QUORVAN_SIM_PATH, TProcessSetup{arguments, kPlainLocale, std::nullopt});
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
  return nlohmann::json::parse(outcome.Out);
}

TEST(ReportInBrowser, TheRiskBudgetChartsTheFrontierWithTheLimitTheBudgetAndKelly) {
  const TTemporaryDirectory directory;
  const auto page = directory / "budget.html";
  const nlohmann::json json =
      BudgetWithReport({"--perc-wins", "52", "--avg-profit", "30", "--max-drawdown", "60", "--runs", "600", "--trades",
                        "100", "--seed", "7", "--max-ruin", "10", "--risk-step", "0.5", "--goal", "40"},
                       page);
  ASSERT_FALSE(json["budget"].is_null());
  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  const std::string& dom = rendered.Dom;

  // Takes the number in the form the JSON writes it, 0.5 as "0.5", because the page shows played
  // risks that way and not with two fixed decimals.
  const std::string budget = json["budget"]["risk"].dump();
  EXPECT_EQ(Shown(dom, "budget"), budget + "%");
  ExpectShownAs(dom, "budget-risk", json["budget"]["risk_of_ruin"].get<double>());
  ExpectShownAs(dom, "kelly", json["kelly"]["percent"].get<double>());
  // The chart names the limit, the budget and Kelly with half of it; Kelly
  // lies within twice the last risk here, so none is left off the chart.
  const double kelly = json["kelly"]["percent"].get<double>();
  // One string holds the names in the order of the legend, so a mark that is missing, added or
  // moved fails the comparison.
  EXPECT_EQ(RootAttribute(dom, "data-budget-marks"),
            "95% interval | Risk of ruin | Limit 10.00% | Budget " + budget + "% | Kelly " + FormatPercent2(kelly) +
                " | Half Kelly " + FormatPercent2(kelly / 2));

  // A row per risk played, the budget's marked.
  const nlohmann::json& frontier = json["frontier"];
  for (std::size_t i = 0; i < frontier.size(); ++i) {
    const std::string row = "id=\"risk-" + std::to_string(i) + "\"";
    const std::size_t at = dom.find(row);
    ASSERT_NE(at, std::string::npos) << i;
    const std::string rest = dom.substr(at);
    EXPECT_EQ(TextAfter(rest, "<td class=\"number field-text\">"), frontier[i]["risk"].dump() + "%") << i;
    EXPECT_EQ(TextAfter(rest, "class=\"number risk\">"), FormatPercent2(frontier[i]["risk_of_ruin"].get<double>()))
        << i;
    EXPECT_EQ(TextAfter(rest, "class=\"number goal-reached\">"),
              FormatPercent2(frontier[i]["goal_reached"].get<double>()))
        << i;
    // Compares two truths, so the budget's row has to carry the class and each other row has to
    // lack it. The class has to follow the id directly.
    EXPECT_EQ(rest.starts_with(row + " class=\"budget-row\""), frontier[i]["risk"] == json["budget"]["risk"]) << i;
  }
}

TEST(ReportInBrowser, ARiskBudgetOfNoneSaysSoAndStillChartsTheRiskPlayed) {
  const TTemporaryDirectory directory;
  const auto page = directory / "none.html";
  const nlohmann::json json = BudgetWithReport(
      {"--perc-wins", "30", "--runs", "300", "--seed", "2", "--max-ruin", "1", "--risk-step", "5"}, page);
  ASSERT_TRUE(json["budget"].is_null());
  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  EXPECT_EQ(Shown(rendered.Dom, "budget"), "none");
  EXPECT_EQ(Shown(rendered.Dom, "kelly"), "-");
  // With neither a budget nor a Kelly figure, their marks are left out altogether, and the curve,
  // its band and the limit remain.
  EXPECT_EQ(RootAttribute(rendered.Dom, "data-budget-marks"), "95% interval | Risk of ruin | Limit 1.00%");
}

// Judged by the sample, the chart draws the p95 over the samples beside the
// simulation's band, and the page gives the budget of the interval alone.
TEST(ReportInBrowser, ARiskBudgetJudgedByTheSampleDrawsItsP95BesideTheInterval) {
  const TTemporaryDirectory directory;
  const auto page = directory / "sample-budget.html";
  const nlohmann::json json =
      BudgetWithReport({"--trade-list", QUORVAN_EXAMPLES "/trades.csv", "--runs", "300", "--seed", "5", "--max-ruin",
                        "5", "--risk-step", "0.5", "--resample-list", "20"},
                       page);
  // Both budgets have to exist before their members are read: the one judged by the sample, and
  // the one the simulation's interval alone would allow.
  ASSERT_FALSE(json["budget"].is_null());
  ASSERT_FALSE(json["interval_budget"]["budget"].is_null());
  const TRenderedPage rendered = RenderInChromium(page);
  ExpectEveryChartDrawn(rendered);
  const std::string& dom = rendered.Dom;

  const std::string budget = json["budget"]["risk"].dump();
  const std::string alone = json["interval_budget"]["budget"]["risk"].dump();
  EXPECT_EQ(Shown(dom, "budget"), budget + "%");
  EXPECT_EQ(Shown(dom, "interval-budget"), alone + "%");
  // The interval's budget and Kelly lie past twice the last risk here.
  const double kelly = json["kelly"]["percent"].get<double>();
  EXPECT_EQ(RootAttribute(dom, "data-budget-marks"),
            "95% interval | Risk of ruin | Limit 5.00% | p95 over the samples | Budget " + budget +
                "% | By the interval alone " + alone + "% (past the chart) | Kelly " + FormatPercent2(kelly) +
                " (past the chart) | Half Kelly " + FormatPercent2(kelly / 2) + " (past the chart)");
  const nlohmann::json& frontier = json["frontier"];
  for (std::size_t i = 0; i < frontier.size(); ++i) {
    const std::size_t at = dom.find("id=\"risk-" + std::to_string(i) + "\"");
    ASSERT_NE(at, std::string::npos) << i;
    // Each row has a cell for the p95 over the samples, so the curve drawn beside the band can
    // also be read as figures.
    EXPECT_EQ(TextAfter(dom.substr(at), "class=\"number sample-p95\">"),
              FormatPercent2(frontier[i]["risk_of_ruin_p95"].get<double>()))
        << i;
  }
}

}  // namespace
}  // namespace quorvan

namespace quorvan {
namespace {

// A challenge's page shows the JSON's shares as bars and whiskers, its
// targets and both floors on the fan, and the passes' days.
TEST(ReportInBrowser, AChallengesOutcomesTargetsFloorsAndDaysAreTheRunsOwn) {
  const TTemporaryDirectory directory;
  // The two goals make two phases. The maximum loss counts from the deposit, the trailing one
  // follows the balance until it locks, and the daily one needs the trades per day to know where a
  // day ends.
  const TReadRun run = RunAndRead({"--goal", "6,4", "--trades-per-day", "3", "--daily-loss", "3", "--trailing-loss",
                                   "400", "--lock-at", "50", "--ruin", "deposit", "--max-drawdown", "12", "--trades",
                                   "200", "--runs", "1000", "--seed", "5"},
                                  directory);
  const nlohmann::json& challenge = run.Json["challenge"];
  const nlohmann::json bars = DrawnChart(run.Page, "chart-challenge-outcomes");
  const nlohmann::json all = DrawnSet(bars, "All runs");
  ASSERT_FALSE(all.is_null());
  // In the order of the chart's bars: one index serves the shares, the whiskers and these keys,
  // and each interval is found by adding "_interval" to its key.
  const std::vector<std::string> keys = {"passed", "daily_loss", "max_loss", "trailing_floor", "out_of_time"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(all["data"][i].get<double>(), challenge[keys[i]].get<double>()) << keys[i];
    EXPECT_EQ(all["whiskers"][i]["low"].get<double>(), challenge[keys[i] + "_interval"][0].get<double>()) << keys[i];
  }
  // Each phase's bars are over the runs that started it.
  const nlohmann::json second = DrawnSet(bars, "Phase 2");
  ASSERT_FALSE(second.is_null());
  EXPECT_EQ(second["data"][0].get<double>(), challenge["phases"][1]["passed"]["percent"].get<double>());

  const nlohmann::json fan = DrawnChart(run.Page, "chart-fan");
  for (std::size_t phase = 0; phase < 2; ++phase) {
    const nlohmann::json target = DrawnSet(fan, "Target of phase " + std::to_string(phase + 1));
    ASSERT_FALSE(target.is_null()) << phase;
    EXPECT_EQ(target["data"][0]["y"].get<double>(), challenge["phases"][phase]["goal_balance"].get<double>());
  }
  const nlohmann::json floor = DrawnSet(fan, "Maximum loss floor");
  ASSERT_FALSE(floor.is_null());
  // 3000 less 12% of it is 2640; the default deposit is written out here because the arguments do
  // not set one.
  EXPECT_EQ(floor["data"][0]["y"].get<double>(), 3000 - 0.12 * 3000);
  // The trailing floor starts below the deposit and never passes its lock.
  const nlohmann::json trailing = DrawnSet(fan, "Trailing floor");
  ASSERT_FALSE(trailing.is_null());
  EXPECT_EQ(trailing["data"][0]["y"].get<double>(), 3000 - 400);
  // The lock is 50 above the deposit, hence 3050. Every point is checked, since the floor may rise
  // along the way but has to stop there.
  for (const nlohmann::json& point : trailing["data"]) EXPECT_LE(point["y"].get<double>(), 3050);

  const nlohmann::json days = DrawnChart(run.Page, "chart-challenge-days");
  const nlohmann::json median = DrawnSet(days, "Median day");
  ASSERT_FALSE(median.is_null());
  EXPECT_EQ(median["data"][0]["x"].get<double>(), challenge["days_to_pass_median"].get<double>());
  double passed = 0;
  for (const nlohmann::json& set : days["sets"]) {
    if (set["type"] != "bar") continue;
    for (const nlohmann::json& bar : set["data"]) passed += bar["y"].get<double>();
  }
  // The bars count the passes by the day they came, so their sum over the completed runs is the
  // pass rate, 1e-9 being left for the division.
  EXPECT_NEAR(100 * passed / run.Json["runs_completed"].get<double>(), challenge["passed"].get<double>(), 1e-9);
  EXPECT_NE(run.Page.Dom.find(FormatPercent2(challenge["passed"].get<double>())), std::string::npos);
  // The exact pass rate beside the simulated one, as the JSON has it.
  ASSERT_TRUE(challenge["exact_passed"].is_number()) << challenge["exact_reason"];
  EXPECT_EQ(Shown(run.Page.Dom, "challenge-exact-passed"), FormatPercent2(challenge["exact_passed"].get<double>()));
}

// A sweep's challenge chart stars the point of the best pass rate, which the
// table marks too.
TEST(ReportInBrowser, ASweepsBestPassRateIsStarredAndMarked) {
  const TTemporaryDirectory directory;
  const auto page = directory / "sweep.html";
  const nlohmann::json points = SweepWithReport({"--sizing", "simple", "--goal", "10", "--daily-loss", "4",
                                                 "--trades-per-day", "3", "--runs", "400", "--trades", "200", "--seed",
                                                 "2", "--sweep", "per-lot=250:1500:250"},
                                                page, 0);
  std::size_t best = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Only a strictly better rate takes over, so the earliest of equal points is expected to carry
    // the star.
    if (points[i]["result"]["challenge"]["passed"].get<double>() >
        points[best]["result"]["challenge"]["passed"].get<double>()) {
      best = i;
    }
  }
  const TRenderedPage rendered = RenderWithAxesRead(page);
  ExpectEveryChartDrawn(rendered);
  const nlohmann::json star = DrawnSet(DrawnChart(rendered, "chart-sweep-challenge"), "Best pass rate");
  ASSERT_FALSE(star.is_null());
  // The sweep begins at 250 and goes up by 250, so the point at index 2 lies at 250 * 3 = 750.
  EXPECT_EQ(star["data"][0]["x"].get<double>(), 250.0 * static_cast<double>(best + 1));
  EXPECT_EQ(star["data"][0]["y"].get<double>(), points[best]["result"]["challenge"]["passed"].get<double>());
  EXPECT_NE(rendered.Dom.find("id=\"point-" + std::to_string(best) + "\" class=\"best\""), std::string::npos);
  // The first and the last occurrence are the same place only when there is a single one; the
  // check before this has made sure that it exists.
  EXPECT_EQ(rendered.Dom.find("class=\"best\""), rendered.Dom.rfind("class=\"best\"")) << "one best point";
}

}  // namespace
}  // namespace quorvan
