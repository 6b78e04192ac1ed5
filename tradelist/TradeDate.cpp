/*
 * Turns a date text into up to two yyyymmdd numbers, one for each order of day and month, and
 * settles which order holds for a whole file. TDateOrderChoice keeps just the first example of
 * each telling case, not the dates themselves. A later date can overturn the choice, so Decide
 * counts only once the last date is noted.
 */
#include "tradelist/TradeDate.h"

#include <array>
#include <charconv>
#include <chrono>

#include "tradelist/ShownText.h"

namespace quorvan {
namespace {

// A field of digits, at most `most` of them, at least one.
std::optional<int> Number(std::string_view text, std::size_t most) {
  if (text.empty() || text.size() > most) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a minus sign and stops quietly at the first character that is no digit, so
  // "-5" and "1x" are turned away here.
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '-' || text.front() == '+') {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int32_t> Key(int year, int month, int day) {
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // ok() knows the length of months and leap years: 2024-02-29 passes, 2023-02-29 does not. It
  // accepts a year 0, hence the test of its own.
  if (year < 1 || month < 1 || day < 1 || !date.ok()) return std::nullopt;
  // 31 January 2024 becomes 20240131; such numbers sort as their dates do, which the reader needs
  // to spot a list dated newest first.
  return year * 10000 + month * 100 + day;
}

}  // namespace

TDateReadings ReadDateText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  text.remove_prefix(first);
  // The date up to its time, if any.
  text = text.substr(0, text.find_first_of(" \tT"));
  const std::size_t one = text.find_first_of("-./");
  if (one == std::string_view::npos) return {};
  const char separator = text[one];
  const std::size_t two = text.find(separator, one + 1);
  // Both separators must be the same and no third may follow, so "2024-01/31" and "1-2-3-4" are no
  // dates.
  if (two == std::string_view::npos || text.find_first_of("-./", two + 1) != std::string_view::npos) return {};
  const std::array<std::string_view, 3> parts = {text.substr(0, one), text.substr(one + 1, two - one - 1),
                                                 text.substr(two + 1)};
  if (parts[0].size() == 4) {
    // The year first: year, month, day.
    const std::optional<int> year = Number(parts[0], 4);
    const std::optional<int> month = Number(parts[1], 2);
    const std::optional<int> day = Number(parts[2], 2);
    if (!year || !month || !day) return {};
    const std::optional<std::int32_t> key = Key(*year, *month, *day);
    return {key, key};
  }
  const std::optional<int> a = Number(parts[0], 2);
  const std::optional<int> b = Number(parts[1], 2);
  // The year needs four digits here: "31/01/24" reads as nothing.
  if (!a || !b || parts[2].size() != 4) return {};
  const std::optional<int> year = Number(parts[2], 4);
  if (!year) return {};
  const int y = *year;
  if (separator == '.') {
    const std::optional<std::int32_t> key = Key(y, *b, *a);
    return {key, key};
  }
  // "31/01/2024" gives 20240131 and nothing, as there is no month 31; "01/02/2024" gives 20240201
  // and 20240102.
  return {Key(y, *b, *a), Key(y, *a, *b)};
}

void TDateOrderChoice::Note(const TDateReadings& readings, std::size_t line, std::string_view text) {
  const auto first = [&](std::optional<std::pair<std::size_t, std::string>>& seen) {
    if (!seen) seen.emplace(line, ShownText(text));
  };
  if (given_ && !readings.Under(*given_)) first(notUnderGiven_);
  if (readings.DayFirst && !readings.MonthFirst) first(dayFirstOnly_);
  if (readings.MonthFirst && !readings.DayFirst) first(monthFirstOnly_);
  // A date such as 05/05/2024 is the same day either way and tells nothing, so it is not noted.
  if (readings.DayFirst && readings.MonthFirst && *readings.DayFirst != *readings.MonthFirst) first(ambiguous_);
}

bool TDateOrderChoice::Fits() const {
  if (given_) return !notUnderGiven_;
  return !(dayFirstOnly_ && monthFirstOnly_);
}

std::optional<TDateOrder> TDateOrderChoice::Decide() const {
  if (given_) return notUnderGiven_ ? std::nullopt : given_;
  if (dayFirstOnly_ && monthFirstOnly_) return std::nullopt;
  if (dayFirstOnly_) return TDateOrder::doDayFirst;
  if (monthFirstOnly_) return TDateOrder::doMonthFirst;
  // Tested after the two cases above, since a single 31/01/2024 settles every ambiguous date of
  // the file.
  if (ambiguous_) return std::nullopt;
  // Each date noted, if any, is the same day under both orders, so either answer gives the same
  // numbers.
  return TDateOrder::doDayFirst;
}

// To be asked only after Decide gave nothing: an ambiguous date is reported here even when another
// date has settled the order.
std::string TDateOrderChoice::WhyUndecided(std::string_view fileName) const {
  const auto at = [fileName](const std::pair<std::size_t, std::string>& seen) {
    std::string where(fileName);
    where += ':';
    where += std::to_string(seen.first);
    where += ": ";
    return where;
  };
  if (given_ && notUnderGiven_) {
    return at(*notUnderGiven_) + notUnderGiven_->second + " is no date read " +
           (*given_ == TDateOrder::doDayFirst ? "day first (--day-first)" : "month first (--month-first)");
  }
  if (dayFirstOnly_ && monthFirstOnly_) {
    return at(*monthFirstOnly_) + monthFirstOnly_->second + " reads only month first, and " + dayFirstOnly_->second +
           " of line " + std::to_string(dayFirstOnly_->first) + " only day first";
  }
  if (ambiguous_) {
    return at(*ambiguous_) + ambiguous_->second +
           " reads as one date day first and as another month first, and no date of the file tells which; say "
           "which with --day-first or --month-first";
  }
  return {};
}

}  // namespace quorvan
