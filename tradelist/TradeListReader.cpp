#include "tradelist/TradeListReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "simulation/Int128.h"
#include "tradelist/TextLines.h"

namespace quorvan {
namespace {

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

// One line split at `delimiter` into `fields`, CSV quotes honoured ("" inside
// quotes is one quote). False when the line's quotes do not close.
bool SplitLine(std::string_view line, char delimiter, std::vector<TField>& fields) {
  fields.assign(1, TField());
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
  return !inQuotes;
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

// Begins as an amount would, so that a first line such as "1e5", "NaN" or
// "12.50 USD" is data that does not read rather than a header: an opening
// parenthesis or sign, then a digit or a point and a digit; or a word of the
// floating-point texts for what is not a number.
bool BeginsLikeAmount(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '(') text = Trimmed(text.substr(1));
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (!text.empty() && IsDigit(text.front())) return true;
  if (text.size() >= 2 && text[0] == '.' && IsDigit(text[1])) return true;
  std::string word;
  for (const char c : text) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word == "nan" || word == "inf" || word == "infinity";
}

// The head of an amount that a comma outside quotes cut at its thousands
// separator: one to three digits, then a field of three digits and any
// decimals ("1,234.50" split as "1" and "234.50").
bool IsGroupHead(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && text.size() <= 3 && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsGroupTail(std::string_view text) {
  if (text.size() < 3 || !std::all_of(text.begin(), text.begin() + 3, IsDigit)) return false;
  const std::string_view rest = text.substr(3);
  return rest.empty() || (rest.front() == '.' && std::all_of(rest.begin() + 1, rest.end(), IsDigit));
}

bool IsEmpty(const TField& field) { return Trimmed(field.Text).empty(); }

// The amounts read so far as ticks of the fewest decimals that hold them all,
// so that a list takes 8 bytes an amount while it is read; the ticks read
// before an amount with more decimals are scaled up to its decimals.
class TTicks {
public:
  void Add(TInt128 millionths) {
    ++count_;
    anyNonZero_ = anyNonZero_ || millionths != 0;
    std::int32_t needed = kReadDecimals;
    for (TInt128 rest = millionths; needed > 0 && rest % 10 == 0; rest /= 10) --needed;
    if (needed > decimals_) ScaleTo(needed);
    if (tooFarApart_) return;
    const TInt128 ticks = millionths / Power10(kReadDecimals - decimals_);
    if (ticks > kMaxTradeTicks || ticks < -kMaxTradeTicks) return GiveUp();
    ticks_.push_back(static_cast<std::int64_t>(ticks));
  }

  [[nodiscard]] std::size_t Count() const { return count_; }
  [[nodiscard]] bool AnyNonZero() const { return anyNonZero_; }
  // Some amount needs more than kMaxTradeTicks ticks at the decimals of the
  // finest; the ticks are dropped then, the reading goes on for its errors.
  [[nodiscard]] bool TooFarApart() const { return tooFarApart_; }

  [[nodiscard]] TTradeList Take() {
    ticks_.shrink_to_fit();
    return TTradeList{std::move(ticks_), decimals_};
  }

private:
  static std::int64_t Power10(std::int32_t exponent) {
    std::int64_t power = 1;
    for (std::int32_t i = 0; i < exponent; ++i) power *= 10;
    return power;
  }

  void ScaleTo(std::int32_t decimals) {
    const std::int64_t factor = Power10(decimals - decimals_);
    decimals_ = decimals;
    if (tooFarApart_) return;
    const std::int64_t largest = kMaxTradeTicks / factor;
    for (std::int64_t& ticks : ticks_) {
      if (ticks > largest || ticks < -largest) return GiveUp();
      ticks *= factor;
    }
  }

  void GiveUp() {
    tooFarApart_ = true;
    ticks_ = {};
  }

  std::vector<std::int64_t> ticks_;
  std::int32_t decimals_ = 0;
  std::size_t count_ = 0;
  bool anyNonZero_ = false;
  bool tooFarApart_ = false;
};

// Reads a list line by line, keeping only the amounts: the first non-blank
// line decides the delimiter and whether it is a header, the first data line
// the column when neither --column nor a header's name does.
class TReader {
public:
  TReader(std::string_view fileName, const std::optional<std::string>& column) : file_(fileName), column_(column) {}

  void Line(std::string_view line, std::size_t number) {
    if (Trimmed(line).empty()) return;
    if (!delimiter_) delimiter_ = DelimiterOf(line);
    if (!SplitLine(line, *delimiter_, fields_)) {
      throw LineError(number, "a quote that does not close in " + Shown(line));
    }
    if (!sawFirstLine_) {
      sawFirstLine_ = true;
      widest_ = fields_.size();
      fewest_ = widest_;
      while (fewest_ > 0 && IsEmpty(fields_[fewest_ - 1])) --fewest_;
      if (IsHeader(fields_)) {
        names_ = fields_;
        chosen_ = NamedColumn();
        return;
      }
      chosen_ = NamedColumn();
    }
    if (!chosen_) chosen_ = ColumnOfFirstDataLine(number);
    Data(line, number);
  }

  TTradeList Finish() {
    if (ticks_.Count() == 0) throw Error("holds no trades");
    if (!ticks_.AnyNonZero()) throw Error("holds only trades of zero");
    if (ticks_.TooFarApart()) {
      throw Error("holds amounts too far apart: the largest with all the decimals of the finest is beyond 2^53");
    }
    return ticks_.Take();
  }

private:
  // "FILE: what" for the list as a whole, "FILE:LINE: what" for one line.
  ETradeListError Error(const std::string& what) const { return ETradeListError(std::string(file_) + ": " + what); }
  ETradeListError LineError(std::size_t line, const std::string& what) const {
    return ETradeListError(std::string(file_) + ":" + std::to_string(line) + ": " + what);
  }

  void Data(std::string_view line, std::size_t number) {
    const std::size_t column = *chosen_;
    // Every line has the first line's fields: a comma outside quotes in an
    // amount, or a field left out, shows as a line of another width. Empty
    // fields past the first line's, an exporter's trailing delimiters, are
    // no fields.
    const std::string whose = names_ ? "the header's " : "the first line's ";
    if (fields_.size() < fewest_) {
      throw LineError(number, "fewer fields than " + whose + std::to_string(fewest_) + " in " + Shown(line));
    }
    if (std::any_of(fields_.begin() + static_cast<std::ptrdiff_t>(std::min(fields_.size(), widest_)), fields_.end(),
                    [](const TField& f) { return !IsEmpty(f); })) {
      throw LineError(number, "more fields than " + whose + std::to_string(widest_) + " in " + Shown(line));
    }
    if (column >= fields_.size()) {
      throw LineError(number, "no column " + std::to_string(column + 1) + " in " + Shown(line));
    }
    const std::optional<TInt128> amount = ParseAmount(fields_[column]);
    if (!amount) throw LineError(number, Shown(Trimmed(fields_[column].Text)) + " is not an amount");
    constexpr TInt128 kLargest = static_cast<TInt128>(kMaxTradeTicks) * kReadScale;
    if (*amount > kLargest || *amount < -kLargest) {
      throw LineError(number, Shown(Trimmed(fields_[column].Text)) + " is too large for a trade");
    }
    CheckThousands(line, number);
    if (ticks_.Count() == static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw Error("holds more than 2147483647 trades");
    }
    ticks_.Add(*amount);
  }

  // A comma outside quotes may cut "1,234.50" into an amount of 1 and a
  // next field of 234.50 without changing the line's width when that line
  // left a field out. Such a line is refused once another line shows that
  // the next column holds no amounts (a word or nothing), the first such
  // line being named; a column of amounts after the trades' stays readable.
  void CheckThousands(std::string_view line, std::size_t number) {
    const std::size_t column = *chosen_;
    if (*delimiter_ != ',' || column + 1 >= widest_) return;
    static const TField kMissing;
    const TField& next = column + 1 < fields_.size() ? fields_[column + 1] : kMissing;
    const bool cut =
        !fields_[column].Quoted && !next.Quoted && IsGroupHead(fields_[column].Text) && IsGroupTail(next.Text);
    if (cut) {
      if (!cutLine_) {
        const std::string amount = std::string(Trimmed(fields_[column].Text)) + "," + next.Text;
        cutLine_ = {number, Shown(amount) + " is cut at a thousands separator outside quotes in " + Shown(line)};
      }
    } else if (!ParseAmount(next)) {
      nextHoldsNoAmounts_ = true;
    }
    if (cutLine_ && nextHoldsNoAmounts_) throw LineError(cutLine_->first, cutLine_->second);
  }

  // The delimiter of the first line that holds one outside quotes, of ",",
  // ";" and a tab in that order; a plain list has none, and then "," splits
  // nothing.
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

  // A first line names the columns when no field of it reads or begins as an
  // amount and one holds a letter; else it is data, and an error if it does
  // not read.
  static bool IsHeader(const std::vector<TField>& fields) {
    const auto amountLike = [](const TField& field) { return ParseAmount(field) || BeginsLikeAmount(field.Text); };
    const auto worded = [](const TField& field) {
      return std::any_of(field.Text.begin(), field.Text.end(),
                         [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    };
    return std::none_of(fields.begin(), fields.end(), amountLike) && std::any_of(fields.begin(), fields.end(), worded);
  }

  // The column of --column, else of the first profit-like header; empty when
  // the first data line must tell.
  std::optional<std::size_t> NamedColumn() const {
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
      if (!names_) throw Error("has no header line to find the column " + Shown(wanted) + " in");
      for (std::size_t i = 0; i < names_->size(); ++i) {
        if (HeaderKey((*names_)[i].Text) == HeaderKey(wanted)) return i;
      }
      throw Error("has no column " + Shown(wanted) + " (its columns: " + ColumnList(*names_) + ")");
    }
    if (names_) {
      for (std::size_t i = 0; i < names_->size(); ++i) {
        if (ReadsAsProfit((*names_)[i].Text)) return i;
      }
    }
    return std::nullopt;
  }

  // The only column, or the only numeric one of the first data line, so
  // that a later line that does not read is named as such.
  std::size_t ColumnOfFirstDataLine(std::size_t number) const {
    if (fields_.size() == 1) return 0;
    std::vector<std::size_t> numeric;
    for (std::size_t c = 0; c < fields_.size(); ++c) {
      if (ParseAmount(fields_[c])) numeric.push_back(c);
    }
    if (numeric.size() == 1) return numeric.front();
    if (numeric.empty() && !names_) {
      // A first line of data where nothing reads: name what was meant as an
      // amount ("1e5", "12.50 USD").
      for (const TField& field : fields_) {
        if (BeginsLikeAmount(field.Text)) throw LineError(number, Shown(Trimmed(field.Text)) + " is not an amount");
      }
    }
    const std::string columns = names_ ? " (its columns: " + ColumnList(*names_) + ")" : "";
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

  std::string_view file_;
  const std::optional<std::string>& column_;
  std::optional<char> delimiter_;
  std::vector<TField> fields_;  // of the line being read
  bool sawFirstLine_ = false;
  std::size_t widest_ = 0;  // the first line's fields
  std::size_t fewest_ = 0;  // the same without its empty fields at the end
  std::optional<std::vector<TField>> names_;
  std::optional<std::size_t> chosen_;
  std::optional<std::pair<std::size_t, std::string>> cutLine_;  // its number and its message
  bool nextHoldsNoAmounts_ = false;
  TTicks ticks_;
};

// Feeds the reader one line at a time from pieces of the text.
class TFeed {
public:
  TFeed(std::string_view fileName, const std::optional<std::string>& column)
      : reader_(fileName, column),
        lines_(fileName, [this](std::string_view line, std::size_t number) { reader_.Line(line, number); }) {}
  TFeed(const TFeed&) = delete;
  TFeed& operator=(const TFeed&) = delete;

  void Feed(std::string_view bytes) { lines_.Feed(bytes); }
  TTradeList Finish() {
    lines_.Finish();
    return reader_.Finish();
  }

private:
  TReader reader_;
  TTextLines lines_;
};

}  // namespace

TTradeListReading ReadTradeList(std::string_view text, std::string_view fileName, const TTradeListReadOptions& options) {
  TFeed feed(fileName, options.Column);
  feed.Feed(text);
  return {feed.Finish(), {}};
}

TTradeListReading LoadTradeList(const std::filesystem::path& file, const TTradeListReadOptions& options) {
  // Read to its end whatever it is, so that a pipe such as /dev/stdin serves
  // too, a piece at a time, so that only the amounts stay; a folder or an
  // unreadable file fails here.
  const auto closer = [](std::FILE* f) { std::fclose(f); };
  const std::unique_ptr<std::FILE, decltype(closer)> in(std::fopen(file.c_str(), "rb"), closer);
  const auto unreadable = [&] { return ETradeListError("cannot read the trade list '" + file.string() + "'"); };
  if (in == nullptr) throw unreadable();
  const std::string name = file.string();
  TFeed feed(name, options.Column);
  std::vector<char> buffer(65536);
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) feed.Feed({buffer.data(), got});
  if (std::ferror(in.get()) != 0) throw unreadable();
  return {feed.Finish(), {}};
}

}  // namespace quorvan
