/*
 * Turns the record of how a trade list was read into lines of plain text for a person, and into
 * short fixed names for its enumerations. TradeListSourceLines sets the order of the lines and
 * leaves out those with nothing to tell; the helpers above it each build one line or one phrase.
 * Column names go through one quoting helper, so they look the same in each line. Nothing is kept
 * between calls: the text depends on the given source alone.
 */
#include "cli/TradeListSourceText.h"

#include <algorithm>
#include <cstdint>

#include "cli/ErrorLine.h"

namespace quorvan {
namespace {

// A header's text in quotes, made printable: a quoted CSV field may hold a
// line break. A file without a header names its columns "column 3", which
// stays as it is.
std::string Column(std::string_view name) {
  // The trailing blank is part of the match, and at least one digit must follow: "column 3" comes
  // back bare, while "column " and "column 3a" are quoted like other headers.
  constexpr std::string_view kNumbered = "column ";
  // The start is capped at the name's length because substr throws when it lies past the end, as
  // it would for a name shorter than the prefix.
  const std::string_view rest = name.substr(std::min(name.size(), kNumbered.size()));
  if (name.substr(0, kNumbered.size()) == kNumbered && !rest.empty() &&
      std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::string(name);
  }
  std::string quoted = "'";
  quoted += PrintableText(name);
  quoted += '\'';
  return quoted;
}

// The empty text marks the first name. That holds even for an empty name, since Column then still
// gives a pair of quotes.
std::string Columns(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ", ";
    text += Column(name);
  }
  return text;
}

std::string ReadAsLine(const TTradeListSource& source) {
  std::string line = "Read as: ";
  switch (source.Format) {
    case TTradeListFormat::tfPlainList: line += "a plain list, one amount per line"; break;
    case TTradeListFormat::tfDelimited:
      line += "columns split by ";
      // A tab between quotes would look like blanks, so it is spelled out; other delimiters are
      // shown as they are.
      if (source.Delimiter == '\t') {
        line += "tabs";
      } else {
        line += '\'';
        line += source.Delimiter;
        line += '\'';
      }
      break;
    case TTradeListFormat::tfHtmlTable: line += "an HTML table"; break;
  }
  return line;
}

// "'Profit' + 'Commission', per lot by 'Volume'".
std::string AmountLine(const TTradeListSource& source) {
  std::string line = "Amount per trade: ";
  line += Column(source.ProfitColumn);
  for (const std::string& name : source.NetColumns) {
    line += " + ";
    line += Column(name);
  }
  if (source.SizeColumn) {
    line += ", per lot by ";
    line += Column(*source.SizeColumn);
  }
  return line;
}

std::string DecimalMarkLine(const TTradeListSource& source) {
  std::string line = "Decimal mark: ";
  line += DecimalMarkName(source.DecimalMark);
  if (!source.DecimalMarkGiven) {
    line += " (found in the amounts)";
  } else {
    switch (source.DecimalMark) {
      case TDecimalMark::dmPoint: line += " (--decimal-point)"; break;
      case TDecimalMark::dmComma: line += " (--decimal-comma)"; break;
    }
  }
  return line;
}

// The words that stand in brackets after a group of skipped rows, so they must read on from a
// count and a kind. A value outside the enumeration gives an empty phrase.
std::string_view SkipPhrase(TSkipReason reason) {
  switch (reason) {
    case TSkipReason::srNotATrade: return "not trades";
    case TSkipReason::srEntry: return "entries of trades written in two rows";
    case TSkipReason::srNotChosen: return "not chosen by --rows-where";
    case TSkipReason::srSameTrade: return "more rows of a trade already counted";
  }
  return {};
}

// "152 of 305, kinds from column 'Type': 1 'balance', 1 'deposit' (not
// trades), 150 'in' (entries of ...)": the kinds of one reason together,
// the reasons in the order first met.
std::string SkippedLine(const TTradeListSource& source) {
  // The total opens the line, so one pass sums it and collects the distinct reasons before any
  // group is written.
  std::int64_t skipped = 0;
  std::vector<TSkipReason> reasons;
  for (const TSkippedRows& rows : source.Skipped) {
    skipped += rows.Rows;
    if (std::find(reasons.begin(), reasons.end(), rows.Reason) == reasons.end()) reasons.push_back(rows.Reason);
  }
  std::string line = "Rows skipped: ";
  line += std::to_string(skipped);
  line += " of ";
  line += std::to_string(source.Rows);
  if (!source.KindColumns.empty()) {
    line += source.KindColumns.size() == 1 ? ", kinds from column " : ", kinds from columns ";
    line += Columns(source.KindColumns);
  }
  line += ':';
  // Held across both loops, so that a comma also parts one reason's group from the next. Entries
  // of 2 'balance' (not a trade), 150 'in' (entry) and 1 'deposit' (not a trade) give 153 in
  // total, then " 2 'balance', 1 'deposit' (not trades), 150 'in' (entries of trades written in
  // two rows)".
  bool first = true;
  for (const TSkipReason reason : reasons) {
    for (const TSkippedRows& rows : source.Skipped) {
      if (rows.Reason != reason) continue;
      line += first ? " " : ", ";
      first = false;
      line += std::to_string(rows.Rows);
      // Rows of a trade already counted have no kind of their own.
      if (reason != TSkipReason::srSameTrade) {
        line += ' ';
        line += Column(rows.Kind);
      }
    }
    line += " (";
    line += SkipPhrase(reason);
    if (reason == TSkipReason::srSameTrade && source.TradeColumn) {
      line += ", by the number in ";
      line += Column(*source.TradeColumn);
    }
    // Stands inside the brackets of the entry group, so the count of rows with costs shows only
    // when entry rows were skipped.
    if (reason == TSkipReason::srEntry && source.EntryRowsWithCosts > 0) {
      line += "; the costs of ";
      line += std::to_string(source.EntryRowsWithCosts);
      line += " went to the trade of the next exit row";
    }
    line += ')';
  }
  return line;
}

}  // namespace

std::vector<std::string> TradeListSourceLines(const TTradeListSource& source) {
  std::vector<std::string> lines;
  lines.push_back(ReadAsLine(source));
  // A plain list has no columns to name: its amount is the line.
  if (source.Format != TTradeListFormat::tfPlainList) lines.push_back(AmountLine(source));
  // Always, a plain list too: "1,250" is a thousand and a quarter or one and a
  // quarter by the mark alone.
  lines.push_back(DecimalMarkLine(source));
  if (!source.Skipped.empty()) lines.push_back(SkippedLine(source));
  if (source.DateColumn) {
    // The reference points into the vector and would dangle if a later line made it grow, so each
    // block finishes its own line before the next is added.
    std::string& line = lines.emplace_back("Dates: ");
    line += Column(*source.DateColumn);
    line += ", ";
    line += std::to_string(source.TradingDays);
    line += source.TradingDays == 1 ? " trading day" : " trading days";
    // Tested first because it says more: a list that was turned round gets this note alone, even
    // if it is also marked newest first.
    if (source.TurnedRound) {
      line += " (listed newest first, played from the oldest)";
    } else if (source.NewestFirst) {
      line += " (listed newest first)";
    }
  }
  if (!source.CostColumnsNotAdded.empty()) {
    std::string& line = lines.emplace_back("Not added: ");
    line += Columns(source.CostColumnsNotAdded);
    line += " (--net adds them)";
  }
  if (source.SizeColumnNotUsed) {
    std::string& line = lines.emplace_back("Not used: ");
    line += Column(*source.SizeColumnNotUsed);
    line += " (--size-column divides by it)";
  }
  return lines;
}

// The views returned here and by the two functions below point to string literals, so callers may
// keep them. A switch without a default lets a compiler warn when a new enumerator has no name.
std::string_view TradeListFormatName(TTradeListFormat format) {
  switch (format) {
    case TTradeListFormat::tfPlainList: return "plain";
    case TTradeListFormat::tfDelimited: return "delimited";
    case TTradeListFormat::tfHtmlTable: return "html";
  }
  return {};
}

std::string_view DecimalMarkName(TDecimalMark mark) {
  switch (mark) {
    case TDecimalMark::dmPoint: return "point";
    case TDecimalMark::dmComma: return "comma";
  }
  return {};
}

std::string_view SkipReasonName(TSkipReason reason) {
  switch (reason) {
    case TSkipReason::srNotATrade: return "not_a_trade";
    case TSkipReason::srEntry: return "entry";
    case TSkipReason::srNotChosen: return "not_chosen";
    case TSkipReason::srSameTrade: return "same_trade";
  }
  return {};
}

}  // namespace quorvan
