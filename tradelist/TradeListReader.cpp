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
#include "tradelist/AmountText.h"
#include "tradelist/DecimalMarkChoice.h"
#include "tradelist/DelimitedLine.h"
#include "tradelist/FieldText.h"
#include "tradelist/HeaderNames.h"
#include "tradelist/HtmlTables.h"
#include "tradelist/RowKind.h"
#include "tradelist/ShownText.h"
#include "tradelist/TextLines.h"
#include "tradelist/TradeDate.h"
#include "tradelist/TradeTicks.h"

namespace quorvan {
namespace {

constexpr TInt128 kMillionths = 1000000;
static_assert(kMaxTradeListDecimals == 6, "amounts are read in millionths");
constexpr std::array kMarks = {TDecimalMark::dmPoint, TDecimalMark::dmComma};

std::size_t MarkIndex(TDecimalMark mark) {
  switch (mark) {
    case TDecimalMark::dmPoint: return 0;
    case TDecimalMark::dmComma: return 1;
  }
  return 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsEmpty(const TField& field) { return TrimmedBlanks(field.Text).empty(); }
bool ReadsAsAmount(const TField& field) {
  const TAmountReadings readings = ReadAmountText(field.Text);
  return readings.Point || readings.Comma;
}

// The head of an amount that a comma outside quotes cut at its thousands
// separator: one to three digits, then a field of three digits and any
// decimals ("1,234.50" split as "1" and "234.50").
bool IsGroupHead(std::string_view text) {
  text = TrimmedBlanks(text);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && text.size() <= 3 && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsGroupTail(std::string_view text) {
  if (text.size() < 3 || !std::all_of(text.begin(), text.begin() + 3, IsDigit)) return false;
  const std::string_view rest = text.substr(3);
  return rest.empty() || (rest.front() == '.' && std::all_of(rest.begin() + 1, rest.end(), IsDigit));
}

// A first line names the columns when no field of it reads or begins as an
// amount and one holds a letter; else it is data, and an error if it does
// not read.
bool IsHeader(const std::vector<TField>& fields) {
  const auto amountLike = [](const TField& field) { return ReadsAsAmount(field) || BeginsLikeAmount(field.Text); };
  const auto worded = [](const TField& field) {
    return std::any_of(field.Text.begin(), field.Text.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
  };
  return std::none_of(fields.begin(), fields.end(), amountLike) && std::any_of(fields.begin(), fields.end(), worded);
}

// Every column name, so that the user sees what the file holds; past 50, a
// count, so that a line of a million fields makes no message of megabytes.
std::string ColumnList(const std::vector<TField>& names) {
  constexpr std::size_t kShownNames = 50;
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < kShownNames; ++i) {
    if (i > 0) list += ", ";
    list += ShownText(TrimmedBlanks(names[i].Text));
  }
  if (names.size() > kShownNames) {
    list += " and ";
    list += std::to_string(names.size() - kShownNames);
    list += " more";
  }
  return list;
}

// (amount × 10^6) ÷ size in millionths, to the nearest, a tie to even.
TInt128 DividedBy(TInt128 amount, TInt128 size) {
  const bool negative = amount < 0;
  const TInt128 magnitude = negative ? -amount : amount;
  const TInt128 scaled = magnitude * kMillionths;
  TInt128 quotient = scaled / size;
  const TInt128 twice = (scaled % size) * 2;
  if (twice > size || (twice == size && quotient % 2 != 0)) ++quotient;
  return negative ? -quotient : quotient;
}

// One row's amount under each decimal mark the file may still use.
struct TRowAmount {
  std::array<TInt128, 2> ByMark{};
  // The profit field was empty, as an entry row of a trade written in two
  // rows may leave it.
  bool Blank = false;
  std::size_t Line = 0;
  // The row's date text, as the file writes it, and what it reads as.
  std::string DateText;
  TDateReadings Date;
};

// Reads the rows of a list, keeping only the amounts: the first row decides
// whether it is a header, the columns then (or with the first data row when
// neither --column nor a header's name does), and each data row whether it
// is a trade and what it made.
class TRowReader {
public:
  // A text with no row at all reads as a plain list of nothing.
  TRowReader(std::string_view fileName, const TTradeListReadOptions& options)
      : file_(fileName), options_(options), dateChoice_(options.DateOrder) {
    Start(TTradeListFormat::tfPlainList, ',');
  }

  // Before the first row: how the file splits its fields.
  void Start(TTradeListFormat format, char delimiter) {
    source_.Format = format;
    source_.Delimiter = delimiter;
    delimiter_ = delimiter;
    const bool commaSplitsFields = format != TTradeListFormat::tfDelimited || delimiter == ',';
    choice_.emplace(options_.DecimalMark, commaSplitsFields);
  }

  // Whether `fields` would be taken as the header of a table, which an HTML
  // page's tables are searched for.
  [[nodiscard]] bool WouldHead(const std::vector<TField>& fields) const {
    if (!IsHeader(fields)) return false;
    if (options_.Column) {
      const std::string_view wanted = TrimmedBlanks(*options_.Column);
      if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), IsDigit)) return true;
      return std::any_of(fields.begin(), fields.end(),
                         [&](const TField& f) { return HeaderKey(f.Text) == HeaderKey(wanted); });
    }
    return std::any_of(fields.begin(), fields.end(),
                       [](const TField& f) { return HeaderHasRole(f.Text, TColumnRole::crProfit); });
  }

  // Whether a row's kind columns say what it is.
  [[nodiscard]] bool NamesAKind(const std::vector<TField>& fields) const {
    return std::any_of(kinds_.begin(), kinds_.end(), [&](std::size_t column) {
      return column < fields.size() && RowKindOf(fields[column].Text) != TRowKind::rkBlank;
    });
  }

  // `shown` is the row as its file writes it, for messages.
  void Row(const std::vector<TField>& fields, std::size_t number, std::string_view shown) {
    if (!sawFirstRow_) {
      sawFirstRow_ = true;
      widest_ = fields.size();
      fewest_ = widest_;
      while (fewest_ > 0 && IsEmpty(fields[fewest_ - 1])) --fewest_;
      if (IsHeader(fields)) {
        names_ = fields;
        ChooseNamedColumns();
        return;
      }
      ChooseNamedColumns();
    }
    if (!profit_) profit_ = ColumnOfFirstDataRow(fields, number);
    Data(fields, number, shown);
  }

  TTradeListReading Finish() {
    FlushPending();
    const TDecimalMark mark = choice_->Decide(file_);
    TTradeTicks& ticks = ticks_[MarkIndex(mark)];
    if (ticks.Count() == 0) throw Error("holds no trades");
    if (!ticks.AnyNonZero()) throw Error("holds only trades of zero");
    if (ticks.TooFarApart()) {
      throw Error("holds amounts too far apart: the largest with all the decimals of the finest is beyond 2^53");
    }
    DescribeColumns();
    source_.DecimalMark = mark;
    source_.DecimalMarkGiven = options_.DecimalMark.has_value();
    TTradeList list = ticks.Take();
    std::vector<std::int32_t> dayStarts = TradingDays(list);
    return {std::move(list), std::move(source_), std::move(dayStarts)};
  }

private:
  // "FILE: what" for the list as a whole, "FILE:LINE: what" for one line.
  ETradeListError Error(const std::string& what) const {
    std::string message(file_);
    message += ": ";
    message += what;
    return ETradeListError(message);
  }
  ETradeListError LineError(std::size_t line, const std::string& what) const {
    std::string message(file_);
    message += ':';
    message += std::to_string(line);
    message += ": ";
    message += what;
    return ETradeListError(message);
  }

  [[nodiscard]] std::string NameOf(std::size_t column) const {
    if (names_ && column < names_->size() && !IsEmpty((*names_)[column])) {
      return std::string(TrimmedBlanks((*names_)[column].Text));
    }
    return "column " + std::to_string(column + 1);
  }

  // The column a user's option names, by header or 1-based number;
  // `option` names the option in the messages, empty for --column.
  std::size_t ColumnNamed(std::string_view named, std::string_view option) const {
    const std::string_view wanted = TrimmedBlanks(named);
    std::string forOption;
    if (!option.empty()) {
      forOption += " for ";
      forOption += option;
    }
    if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), IsDigit)) {
      std::size_t number = 0;
      const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
      if (error != std::errc() || end != wanted.data() + wanted.size() || number == 0) {
        throw Error("has no column " + ShownText(wanted) + forOption);
      }
      return number - 1;
    }
    if (!names_) throw Error("has no header line to find the column " + ShownText(wanted) + forOption + " in");
    for (std::size_t i = 0; i < names_->size(); ++i) {
      if (HeaderKey((*names_)[i].Text) == HeaderKey(wanted)) return i;
    }
    throw Error("has no column " + ShownText(wanted) + forOption + " (its columns: " + ColumnList(*names_) + ")");
  }

  // The columns the options name, and those the header's names tell.
  void ChooseNamedColumns() {
    if (options_.Column) profit_ = ColumnNamed(*options_.Column, "");
    for (const std::string& net : options_.NetColumns) net_.push_back(ColumnNamed(net, "--net"));
    if (options_.SizeColumn) size_ = ColumnNamed(*options_.SizeColumn, "--size-column");
    if (options_.RowsWhere) rowsWhere_ = ColumnNamed(options_.RowsWhere->Column, "--rows-where");
    if (options_.DateColumn) date_ = ColumnNamed(*options_.DateColumn, "--date-column");
    if (!names_) return;
    const std::vector<TField>& names = *names_;
    for (std::size_t i = 0; i < names.size() && !profit_; ++i) {
      if (HeaderHasRole(names[i].Text, TColumnRole::crProfit)) profit_ = i;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      const bool used = i == profit_ || i == size_ || std::find(net_.begin(), net_.end(), i) != net_.end();
      if (used) continue;
      if (HeaderHasRole(names[i].Text, TColumnRole::crCost)) source_.CostColumnsNotAdded.push_back(NameOf(i));
      if (HeaderHasRole(names[i].Text, TColumnRole::crSize) && !size_ && !source_.SizeColumnNotUsed) {
        source_.SizeColumnNotUsed = NameOf(i);
      }
      if (HeaderHasRole(names[i].Text, TColumnRole::crRowKind)) kinds_.push_back(i);
      if (HeaderHasRole(names[i].Text, TColumnRole::crTradeNumber) && !tradeNumber_) tradeNumber_ = i;
    }
    // The best-named date column the trades' amounts do not use.
    std::optional<int> bestRank;
    for (std::size_t i = 0; i < names.size() && !options_.DateColumn; ++i) {
      const std::optional<int> rank = DateHeaderRank(names[i].Text);
      const bool used = i == profit_ || i == size_ || std::find(net_.begin(), net_.end(), i) != net_.end();
      if (rank && !used && (!bestRank || *rank < *bestRank)) {
        bestRank = rank;
        date_ = i;
      }
    }
    if (rowsWhere_) kinds_.clear();
    for (const std::size_t kind : kinds_) source_.KindColumns.push_back(NameOf(kind));
  }

  // The only column, or the only numeric one of the first data row that no
  // option took for another use, so that a later row that does not read is
  // named as such.
  std::size_t ColumnOfFirstDataRow(const std::vector<TField>& fields, std::size_t number) const {
    if (fields.size() == 1) return 0;
    std::vector<std::size_t> numeric;
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const bool taken = c == size_ || c == tradeNumber_ || std::find(net_.begin(), net_.end(), c) != net_.end();
      if (!taken && ReadsAsAmount(fields[c])) numeric.push_back(c);
    }
    if (numeric.size() == 1) return numeric.front();
    if (numeric.empty() && !names_) {
      // A first line of data where nothing reads: name what was meant as an
      // amount ("1e5", "12.50 USD").
      for (const TField& field : fields) {
        if (BeginsLikeAmount(field.Text)) throw LineError(number, ShownText(TrimmedBlanks(field.Text)) + " is not an amount");
      }
    }
    const std::string columns = names_ ? " (its columns: " + ColumnList(*names_) + ")" : "";
    if (numeric.empty()) throw Error("has no column of amounts" + columns + "; name it with --column");
    throw Error("has more than one column of amounts" + columns + "; name the trades' with --column");
  }

  void Data(const std::vector<TField>& fields, std::size_t number, std::string_view shown) {
    // Every row has the first row's fields: a comma outside quotes in an
    // amount, or a field left out, shows as a row of another width. Empty
    // fields past the first row's, an exporter's trailing delimiters, are
    // no fields.
    const std::string whose = names_ ? "the header's " : "the first line's ";
    if (fields.size() < fewest_) {
      throw LineError(number, "fewer fields than " + whose + std::to_string(fewest_) + " in " + ShownText(shown));
    }
    if (std::any_of(fields.begin() + static_cast<std::ptrdiff_t>(std::min(fields.size(), widest_)), fields.end(),
                    [](const TField& f) { return !IsEmpty(f); })) {
      throw LineError(number, "more fields than " + whose + std::to_string(widest_) + " in " + ShownText(shown));
    }
    if (used_.empty()) used_ = Used();
    for (const std::size_t column : used_) {
      if (column >= fields.size()) {
        throw LineError(number, "no column " + std::to_string(column + 1) + " in " + ShownText(shown));
      }
    }
    ++source_.Rows;
    if (!IsTrade(fields, number)) return;

    TRowAmount amount = AmountOf(fields, number);
    CheckThousands(fields, number, shown);
    if (JoinsRows()) {
      std::string trade(TrimmedBlanks(fields[*tradeNumber_].Text));
      if (pending_ && !trade.empty() && trade == pendingTrade_) {
        Join(amount);
        return;
      }
      FlushPending();
      pending_ = amount;
      pendingTrade_ = std::move(trade);
      return;
    }
    Add(amount);
  }

  // Rows that share a trade number are one trade when no column of row
  // kinds tells an entry from an exit.
  [[nodiscard]] bool JoinsRows() const { return tradeNumber_ && kinds_.empty() && !rowsWhere_; }

  // The columns a data row must have.
  [[nodiscard]] std::vector<std::size_t> Used() const {
    std::vector<std::size_t> used = net_;
    used.push_back(*profit_);
    for (const std::optional<std::size_t>& column : {size_, rowsWhere_, tradeNumber_}) {
      if (column) used.push_back(*column);
    }
    if (date_ && DatesNeeded()) used.push_back(*date_);
    used.insert(used.end(), kinds_.begin(), kinds_.end());
    return used;
  }

  // Whether the row is a trade; counts the rows that are not.
  bool IsTrade(const std::vector<TField>& fields, std::size_t number) {
    if (rowsWhere_) {
      const std::string_view value = TrimmedBlanks(fields[*rowsWhere_].Text);
      const std::string lower = LowerCase(value);
      const bool chosen = std::any_of(options_.RowsWhere->Values.begin(), options_.RowsWhere->Values.end(),
                                      [&](const std::string& v) { return LowerCase(TrimmedBlanks(v)) == lower; });
      if (!chosen) Skip(value, TSkipReason::srNotChosen);
      return chosen;
    }
    if (!kinds_.empty()) {
      bool anyKind = false;
      for (const std::size_t column : kinds_) {
        const std::string_view text = TrimmedBlanks(fields[column].Text);
        switch (RowKindOf(text)) {
          case TRowKind::rkNotATrade: Skip(text, TSkipReason::srNotATrade); return false;
          case TRowKind::rkEntry:
            Skip(text, TSkipReason::srEntry);
            CarryCosts(fields, number);
            return false;
          case TRowKind::rkTrade: anyKind = true; break;
          case TRowKind::rkBlank: break;
          case TRowKind::rkUnknown:
            throw LineError(number, ShownText(text) + " in column " + ShownText(NameOf(column)) +
                                        " is not a kind of row known as a trade or as none; choose the rows with " +
                                        "--rows-where COLUMN=VALUE[,VALUE]");
        }
      }
      if (!anyKind) {
        throw LineError(number, "no kind of row in column " + ShownText(NameOf(kinds_.front())) +
                                    "; choose the rows with --rows-where COLUMN=VALUE[,VALUE]");
      }
      return true;
    }
    // Nothing tells a trade from money moved: a row that names a deposit or
    // a balance is not guessed at either way.
    for (std::size_t column = 0; column < fields.size(); ++column) {
      if (NamesMoneyMoved(fields[column].Text)) {
        throw LineError(number, ShownText(TrimmedBlanks(fields[column].Text)) + " in " + ShownText(NameOf(column)) +
                                    " may be money moved rather than a trade, and no column of row kinds tells; " +
                                    "choose the rows with --rows-where COLUMN=VALUE[,VALUE]");
      }
    }
    return true;
  }

  void Skip(std::string_view kind, TSkipReason reason) {
    const std::string key = LowerCase(kind);
    const auto same = [&](const TSkippedRows& rows) { return rows.Reason == reason && LowerCase(rows.Kind) == key; };
    const auto found = std::find_if(source_.Skipped.begin(), source_.Skipped.end(), same);
    if (found != source_.Skipped.end()) {
      ++found->Rows;
      return;
    }
    source_.Skipped.push_back({std::string(kind), reason, 1});
  }

  // The costs of an entry row go to the trade the next exit row closes:
  // that trade's own where one position is open at a time, and the list's
  // total either way.
  void CarryCosts(const std::vector<TField>& fields, std::size_t number) {
    bool any = false;
    for (const std::size_t column : net_) {
      if (IsEmpty(fields[column])) continue;
      const TAmountReadings readings = Read(fields[column], number);
      for (const TDecimalMark mark : kMarks) {
        const std::optional<TInt128>& cost = readings.Under(mark);
        if (cost) carried_[MarkIndex(mark)] += *cost;
        any = any || (cost && *cost != 0);
      }
    }
    if (any) ++source_.EntryRowsWithCosts;
  }

  // The amount of a field under each mark, noted in the file's choice of
  // decimal mark.
  TAmountReadings Read(const TField& field, std::size_t number) {
    const TAmountReadings readings = ReadAmountText(field.Text);
    choice_->Note(readings, file_, number, TrimmedBlanks(field.Text));
    return readings;
  }

  TRowAmount AmountOf(const std::vector<TField>& fields, std::size_t number) {
    TRowAmount amount;
    amount.Line = number;
    if (date_ && *date_ < fields.size()) {
      amount.DateText = TrimmedBlanks(fields[*date_].Text);
      amount.Date = ReadDateText(amount.DateText);
    }
    const TField& profit = fields[*profit_];
    amount.Blank = IsEmpty(profit) && JoinsRows();
    std::array<std::optional<TInt128>, 2> sums{};
    if (!amount.Blank) {
      const TAmountReadings readings = Read(profit, number);
      for (const TDecimalMark mark : kMarks) sums[MarkIndex(mark)] = readings.Under(mark);
    } else {
      sums = {TInt128{0}, TInt128{0}};
    }
    for (const TDecimalMark mark : kMarks) {
      std::optional<TInt128>& sum = sums[MarkIndex(mark)];
      if (sum) *sum += carried_[MarkIndex(mark)];
    }
    carried_ = {};
    for (const std::size_t column : net_) {
      if (IsEmpty(fields[column])) continue;  // no cost on this row
      const TAmountReadings readings = Read(fields[column], number);
      for (const TDecimalMark mark : kMarks) {
        std::optional<TInt128>& sum = sums[MarkIndex(mark)];
        const std::optional<TInt128>& cost = readings.Under(mark);
        sum = sum && cost ? std::optional<TInt128>(*sum + *cost) : std::nullopt;
      }
    }
    std::array<std::optional<TInt128>, 2> sizes{};
    if (size_) {
      const TField& size = fields[*size_];
      if (IsEmpty(size)) throw LineError(number, "no size in column " + ShownText(NameOf(*size_)));
      const TAmountReadings readings = Read(size, number);
      for (const TDecimalMark mark : kMarks) sizes[MarkIndex(mark)] = readings.Under(mark);
    }
    constexpr TInt128 kLargest = static_cast<TInt128>(kMaxTradeTicks) * kMillionths;
    for (const TDecimalMark mark : kMarks) {
      const std::size_t m = MarkIndex(mark);
      if (!choice_->Allows(mark) || !sums[m]) continue;
      TInt128 value = *sums[m];
      if (size_ && sizes[m]) {
        const TInt128 size = *sizes[m] < 0 ? -*sizes[m] : *sizes[m];
        if (size == 0) {
          throw LineError(number, "a size of " + ShownText(TrimmedBlanks(fields[*size_].Text)) + " in column " +
                                      ShownText(NameOf(*size_)) + " divides nothing");
        }
        value = DividedBy(value, size);
      }
      if (value > kLargest || value < -kLargest) {
        throw LineError(number, ShownText(TrimmedBlanks(profit.Text)) + " is too large for a trade");
      }
      amount.ByMark[m] = value;
    }
    return amount;
  }

  // A second row of the trade in `pending_`: the trade keeps the amount of
  // the row that holds one; two rows that hold different amounts leave
  // nothing to tell which is the exit.
  void Join(const TRowAmount& row) {
    Skip("", TSkipReason::srSameTrade);
    // A trade closes on its last row's date.
    if (row.Date.Any()) {
      pending_->Date = row.Date;
      pending_->DateText = row.DateText;
    }
    if (row.Blank) return;
    if (pending_->Blank) {
      const std::size_t line = pending_->Line;
      pending_ = row;
      pending_->Line = line;
      return;
    }
    for (const TDecimalMark mark : kMarks) {
      const std::size_t m = MarkIndex(mark);
      if (!choice_->Allows(mark) || row.ByMark[m] == pending_->ByMark[m] || row.ByMark[m] == 0) continue;
      if (pending_->ByMark[m] == 0) {
        pending_->ByMark[m] = row.ByMark[m];
        continue;
      }
      throw LineError(row.Line, "a second amount for trade " + ShownText(pendingTrade_) + " of line " +
                                    std::to_string(pending_->Line) + ", and no column of row kinds tells its exit; " +
                                    "choose the rows with --rows-where COLUMN=VALUE[,VALUE]");
    }
  }

  void FlushPending() {
    if (!pending_) return;
    if (pending_->Blank) {
      throw LineError(pending_->Line, "no amount for trade " + ShownText(pendingTrade_) + " in column " +
                                          ShownText(NameOf(*profit_)));
    }
    Add(*pending_);
    pending_.reset();
  }

  void Add(const TRowAmount& amount) {
    if (trades_ == static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw Error("holds more than 2147483647 trades");
    }
    ++trades_;
    for (const TDecimalMark mark : kMarks) {
      if (choice_->Allows(mark)) ticks_[MarkIndex(mark)].Add(amount.ByMark[MarkIndex(mark)]);
    }
    AddDate(amount);
  }

  // Dates the user asked for must all read; those a header offered are
  // given up at the first that does not, as a list without days.
  [[nodiscard]] bool DatesNeeded() const {
    return options_.DateColumn.has_value() || options_.DateOrder.has_value() || options_.NeedTradeDays;
  }

  void AddDate(const TRowAmount& amount) {
    if (!date_ || datesGivenUp_) return;
    if (!amount.Date.Any()) {
      if (!DatesNeeded()) {
        datesGivenUp_ = true;
        std::vector<TDateReadings>().swap(dates_);
        return;
      }
      std::string what = amount.DateText.empty() ? std::string("no date") : ShownText(amount.DateText) + " is no date";
      what += " in column " + ShownText(NameOf(*date_)) +
              " (dates read as 2024-01-31, 2024.01.31, 31.01.2024, 31/01/2024 or 01/31/2024, a time after them)";
      if (!options_.DateColumn) what += "; name the dates' column with --date-column";
      throw LineError(amount.Line, what);
    }
    dateChoice_.Note(amount.Date, amount.Line, amount.DateText);
    dates_.push_back(amount.Date);
  }

  // The first trade of each run of trades of one date; a list dated newest
  // first turned round when the days are wanted, so that a day plays in the
  // order its trades were made.
  std::vector<std::int32_t> TradingDays(TTradeList& list) {
    if (!date_ || datesGivenUp_ || dates_.size() != list.Ticks.size()) return {};
    const std::optional<TDateOrder> order = dateChoice_.Decide();
    if (!order) {
      if (DatesNeeded()) throw ETradeListError(dateChoice_.WhyUndecided(file_));
      return {};
    }
    std::vector<std::int32_t> keys;
    keys.reserve(dates_.size());
    for (const TDateReadings& date : dates_) keys.push_back(*date.Under(*order));
    bool later = false;
    bool earlier = false;
    for (std::size_t i = 1; i < keys.size(); ++i) {
      later = later || keys[i] > keys[i - 1];
      earlier = earlier || keys[i] < keys[i - 1];
    }
    source_.NewestFirst = earlier && !later;
    if (source_.NewestFirst && options_.NeedTradeDays) {
      std::reverse(keys.begin(), keys.end());
      std::reverse(list.Ticks.begin(), list.Ticks.end());
      source_.TurnedRound = true;
    }
    std::vector<std::int32_t> starts;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i == 0 || keys[i] != keys[i - 1]) starts.push_back(static_cast<std::int32_t>(i));
    }
    source_.DateColumn = NameOf(*date_);
    source_.TradingDays = static_cast<std::int64_t>(starts.size());
    return starts;
  }

  // A comma outside quotes may cut "1,234.50" into an amount of 1 and a
  // next field of 234.50 without changing the line's width when that line
  // left a field out. Such a line is refused once another line shows that
  // the next column holds no amounts (a word or nothing), the first such
  // line being named; a column of amounts after the trades' stays readable.
  void CheckThousands(const std::vector<TField>& fields, std::size_t number, std::string_view shown) {
    const std::size_t column = *profit_;
    if (source_.Format != TTradeListFormat::tfDelimited || delimiter_ != ',' || column + 1 >= widest_) return;
    static const TField kMissing;
    const TField& next = column + 1 < fields.size() ? fields[column + 1] : kMissing;
    const bool cut =
        !fields[column].Quoted && !next.Quoted && IsGroupHead(fields[column].Text) && IsGroupTail(next.Text);
    if (cut) {
      if (!cutLine_) {
        std::string amount(TrimmedBlanks(fields[column].Text));
        amount += ',';
        amount += next.Text;
        cutLine_ = {number, ShownText(amount) + " is cut at a thousands separator outside quotes in " + ShownText(shown)};
      }
    } else if (!nextHoldsNoAmounts_ && !ReadsAsAmount(next)) {
      nextHoldsNoAmounts_ = true;
    }
    if (cutLine_ && nextHoldsNoAmounts_) throw LineError(cutLine_->first, cutLine_->second);
  }

  // After the columns are chosen: what made each amount.
  void DescribeColumns() {
    if (!profit_) return;
    source_.ProfitColumn = NameOf(*profit_);
    for (const std::size_t net : net_) source_.NetColumns.push_back(NameOf(net));
    if (size_) source_.SizeColumn = NameOf(*size_);
    if (JoinsRows()) source_.TradeColumn = NameOf(*tradeNumber_);
  }

  std::string_view file_;
  const TTradeListReadOptions& options_;
  char delimiter_ = ',';
  std::optional<TDecimalMarkChoice> choice_;
  bool sawFirstRow_ = false;
  std::size_t widest_ = 0;  // the first row's fields
  std::size_t fewest_ = 0;  // the same without its empty fields at the end
  std::optional<std::vector<TField>> names_;
  std::optional<std::size_t> profit_;
  std::vector<std::size_t> net_;
  std::optional<std::size_t> size_;
  std::optional<std::size_t> rowsWhere_;
  std::vector<std::size_t> kinds_;
  std::optional<std::size_t> tradeNumber_;
  // The column of the trades' dates, the order of its slashed dates, and
  // each trade's date until the days are found.
  std::optional<std::size_t> date_;
  TDateOrderChoice dateChoice_;
  std::vector<TDateReadings> dates_;
  bool datesGivenUp_ = false;
  // Used(), once the columns are chosen.
  std::vector<std::size_t> used_;
  // A trade whose next row may be its other half.
  std::optional<TRowAmount> pending_;
  std::string pendingTrade_;
  std::optional<std::pair<std::size_t, std::string>> cutLine_;  // its number and its message
  bool nextHoldsNoAmounts_ = false;
  std::size_t trades_ = 0;
  // The costs of entry rows not yet given to a trade, under each mark.
  std::array<TInt128, 2> carried_{};
  std::array<TTradeTicks, 2> ticks_;
  TTradeListSource source_;
};

// Splits a delimited export or a plain list into rows, a line at a time.
class TDelimitedRows {
public:
  explicit TDelimitedRows(TRowReader& reader, std::string_view fileName) : reader_(reader), file_(fileName) {}

  void Line(std::string_view line, std::size_t number) {
    if (TrimmedBlanks(line).empty()) return;
    if (!delimiter_) {
      delimiter_ = DelimiterOf(line);
      const bool plain = line.find(*delimiter_) == std::string_view::npos;
      reader_.Start(plain ? TTradeListFormat::tfPlainList : TTradeListFormat::tfDelimited, *delimiter_);
    }
    if (!SplitDelimitedLine(line, *delimiter_, fields_)) {
      std::string message(file_);
      message += ':';
      message += std::to_string(number);
      message += ": a quote that does not close in ";
      message += ShownText(line);
      throw ETradeListError(message);
    }
    reader_.Row(fields_, number, line);
  }

private:
  TRowReader& reader_;
  std::string_view file_;
  std::optional<char> delimiter_;
  std::vector<TField> fields_;  // of the line being read
};

// The trade table of an HTML page: the first table with a row that heads it
// as a trade list's header does; its rows after that one up to the first
// that is not of its width, or that joins cells without naming its kind of
// row (a section's title or a total; a balance row may span the columns
// between its kind and its amount).
void ReadHtmlRows(std::string_view html, TRowReader& reader, std::string_view fileName) {
  reader.Start(TTradeListFormat::tfHtmlTable, ',');
  std::vector<TField> fields;
  const auto fieldsOf = [&fields](const THtmlRow& row) {
    fields.clear();
    for (const std::string& cell : row.Cells) fields.push_back({cell, false});
  };
  for (const THtmlTable& table : ReadHtmlTables(html)) {
    for (std::size_t head = 0; head < table.size(); ++head) {
      fieldsOf(table[head]);
      if (table[head].JoinsCells || !reader.WouldHead(fields)) continue;
      const std::size_t width = fields.size();
      reader.Row(fields, table[head].Line, "");
      for (std::size_t r = head + 1; r < table.size(); ++r) {
        const THtmlRow& row = table[r];
        if (std::all_of(row.Cells.begin(), row.Cells.end(), [](const std::string& c) { return TrimmedBlanks(c).empty(); })) {
          continue;
        }
        if (row.Cells.size() != width) break;
        fieldsOf(row);
        if (row.JoinsCells && !reader.NamesAKind(fields)) break;
        std::string shown;
        for (const std::string& cell : row.Cells) {
          if (!shown.empty()) shown += " | ";
          shown += cell;
        }
        reader.Row(fields, row.Line, shown);
      }
      return;
    }
  }
  std::string message(fileName);
  message += ": holds no table headed by a profit column; name the column with --column";
  throw ETradeListError(message);
}

// Feeds a text handed over in pieces to the row reader: line by line for a
// delimited file, whole for an HTML page, which the first bytes tell.
class TFeed {
public:
  TFeed(std::string_view fileName, const TTradeListReadOptions& options)
      : file_(fileName),
        reader_(fileName, options),
        rows_(reader_, fileName),
        lines_(fileName, [this](std::string_view line, std::size_t number) { rows_.Line(line, number); }) {}
  TFeed(const TFeed&) = delete;
  TFeed& operator=(const TFeed&) = delete;

  void Feed(std::string_view bytes) {
    if (html_) return Take(bytes);
    // Held until its first mark past a byte order mark and blanks shows
    // whether it is a page.
    held_.append(bytes);
    const std::string_view start = std::string_view(held_).substr(held_.starts_with(kByteOrderMark) ? 3 : 0);
    if (start.find_first_not_of(" \t\r\n") != std::string_view::npos || held_.size() >= kSniffBytes) Decide();
  }

  TTradeListReading Finish() {
    if (!html_) Decide();
    if (*html_) {
      ReadHtmlRows(page_, reader_, file_);
    } else {
      lines_.Finish();
    }
    return reader_.Finish();
  }

private:
  // Enough of the start to see past blanks to its first mark.
  static constexpr std::size_t kSniffBytes = 4096;
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

  void Decide() {
    html_ = LooksLikeHtml(held_);
    Take(held_);
    held_ = std::string();
  }

  void Take(std::string_view bytes) {
    if (!*html_) return lines_.Feed(bytes);
    if (page_.size() + bytes.size() > kMaxHtmlBytes) {
      std::string message(file_);
      message += ": an HTML page larger than ";
      message += std::to_string(kMaxHtmlBytes);
      message += " bytes";
      throw ETradeListError(message);
    }
    page_.append(bytes);
  }

  std::string_view file_;
  TRowReader reader_;
  TDelimitedRows rows_;
  TTextLines lines_;
  std::optional<bool> html_;
  std::string held_;
  std::string page_;
};

}  // namespace

TTradeListReading ReadTradeList(std::string_view text, std::string_view fileName, const TTradeListReadOptions& options) {
  TFeed feed(fileName, options);
  feed.Feed(text);
  return feed.Finish();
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
  TFeed feed(name, options);
  std::vector<char> buffer(65536);
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) feed.Feed({buffer.data(), got});
  if (std::ferror(in.get()) != 0) throw unreadable();
  return feed.Finish();
}

}  // namespace quorvan
