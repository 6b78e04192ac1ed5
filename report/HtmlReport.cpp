/*
 * Turns finished results into self-contained HTML pages: one for a single run, one for a sweep
 * over one or two parameters, one for a risk budget search. Each of the three public functions
 * checks its report, builds the page body as HTML and the chart data as JSON, names the canvases
 * the page must hold, and hands the parts to ReportPage. Body, JSON and canvas list are made by
 * separate functions from the same report, so a condition that adds or drops a chart has to be the
 * same in all three. Helper functions return HTML that is ready to join, and text from the inputs
 * is escaped once, where it enters that HTML. Figures in the body go through TPageNumbers or the
 * percent texts, while the JSON carries plain numbers for the script.
 */
#include "report/HtmlReport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "figures/CallFigures.h"
#include "report/BalanceAxis.h"
#include "report/HtmlText.h"
#include "report/PageNumbers.h"
#include "report/ReportPage.h"
#include "report/RiskSteps.h"
#include "report/RuinFloor.h"
#include "report/RunHistograms.h"
#include "simulation/CountNoun.h"
#include "simulation/DerivedResults.h"
#include "simulation/NumberTexts.h"
#include "figures/PercentileRows.h"
#include "statistics/Histogram.h"
#include "statistics/RuinCurve.h"
#include "texts/JsonText.h"
#include "texts/JsonWriter.h"
#include "texts/PercentText.h"

namespace quorvan {
namespace {

using enum TFigureId;

// The number of bins asked for. Code that needs one entry per bin sizes its vector by the returned
// Counts, not by this constant, so the histogram maker may give another number.
constexpr int kHistogramBins = 40;

// The result goes into element content and also inside double-quoted attributes such as
// data-option, so the escaping has to hold in both places. Text that already is HTML must not pass
// through here, or its tags would show as text.
std::string Escaped(std::string_view text) { return HtmlEscaped(text); }

// An array of numbers, null where a value is missing or not finite.
template <typename Values, typename Value>
void WriteNumbers(TJsonWriter& json, const Values& values, Value value) {
  // Writes one array entry for each item, in order. Several arrays are read side by side by
  // position (trades beside p5 or percent), so a missing value has to leave a null in its place:
  // dropping it would shift all later points onto the wrong trade.
  json.Array();
  for (const auto& item : values) {
    // The callback may give an optional or, as the percentile rows do, hand through one that is
    // already there.
    const std::optional<double> number = value(item);
    // JSON has no way to write NaN or infinity, so those become null like a missing value.
    number && std::isfinite(*number) ? json.Value(*number) : json.Null();
  }
  json.EndArray();
}

// The texts go in as they are, not through Escaped: they are data for the chart script, and a
// canvas would draw an HTML entity letter for letter.
void WriteStrings(TJsonWriter& json, const std::vector<std::string>& texts) {
  json.Array();
  for (const std::string& text : texts) json.Value(text);
  json.EndArray();
}

// A count becomes a double on its way into the JSON. Whole numbers are exact there up to 2 to the
// power 53, far above a number of runs that can be held in memory as records.
void WriteCounts(TJsonWriter& json, const std::vector<std::int64_t>& counts) {
  WriteNumbers(json, counts, [](std::int64_t c) { return std::optional<double>(static_cast<double>(c)); });
}

// The bins of every run's value, and how many of each bin's runs were
// ruined, so that the chart tells the ruined runs apart. The bins follow
// the lattice of the runs that played every trade (whole amounts from one
// deposit over one number of trades), which the ruined runs fall between.
// Into the object being written, with "runs" the count the chart gives
// shares of: every run carried out.
void WriteHistogram(TJsonWriter& json, std::span<const TRunRecord> records, double (*value)(const TRunRecord&),
                    double minWidth, std::size_t allRuns) {
  // Each value goes into `all` and into exactly one of the other two, so the ruined counts are a
  // part of the total counts and not an addition to them: a bin with 10 runs of which 3 were
  // ruined gets 10 in "counts" and 3 in "ruined".
  std::vector<double> all;
  std::vector<double> ruined;
  std::vector<double> played;
  all.reserve(records.size());
  played.reserve(records.size());
  for (const TRunRecord& record : records) {
    // The value is stored first because the next line copies it from the end of `all`; this calls
    // the callback once per record.
    all.push_back(value(record));
    (record.Ruined ? ruined : played).push_back(all.back());
  }
  // `all` is what gets counted, `played` only guides where the bins lie. The callers pass 1.0 as
  // the least width because their values are whole trades or days.
  const THistogram histogram = MakeHistogram(all, kHistogramBins, minWidth, played);
  json.Key("log").Value(false);
  json.Key("start").Value(histogram.Start);
  json.Key("width").Value(histogram.Width);
  WriteCounts(json.Key("counts"), histogram.Counts);
  // Counted into the bins made above rather than into a histogram of its own, so that entry i of
  // both arrays means the same interval and the two can be stacked.
  WriteCounts(json.Key("ruined"), CountInBins(histogram, ruined));
  // The base is passed in because `records` may be a selection. With 1,000 runs of which 200
  // reached the goal, a bin of 20 runs is 2% of all runs, not 10% of those that reached it.
  json.Key("runs").Value(static_cast<double>(allRuns));
}

// The same from bins counted over the records in place. On a logarithmic
// axis the bins are of one width in the value's common logarithm (start and
// width then are logarithms), so that each is as wide on the chart as the
// next.
void WriteHistogram(TJsonWriter& json, const TRunHistogram& histogram, std::size_t allRuns, bool logScale = false) {
  // Writes the same keys as the overload above, so one chart routine can read both. `logScale` is
  // not worked out from the histogram: the caller must pass the flag it made the bins with, or
  // logarithms would be read as balances.
  json.Key("log").Value(logScale);
  json.Key("start").Value(histogram.Bins.Start);
  json.Key("width").Value(histogram.Bins.Width);
  WriteCounts(json.Key("counts"), histogram.Bins.Counts);
  WriteCounts(json.Key("ruined"), histogram.Ruined);
  json.Key("runs").Value(static_cast<double>(allRuns));
}

// One row of a facts list. Label and value are inserted as they stand, so a caller escapes foreign
// text before the call and may put spans in the value. Without an id the attribute is left out,
// which avoids an empty or repeated id on the page.
std::string Fact(std::string_view label, const std::string& valueHtml, std::string_view id = {}) {
  std::string html = "<dt>" + std::string(label) + "</dt><dd";
  if (!id.empty()) html += " id=\"" + std::string(id) + "\"";
  return html + ">" + valueHtml + "</dd>\n";
}

// One of the four results as the window shows it, with what it means.
std::string Card(std::string_view label, const std::string& valueHtml, std::string_view id, std::string_view meaning,
                 std::string_view kind = {}) {
  // A long text (a profit per trade of 15 digits) in a smaller size, so that
  // the four stay in one row.
  constexpr std::size_t kLongValue = 11;
  // `kind` is added as a second class, with its own leading blank, and an empty one leaves just
  // "card". The length test counts the bytes of the HTML, not the characters seen:
  // "0.123456789012345" has 17 and gets the smaller size, "12,345.67" has 9 and does not.
  return "<div class=\"card" + (kind.empty() ? std::string() : " " + std::string(kind)) + "\"><div class=\"label\">" +
         std::string(label) + "</div><div class=\"value" + (valueHtml.size() > kLongValue ? " long" : "") +
         "\" id=\"" + std::string(id) + "\">" + valueHtml + "</div><div class=\"meaning\">" + std::string(meaning) +
         "</div></div>\n";
}

// Used by all three kinds of report. Option names come without their dashes, which are added here,
// and data-option repeats the name so that a cell can be found by its option.
std::string InputsTable(const TPageNumbers& n, const std::vector<TReportInput>& inputs) {
  // The Value column appears as soon as one input has a value. This has to be known before the
  // header is written, so the list is gone through once beforehand.
  const bool values =
      std::any_of(inputs.begin(), inputs.end(), [](const TReportInput& i) { return i.Value.has_value(); });
  std::string html = "<table class=\"inputs\"><tr><th>Input</th><th>Option</th><th>Text as given</th>" +
                     std::string(values ? "<th class=\"number\">Value</th>" : "") + "</tr>\n";
  for (const TReportInput& input : inputs) {
    html += std::string(input.NotUsed ? "<tr class=\"not-used\">" : "<tr>") + "<td>" + Escaped(input.Label);
    // An input that the chosen mode ignores keeps its row and its text, greyed by class and with
    // the reason beside the label, so that the reader sees what was typed as well as that it had
    // no effect.
    if (input.NotUsed) {
      html += " <span class=\"not-used-note\" data-option=\"" + Escaped(input.Option) +
              "\">not used with " + Escaped(input.NotUsedWith) + "</span>";
    }
    html += "</td><td><code>--" + Escaped(input.Option) + "</code></td><td class=\"field-text\" data-option=\"" +
            Escaped(input.Option) + "\">" + Escaped(input.Text) + "</td>";
    // Once the column exists, a row without a value still gets a cell, an empty one; leaving it
    // out would make the row a cell short.
    if (values) html += "<td class=\"number\">" + (input.Value ? n.Integer(*input.Value) : "") + "</td>";
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

// "1 trade", "1,000 trades".
std::string Counted(const TPageNumbers& n, std::int64_t count, std::string_view singular, std::string_view plural) {
  // The count is passed twice, as a number that picks singular or plural and as the text to print.
  // The `quorvan::` is needed: an unqualified name would find this function in the unnamed
  // namespace first and the lookup would stop there.
  return quorvan::Counted(count, n.Integer(count), singular, plural);
}

// As with Counted, the number decides the wording and the grouped text is what gets printed.
std::string Lots(const TPageNumbers& n, std::int32_t lots) { return LotsText(lots, n.Integer(lots)); }

// "2.50%, 0.24 × Kelly": the first trade's share of the deposit beside the
// Kelly fraction, as short as a table cell wants it.
std::string TradeRiskCell(const TFigures& f) {
  // The cell has four forms: "-" when the share is not defined, the share with a multiple of
  // Kelly, the share with "no edge", and the share alone when there is no Kelly figure either.
  if (f[fiFirstTradePercent].Empty()) return "-";
  std::string text = f[fiFirstTradePercent].Text;
  if (!f[fiKellyMultiple].Empty()) {
    text += ", " + f[fiKellyMultiple].Text + " × Kelly";
  } else if (!f[fiKellyPercent].Empty()) {
    // A Kelly percent without a multiple of it is read as a strategy without an edge; there is no
    // positive fraction to compare the trade with.
    text += ", no edge";
  }
  return text;
}

// The same in a sentence, with the Kelly fraction itself and the lot limits
// where they bind. On the first trade the balance is the deposit, whatever
// the sizing.
std::string TradeRiskText(const TPageNumbers& n, const TTradeRisk& risk) {
  // The figures are made afresh from the risk instead of being taken from the report, so that this
  // sentence can ask which of them are empty. The text then grows clause by clause, each later one
  // bringing its own "; ", and a clause whose figure is empty is left out or replaced by the
  // reason.
  TFigures f;
  AddTradeRiskFigures(f, risk, '.');
  // Lot counts come back from a figure in a wider type than Lots takes, hence the cast.
  const auto lots = [&n](const TFigure& figure) { return Lots(n, static_cast<std::int32_t>(figure.Count())); };
  std::string text;
  if (!f[fiFirstTradePercent].Empty()) {
    text = "the first trade risks " + f[fiFirstTradePercent].Text + " of the deposit (" + lots(f[fiFirstTradeLots]) +
           (risk.RisksLargestLoss ? ", at the list's largest loss)" : ")");
    // This belongs inside the branch where the share is defined: it continues the same clause
    // after a comma, as in "2.50% of the deposit (3 mini lots), 0.24 × Kelly".
    if (!f[fiKellyMultiple].Empty()) text += ", " + f[fiKellyMultiple].Text + " × Kelly";
  } else {
    text = "what the first trade risks is not defined for this deposit and balance per lot";
  }
  const TFigure& kelly = f[fiKellyPercent];
  // Empty has to be asked first, since the tests after it read the number. The order then goes
  // from a positive fraction of a trade list's largest loss, to any other positive fraction, to no
  // edge, which takes zero and below.
  if (kelly.Empty()) {
    text += "; the Kelly fraction is not defined, " + f[fiKellyReason].Text;
  } else if (kelly.Number() > 0.0 && risk.RisksLargestLoss) {
    // The fraction is measured on the largest loss of the list, which a typical losing trade does
    // not reach, so what the same bet loses at the average loss is given beside it.
    text += "; the Kelly fraction is <span id=\"kelly\">" + kelly.Text +
            "</span> of the balance per trade, the share the list's largest loss would take (the optimal fraction "
            "of the largest loss); at the list's average loss that bet loses <span id=\"kelly-average-loss\">" +
            f[fiKellyAtAverageLoss].Text + "</span>";
  } else if (kelly.Number() > 0.0) {
    text += "; the Kelly fraction is " + kelly.Text + " of the balance";
  } else {
    text += "; the strategy has no edge (a Kelly fraction of " + kelly.Text + ")";
  }
  // The rule's share and the first trade's share are separate figures, because rounding to whole
  // lots and the lot limits can part them.
  if (!f[fiRulePercent].Empty()) text += "; the rule risks " + f[fiRulePercent].Text + " of the balance";
  if (const std::optional<TTradeRisk::TSwitchJump>& jump = risk.SwitchJump) {
    // The rule's share holds in mini lots; a whole standard lot can be far more.
    text += "; at the switch to standard lots (a balance of " + n.Integer(jump->Balance) + ") the trade goes from " +
            Counted(n, jump->MiniLotsBefore, "mini lot", "mini lots") + " to " +
            Counted(n, jump->StandardLotsAfter, "standard lot", "standard lots") +
            ", risking <span id=\"switch-percent\">" + f[fiSwitchPercent].Text + "</span> of the balance";
  }
  // Two lot counts are set side by side, what the rule asked for and what was traded. If the rule
  // gives 120 lots and at most 100 are allowed, the clause names 120 by the rule and 100 traded.
  if (f[fiLotLimitsBind].Yes()) {
    text += "; the lot limits bind at the deposit (" + lots(f[fiLotsByRule]) + " by the rule, " +
            n.Integer(static_cast<std::int32_t>(f[fiFirstTradeLots].Count())) + " traded)";
  }
  return text;
}

// How percent sizing sized the trades, under it.
std::string PercentRuleFact(const TReportSetting& setting) {
  // An empty rule gives an empty string and not an empty row, so the bodies can join the result
  // without asking about the sizing.
  if (setting.PercentRule.empty()) return {};
  return Fact("Percent sizing", Escaped(setting.PercentRule), "percent-rule");
}

// Under percent sizing: what the first trade risks of the deposit, and R
// beside the Kelly fraction of its unit.
std::string PercentTradeRiskText(const TPageNumbers& n, const TTradeRisk& risk, const TPercentKelly& percent) {
  // Both sets of figures are put into one object: the first trade's share comes from the trade
  // risk, R and the Kelly fraction of its unit from the percent figures. Leaving out either call
  // would leave some of the figures read below without a value.
  TFigures f;
  AddTradeRiskFigures(f, risk, '.');
  AddPercentKellyFigures(f, percent);
  std::string text;
  if (!f[fiFirstTradePercent].Empty()) {
    text = "the first trade risks " + f[fiFirstTradePercent].Text + " of the deposit";
    // The number of lot steps is optional, and its brackets go with it.
    if (percent.FirstTradeSteps) text += " (" + n.Integer(*percent.FirstTradeSteps) + " lot steps)";
    if (risk.RisksLargestLoss) text += " at the list's largest loss";
  } else {
    text = "what the first trade risks is not defined for this deposit";
  }
  // Unlike TradeRiskText, this reads the Kelly fraction in units of R. The sentence has the form R
  // = multiple × Kelly: with R at 1% and a fraction of 4%, the multiple is 0.25.
  const TFigure& kelly = f[fiPercentKelly];
  const std::string r = RiskText(percent.RiskPercent);
  if (kelly.Empty()) {
    text += "; the Kelly fraction is not defined, " + f[fiKellyReason].Text;
  } else if (kelly.Number() <= 0.0) {
    text += "; the strategy has no edge to risk " + r + " on";
  } else if (risk.RisksLargestLoss) {
    // This branch and the next differ in the explanation at the end: with a trade list the
    // fraction is the optimal one for a loss of 1R, with two outcomes it is exactly the Kelly bet.
    // Both use the same span ids, which stay unique on the page because one branch runs.
    text += "; R = " + r + " is <span id=\"risk-kelly-multiple\">" + f[fiRiskKellyMultiple].Text +
            "</span> × <span id=\"kelly\">" + kelly.Text +
            "</span>, the Kelly fraction of the unit (the optimal fraction of a loss of 1R)";
  } else {
    text += "; R = " + r + " is <span id=\"risk-kelly-multiple\">" + f[fiRiskKellyMultiple].Text +
            "</span> × <span id=\"kelly\">" + kelly.Text +
            "</span>, the Kelly fraction (for two outcomes exactly the fraction to risk)";
  }
  return text;
}

// Where the trades came from, when not from the two outcomes.
std::string TradeListFact(const TReportSetting& setting) {
  // Returns nothing for a run on the two outcomes, so callers join it without a test. With a list
  // it gives one row, or two when reading the file left notes.
  if (!setting.TradeList) return {};
  const TPageNumbers n(setting.DecimalMark);
  const TReportTradeList& list = *setting.TradeList;
  std::string text = "drawn from <span class=\"field-text\" id=\"trade-list-file\">" + Escaped(list.File) +
                     "</span>, " + Counted(n, list.Trades, "trade", "trades");
  // A block of 1 is the plain draw of single trades and is not worth a word; above 1 the trades
  // are drawn in stretches of that length.
  if (list.Block > 1) text += " taken " + n.Integer(list.Block) + " at a time";
  // The summary is optional. Without it the row still names the file and the number of trades, and
  // leaves out the win rate and the mean.
  if (const std::optional<TTradeListSummary>& summary = list.Summary) {
    text += "; " + FormatPercent2(summary->WinRatePercent) + " of them win, a mean of " +
            n.Amount(summary->Mean) + " per lot";
  }
  // The remark in brackets is there because those three inputs still stand in the inputs table
  // although the list has taken their place.
  std::string html = Fact("Trades", text + " (Avg profit, Avg loss and % wins are not used)", "trade-list");
  // The notes are lines of text about the file, so each is escaped on its own before it is wrapped
  // in a list item.
  if (!list.ReadNotes.empty()) {
    std::string notes = "<ul class=\"read-notes\">";
    for (const std::string& note : list.ReadNotes) notes += "<li>" + Escaped(note) + "</li>";
    html += Fact("Read from the file", notes + "</ul>", "trade-list-read");
  }
  return html;
}

// States the goal as a percent and as a balance, then what became of the runs. The interval is
// that of the share of runs that reached it, not of the balance.
std::string GoalFact(const TPageNumbers& n, const TReportGoal& goal) {
  const TGoalStatistics& s = goal.Statistics;
  std::string text = "+" + n.Integer(goal.Percent) + "% (a balance of " + n.Amount(goal.GoalBalance) +
                     "): reached by <span id=\"goal-reached\">" + FormatPercent2(s.ReachedPercent) +
                     "</span> of the runs (95% interval " + FormatPercent2(s.ReachedInterval.Low) + " to " +
                     FormatPercent2(s.ReachedInterval.High) + ")";
  // The median is over the runs that reached the goal. Without such a run there is none, and the
  // clause is left out rather than showing a trade 0.
  if (s.MedianTrade) text += ", at trade " + n.Integer(*s.MedianTrade) + " for the median run that did";
  text += "; ruined first " + FormatPercent2(s.RuinedFirstPercent) + ", neither " + FormatPercent2(s.NeitherPercent);
  return Fact("Goal", text, "goal");
}

// Shared by the three bodies. The library is named with its licence because its text is copied
// into the page itself.
std::string Footer(const TReportSetting& setting) {
  const TPageNumbers n(setting.DecimalMark);
  return "<footer>Made by Quorvan with seed " + n.Integer(setting.Seed) +
         "; the same inputs and seed give the same figures. Charts drawn by Chart.js (MIT License), "
         "inlined in this file.</footer>\n";
}

// ---------------------------------------------------------------- one run

// The risk of ruin over the samples in bins, each bin the lists in it or the
// share of the weight (in percent) of the win rates in it, with the call's
// interval and the quantiles that the chart marks.
void WriteSampleRisks(TJsonWriter& json, const TSampleSummary& sample, const TPercentInterval& interval) {
  // The risks are kept in the order of the outcomes, because the raw array written at the end is
  // taken from this vector too.
  std::vector<double> risks;
  for (const TSampleOutcome& outcome : sample.Outcomes) risks.push_back(outcome.RiskOfRuinPercent);
  // This histogram supplies the start, the width and the number of bins. Its counts serve for a
  // set of win rates only as a length, since those have to be added up by weight and not by
  // number.
  const THistogram histogram = MakeHistogram(risks, kHistogramBins);
  const bool lists = sample.Kind == TSampleKind::skTradeLists;
  std::vector<double> heights(histogram.Counts.size(), 0.0);
  for (const TSampleOutcome& outcome : sample.Outcomes) {
    // The bin number is the distance from the start in widths, rounded down: with a start of 0 and
    // a width of 2.5, a risk of 6% lies 2.4 widths in and goes to bin 2.
    const double bin = std::floor((outcome.RiskOfRuinPercent - histogram.Start) / histogram.Width);
    // The greatest risk can lie exactly on the upper edge and would give a number one past the
    // end: with 40 bins from 0 of width 2.5, a risk of 100% gives 40 and is put into bin 39.
    const auto at = static_cast<std::size_t>(std::clamp(bin, 0.0, static_cast<double>(heights.size() - 1)));
    // A drawn list adds 1, a win rate its posterior weight in percent: a weight of 0.08 adds 8 to
    // its bin.
    heights[at] += lists ? 1.0 : 100.0 * outcome.Weight;
  }
  json.Object();
  json.Key("start").Value(histogram.Start);
  json.Key("width").Value(histogram.Width);
  json.Key("counts").Array();
  for (const double height : heights) json.Value(height);
  json.EndArray();
  // Nothing is ruined among samples, but the other histograms carry this key, so zeros of the same
  // length keep the data in one form.
  WriteCounts(json.Key("ruined"), std::vector<std::int64_t>(heights.size(), 0));
  // The total that a bar is a share of: the number of lists, or 100 for weights that are already
  // in percent.
  json.Key("runs").Value(lists ? static_cast<double>(sample.Samples) : 100.0);
  json.Key("unit").Value(lists ? "Lists" : "Weight (%)");
  json.Key("median").Value(sample.RiskOfRuin.Median);
  json.Key("p95").Value(sample.RiskOfRuin.P95);
  // This interval belongs to the call's own risk of ruin and not to the samples; the chart draws
  // it for comparison with their spread.
  json.Key("intervalLow").Value(interval.Low);
  json.Key("intervalHigh").Value(interval.High);
  // The single risks are written beside the bins, which no longer tell where in a bin each one
  // lies.
  json.Key("risks").Array();
  for (const double risk : risks) json.Value(risk);
  json.EndArray();
  json.EndObject();
}

// Which of a run's balance charts have a logarithmic axis.
struct TBalanceAxes {
  // The two axes are decided apart, the fan's from the balances and levels it draws, the other
  // from the least and greatest ending balance. They decide the notes in the body, while the JSON
  // asks the same functions again, so both have to be given the same report and last trade.
  bool Fan = false;
  bool Ending = false;
};

// The id is a parameter because the note can stand under two charts of one page, and an id may
// occur once.
std::string LogAxisNote(std::string_view id) {
  std::string html = " <span id=\"";
  html += id;
  html += "\">The balance axis is logarithmic: the balances spread over more than ";
  // The spread is printed as a whole number; the cast would drop a fraction if the constant were
  // given one.
  html += FormatInteger(static_cast<std::int32_t>(kLogAxisSpread));
  html += " times from the least to the greatest, so that each tenfold balance takes the same room.</span>";
  return html;
}

// What the fan's lines are, beside the deposit.
std::string FanLinesNote(const TPageNumbers& n, const TRunReport& r) {
  // Every clause here describes a line on the chart, so a line added to the fan's data needs its
  // words here, and a clause needs the same condition as its line.
  std::string text = " The dashed grey line is the deposit";
  if (r.Goal) text += ", the dashed green line the goal (" + n.Amount(r.Goal->GoalBalance) + ")";
  if (r.Challenge) {
    text += r.Challenge->GoalBalances.size() > 1 ? ", the dashed green lines the phases' targets"
                                                 : ", the dashed green line the target";
    // The floor stops trailing at the deposit plus LockAt, which is an amount and not a balance:
    // with a deposit of 100,000 and a LockAt of 100 the note says 100,100.00. WriteChallenge
    // writes the same sum as "lock".
    if (r.Challenge->Rules.TrailingLoss) {
      text += ", the dotted red line the trailing floor under the median's highest balance, up to where it locks (" +
              n.Amount(static_cast<double>(r.Params.Deposit) + r.Challenge->Rules.LockAt) + ")";
    }
  }
  // The floor is optional, and without one neither the clause nor its span is written. The wording
  // follows the kind of run: below the floor a challenge fails, any other run is ruined.
  if (const std::optional<double> floor = RuinFloor(r.Ruin, r.Params)) {
    text += r.Challenge ? ", the dashed red line the maximum loss floor (<span id=\"ruin-floor\">" + n.Amount(*floor) +
                              "</span>: a challenge whose balance falls below it fails)"
                        : ", the dashed red line the ruin floor (<span id=\"ruin-floor\">" + n.Amount(*floor) +
                              "</span>: a run whose balance falls below it is ruined)";
  }
  return text + ".";
}

// The chart is the same under both ruin rules, but the limit means something on its axis under
// just one of them, so the note depends on the rule.
std::string DrawdownNote(const TRunReport& r) {
  std::string limit = FormatInteger(r.Params.MaxDrawdown);
  limit += "%";
  switch (r.Ruin) {
    case TRuinRule::rrPeak:
      return "Each run's largest drop below its running peak, in percent of that peak; a run whose drop passes the "
             "ruin limit is ruined.";
    // For example, with a deposit of 10,000 and a limit of 30%, ruin lies below 7,000. A run that
    // climbs to 20,000 and falls to 12,000 has a drop of 40% from its peak and is not ruined.
    case TRuinRule::rrDeposit: break;
  }
  // The drop below a peak above the deposit can pass the limit without
  // ruin, so the limit has no place on this axis.
  std::string text =
      "Each run's largest drop below its running peak, in percent of that peak. <span id=\"drawdown-no-limit\">"
      "Ruin here is a fall of more than ";
  text += limit;
  text += " below the deposit, which this drop does not measure: a run can fall more than ";
  text += limit;
  text +=
      " from a peak above the deposit and not be ruined, so no limit is drawn on this axis; the ruin floor is "
      "drawn on the equity fan.</span>";
  return text;
}

// The heading is written in both cases; the canvas only if a run reached the goal.
std::string GoalTradeChart(const TPageNumbers& n, const TReportGoal& goal) {
  std::string html = "<div class=\"chart\"><h2>Trade of reaching the goal</h2><p class=\"note\">";
  // RunReportHtml uses this same test before it adds chart-goal to the expected canvases. If the
  // two came apart, the page would wait for a canvas that is not there, or hold one that is not
  // expected.
  if (!goal.Statistics.MedianTrade) {
    return html + "<span id=\"goal-never-reached\">No run reached the goal of " + n.Amount(goal.GoalBalance) +
           ", so there is nothing to chart.</span></p></div>\n";
  }
  return html + "The trade at which each run that reached the goal (a balance of " + n.Amount(goal.GoalBalance) +
         ") reached it, the runs ruined after reaching it stacked in red; " +
         FormatPercent2(goal.Statistics.ReachedPercent) + " of all runs reached it, the median of them at trade " +
         n.Integer(*goal.Statistics.MedianTrade) +
         ".</p><div class=\"chart-box\"><canvas id=\"chart-goal\" role=\"img\" aria-label=\"Histogram of the "
         "trade of reaching the goal\"></canvas></div></div>\n";
}

// "37.10% (95% interval 34.25% to 40.06%)".
std::string ShareWithInterval(const TOutcomeShare& share) {
  return FormatPercent2(share.Percent) + " (95% interval " + FormatPercent2(share.Interval.Low) + " to " +
         FormatPercent2(share.Interval.High) + ")";
}

// Gives the challenge's rows in reading order: the target, the share that passed, the reasons for
// failing, then the exact figures, the days and the fee where there are such.
std::string ChallengeFacts(const TPageNumbers& n, const TReportChallenge& c) {
  const TChallengeOutcomes& all = c.Statistics.Overall;
  std::string target;
  // Phase i is paired with goal balance i, so there has to be one balance for each phase. Two
  // phases read "+8% (108,000.00) within 30 days, then +5% (105,000.00)", the days being left out
  // for a phase without a limit.
  for (std::size_t i = 0; i < c.Rules.Phases.size(); ++i) {
    if (i > 0) target += ", then ";
    // Appended piece by piece: GCC 12's -O3 sees an overlapping copy in
    // "+" + text where there is none.
    target += '+';
    target += n.Integer(c.Rules.Phases[i].GoalPercent);
    target += "% (";
    target += n.Amount(c.GoalBalances[i]);
    target += ')';
    if (c.Rules.Phases[i].MaxDays) target += " within " + Counted(n, *c.Rules.Phases[i].MaxDays, "day", "days");
  }
  std::string html = Fact("Challenge", target, "challenge-target");
  html += Fact("Passed", "<span id=\"challenge-passed\">" + ShareWithInterval(all.Passed) + "</span> of the runs",
               "challenge-passed-fact");
  // Running out of time is set off by a semicolon because it is not a broken rule, though such a
  // run has not passed either.
  const std::string failed =
      "the daily limit <span id=\"challenge-daily-loss\">" + FormatPercent2(all.DailyLoss.Percent) +
      "</span>, the maximum loss <span id=\"challenge-max-loss\">" + FormatPercent2(all.MaxLoss.Percent) +
      "</span>, the trailing floor <span id=\"challenge-trailing-floor\">" + FormatPercent2(all.TrailingFloor.Percent) +
      "</span>; out of time <span id=\"challenge-out-of-time\">" + FormatPercent2(all.OutOfTime.Percent) + "</span>";
  html += Fact("Failed by", failed, "challenge-failed");
  // There are three cases: exact figures, a reason why there are none, and neither, in which case
  // the row is left out. Both rows that can be written share one id, as at most one of them is.
  if (c.Exact) {
    std::string exact = "<span id=\"challenge-exact-passed\">";
    exact += FormatPercent2(c.Exact->Passed);
    exact += "</span>; failed by the daily limit ";
    exact += FormatPercent2(c.Exact->DailyLoss);
    exact += ", the maximum loss ";
    exact += FormatPercent2(c.Exact->MaxLoss);
    exact += ", the trailing floor ";
    exact += FormatPercent2(c.Exact->TrailingFloor);
    exact += "; out of time ";
    exact += FormatPercent2(c.Exact->OutOfTime);
    html += Fact("Exact pass rate", exact, "challenge-exact");
  } else if (!c.ExactReason.empty()) {
    std::string reason = "not computed (";
    reason += Escaped(c.ExactReason);
    reason += ")";
    html += Fact("Exact pass rate", reason, "challenge-exact");
  }
  // The days are there when some run passed. The trades to pass are read under the same test, so
  // the statistics have to set the two together.
  if (c.Statistics.DaysToPass) {
    html += Fact("Days to pass",
                 "median " + n.Integer(c.Statistics.DaysToPass->Median) + ", 5% to 95% of passes " +
                     n.Integer(c.Statistics.DaysToPass->P5) + " to " + n.Integer(c.Statistics.DaysToPass->P95) +
                     " (trades: median " + n.Integer(c.Statistics.TradesToPass->Median) + ")",
                 "challenge-days");
  }
  // The expected fees are read on the strength of these two being present. A fee without expected
  // attempts has nothing to be multiplied over, so the row is then left out.
  if (c.Statistics.Fee && c.Statistics.ExpectedAttempts) {
    html += Fact("Fee",
                 n.Amount(*c.Statistics.Fee) + " an attempt: " + n.Number(*c.Statistics.ExpectedAttempts, 2) +
                     " attempts expected until a pass, <span id=\"challenge-fees\">" +
                     n.Amount(*c.Statistics.ExpectedFees) + "</span> in fees",
                 "challenge-fee");
  }
  return html;
}

// The chart of outcomes is there for every challenge, since each run ends in some way. The chart
// of days needs at least one pass.
std::string ChallengeCharts(const TPageNumbers& n, const TReportChallenge& c) {
  std::string html =
      "<div class=\"chart\"><h2>How the challenges ended</h2><p class=\"note\">The share of the runs that passed, "
      "that failed by each rule and that ran out of time, with its 95% interval as a whisker";
  if (c.Rules.Phases.size() > 1) html += "; each phase's bars are over the runs that started it";
  html +=
      ".</p><div class=\"chart-box\"><canvas id=\"chart-challenge-outcomes\" role=\"img\" aria-label=\"Outcomes "
      "of the challenge\"></canvas></div></div>\n";
  html += "<div class=\"chart\"><h2>Days to pass</h2><p class=\"note\">";
  // The same test adds chart-challenge-days in RunReportHtml, and the median read further down
  // depends on it.
  if (!c.Statistics.DaysToPass) {
    return html + "<span id=\"challenge-never-passed\">No run passed, so there is nothing to chart.</span></p></div>\n";
  }
  return html + "The day, counted over all phases, on which each run that passed did; the median of them on day " +
         n.Integer(c.Statistics.DaysToPass->Median) +
         ".</p><div class=\"chart-box\"><canvas id=\"chart-challenge-days\" role=\"img\" aria-label=\"Histogram of "
         "the days to pass\"></canvas></div></div>\n";
}

void WriteOutcomeBars(TJsonWriter& json, const TChallengeOutcomes& outcomes) {
  // The order has to be that of the "outcomes" labels in WriteChallenge, as the script can match
  // share and label by position alone. Swapping two entries here would put the right numbers under
  // the wrong names.
  const std::array<const TOutcomeShare*, 5> shares = {&outcomes.Passed, &outcomes.DailyLoss, &outcomes.MaxLoss,
                                                      &outcomes.TrailingFloor, &outcomes.OutOfTime};
  json.Object();
  WriteNumbers(json.Key("percent"), shares, [](const TOutcomeShare* s) { return std::optional<double>(s->Percent); });
  WriteNumbers(json.Key("low"), shares, [](const TOutcomeShare* s) { return std::optional<double>(s->Interval.Low); });
  WriteNumbers(json.Key("high"), shares,
               [](const TOutcomeShare* s) { return std::optional<double>(s->Interval.High); });
  json.EndObject();
}

// The caller has made sure that the run is a challenge, since the value is read here without a
// test.
void WriteChallenge(TJsonWriter& json, const TRunReport& r) {
  const TReportChallenge& c = *r.Challenge;
  json.Object();
  WriteStrings(json.Key("outcomes"), {"Passed", "Daily limit", "Maximum loss", "Trailing floor", "Out of time"});
  WriteOutcomeBars(json.Key("all"), c.Statistics.Overall);
  json.Key("phases").Array();
  // For a single phase the array is written but left empty, so the chart has the overall bars
  // alone.
  if (c.Statistics.Phases.size() > 1) {
    for (const TChallengeOutcomes& phase : c.Statistics.Phases) WriteOutcomeBars(json, phase);
  }
  json.EndArray();
  WriteNumbers(json.Key("goals"), c.GoalBalances, [](double balance) { return std::optional<double>(balance); });
  // The trailing loss and the balance at which its floor locks are what the script needs to draw
  // the floor under the median's highest balance. Without the rule the key is there with null, so
  // it can be told apart from a key that was forgotten.
  if (c.Rules.TrailingLoss) {
    json.Key("trailing").Object();
    json.Key("loss").Value(*c.Rules.TrailingLoss);
    json.Key("lock").Value(static_cast<double>(r.Params.Deposit) + c.Rules.LockAt);
    json.EndObject();
  } else {
    json.Key("trailing").Null();
  }
  json.Key("days").Object();
  std::vector<TRunRecord> passed;
  // The histogram of days is over the runs that passed, picked by how the challenge ended and not
  // by the day alone.
  std::copy_if(r.Records.begin(), r.Records.end(), std::back_inserter(passed),
               [](const TRunRecord& record) { return record.ChallengeEnd == TChallengeEnd::cePassed; });
  // With no pass the object stays empty, as the body then has a sentence in place of the canvas.
  // The median of days is read inside this test, which relies on the statistics having one as soon
  // as a run passed.
  if (!passed.empty()) {
    // All runs are the base of the shares, so the bars add up to the pass rate and not to 100%.
    WriteHistogram(json, passed, [](const TRunRecord& record) { return static_cast<double>(record.PassDay); }, 1.0,
                   r.Records.size());
    json.Key("median").Value(c.Statistics.DaysToPass->Median);
    json.Key("unit").Value("Passed runs");
  }
  json.EndObject();
  json.EndObject();
}

// The one source of the rows for both the HTML table and the JSON, so that the two cannot differ
// in rows, order or values. The goal's row and the form for trade lists are asked for by the two
// flags.
std::vector<TPercentileRowFigures> ReportPercentileRows(const TRunReport& r) {
  return PercentileRows(r.Statistics.Percentiles, r.Goal.has_value(), r.Setting.TradeList.has_value());
}

// A cell as the page writes its figures: amounts grouped, percents with two
// decimals, counts grouped; "-" where no run gave one.
std::string PercentileCell(const TPageNumbers& n, TPercentileKind kind, const std::optional<double>& value) {
  // A missing value comes first, since each case below reads it.
  if (!value) return "-";
  switch (kind) {
    case TPercentileKind::pkAmount: return n.Number(*value, 2);
    case TPercentileKind::pkPercent: return FormatPercent2(*value);
    // The value arrives as a double like the others; the cast drops a fraction, so a count is
    // expected to be whole.
    case TPercentileKind::pkCount: return n.Integer(static_cast<std::int64_t>(*value));
  }
  // Reached only by a value outside the three kinds. The switch has no default, so a compiler that
  // checks enumerations can point here when a kind is added.
  return {};
}

std::string PercentileTable(const TPageNumbers& n, const TRunReport& r) {
  // By nearest rank p5 is a value that some run really had: of 200 runs it is the 10th from the
  // bottom.
  std::string html = "<section class=\"percentiles\"><h2>Percentiles</h2><p class=\"note\">How the runs spread: "
                     "p5 is the value that 5% of the runs are at or below (by nearest rank), p50 the median.";
  if (r.Goal) html += " The goal's row is over the runs that reached the goal.";
  html += "</p>\n<table class=\"percentiles\" id=\"percentile-table\"><tr><th></th>";
  // The header goes through kTablePercents and the rows through their own values, so a row has to
  // hold one value per percent in the same order.
  for (const int percent : kTablePercents) html += "<th>p" + std::to_string(percent) + "</th>";
  html += "</tr>\n";
  for (const TPercentileRowFigures& row : ReportPercentileRows(r)) {
    // data-row carries the key under which RunJson writes the same row, which ties a cell to its
    // number in the data.
    html += "<tr data-row=\"" + std::string(row.Key) + "\"><th>" + std::string(row.Label) + "</th>";
    for (const std::optional<double>& value : row.Values) html += "<td>" + PercentileCell(n, row.Kind, value) + "</td>";
    html += "</tr>\n";
  }
  return html + "</table></section>\n";
}

// Asked in three places, for the chart's section, its data and its canvas id. A list can be set
// without entries, and then all three are left out.
bool HasListEntries(const TRunReport& r) { return r.Setting.TradeList && !r.Setting.TradeList->Entries.empty(); }

// What the samples are: "lists", or the "win rates" a measured rate may be.
std::string SampleNoun(const TSampleSummary& sample) {
  return sample.Kind == TSampleKind::skTradeLists ? "lists" : "win rates";
}

// The risk of ruin over the samples, beside the call's own interval.
std::string SampleFact(const TSampleSummary& sample) {
  // Each percent gets a span with its own id, so that a single figure can be read from the page
  // without cutting up the sentence.
  const auto span = [](std::string_view id, double percent) {
    return "<span id=\"" + std::string(id) + "\">" + FormatPercent2(percent) + "</span>";
  };
  // Says what the risks were taken over: a number of redrawn lists, or the whole win rates with
  // the wins and trades that their weights rest on.
  const std::string over = sample.Kind == TSampleKind::skTradeLists
                               ? std::to_string(sample.Samples) + " lists drawn from the list"
                               : std::to_string(sample.Samples) + " whole % wins weighed by the posterior of " +
                                     std::to_string(sample.ObservedWins) + " wins of " +
                                     std::to_string(sample.ObservedTrades) + " trades";
  return Fact("Risk of ruin over the " + SampleNoun(sample),
              "median " + span("sample-risk-median", sample.RiskOfRuin.Median) + ", p5 " +
                  span("sample-risk-p5", sample.RiskOfRuin.P5) + ", p95 " +
                  span("sample-risk-p95", sample.RiskOfRuin.P95) + "; above 5%: " +
                  span("sample-risk-above-5", sample.RiskAbove5) + ", above 10%: " +
                  span("sample-risk-above-10", sample.RiskAbove10) + " (" + over + ")",
              "sample-risk");
}

// The heading, the note and the label for screen readers all follow the kind of sample, so they
// are chosen here from one noun and one condition.
std::string SampleChart(const TSampleSummary& sample) {
  const std::string noun = SampleNoun(sample);
  std::string note = sample.Kind == TSampleKind::skTradeLists
                         ? "The risk of ruin of each list drawn from the trade list with replacement, played with the "
                           "same options and seed: how much the answer depends on which trades the list happens to "
                           "hold."
                         : "The risk of ruin at each whole % wins the measured rate may be, each bar's height its "
                           "share of the posterior weight.";
  note += " The narrow shaded band is the call's own 95% interval, the noise of the runs only; the spread of the bars "
          "is that of the sample, which is assumed to come from the same strategy as the trades to come.";
  return "<div class=\"chart\"><h2>How sure: risk of ruin over the " + noun + "</h2><p class=\"note\">" + note +
         "</p><div class=\"chart-box\"><canvas id=\"chart-sample\" role=\"img\" aria-label=\"Histogram of the risk "
         "of ruin over the " +
         noun + "\"></canvas></div></div>\n";
}

// Joins the page from top to bottom: header, cards, facts, percentiles, charts, inputs, footer.
// The sentence on the fan's runs and the choice of axes are passed in, as they need the last trade
// played, which the caller has already found.
std::string RunBody(const TRunReport& r, const std::string& fanRunsText, const TBalanceAxes& axes) {
  const TPageNumbers n(r.Setting.DecimalMark);
  const TRunStatistics& statistics = r.Statistics;
  // A run counts as stopped when fewer runs were carried out than were asked for. The banner at
  // the top and the row at the bottom both use this one answer.
  const bool stopped = r.Result.RunsCompleted < r.RunsRequested;
  std::string html = "<main>\n<header><h1>Quorvan risk of ruin report</h1><p class=\"muted\">" +
                     Counted(n, r.Result.RunsCompleted, "run", "runs") + " of " +
                     Counted(n, r.Params.NumTrades, "trade", "trades") + ", sizing <span id=\"sizing\">" +
                     Escaped(r.Setting.Sizing) + "</span>, seed " + n.Integer(r.Setting.Seed) + "</p></header>\n";
  if (stopped) {
    html += "<p class=\"banner\" id=\"stopped\">Stopped after " + n.Integer(r.Result.RunsCompleted) + " of " +
            Counted(n, r.RunsRequested, "run", "runs") + ": every figure is over the runs carried out.</p>\n";
  }
  html += "<section class=\"cards\">\n";
  // Red only where some run was ruined: a risk of 0.0% is no warning.
  // Each card's text is the window's; below it the same figure in the
  // page's own form, and the median run beside the means.
  const TEndingBalanceStatistics& ending = statistics.EndingBalance;
  const auto span = [](std::string_view id, const std::string& text) {
    return "<span id=\"" + std::string(id) + "\">" + text + "</span>";
  };
  // With a trade list the average profit and loss of the inputs play no part, so the profit per
  // trade is the list's mean; otherwise it follows from the parameters. A list without a summary
  // also falls back to the parameters.
  const double profit = r.Setting.TradeList && r.Setting.TradeList->Summary ? r.Setting.TradeList->Summary->Mean
                                                                              : ProfitPerTrade(r.Params);
  // A card holds the same figure twice, first as the window shows it and below it in the page's
  // form, under different ids so that both can be found.
  html += Card("Risk of ruin", Escaped(r.Texts.RiskOfRuinText), "risk-of-ruin",
               "share of the runs ruined: " + span("risk-of-ruin-page", FormatPercent2(RiskOfRuin(r.Result))),
               r.Result.RuinedRuns > 0 ? "risk" : "");
  html += Card("Balance", Escaped(r.Texts.BalanceText), "balance",
               "mean ending balance: " + n.Amount(ending.Mean) + "; median run " +
                   span("median-balance", n.Amount(ending.Median)));
  // The median return is optional, and a dash stands in for it so that the sentence keeps its
  // form.
  const std::string medianReturn = ending.MedianReturnPercent ? FormatPercent2(*ending.MedianReturnPercent) : "-";
  html += Card("Return", Escaped(r.Texts.ReturnText), "return",
               "mean return on the deposit: " + span("return-page", FormatPercent2(ReturnPercent(r.Result, r.Params))) +
                   "; median run " + span("median-return", medianReturn));
  html += Card("Profit/trade", Escaped(r.Texts.ProfitPerTradeText), "profit-per-trade",
               "expected profit of one lot: " + span("profit-per-trade-page", n.Amount(profit)));
  html +=
      "</section>\n<p class=\"note\" id=\"cards-note\">The cards show the window's own texts: the risk of ruin and "
      "the return with one decimal, the balance cut to a whole number, the profit per trade with up to 15 "
      "digits. Below them and on the rest of the page amounts have two decimals, shares two decimals (two "
      "significant digits below 0.1%) and counts none.</p>\n<dl class=\"facts\">\n";
  // TradeListFact gives nothing for a run without a list, so the list of facts then begins with
  // the ruin rule.
  html += TradeListFact(r.Setting);
  html += Fact("Ruin means", Escaped(r.Setting.RuinRule) + "; a ruined run stops trading at that trade", "ruin-rule");
  // A drop below the running peak is not a lost account: many ruined runs
  // still end above where they started.
  const std::string ruinedAbove = r.Result.RuinedRuns > 0 ? ", <span id=\"ruined-above-deposit\">" +
                                                                n.Integer(statistics.RuinedAtOrAboveDeposit) +
                                                                "</span> of them at or above the deposit at the end"
                                                          : std::string();
  // The risk of ruin counts the runs ruined after they had reached the goal.
  const std::string afterGoal =
      r.Goal && r.Result.RuinedRuns > 0
          ? ", <span id=\"ruined-after-goal\">" + n.Integer(r.Goal->Statistics.RuinedAfterGoal) +
                "</span> of them after reaching the goal"
          : std::string();
  // How a ruined run can end above its deposit, under the rule that measures from the peak: with a
  // deposit of 10,000, a peak of 20,000 and a limit of 30%, ruin comes below 14,000, which is
  // still a gain of up to 40%.
  html += Fact("Risk of ruin, 95% interval",
               "<span id=\"interval-low\">" + FormatPercent2(statistics.RiskOfRuinInterval.Low) +
                   "</span> to <span id=\"interval-high\">" + FormatPercent2(statistics.RiskOfRuinInterval.High) +
                   "</span> (" + n.Integer(r.Result.RuinedRuns) + " of " +
                   Counted(n, r.Result.RunsCompleted, "run", "runs") + " ruined" + ruinedAbove + afterGoal + ")");
  if (r.Exact.RiskPercent) {
    const TPercentInterval& interval = statistics.RiskOfRuinInterval;
    // The ends count as inside. An exact risk outside the interval is no proof of an error: a 95%
    // interval misses the true share in about one of twenty cases.
    const bool inside = interval.Low <= *r.Exact.RiskPercent && *r.Exact.RiskPercent <= interval.High;
    html += Fact("Exact risk of ruin",
                 FormatPercent2(*r.Exact.RiskPercent) + (inside ? " (inside the interval)" : " (outside the interval)"),
                 "exact-risk");
  } else {
    // The reason is shown in place of the number, so that the row is there in either case and a
    // reader sees why it has none.
    html += Fact("Exact risk of ruin", "not computed: " + Escaped(r.Exact.Reason), "exact-risk");
  }
  if (r.Uncertainty) html += SampleFact(*r.Uncertainty);
  // The trade risk's texts are the program's own, in UTF-8: not escaped.
  if (r.TradeRisk) {
    // The sizing by percent needs its own sentence, because its Kelly fraction is measured in
    // units of R and not as a share of the balance per lot.
    html += Fact("Risk per trade",
                 r.PercentKelly ? PercentTradeRiskText(n, *r.TradeRisk, *r.PercentKelly) : TradeRiskText(n, *r.TradeRisk),
                 "risk-per-trade");
  }
  if (r.Goal) html += GoalFact(n, *r.Goal);
  if (r.Challenge) html += ChallengeFacts(n, *r.Challenge);
  html += Fact("Ending balance", "mean <span id=\"ending-mean\">" + n.Amount(ending.Mean) +
                                     "</span>, median <span id=\"ending-median\">" + n.Amount(ending.Median) +
                                     "</span>, 5% to 95% of runs " + n.Amount(ending.P5) + " to " +
                                     n.Amount(ending.P95));
  html += Fact("Ended below the deposit", FormatPercent2(ending.BelowDepositPercent) + " of runs", "below-deposit");
  html += "</dl>\n";
  html += PercentileTable(n, r);
  // The note is put together from fixed text, the sentence on how many runs the bands hold, the
  // lines drawn and, on a logarithmic axis, a remark on the axis.
  html +=
      "<section class=\"charts\">\n<div class=\"chart\"><h2>Equity fan</h2><p class=\"note\">The balance after "
      "each trade: the shaded bands hold the middle 90% and 50% of the runs, the thick line is the median. " +
      fanRunsText +
      " A ruined run stops at its ruin and counts at its balance at ruin for the trades after it; the thin "
      "lines are the first runs as they were played." +
      FanLinesNote(n, r) + (axes.Fan ? LogAxisNote("fan-log-note") : std::string()) +
      "</p><div class=\"chart-box\"><canvas id=\"chart-fan\" "
      "role=\"img\" aria-label=\"Equity fan\"></canvas></div></div>\n";
  html +=
      "<div class=\"chart\"><h2>Ending balance</h2><p class=\"note\">How the runs ended (a ruined run at its "
      "balance at ruin). <span id=\"below-deposit-note\">" +
      FormatPercent2(ending.BelowDepositPercent) +
      "</span> of the runs ended below the deposit." +
      (axes.Ending ? LogAxisNote("ending-log-note") : std::string()) +
      "</p><div class=\"chart-box\"><canvas id=\"chart-ending\" "
      "role=\"img\" aria-label=\"Histogram of ending balances\"></canvas></div></div>\n";
  html +=
      "<div class=\"chart\"><h2>Largest drawdown</h2><p class=\"note\">" + DrawdownNote(r) +
      "</p><div "
      "class=\"chart-box\"><canvas id=\"chart-drawdown\" role=\"img\" aria-label=\"Histogram of largest "
      "drawdowns\"></canvas></div></div>\n";
  html +=
      "<div class=\"chart\"><h2>Ruin by trade</h2><p class=\"note\">The share of all runs ruined at or before each "
      "trade, with the 95% interval of that share at each trade as a band; at the last trade it is the risk of "
      "ruin and its interval.</p><div "
      "class=\"chart-box\"><canvas id=\"chart-ruin\" role=\"img\" aria-label=\"Ruin curve\"></canvas></div></div>\n";
  // These sections may come without a canvas: a goal or a pass that no run reached still gets its
  // heading and a sentence. The sample and the trade list below bring theirs whenever they are
  // present.
  if (r.Goal) html += GoalTradeChart(n, *r.Goal);
  if (r.Challenge) html += ChallengeCharts(n, *r.Challenge);
  if (r.Uncertainty) html += SampleChart(*r.Uncertainty);
  if (HasListEntries(r)) {
    html +=
        "<div class=\"chart\"><h2>The trade list</h2><p class=\"note\">The list's own entries, one per trade of the "
        "file, in currency per lot: what each draw picks from.</p><div class=\"chart-box\"><canvas "
        "id=\"chart-list\" role=\"img\" aria-label=\"Histogram of the trade list's entries\"></canvas></div></div>\n";
  }
  html += "</section>\n";
  // Sizing and seed are repeated here from the header, so that this section alone tells how to run
  // the same thing again. The row for percent sizing is empty text under any other sizing.
  html += "<section class=\"inputs\"><h2>Inputs</h2>\n<div class=\"inputs-grid\"><div>" +
          InputsTable(n, r.Setting.Inputs) + "</div><div><dl class=\"facts\">" +
          Fact("Sizing", Escaped(r.Setting.Sizing)) + PercentRuleFact(r.Setting) +
          Fact("Seed", n.Integer(r.Setting.Seed), "seed") +
          Fact("Runs requested", n.Integer(r.RunsRequested), "runs-requested") +
          Fact("Runs carried out", n.Integer(r.Result.RunsCompleted), "runs-completed") +
          Fact("Stopped", stopped ? "yes, by the user" : "no", "stopped-flag") + "</dl></div></div></section>\n";

  html += Footer(r.Setting) + "</main>\n";
  return html;
}

// The last trade any run made: the run length, unless every run was ruined
// before it; after it the charts by trade would only draw flat lines.
std::int32_t LastTradePlayed(const TRunReport& r) {
  // The longest run decides: if three runs made 120, 400 and 87 trades, the charts by trade end at
  // 400. Without records the answer is 0.
  std::int32_t last = 0;
  for (const TRunRecord& record : r.Records) last = std::max(last, record.Trades);
  return last;
}

// The levels the fan draws as lines beside the deposit: the goal and the
// ruin floor, where there are.
std::vector<double> FanLevels(const TRunReport& r) {
  // A run may have a goal, a challenge's balances and a floor, or none of them, in which case the
  // result is empty. The deposit is left to the caller.
  std::vector<double> levels;
  if (r.Goal) levels.push_back(r.Goal->GoalBalance);
  if (r.Challenge) levels.insert(levels.end(), r.Challenge->GoalBalances.begin(), r.Challenge->GoalBalances.end());
  if (const std::optional<double> floor = RuinFloor(r.Ruin, r.Params)) levels.push_back(*floor);
  return levels;
}

// The fan's bands up to the first trade number at or past the last trade
// played, so that the bands reach the end of the axis.
std::vector<const TEquityBand*> ShownBands(const TRunReport& r, std::int32_t lastTrade) {
  // The first band is taken whatever its trade, the others while the band before them lies short
  // of the last trade. With bands at trades 10, 20, 30 and 40 and a last trade of 25, three are
  // shown: the one at 30 is the first at or past 25.
  std::size_t shown = 0;
  while (shown < r.Bands.size() && (shown == 0 || r.Bands[shown - 1].Trade < lastTrade)) ++shown;
  std::vector<const TEquityBand*> bands;
  // The bands are then thinned for the chart. The result points into r.Bands and holds no copies,
  // so the report has to outlive it.
  for (const std::size_t i : ChartIndices(shown)) bands.push_back(&r.Bands[i]);
  return bands;
}

// Every balance the fan draws decides its axis, its lines included.
bool FanOnLogAxis(const TRunReport& r, std::int32_t lastTrade) {
  // The levels are included because a floor far below the bands, or a goal far above them, widens
  // the axis as much as a balance does.
  std::vector<double> drawn = FanLevels(r);
  drawn.push_back(r.Params.Deposit);
  for (const TEquityBand* band : ShownBands(r, lastTrade)) {
    drawn.insert(drawn.end(), {band->P5, band->P25, band->P50, band->P75, band->P95});
  }
  // The paths are looked at point by point, while WriteFan thins them, so a short peak counts here
  // even if its point is not drawn.
  for (const TEquityPath& path : r.Paths) {
    for (const TEquityPoint& point : path.Points) drawn.push_back(point.Balance);
  }
  return WantsLogBalanceAxis(drawn);
}

// The answer is used in three places that have to agree: the note in the body, the way the bins
// are made, and the "log" flag in the data.
bool EndingOnLogAxis(const TRunReport& r) {
  // The least and the greatest ending balance decide it as all of them would:
  // every one is finite and above zero exactly when those two are (a balance
  // is never NaN).
  const TEndingBalanceStatistics& e = r.Statistics.EndingBalance;
  const std::array<double, 2> extremes = {e.Min, e.Max};
  return WantsLogBalanceAxis(extremes);
}

// Writes the bands as parallel arrays over one array of trades, then the single paths, each with
// trades of its own.
void WriteFan(TJsonWriter& json, const TRunReport& r, std::int32_t lastTrade) {
  const std::vector<const TEquityBand*> bands = ShownBands(r, lastTrade);
  // One routine for the five percentiles, told by a pointer to member which field to read. All of
  // them go through the same vector of bands, so they have the length and order of "trades".
  const auto field = [&json, &bands](std::string_view key, double TEquityBand::*member) {
    WriteNumbers(json.Key(key), bands,
                 [member](const TEquityBand* band) { return std::optional<double>(band->*member); });
  };
  json.Object();
  json.Key("log").Value(FanOnLogAxis(r, lastTrade));
  // The end of the axis is written by itself, because the last band shown may lie past the last
  // trade played.
  json.Key("lastTrade").Value(lastTrade);
  WriteNumbers(json.Key("trades"), bands, [](const TEquityBand* band) { return std::optional<double>(band->Trade); });
  field("p5", &TEquityBand::P5);
  field("p25", &TEquityBand::P25);
  field("p50", &TEquityBand::P50);
  field("p75", &TEquityBand::P75);
  field("p95", &TEquityBand::P95);
  json.Key("paths").Array();
  for (const TEquityPath& path : r.Paths) {
    std::vector<TEquityPoint> points;
    // Each path is thinned by its own length, as a ruined one is shorter than the rest; for that
    // reason it cannot share the trades of the bands.
    for (const std::size_t i : ChartIndices(path.Points.size())) points.push_back(path.Points[i]);
    json.Object().Key("ruined").Value(path.Ruined);
    WriteNumbers(json.Key("trades"), points, [](const TEquityPoint& q) { return std::optional<double>(q.Trade); });
    WriteNumbers(json.Key("balances"), points, [](const TEquityPoint& q) { return std::optional<double>(q.Balance); });
    json.EndObject();
  }
  json.EndArray().EndObject();
}

void WriteRuin(TJsonWriter& json, const TRunReport& r, std::int32_t lastTrade) {
  // The curve is built from all records, not from the runs of the fan, so its last point agrees
  // with the risk of ruin in the facts.
  const TRuinCurve curve(r.Records, r.Params.NumTrades);
  // One more than the number of trades, for the start at trade 0. With 1,000 trades planned and a
  // last trade of 400 there are 401 points, 0 to 400, before they are thinned.
  const std::size_t count = static_cast<std::size_t>(std::min(curve.Trades(), lastTrade)) + 1;
  std::vector<std::int32_t> trades;
  // As the points begin at trade 0, the index is the trade number itself.
  for (const std::size_t i : ChartIndices(count)) trades.push_back(static_cast<std::int32_t>(i));
  json.Object();
  WriteNumbers(json.Key("trades"), trades, [](std::int32_t t) { return std::optional<double>(t); });
  // No run can be ruined before its first trade, so the start is set to 0% here and the curve is
  // asked from trade 1 on.
  WriteNumbers(json.Key("percent"), trades, [&curve](std::int32_t t) {
    return std::optional<double>(t == 0 ? 0.0 : curve.RuinedPercentAt(t));
  });
  // Each trade's own 95% interval, the one of the final risk at the last.
  std::vector<TPercentInterval> intervals;
  // The Wilson interval keeps a width even when no run was ruined, so the band does not shrink to
  // a line at the start: for 0 of 1,000 runs it goes from 0% to about 0.38%.
  for (const std::int32_t t : trades) intervals.push_back(WilsonInterval(t == 0 ? 0 : curve.RuinedRunsAt(t), curve.Runs()));
  WriteNumbers(json.Key("low"), intervals, [](const TPercentInterval& i) { return std::optional<double>(i.Low); });
  WriteNumbers(json.Key("high"), intervals, [](const TPercentInterval& i) { return std::optional<double>(i.High); });
  json.EndObject();
}

// `lastTrade` is LastTradePlayed(r), a pass over the records the page takes
// once.
std::string RunJson(const TRunReport& r, std::int32_t lastTrade) {
  // Writes the data in one pass, and the order of calls is the nesting of the JSON: each Object
  // needs its EndObject before the next key of the level above. Parts that a run does not have,
  // such as a goal, a challenge or samples, get no key at all.
  const TEndingBalanceStatistics& e = r.Statistics.EndingBalance;
  TJsonWriter json;
  json.Object();
  json.Key("kind").Value("run");
  // The mark between thousands goes along so that the script can write numbers as the body does.
  json.Key("groupMark").Value(TPageNumbers(r.Setting.DecimalMark).GroupMark());
  json.Key("deposit").Value(r.Params.Deposit);
  json.Key("ruinRule").Value(DescribeRuinRule(r.Ruin).Name);
  json.Key("ruinLimit").Value(r.Params.MaxDrawdown);
  const std::optional<double> floor = RuinFloor(r.Ruin, r.Params);
  // A missing floor is written as null and not left out, as the key belongs to every run.
  floor ? json.Key("ruinFloor").Value(*floor) : json.Key("ruinFloor").Null();
  WriteFan(json.Key("fan"), r, lastTrade);
  const bool endingOnLogAxis = EndingOnLogAxis(r);
  // One flag goes into making the bins and into writing them. On a logarithmic axis start and
  // width are logarithms, so a histogram written under the other flag would be drawn in the wrong
  // place.
  const TRunHistograms histograms = MakeRunHistograms(r.Records, kHistogramBins, endingOnLogAxis);
  json.Key("ending").Object();
  WriteHistogram(json, histograms.Ending, r.Records.size(), endingOnLogAxis);
  json.Key("mean").Value(e.Mean);
  json.Key("median").Value(e.Median);
  json.EndObject();
  json.Key("drawdown").Object();
  WriteHistogram(json, histograms.Drawdown, r.Records.size());
  json.EndObject();
  WriteRuin(json.Key("ruin"), r, lastTrade);
  if (r.Goal) {
    json.Key("goal").Object();
    json.Key("balance").Value(r.Goal->GoalBalance);
    const std::optional<std::int32_t> median = r.Goal->Statistics.MedianTrade;
    // The same rule as for the floor: a goal that no run reached has a median of null.
    median ? json.Key("medianTrade").Value(*median) : json.Key("medianTrade").Null();
    // The runs that reached it, by the trade that did; those ruined later
    // stacked apart.
    std::vector<TRunRecord> reached;
    // A goal trade of 0 is taken as not having reached the goal, as the first trade is number 1.
    // The ruined ones among the runs picked here are ruined after reaching it.
    std::copy_if(r.Records.begin(), r.Records.end(), std::back_inserter(reached),
                 [](const TRunRecord& record) { return record.GoalTrade > 0; });
    json.Key("trades").Object();
    // Without such runs the object stays empty, in step with the sentence that takes the chart's
    // place in the body.
    if (!reached.empty()) {
      WriteHistogram(json, reached, [](const TRunRecord& record) { return static_cast<double>(record.GoalTrade); },
                     1.0, r.Records.size());
    }
    // Closes two levels, the "trades" and the "goal" around it.
    json.EndObject().EndObject();
  }
  if (r.Challenge) WriteChallenge(json.Key("challenge"), r);
  // The table's values, by which a test reads its cells.
  json.Key("percentiles").Object();
  // The same rows as in the table, under the keys that it carries as data-row, but as full numbers
  // and with null where the table has a dash.
  for (const TPercentileRowFigures& row : ReportPercentileRows(r)) {
    WriteNumbers(json.Key(row.Key), row.Values, [](const std::optional<double>& value) { return value; });
  }
  json.EndObject();
  if (HasListEntries(r)) {
    // These are the entries of the list and not the trades drawn from it, so the chart looks the
    // same whatever the seed and the number of runs.
    const std::vector<double>& entries = r.Setting.TradeList->Entries;
    const THistogram histogram = MakeHistogram(entries, kHistogramBins);
    json.Key("list").Object();
    json.Key("start").Value(histogram.Start);
    json.Key("width").Value(histogram.Width);
    WriteCounts(json.Key("counts"), histogram.Counts);
    // An entry cannot be ruined; the zeros keep the form that the other histograms have.
    WriteCounts(json.Key("ruined"), std::vector<std::int64_t>(histogram.Counts.size(), 0));
    json.Key("runs").Value(static_cast<double>(entries.size()));
    json.Key("unit").Value("Trades");
    json.Key("mean").Value(r.Setting.TradeList->Summary ? r.Setting.TradeList->Summary->Mean : 0.0);
    json.EndObject();
  }
  if (r.Uncertainty) WriteSampleRisks(json.Key("sample"), *r.Uncertainty, r.Statistics.RiskOfRuinInterval);
  json.EndObject();
  return json.Text();
}

// ---------------------------------------------------------------- sweeps

// The distinct values of parameter `which`, in the order they first come.
std::vector<std::string> DistinctValues(const std::vector<TSweepPoint>& points, std::size_t which) {
  // The order of first appearance is kept, because the user's order of values is the order of the
  // axis and of the grid. Values are compared as text, so "1" and "1.0" count as two. `which` has
  // to be a valid position in each point, which SweepReportHtml checks beforehand.
  std::vector<std::string> values;
  for (const TSweepPoint& point : points) {
    if (std::find(values.begin(), values.end(), point.Values[which]) == values.end()) {
      values.push_back(point.Values[which]);
    }
  }
  return values;
}

// All values of the point have to match, in the order of the parameters, and the first match wins
// if a combination comes twice. The result points into the vector passed in; null means that there
// is no such point.
const TSweepPoint* FindPoint(const std::vector<TSweepPoint>& points, const std::vector<std::string>& values) {
  for (const TSweepPoint& point : points) {
    if (point.Values == values) return &point;
  }
  return nullptr;
}

// Cells and legend take their colours from the same table of steps, so a change of the steps
// reaches both.
std::string RiskColour(double riskPercent) { return std::string(kRiskSteps[RiskStepOf(riskPercent)].Colour); }

// Each step's colour with the risks it holds.
std::string RiskStepsLegend() {
  std::string html = "<p class=\"note\" id=\"risk-steps\">Cells coloured by the risk of ruin, in steps:";
  for (const TRiskStep& step : kRiskSteps) {
    html += " <span class=\"risk-step\" style=\"background:";
    html += step.Colour;
    html += "\">";
    html += step.Label;
    html += "</span>";
  }
  return html + "</p>\n";
}

// A point's risk of ruin as the page writes shares.
std::string PageRisk(const TFigures& f) {
  // Shares in the sweep and budget tables come through here, so that a risk has the same two
  // decimals as the interval beside it.
  return f[fiRiskOfRuin].Empty() ? "-" : FormatPercent2(f[fiRiskOfRuin].Number());
}

// One point with a challenge is enough to give the table its columns and the data its flag. A
// point that failed has no figures and does not count.
bool HasChallenge(const TSweepReport& r) {
  return std::any_of(r.Points.begin(), r.Points.end(), [](const TSweepPoint& point) {
    return point.Figures && point.Figures->Has(TFigureSection::fsChallenge);
  });
}

// The point with the highest pass rate, the first of equals.
std::optional<std::size_t> BestPassRate(const TSweepReport& r) {
  // The index is into r.Points, the same as in the row ids, so it can mark the row as well. It
  // stays empty if no point has a challenge.
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < r.Points.size(); ++i) {
    const std::optional<TFigures>& f = r.Points[i].Figures;
    if (!f || !f->Has(TFigureSection::fsChallenge)) continue;
    // The comparison is strict, so a later equal does not take over: with pass rates of 12%, 30%
    // and 30% the second point is the best. The earlier best is known to have figures, as points
    // without them were skipped above.
    if (!best || (*f)[fiChallengePassed].Number() > (*r.Points[*best].Figures)[fiChallengePassed].Number()) best = i;
  }
  return best;
}

std::string PointsTable(const TSweepReport& r) {
  const TPageNumbers n(r.Setting.DecimalMark);
  // The optional columns have to be settled over all points before the header is written, since
  // one point may have figures that another lacks.
  bool riskPerTrade = false;
  bool goal = false;
  for (const TSweepPoint& point : r.Points) riskPerTrade = riskPerTrade || (point.Figures && point.Figures->Has(TFigureSection::fsTradeRisk));
  for (const TSweepPoint& point : r.Points) goal = goal || (point.Figures && point.Figures->Has(TFigureSection::fsGoal));
  const bool challenge = HasChallenge(r);
  const std::optional<std::size_t> best = BestPassRate(r);
  std::string html = "<table class=\"points\"><tr>";
  for (const std::string& parameter : r.Parameters) html += "<th>" + Escaped(parameter) + "</th>";
  html +=
      "<th class=\"number\">Risk of ruin</th><th class=\"number\">95% interval</th>"
      "<th class=\"number\">Median ending balance</th><th class=\"number\">Median return</th>";
  if (riskPerTrade) html += "<th class=\"number\">First trade risks</th>";
  if (goal) html += "<th class=\"number\">Reached the goal (95% interval)</th><th class=\"number\">Ruined first</th>";
  if (challenge) {
    html +=
        "<th class=\"number\">Passed (95% interval)</th><th class=\"number\">Daily limit</th><th "
        "class=\"number\">Maximum loss</th><th class=\"number\">Trailing floor</th><th class=\"number\">Out of "
        "time</th>";
  }
  html += "</tr>\n";
  for (std::size_t i = 0; i < r.Points.size(); ++i) {
    const TSweepPoint& point = r.Points[i];
    // The best index is an optional, and an empty one equals no i, so without a challenge no row
    // is marked.
    html += "<tr id=\"point-" + std::to_string(i) + "\"" + (best == i ? " class=\"best\"" : "") + ">";
    for (const std::string& value : point.Values) html += "<td class=\"field-text\">" + Escaped(value) + "</td>";
    if (const std::optional<TFigures>& f = point.Figures) {
      // Two decimals as the interval beside it, not the window's one.
      html += "<td class=\"number risk\">" + PageRisk(*f) + "</td><td class=\"number\">" +
              (*f)[fiRiskOfRuinInterval].Text + "</td><td class=\"number\">" +
              n.Amount((*f)[fiEndingMedian].Number()) + "</td><td class=\"number\">" + (*f)[fiReturnMedian].Text +
              "</td>";
      if (riskPerTrade) {
        // If this point has no trade risk, the cell is written empty and keeps the cells after it
        // in their columns.
        html += "<td class=\"number\">" + (f->Has(TFigureSection::fsTradeRisk) ? TradeRiskCell(*f) : "") + "</td>";
      }
      if (goal && f->Has(TFigureSection::fsGoal)) {
        html += "<td class=\"number goal-reached\">" + (*f)[fiGoalReached].Text + " (" + (*f)[fiGoalReachedInterval].Text +
                ")</td><td class=\"number goal-ruined-first\">" + (*f)[fiGoalRuinedFirst].Text + "</td>";
      }
      if (challenge && f->Has(TFigureSection::fsChallenge)) {
        html += "<td class=\"number challenge-passed\">" + (*f)[fiChallengePassed].Text + " (" +
                (*f)[fiChallengePassedInterval].Text + ")" + (best == i ? " <strong>best</strong>" : "") +
                "</td><td class=\"number\">" + (*f)[fiChallengeDailyLoss].Text + "</td><td class=\"number\">" +
                (*f)[fiChallengeMaxLoss].Text + "</td><td class=\"number\">" + (*f)[fiChallengeTrailingFloor].Text +
                "</td><td class=\"number\">" + (*f)[fiChallengeOutOfTime].Text + "</td>";
      }
    } else {
      // A point that failed has its error across all columns after the swept values: 4 fixed ones,
      // 1 for the first trade's risk, 2 for a goal and 5 for a challenge. With a goal and a
      // challenge that makes 11. A column added to the header has to be added here.
      const int columns = 4 + (riskPerTrade ? 1 : 0) + (goal ? 2 : 0) + (challenge ? 5 : 0);
      html += "<td colspan=\"" + std::to_string(columns) + "\" class=\"failed\">" + Escaped(point.Error) + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

std::string GridTable(const TSweepReport& r) {
  // The first parameter gives the rows, the second the columns. Each keeps the order in which its
  // values first come, so the grid reads as the sweep was asked for.
  const std::vector<std::string> rows = DistinctValues(r.Points, 0);
  const std::vector<std::string> columns = DistinctValues(r.Points, 1);
  std::string html = "<table class=\"grid\" id=\"risk-grid\"><tr><th>" + Escaped(r.Parameters[0]) + " \\ " +
                     Escaped(r.Parameters[1]) + "</th>";
  for (const std::string& column : columns) html += "<th class=\"number field-text\">" + Escaped(column) + "</th>";
  html += "</tr>\n";
  for (const std::string& row : rows) {
    html += "<tr><th class=\"field-text\">" + Escaped(row) + "</th>";
    for (const std::string& column : columns) {
      // The cell is looked up by its two values and not by counting through the points, so the
      // grid does not depend on their order and stands even if combinations are missing.
      const TSweepPoint* point = FindPoint(r.Points, {row, column});
      if (point != nullptr && point->Figures) {
        html += "<td class=\"cell\" style=\"background:" + RiskColour((*point->Figures)[fiRiskOfRuin].Number()) + "\">" +
                PageRisk(*point->Figures) + "</td>";
      } else {
        // Two cases share this cell: a point that was run and failed shows its error, a
        // combination that the sweep does not hold shows "no point".
        html += "<td class=\"cell failed\">" + Escaped(point != nullptr ? point->Error : "no point") + "</td>";
      }
    }
    html += "</tr>\n";
  }
  return html + "</table>\n" + RiskStepsLegend();
}

// Decides both whether the body has the charts and whether the page is told to expect them.
bool AnyPointRan(const TSweepReport& r) {
  return std::any_of(r.Points.begin(), r.Points.end(),
                     [](const TSweepPoint& point) { return point.Figures.has_value(); });
}

std::string SweepBody(const TSweepReport& r) {
  const TPageNumbers n(r.Setting.DecimalMark);
  std::string swept;
  // The names are escaped while they are joined, so `swept` is HTML and goes into the header and
  // the heading below without another pass.
  for (std::size_t i = 0; i < r.Parameters.size(); ++i) swept += (i > 0 ? " × " : "") + Escaped(r.Parameters[i]);
  std::string html = "<main>\n<header><h1>Quorvan sweep report</h1><p class=\"muted\">" +
                     Counted(n, static_cast<std::int64_t>(r.Points.size()), "point", "points") + " over " + swept +
                     (r.Setting.Sizing.empty() ? "" : ", sizing " + Escaped(r.Setting.Sizing)) + ", seed " +
                     n.Integer(r.Setting.Seed) + " at every point</p></header>\n";
  if (r.Stopped) {
    html +=
        "<p class=\"banner\" id=\"stopped\">Stopped before every point was run; the points not run are "
        "marked.</p>\n";
  }
  html += "<dl class=\"facts\">" + TradeListFact(r.Setting) + PercentRuleFact(r.Setting) +
          Fact("Ruin means", Escaped(r.Setting.RuinRule), "ruin-rule") + "</dl>\n";
  // A grid needs two parameters, and GridTable reads the second without asking. With one parameter
  // the table of points says the same.
  if (r.Parameters.size() == 2) html += "<h2>Risk of ruin by " + swept + "</h2>\n" + GridTable(r);
  // Without this branch the page would hold empty charts. The table of points follows in either
  // case, as it has the reason for each failure.
  if (!AnyPointRan(r)) {
    html +=
        "<p class=\"banner\" id=\"nothing-ran\">No point ran to its end, so there is nothing to chart; the "
        "table below says why.</p>\n";
  } else {
    html +=
        "<section><div class=\"chart\"><h2>Risk of ruin</h2><p class=\"note\">The risk of ruin at each point with "
        "its 95% interval: a band where the swept values are whole numbers or a risk in percent on a line, a "
        "whisker on each bar where they are names or other texts.</p><div class=\"chart-box\"><canvas id=\"chart-sweep-risk\" role=\"img\" "
        "aria-label=\"Risk of ruin by swept value\"></canvas></div></div>\n";
    html +=
        "<div class=\"chart\"><h2>Median ending balance</h2><div class=\"chart-box\"><canvas "
        "id=\"chart-sweep-balance\" role=\"img\" aria-label=\"Median ending balance by swept value\"></canvas>"
        "</div></div>\n";
    // The chart of the challenge hangs on there being a best point, which is the test that
    // SweepReportHtml uses for its canvas. A best point has figures, so this place inside the
    // branch of points that ran loses none.
    if (const std::optional<std::size_t> best = BestPassRate(r)) {
      const TSweepPoint& point = r.Points[*best];
      std::string at;
      // Names and values are joined by position, one value per parameter, which was checked before
      // the body was begun.
      for (std::size_t i = 0; i < point.Values.size(); ++i) {
        if (i > 0) at += ", ";
        at += Escaped(r.Parameters[i]) + " " + Escaped(point.Values[i]);
      }
      html +=
          "<div class=\"chart\"><h2>Challenge</h2><p class=\"note\">The share of the runs that passed, with its 95% "
          "interval, and the share that failed by each rule or ran out of time, at each point. <span "
          "id=\"best-pass-rate\">The best pass rate, " +
          (*point.Figures)[fiChallengePassed].Text + ", is at " + at +
          "</span>, marked with a star.</p><div class=\"chart-box\"><canvas id=\"chart-sweep-challenge\" "
          "role=\"img\" aria-label=\"Pass rate and failures by swept value\"></canvas></div></div>\n";
    }
    html += "</section>\n";
  }
  html += "<h2>Points</h2>\n" + PointsTable(r);
  html += "<h2>Common inputs</h2>\n" + InputsTable(n, r.Setting.Inputs) + Footer(r.Setting) + "</main>\n";
  return html;
}

std::string SweepJson(const TSweepReport& r) {
  // A grid becomes one series for each value of the first parameter, over the values of the
  // second: a sweep of 3 by 4 gives 3 series of 4 points. With one parameter its values are the
  // columns and there is a single series.
  const bool grid = r.Parameters.size() == 2;
  const std::vector<std::string> columns = DistinctValues(r.Points, grid ? 1 : 0);
  // The one entry for a single parameter is there to make the loop run once; its text is not
  // written, as the series then gets null for a name.
  const std::vector<std::string> rows = grid ? DistinctValues(r.Points, 0) : std::vector<std::string>{""};
  TJsonWriter json;
  json.Object();
  json.Key("kind").Value("sweep");
  json.Key("groupMark").Value(TPageNumbers(r.Setting.DecimalMark).GroupMark());
  json.Key("sweep").Object();
  WriteStrings(json.Key("parameters"), r.Parameters);
  WriteStrings(json.Key("columns"), columns);
  json.Key("series").Array();
  for (const std::string& row : rows) {
    std::vector<const TFigures*> figures;
    for (const std::string& column : columns) {
      const TSweepPoint* point =
          FindPoint(r.Points, grid ? std::vector<std::string>{row, column} : std::vector<std::string>{column});
      // A missing or failed point becomes a null pointer, which the writers below turn into null,
      // so the series keep one entry per column.
      figures.push_back(point != nullptr && point->Figures ? &*point->Figures : nullptr);
    }
    // For figures that each point that ran has. The value is read only from a point with figures,
    // so the callbacks need not ask.
    const auto field = [&json, &figures](std::string_view key, auto value) {
      WriteNumbers(json.Key(key), figures, [value](const TFigures* f) {
        return f != nullptr ? std::optional<double>(value(*f)) : std::nullopt;
      });
    };
    json.Object().Key("name");
    grid ? json.Value(row) : json.Null();
    // The interval is taken as a pair of numbers from the figure's value, not from its text.
    // std::get throws if the figure holds another type, so the id has to be that of an interval.
    const auto interval = [](const TFigures& f) { return std::get<TPercentInterval>(f[fiRiskOfRuinInterval].Value); };
    field("risk", [](const TFigures& f) { return f[fiRiskOfRuin].Number(); });
    field("low", [&interval](const TFigures& f) { return interval(f).Low; });
    field("high", [&interval](const TFigures& f) { return interval(f).High; });
    field("median", [](const TFigures& f) { return f[fiEndingMedian].Number(); });
    // A challenge's shares; null at a point without one.
    const auto share = [&json, &figures](std::string_view key, TFigureId figure) {
      WriteNumbers(json.Key(key), figures, [figure](const TFigures* f) {
        return f != nullptr && f->Has(figure) ? std::optional<double>((*f)[figure].Number()) : std::nullopt;
      });
    };
    // Reads one end of the pass rate's interval, with the same test for presence as the shares, so
    // the whisker and its bar are missing together.
    const auto passInterval = [&json, &figures](std::string_view key, bool high) {
      WriteNumbers(json.Key(key), figures, [high](const TFigures* f) {
        if (f == nullptr || !f->Has(fiChallengePassedInterval)) return std::optional<double>();
        const auto& passed = std::get<TPercentInterval>((*f)[fiChallengePassedInterval].Value);
        return std::optional<double>(high ? passed.High : passed.Low);
      });
    };
    // Written for every sweep; without a challenge these arrays are null throughout, and the
    // "challenge" flag at the end tells the script whether to draw them.
    share("pass", fiChallengePassed);
    passInterval("passLow", false);
    passInterval("passHigh", true);
    share("dailyLoss", fiChallengeDailyLoss);
    share("maxLoss", fiChallengeMaxLoss);
    share("trailingFloor", fiChallengeTrailingFloor);
    share("outOfTime", fiChallengeOutOfTime);
    json.EndObject();
  }
  json.EndArray();
  json.Key("challenge").Value(HasChallenge(r));
  json.EndObject().EndObject();
  return json.Text();
}

// ---------------------------------------------------------------- risk budgets

std::string BudgetCell(const TBudgetReport& r, std::size_t index) {
  // Both marks can fall on one row, which then reads "budget, best median". An empty optional
  // equals no index, so a search without a budget marks nothing.
  std::string note;
  if (r.Budget == index) note = "budget";
  if (r.BestMedian == index) note += note.empty() ? "best median" : ", best median";
  return note;
}

// As in the sweep, this decides both the section with the charts and the canvases that the page
// expects.
bool AnyRiskRan(const TBudgetReport& r) {
  return std::any_of(r.Frontier.begin(), r.Frontier.end(),
                     [](const TBudgetRiskRow& row) { return row.Figures.has_value(); });
}

// One risk with figures for a goal is enough for the column; rows without them get an empty cell.
bool BudgetHasGoal(const TBudgetReport& r) {
  return std::any_of(r.Frontier.begin(), r.Frontier.end(), [](const TBudgetRiskRow& row) {
    return row.Figures && row.Figures->Has(TFigureSection::fsGoal);
  });
}

std::string FrontierTable(const TBudgetReport& r) {
  const TPageNumbers n(r.Setting.DecimalMark);
  const bool goal = BudgetHasGoal(r);
  // The text of the criterion serves as the switch: it is set when the budget is judged over
  // samples, and then the column of p95 belongs to the table.
  const bool sample = !r.SampleCriterion.empty();
  std::string html =
      "<table class=\"points\" id=\"frontier\"><tr><th class=\"number\">Risk per trade</th>"
      "<th class=\"number\">Risk of ruin</th><th class=\"number\">95% interval</th>";
  if (sample) html += "<th class=\"number\">p95 over the samples</th>";
  html +=
      "<th class=\"number\">Median ending balance</th><th class=\"number\">p5 ending balance</th>"
      "<th class=\"number\">Median largest drawdown</th>";
  if (goal) html += "<th class=\"number\">Reached the goal</th>";
  html += "<th></th></tr>\n";
  for (std::size_t i = 0; i < r.Frontier.size(); ++i) {
    const TBudgetRiskRow& row = r.Frontier[i];
    // The ids count the rows of the frontier from 0, the same index that Budget and BestMedian
    // hold.
    html += "<tr id=\"risk-" + std::to_string(i) + "\"" + (r.Budget == i ? " class=\"budget-row\"" : "") +
            "><td class=\"number field-text\">" + Escaped(row.Risk) + "%</td>";
    if (const std::optional<TFigures>& f = row.Figures) {
      html += "<td class=\"number risk\">" + PageRisk(*f) + "</td><td class=\"number\">" +
              (*f)[fiRiskOfRuinInterval].Text + "</td>";
      if (sample) html += "<td class=\"number sample-p95\">" + (*f)[fiSampleRiskP95].Text + "</td>";
      html += "<td class=\"number\">" + n.Amount((*f)[fiEndingMedian].Number()) +
              "</td><td class=\"number\">" + n.Amount((*f)[fiEndingP5].Number()) + "</td><td class=\"number\">" +
              (*f)[fiDrawdownMedian].Text + "</td>";
      // The cell is written whether or not this row has a goal, so that the mark after it stays in
      // the last column.
      if (goal) html += "<td class=\"number goal-reached\">" + (f->Has(TFigureSection::fsGoal) ? (*f)[fiGoalReached].Text : "") + "</td>";
      html += "<td class=\"mark\">" + BudgetCell(r, i) + "</td>";
    } else {
      // The risk itself has its own cell, so the error spans what is left: 6 fixed columns, the
      // unnamed one for the marks among them, plus one each for a goal and for samples. With both
      // that is 8.
      html += "<td colspan=\"" + std::to_string(6 + (goal ? 1 : 0) + (sample ? 1 : 0)) + "\" class=\"failed\">" + Escaped(row.Error) + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

std::string BudgetBody(const TBudgetReport& r) {
  const TPageNumbers n(r.Setting.DecimalMark);
  // The limit goes into several sentences below and is written once here, as the plain number
  // without added decimals.
  const std::string limit = JsonNumber(r.MaxRuinPercent) + "%";
  std::string html = "<main>\n<header><h1>Quorvan risk budget report</h1><p class=\"muted\">" +
                     Counted(n, static_cast<std::int64_t>(r.Frontier.size()), "risk", "risks") + " in steps of " +
                     Escaped(r.RiskStep) + "%, sizing " + Escaped(r.Setting.Sizing) + ", seed " +
                     n.Integer(r.Setting.Seed) + " at every risk</p></header>\n";
  if (r.CutShort) html += "<p class=\"banner\" id=\"cut-short\">" + Escaped(r.Ending) + "</p>\n";
  html += "<div class=\"cards\">\n";
  // The figures of the marked row are read without a test, since BudgetReportHtml has refused a
  // report whose budget points to a row that did not run.
  if (r.Budget) {
    const TBudgetRiskRow& budget = r.Frontier[*r.Budget];
    const TFigures& f = *budget.Figures;
    html += Card("Risk budget", Escaped(budget.Risk) + "%", "budget",
                 r.SampleCriterion.empty()
                     ? "the largest risk per trade whose risk of ruin's 95% interval lies wholly at or below " + limit
                     : "the largest risk per trade whose " + Escaped(r.SampleCriterion) + " is at most " + limit);
    // Which figure judges the risk depends on the criterion. The interval is shown in both cases,
    // and the p95 joins it when the samples were the judge.
    std::string riskNote = "95% interval " + f[fiRiskOfRuinInterval].Text;
    if (!r.SampleCriterion.empty()) riskNote += ", p95 over the samples " + f[fiSampleRiskP95].Text;
    html += Card("Its risk of ruin", PageRisk(f), "budget-risk", riskNote, "risk");
    html += Card("Its median ending balance", n.Amount(f[fiEndingMedian].Number()), "budget-median",
                 "half the runs ended above it");
  } else if (!r.SampleCriterion.empty()) {
    // No budget means that the search failed at its first and smallest step, so the card says by
    // which measure that one was already too high.
    html += Card("Risk budget", "none", "budget", "even the first risk's " + Escaped(r.SampleCriterion) + " is above " + limit);
  } else {
    html += Card("Risk budget", "none", "budget",
                 "even the first risk's 95% interval of the risk of ruin reaches above " + limit);
  }
  if (r.IntervalAloneBudget) {
    // This budget is a text, either a number or the word "none", and only a number takes the
    // percent sign.
    const bool none = *r.IntervalAloneBudget == "none";
    html += Card("By the simulation's interval alone", Escaped(*r.IntervalAloneBudget) + (none ? "" : "%"),
                 "interval-budget", "the budget if the trades were known for sure: the gap is what the small sample costs");
  }
  if (r.KellyPercent) {
    // Half of the fraction is worked out here for the note and is not a figure of the report: a
    // Kelly fraction of 4% gives 2.00%.
    html += Card("Kelly fraction", FormatPercent2(*r.KellyPercent), "kelly",
                 "the risk per trade that grows the balance fastest; half Kelly " + FormatPercent2(*r.KellyPercent / 2.0));
  } else {
    html += Card("Kelly fraction", "-", "kelly", "no edge: no risk grows the balance");
  }
  html += "</div>\n<dl class=\"facts\">";
  // A row of its own, because more risk does not always mean a higher median: the best one up to
  // the budget can lie below the budget.
  if (r.BestMedian) {
    const TBudgetRiskRow& best = r.Frontier[*r.BestMedian];
    html += Fact("Best median up to the budget",
                 Escaped(best.Risk) + "% per trade, a median ending balance of " +
                     n.Amount((*best.Figures)[fiEndingMedian].Number()),
                 "best-median");
  }
  html += Fact("How the search ended", Escaped(r.Ending), "search-end") + TradeListFact(r.Setting) +
          Fact("Ruin means", Escaped(r.Setting.RuinRule), "ruin-rule") + "</dl>\n";
  // If no risk ran, the section is left out without a banner. The table after it is written in
  // either case and shows the errors.
  if (AnyRiskRan(r)) {
    html +=
        "<section><div class=\"chart\"><h2>Risk of ruin by risk per trade</h2><p class=\"note\">The risk of ruin "
        "of each risk played with its 95% interval" + (r.SampleCriterion.empty() ? std::string() : ", the p95 over the samples that judges it") +
        ", the limit of " + limit + ", the budget and the Kelly fraction with half of it.</p><div class=\"chart-box\"><canvas "
        "id=\"chart-budget-risk\" role=\"img\" aria-label=\"Risk of ruin by risk per trade\"></canvas></div></div>\n"
        "<div class=\"chart\"><h2>Ending balance by risk per trade</h2><p class=\"note\">The median and the p5 "
        "ending balance of each risk played: where the p5 turns down, more risk buys worse bad runs.</p><div class=\"chart-box\"><canvas "
        "id=\"chart-budget-balance\" role=\"img\" aria-label=\"Ending balance by risk per trade\"></canvas></div>"
        "</div></section>\n";
  }
  html += "<h2>Risks played</h2>\n" + FrontierTable(r);
  html += "<h2>Inputs</h2>\n" + InputsTable(n, r.Setting.Inputs) + Footer(r.Setting) + "</main>\n";
  return html;
}

// Writes the frontier as parallel arrays over the risks played, then the levels that the charts
// mark.
std::string BudgetJson(const TBudgetReport& r) {
  TJsonWriter json;
  json.Object();
  json.Key("kind").Value("budget");
  json.Key("groupMark").Value(TPageNumbers(r.Setting.DecimalMark).GroupMark());
  json.Key("budget").Object();
  std::vector<const TBudgetRiskRow*> rows;
  for (const TBudgetRiskRow& row : r.Frontier) rows.push_back(&row);
  // The risk is written for each row, also for one that failed, while its figures become null. The
  // chart then has a gap at that risk and the later ones stay in place.
  WriteNumbers(json.Key("risks"), rows, [](const TBudgetRiskRow* row) { return std::optional<double>(row->Percent); });
  const auto field = [&json, &rows](std::string_view key, auto value) {
    WriteNumbers(json.Key(key), rows, [value](const TBudgetRiskRow* row) {
      return row->Figures ? std::optional<double>(value(*row->Figures)) : std::nullopt;
    });
  };
  const auto interval = [](const TFigures& f) { return std::get<TPercentInterval>(f[fiRiskOfRuinInterval].Value); };
  field("risk", [](const TFigures& f) { return f[fiRiskOfRuin].Number(); });
  field("low", [&interval](const TFigures& f) { return interval(f).Low; });
  field("high", [&interval](const TFigures& f) { return interval(f).High; });
  field("median", [](const TFigures& f) { return f[fiEndingMedian].Number(); });
  field("p5", [](const TFigures& f) { return f[fiEndingP5].Number(); });
  // The one array that depends on the criterion. Without samples the key is missing, as the column
  // is in the table.
  if (!r.SampleCriterion.empty()) field("p95", [](const TFigures& f) { return f[fiSampleRiskP95].Number(); });
  json.Key("limit").Value(r.MaxRuinPercent);
  json.Key("budget");
  // The budget goes in twice, as a number for its place on the axis and as the text for its label,
  // so that the label shows the risk as the table does. Both are null without a budget.
  r.Budget ? json.Value(r.Frontier[*r.Budget].Percent) : json.Null();
  json.Key("budgetText");
  r.Budget ? json.Value(r.Frontier[*r.Budget].Risk) : json.Null();
  json.Key("kelly").Value(r.KellyPercent);
  // The word "none" has no place on an axis, so in that case both keys are left out.
  if (r.IntervalAloneBudget && *r.IntervalAloneBudget != "none") {
    double percent = 0.0;
    // from_chars reads a decimal point whatever the locale of the program: "1.25" becomes 1.25
    // even where a comma is the custom. It needs no terminating zero, just the two ends of the
    // text.
    std::from_chars(r.IntervalAloneBudget->data(), r.IntervalAloneBudget->data() + r.IntervalAloneBudget->size(), percent);
    json.Key("intervalBudget").Value(percent);
    json.Key("intervalBudgetText").Value(*r.IntervalAloneBudget);
  }
  json.EndObject().EndObject();
  return json.Text();
}

}  // namespace

// Thins a long series to evenly spaced points, so that the page stays small and the chart quick.
// It returns positions and not values, so one call can serve several parallel arrays. An empty
// series gives an empty result.
std::vector<std::size_t> ChartIndices(std::size_t count) {
  std::vector<std::size_t> indices;
  if (count == 0) return indices;
  // Divides rounding up, which keeps the number of steps within kChartPoints. If that were 400, a
  // series of 1,001 would get (1,001 + 399) / 400 = 3, and the positions 0, 3, 6 up to 999.
  const std::size_t step = (count + kChartPoints - 1) / kChartPoints;
  for (std::size_t i = 0; i < count; i += std::max<std::size_t>(step, 1)) indices.push_back(i);
  // The last position is added if the steps jump over it, as 1,000 in a series of 1,001. The end
  // of the curve is the final risk of ruin, and the last band reaches the end of the axis, so
  // neither may be lost. The result can hold one more than kChartPoints.
  if (indices.back() != count - 1) indices.push_back(count - 1);
  return indices;
}

std::string RunReportHtml(const TRunReport& report) {
  // Checked before all else, because the percentiles, the bins and the bands below have no meaning
  // without a run.
  if (report.Records.empty() || report.Bands.empty()) throw std::invalid_argument("a report needs at least one run");
  const TPageNumbers n(report.Setting.DecimalMark);
  // The bands may be kept for the first runs only, while the other charts use every record. The
  // note says which it is, so that a small difference between the fan and the percentiles can be
  // understood.
  std::string fanRuns = report.FanRuns >= report.Result.RunsCompleted
                            ? "The bands are over all " + Counted(n, report.Result.RunsCompleted, "run", "runs") + "."
                            : "The bands are over the first " + n.Integer(report.FanRuns) + " of the " +
                                  n.Integer(report.Result.RunsCompleted) +
                                  " runs; the other charts are over all runs.";
  // Found once, as it goes through all records, and passed on to the fan and the ruin curve, so
  // that both end at the same trade.
  const std::int32_t lastTrade = LastTradePlayed(report);
  // The longest run being shorter than the plan means that every run ended early. In a challenge
  // it may have passed or run out of time, so the sentence there does not speak of ruin.
  if (lastTrade < report.Params.NumTrades) {
    fanRuns += report.Challenge ? " Every challenge had ended (passed, failed or out of time) by trade " +
                                      n.Integer(lastTrade) + ", so the charts by trade end there."
                                : " Every run was ruined by trade " + n.Integer(lastTrade) +
                                      ", so the charts by trade end there.";
  }
  TReportPageParts parts;
  parts.Title = "Quorvan report: risk of ruin " + report.Texts.RiskOfRuinText;
  parts.BodyHtml = RunBody(report, fanRuns, TBalanceAxes{FanOnLogAxis(report, lastTrade), EndingOnLogAxis(report)});
  parts.DataJson = RunJson(report, lastTrade);
  // Canvas ids with blanks between them. The four here are written by RunBody for every run; those
  // added below each follow the condition under which the body writes them.
  parts.ExpectedCharts = "chart-fan chart-ending chart-drawdown chart-ruin";
  if (report.Goal && report.Goal->Statistics.MedianTrade) parts.ExpectedCharts += " chart-goal";
  if (report.Challenge) {
    parts.ExpectedCharts += " chart-challenge-outcomes";
    if (report.Challenge->Statistics.DaysToPass) parts.ExpectedCharts += " chart-challenge-days";
  }
  if (report.Uncertainty) parts.ExpectedCharts += " chart-sample";
  if (HasListEntries(report)) parts.ExpectedCharts += " chart-list";
  return ReportPage(parts);
}

std::string SweepReportHtml(const TSweepReport& report) {
  // Refused before the work begins: the grid, the series and the headings read the first parameter
  // and, with two, the second by position.
  if (report.Parameters.empty() || report.Parameters.size() > 2) {
    throw std::invalid_argument("a sweep report has one or two parameters");
  }
  // Values are read by the position of their parameter, so a point with too few would be read past
  // its end, and one with too many would match no cell of the grid.
  for (const TSweepPoint& point : report.Points) {
    if (point.Values.size() != report.Parameters.size()) {
      throw std::invalid_argument("every point of a sweep has one value per parameter");
    }
  }
  TReportPageParts parts;
  parts.Title = "Quorvan sweep report";
  parts.BodyHtml = SweepBody(report);
  parts.DataJson = SweepJson(report);
  parts.ExpectedCharts = AnyPointRan(report) ? "chart-sweep-risk chart-sweep-balance" : "";
  // The leading blank does no harm to the list: a best pass rate implies a point that ran, so the
  // two ids above are already there.
  if (BestPassRate(report)) parts.ExpectedCharts += " chart-sweep-challenge";
  return ReportPage(parts);
}

std::string BudgetReportHtml(const TBudgetReport& report) {
  // Goes through the two marked rows by pointer, with null for one that is not set, so that both
  // get the same check.
  for (const std::size_t* index : {report.Budget ? &*report.Budget : nullptr, report.BestMedian ? &*report.BestMedian : nullptr}) {
    // The index is tested against the size first, since the test for figures already reads the
    // row. BudgetBody and BudgetJson then read both rows without asking again.
    if (index != nullptr && (*index >= report.Frontier.size() || !report.Frontier[*index].Figures)) {
      throw std::invalid_argument("a budget report's marked risks ran");
    }
  }
  TReportPageParts parts;
  parts.Title = "Quorvan risk budget report";
  parts.BodyHtml = BudgetBody(report);
  parts.DataJson = BudgetJson(report);
  parts.ExpectedCharts = AnyRiskRan(report) ? "chart-budget-risk chart-budget-balance" : "";
  return ReportPage(parts);
}

}  // namespace quorvan
