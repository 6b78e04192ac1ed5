// The trade-list reader on arbitrary bytes, with no column named or with the
// first bytes naming one. Every input gives either an error that names the
// file and stays one printable line, or a list the engine can draw from,
// kept to the fewest decimals that hold it, which reads back the same when
// written out as plain numbers.
//
// The same bytes also choose a list and a form to write it in: with or
// without a header, a date, a symbol and a comment around the amounts, any
// delimiter and line end, quotes, thousands, parentheses, blanks and blank
// lines, currency marks, decimal commas, rows of other kinds beside the
// trades, an HTML table, the column named or not. Such a list reads back as
// the amounts written, and its rows of other kinds as the rows skipped, so
// that a row taken for a header or an amount read in part shows.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ErrorLine.h"
#include "fuzz/FuzzCheck.h"
#include "tradelist/TradeListReader.h"

namespace quorvan::fuzz {
namespace {

bool IsOnePrintableLine(const std::string& line) {
  if (line.empty() || line.back() != '\n') return false;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// An entry as plain decimal text with the list's decimals.
std::string Written(std::int64_t ticks, std::int32_t decimals) {
  const bool negative = ticks < 0;
  std::string digits = std::to_string(negative ? -ticks : ticks);
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return (negative ? "-" : "") + digits;
}

// The input's bytes one at a time, zeros once they run out.
class TBytes {
public:
  TBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  [[nodiscard]] bool Empty() const { return at_ >= size_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct TKnownList {
  std::string Text;
  TTradeListReadOptions Options;
  TTradeList Amounts;
  // Rows written that are not trades.
  std::int64_t Skipped = 0;
};

// "1234567.5" as "1,234,567.5", or with another separator and mark.
std::string Grouped(const std::string& amount, std::string_view separator, char mark) {
  const std::size_t point = std::min(amount.find('.'), amount.size());
  std::string grouped = amount.substr(point);
  if (!grouped.empty()) grouped[0] = mark;
  for (std::size_t i = point, digits = 0; i > 0; --i, ++digits) {
    if (digits > 0 && digits % 3 == 0) grouped.insert(0, separator);
    grouped.insert(0, 1, amount[i - 1]);
  }
  return grouped;
}

// A list of up to 200 amounts of up to 2^48 ticks and the text of it in the
// form the bytes choose; empty when its amounts are all zero.
std::optional<TKnownList> WriteKnownList(TBytes& bytes) {
  const std::uint8_t form = bytes.Next();
  const std::uint8_t more = bytes.Next();
  const bool header = (form & 1) != 0;
  const char delimiter = std::array<char, 4>{',', ';', '\t', ','}[(form >> 1) & 3];
  const std::string_view lineEnd = std::array<std::string_view, 4>{"\n", "\r\n", "\r", "\r\r\n"}[(form >> 3) & 3];
  const bool bom = (form & 0x20) != 0;
  const bool date = (form & 0x40) != 0;
  const bool symbol = (form & 0x80) != 0;
  const bool comment = (more & 1) != 0;
  const bool quoted = (more & 2) != 0;
  const bool grouped = quoted && (more & 4) != 0;
  const bool parentheses = (more & 8) != 0;
  const bool blanks = (more & 0x10) != 0;
  const int naming = (more >> 5) & 3;  // 1 by number, 2 by name with a header
  const std::string amountName = (more & 0x80) != 0 ? "Net Profit (USD)" : "Amount";
  const std::uint8_t styles = bytes.Next();
  const std::uint8_t extra = bytes.Next();
  const std::int32_t decimals = styles % (kMaxTradeListDecimals + 1);
  // A decimal comma where a delimiter cannot split it; a currency mark
  // before or after; the thousands separator; rows of other kinds beside
  // the trades, under a header that names their column.
  const bool kinds = header && (extra & 1) != 0 && naming != 1;
  // An HTML table, found by its header's profit column or the column named.
  const bool html = header && (extra & 2) != 0 && ((more & 0x80) != 0 || naming == 1 || naming == 2);
  // A plain list splits at a comma whatever the delimiter it was meant for.
  const bool split = date || symbol || comment || kinds;
  const bool comma = (styles & 0x08) != 0 && ((delimiter != ',' && split) || quoted || html);
  static constexpr std::array<std::string_view, 4> kCurrencies = {"", "$", " USD", "\u20AC"};
  const std::string_view currency = kCurrencies[(styles >> 4) & 3];
  static constexpr std::array<std::string_view, 4> kSeparators = {",", "'", " ", "\u00A0"};
  std::string_view separator = kSeparators[(styles >> 6) & 3];
  if (separator == ",") separator = comma ? "." : ",";

  TKnownList known;
  const std::size_t amountColumn = (date ? 1 : 0) + (symbol ? 1 : 0) + (kinds ? 1 : 0);
  if (naming == 1) known.Options.Column = std::to_string(amountColumn + 1);
  if (naming == 2 && header) known.Options.Column = amountName;
  // Say the mark where the amounts alone leave it open: a decimal comma in
  // a file split by commas or a plain list, and whole amounts grouped by a
  // point or comma.
  if ((comma && (delimiter == ',' || !split || html)) || (grouped && decimals == 0)) {
    known.Options.DecimalMark = comma ? TDecimalMark::dmComma : TDecimalMark::dmPoint;
  }

  std::string_view cell = "<th>";  // then "<td>" after the header
  const auto line = [&](const std::vector<std::string>& fields) {
    if (html) {
      known.Text += "<tr>";
      for (const std::string& field : fields) {
        known.Text += cell;
        known.Text += field;
      }
      known.Text += "</tr>";
      known.Text += lineEnd;
      return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) known.Text += (i > 0 ? std::string(1, delimiter) : "") + fields[i];
    known.Text += lineEnd;
  };
  if (bom) known.Text += "\xEF\xBB\xBF";
  if (html) known.Text += "<table>";
  if (header) {
    std::vector<std::string> names;
    if (date) names.emplace_back("Date");
    if (symbol) names.emplace_back("Symbol");
    if (kinds) names.emplace_back("Type");
    names.push_back(amountName);
    if (comment) names.emplace_back("Comment");
    line(names);
    cell = "<td>";
  }
  static constexpr std::array<std::string_view, 4> kSymbols = {"US500", "EURUSD", "XAUUSD", "DE40"};
  static constexpr std::array<std::string_view, 4> kComments = {"", "stop hit", "\"a, b\"", "x"};
  bool anyNonZero = false;
  while (!bytes.Empty() && known.Amounts.Ticks.size() < 200) {
    const std::uint8_t shape = bytes.Next();
    std::int64_t ticks = 0;
    for (int i = 0; i < shape % 7; ++i) ticks = ticks * 256 + bytes.Next();
    if ((shape & 0x80) != 0) ticks = -ticks;
    anyNonZero = anyNonZero || ticks != 0;
    known.Amounts.Ticks.push_back(ticks);

    std::string amount = Written(ticks < 0 ? -ticks : ticks, decimals);
    if (grouped) {
      amount = Grouped(amount, separator, comma ? ',' : '.');
    } else if (comma) {
      std::replace(amount.begin(), amount.end(), '.', ',');
    }
    if (currency == "$") amount.insert(0, "$");
    if (!currency.empty() && currency != "$") amount += currency;
    if (ticks < 0) amount = parentheses ? "(" + amount + ")" : "-" + amount;
    if (quoted && !html) amount = "\"" + amount + "\"";
    if (blanks) amount = " " + amount + " ";
    std::vector<std::string> fields;
    const std::size_t row = known.Amounts.Ticks.size();
    if (date) fields.push_back("2025-01-" + std::to_string(10 + row % 19));
    if (symbol) fields.emplace_back(kSymbols[shape % kSymbols.size()]);
    if (kinds) fields.emplace_back((shape & 0x20) != 0 ? "buy" : "Exit Long");
    fields.push_back(amount);
    if (comment) fields.emplace_back(kComments[(shape >> 3) % kComments.size()]);
    line(fields);
    if (kinds && (shape & 0x10) != 0) {
      // A deposit, or the entry of the next trade, to be skipped.
      fields[amountColumn - 1] = (shape & 0x08) != 0 ? "balance" : "in";
      fields[amountColumn] = (shape & 0x08) != 0 ? "5000" : "0";
      line(fields);
      ++known.Skipped;
    }
    if (blanks && (shape & 0x40) != 0) known.Text += lineEnd;
  }
  if (html) known.Text += "</table>";
  if (!anyNonZero) return std::nullopt;
  known.Amounts.Decimals = decimals;
  const auto allTens = [&] {
    return std::all_of(known.Amounts.Ticks.begin(), known.Amounts.Ticks.end(),
                       [](std::int64_t t) { return t % 10 == 0; });
  };
  while (known.Amounts.Decimals > 0 && allTens()) {
    for (std::int64_t& t : known.Amounts.Ticks) t /= 10;
    --known.Amounts.Decimals;
  }
  return known;
}

// Reads a list of a known form back and compares it with what was written.
void RequireKnownListReadsBack(const std::uint8_t* data, std::size_t size) {
  TBytes bytes(data, size);
  const std::optional<TKnownList> known = WriteKnownList(bytes);
  if (!known) return;
  try {
    const TTradeListReading read = ReadTradeList(known->Text, "known.csv", known->Options);
    Require(read.List == known->Amounts, "a list written in a known form reads back as the amounts written",
            known->Text.substr(0, 200));
    std::int64_t skipped = 0;
    for (const TSkippedRows& rows : read.Source.Skipped) skipped += rows.Rows;
    Require(skipped == known->Skipped, "the rows of other kinds written are the rows skipped",
            known->Text.substr(0, 200));
  } catch (const ETradeListError& error) {
    Require(false, "a list written in a known form reads", error.Message() + "\n  " + known->Text.substr(0, 200));
  }
}

}  // namespace
}  // namespace quorvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvan;
  using namespace quorvan::fuzz;
  RequireKnownListReadsBack(data, size);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // A first byte of 1 to 9 names that column by number; of 10, the column
  // whose name is the rest of the first line.
  std::optional<std::string> column;
  if (!text.empty() && text.front() >= 1 && text.front() <= 9) {
    column = std::to_string(static_cast<int>(text.front()));
    text.remove_prefix(1);
  } else if (!text.empty() && text.front() == 10) {
    const std::size_t end = text.find('\n', 1);
    column = std::string(text.substr(1, end == std::string_view::npos ? end : end - 1));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  TTradeList list;
  try {
    list = ReadTradeList(text, "list.csv", {.Column = column}).List;
  } catch (const ETradeListError& error) {
    Require(error.Message().starts_with("list.csv"), "an error names the file", error.Message());
    Require(IsOnePrintableLine(PrintableLine("quorvan-sim: " + error.Message())), "an error is one printable line",
            error.Message());
    Require(error.Message().size() < 4000, "an error stays short", error.Message().substr(0, 400));
    return 0;
  }
  try {
    RequireDrawableTradeList(list);
  } catch (const std::invalid_argument& error) {
    Require(false, "a list read is one the engine can draw from", error.what());
  }
  bool needsItsDecimals = list.Decimals == 0;
  for (const std::int64_t ticks : list.Ticks) needsItsDecimals = needsItsDecimals || ticks % 10 != 0;
  Require(needsItsDecimals, "a list keeps the fewest decimals that hold it");

  std::string written;
  for (const std::int64_t ticks : list.Ticks) written += Written(ticks, list.Decimals) + "\n";
  const TTradeList again = ReadTradeList(written, "again.csv").List;
  Require(again == list, "a list written out reads back the same", written.substr(0, 200));
  return 0;
}
