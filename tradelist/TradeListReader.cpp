#include "tradelist/TradeListReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>
#include <limits>
#include <vector>

namespace quorvan {
namespace {

__extension__ using TInt128 = __int128;

// Amounts are read in millionths first, then brought to the decimals the
// list needs.
constexpr std::int32_t kReadDecimals = kMaxTradeListDecimals;
constexpr std::int64_t kReadScale = 1000000;
static_assert(kMaxTradeListDecimals == 6, "kReadScale is 10^kMaxTradeListDecimals");

// The text of a field as a message shows it: quoted, and cut short when
// long, so one bad line of a megabyte does not fill the terminal.
// Built by appends: GCC 12 at -O3 reads "'" + std::string(...) as a copy
// that may overlap itself and stops the build.
std::string Shown(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  std::string shown;
  shown.reserve(kLongest + 5);
  shown += '\'';
  shown.append(text.substr(0, kLongest));
  shown += text.size() <= kLongest ? "'" : "...'";
  return shown;
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct TField {
  std::string Text;
  bool Quoted = false;
};

// One line split at `delimiter`, CSV quotes honoured ("" inside quotes is one
// quote). Empty when the line's quotes do not close.
std::optional<std::vector<TField>> SplitLine(std::string_view line, char delimiter) {
  std::vector<TField> fields(1);
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c != '"') {
        fields.back().Text += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back().Text += '"';
        ++i;
      } else {
        inQuotes = false;
      }
    } else if (c == '"' && Trimmed(fields.back().Text).empty()) {
      fields.back().Text.clear();
      fields.back().Quoted = true;
      inQuotes = true;
    } else if (c == delimiter) {
      fields.emplace_back();
    } else {
      fields.back().Text += c;
    }
  }
  if (inQuotes) return std::nullopt;
  return fields;
}

// The amount of a field in millionths, rounded half to even, or empty when
// the field is not a number. Thousands separators are read only in a quoted
// field, where the delimiter cannot have split them.
std::optional<TInt128> ParseAmount(const TField& field) {
  std::string_view text = Trimmed(field.Text);
  bool negative = false;
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    negative = true;
    text = Trimmed(text.substr(1, text.size() - 2));
  }
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    if (negative) return std::nullopt;  // "(-5)" says minus twice
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!std::all_of(fraction.begin(), fraction.end(), IsDigit)) return std::nullopt;

  // The whole part: plain digits, or groups of three after the first.
  std::string digits;
  if (field.Quoted && whole.find(',') != std::string_view::npos) {
    std::size_t group = 0;
    for (std::size_t start = 0; start <= whole.size(); ++group) {
      const std::size_t comma = std::min(whole.find(',', start), whole.size());
      const std::string_view part = whole.substr(start, comma - start);
      const bool sized = group == 0 ? part.size() >= 1 && part.size() <= 3 : part.size() == 3;
      if (!sized || !std::all_of(part.begin(), part.end(), IsDigit)) return std::nullopt;
      digits += part;
      start = comma + 1;
    }
  } else {
    if (!std::all_of(whole.begin(), whole.end(), IsDigit)) return std::nullopt;
    digits = whole;
  }

  // Beyond 2^53 ticks nothing is kept anyway; 25 digits are plenty to tell.
  const std::size_t significant = digits.size() - std::min(digits.find_first_not_of('0'), digits.size());
  if (significant > 25) return std::numeric_limits<TInt128>::max();
  TInt128 value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  for (std::int32_t i = 0; i < kReadDecimals; ++i) {
    value = value * 10 + (static_cast<std::size_t>(i) < fraction.size() ? fraction[static_cast<std::size_t>(i)] - '0' : 0);
  }
  if (fraction.size() > static_cast<std::size_t>(kReadDecimals)) {
    const std::string_view rest = fraction.substr(static_cast<std::size_t>(kReadDecimals));
    const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
    const bool half = rest[0] == '5' && !aboveHalf;
    if (aboveHalf || (half && value % 2 != 0)) ++value;
  }
  return negative ? -value : value;
}

// Lower case, blanks, "_" and "-" dropped, and a trailing "(...)" too.
std::string HeaderKey(std::string_view header) {
  std::string_view text = Trimmed(header);
  if (!text.empty() && text.back() == ')') {
    const std::size_t open = text.rfind('(');
    if (open != std::string_view::npos && open > 0) text = text.substr(0, open);
  }
  std::string key;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '_' || c == '-') continue;
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

bool ReadsAsProfit(std::string_view header) {
  static constexpr std::array<std::string_view, 5> kNames = {"profit", "p/l", "p&l", "netprofit", "result"};
  const std::string key = HeaderKey(header);
  return std::find(kNames.begin(), kNames.end(), key) != kNames.end();
}

struct TLine {
  std::size_t Number = 0;  // 1-based, as an editor counts them
  std::vector<TField> Fields;
};

class TReader {
public:
  TReader(std::string_view fileName, const std::optional<std::string>& column) : file_(fileName), column_(column) {}

  TTradeList Read(std::string_view text) {
    SplitLines(text);
    if (lines_.empty()) throw Error("holds no trades");
    const bool header = IsHeader(lines_.front());
    const std::size_t column = ChooseColumn(header);
    const std::size_t width = lines_.front().Fields.size();
    std::vector<TInt128> amounts;
    for (std::size_t i = header ? 1 : 0; i < lines_.size(); ++i) {
      const TLine& line = lines_[i];
      if (column >= line.Fields.size()) {
        throw LineError(line.Number, "no column " + std::to_string(column + 1) + " in " + Shown(raw_[i]));
      }
      // Thousands separators outside quotes split an amount in two; a line
      // with more than the header's fields says so rather than read half.
      if (header && std::any_of(line.Fields.begin() + static_cast<std::ptrdiff_t>(std::min(line.Fields.size(), width)),
                                line.Fields.end(), [](const TField& f) { return !Trimmed(f.Text).empty(); })) {
        throw LineError(line.Number, "more fields than the header's " + std::to_string(width) + " in " + Shown(raw_[i]));
      }
      const std::optional<TInt128> amount = ParseAmount(line.Fields[column]);
      if (!amount) {
        throw LineError(line.Number, Shown(Trimmed(line.Fields[column].Text)) + " is not an amount");
      }
      constexpr TInt128 kLargest = static_cast<TInt128>(kMaxTradeTicks) * kReadScale;
      if (*amount > kLargest || *amount < -kLargest) {
        throw LineError(line.Number, Shown(Trimmed(line.Fields[column].Text)) + " is too large for a trade");
      }
      amounts.push_back(*amount);
    }
    if (amounts.empty()) throw Error("holds no trades");
    if (std::all_of(amounts.begin(), amounts.end(), [](TInt128 a) { return a == 0; })) {
      throw Error("holds only trades of zero");
    }
    return InTicks(amounts);
  }

private:
  // "FILE: what" for the list as a whole, "FILE:LINE: what" for one line.
  ETradeListError Error(const std::string& what) const { return ETradeListError(std::string(file_) + ": " + what); }
  ETradeListError LineError(std::size_t line, const std::string& what) const {
    return ETradeListError(std::string(file_) + ":" + std::to_string(line) + ": " + what);
  }

  void SplitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t number = 0;
    std::optional<char> delimiter;
    while (!text.empty()) {
      const std::size_t end = std::min(text.find('\n'), text.size());
      std::string_view line = text.substr(0, end);
      text.remove_prefix(std::min(end + 1, text.size()));
      ++number;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (Trimmed(line).empty()) continue;
      if (!delimiter) delimiter = DelimiterOf(line);
      std::optional<std::vector<TField>> fields = SplitLine(line, *delimiter);
      if (!fields) throw LineError(number, "a quote that does not close in " + Shown(line));
      lines_.push_back({number, std::move(*fields)});
      raw_.emplace_back(line);
    }
  }

  // The first of ",", ";" and a tab that the line holds outside quotes; a
  // plain list has none, and then "," splits nothing.
  static char DelimiterOf(std::string_view line) {
    for (const char candidate : {',', ';', '\t'}) {
      bool inQuotes = false;
      for (const char c : line) {
        if (c == '"') inQuotes = !inQuotes;
        if (!inQuotes && c == candidate) return candidate;
      }
    }
    return ',';
  }

  // A first line with a field that is no number but holds a letter names
  // the columns; one of numbers, or of a mistyped number, is data.
  static bool IsHeader(const TLine& line) {
    return std::any_of(line.Fields.begin(), line.Fields.end(), [](const TField& field) {
      return !ParseAmount(field) &&
             std::any_of(field.Text.begin(), field.Text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    });
  }

  std::size_t ChooseColumn(bool header) const {
    const std::vector<TField>* names = header ? &lines_.front().Fields : nullptr;
    if (column_) {
      const std::string_view wanted = Trimmed(*column_);
      if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), IsDigit)) {
        std::size_t number = 0;
        const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
        if (error != std::errc() || end != wanted.data() + wanted.size() || number == 0) {
          throw Error("has no column " + Shown(wanted));
        }
        return number - 1;
      }
      if (names == nullptr) throw Error("has no header line to find the column " + Shown(wanted) + " in");
      for (std::size_t i = 0; i < names->size(); ++i) {
        if (HeaderKey((*names)[i].Text) == HeaderKey(wanted)) return i;
      }
      throw Error("has no column " + Shown(wanted) + " (its columns: " + ColumnList(*names) + ")");
    }
    if (names != nullptr) {
      for (std::size_t i = 0; i < names->size(); ++i) {
        if (ReadsAsProfit((*names)[i].Text)) return i;
      }
    }
    // The only column, or the only numeric one: judged by the first data
    // line, so that a later line that does not read is named as such.
    const std::size_t first = header ? 1 : 0;
    if (first >= lines_.size()) throw Error("holds no trades");
    const std::vector<TField>& data = lines_[first].Fields;
    if (data.size() == 1) return 0;
    std::vector<std::size_t> numeric;
    for (std::size_t c = 0; c < data.size(); ++c) {
      if (ParseAmount(data[c])) numeric.push_back(c);
    }
    if (numeric.size() == 1) return numeric.front();
    const std::string columns = names != nullptr ? " (its columns: " + ColumnList(*names) + ")" : "";
    if (numeric.empty()) throw Error("has no column of amounts" + columns + "; name it with --column");
    throw Error("has more than one column of amounts" + columns + "; name the trades' with --column");
  }

  // The first few column names, enough to see what the file holds.
  static std::string ColumnList(const std::vector<TField>& names) {
    constexpr std::size_t kShownNames = 4;
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < kShownNames; ++i) {
      if (i > 0) list += ", ";
      list += Shown(Trimmed(names[i].Text));
    }
    if (names.size() > kShownNames) list += " and " + std::to_string(names.size() - kShownNames) + " more";
    return list;
  }

  // Millionths brought to the fewest decimals that keep every amount.
  TTradeList InTicks(const std::vector<TInt128>& amounts) const {
    TTradeList list;
    list.Decimals = kReadDecimals;
    std::int64_t divisor = 1;
    while (list.Decimals > 0 &&
           std::all_of(amounts.begin(), amounts.end(), [&](TInt128 a) { return a % (divisor * 10) == 0; })) {
      divisor *= 10;
      --list.Decimals;
    }
    list.Ticks.reserve(amounts.size());
    for (const TInt128 amount : amounts) list.Ticks.push_back(static_cast<std::int64_t>(amount / divisor));
    if (std::any_of(list.Ticks.begin(), list.Ticks.end(),
                    [](std::int64_t t) { return t > kMaxTradeTicks || t < -kMaxTradeTicks; })) {
      throw Error("holds amounts too far apart: the largest with all the decimals of the finest is beyond 2^53");
    }
    if (list.Ticks.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw Error("holds more than 2147483647 trades");
    }
    return list;
  }

  std::string_view file_;
  const std::optional<std::string>& column_;
  std::vector<TLine> lines_;
  std::vector<std::string> raw_;
};

}  // namespace

TTradeList ReadTradeList(std::string_view text, std::string_view fileName, const std::optional<std::string>& column) {
  return TReader(fileName, column).Read(text);
}

TTradeList LoadTradeList(const std::filesystem::path& file, const std::optional<std::string>& column) {
  // Read to its end whatever it is, so that a pipe such as /dev/stdin serves
  // too; a folder or an unreadable file fails here.
  const auto closer = [](std::FILE* f) { std::fclose(f); };
  const std::unique_ptr<std::FILE, decltype(closer)> in(std::fopen(file.c_str(), "rb"), closer);
  std::string text;
  bool failed = in == nullptr;
  if (!failed) {
    std::array<char, 65536> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) text.append(buffer.data(), got);
    failed = std::ferror(in.get()) != 0;
  }
  if (failed) throw ETradeListError("cannot read the trade list '" + file.string() + "'");
  return ReadTradeList(text, file.string(), column);
}

}  // namespace quorvan
