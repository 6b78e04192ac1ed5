/*
 * Recognizes the columns of an export by their headers. HeaderKey boils a header down to a bare
 * lower-case key, and HeaderHasRole and DateHeaderRank look that key up in fixed lists of names. A
 * key must equal a listed name as a whole, so a header with an extra word finds no match unless
 * that form is listed too. Nothing is kept between calls.
 */
#include "tradelist/HeaderNames.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "tradelist/FieldText.h"

namespace quorvan {
namespace {

// A unit written after a header and a blank: a currency, not a word of the
// name ("Net profit" keeps its "profit").
bool IsCurrencyUnit(std::string_view word) {
  static constexpr auto kUnits = std::to_array<std::string_view>(
      {"usd", "eur", "gbp", "jpy", "chf", "cad", "aud", "nzd", "usdt", "usdc", "btc", "eth", "$", "€", "£", "¥"});
  const std::string lower = LowerCase(word);
  return std::find(kUnits.begin(), kUnits.end(), lower) != kUnits.end();
}

// The names must be written the way HeaderKey leaves a key, in lower case without blanks, "_", "-"
// or "."; a name such as "net profit" in a list would match nothing.
template <std::size_t N>
bool IsOneOf(const std::string& key, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), key) != names.end();
}

}  // namespace

std::string HeaderKey(std::string_view header) {
  std::string_view text = TrimmedBlanks(header);
  // Round brackets go before square ones, each pair at most once and just at the end of the text.
  // With `at > 0` a header that is all brackets, such as "(USD)", keeps its text instead of
  // becoming empty.
  for (const auto& [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}}) {
    if (!text.empty() && text.back() == close) {
      const std::size_t at = text.rfind(open);
      if (at != std::string_view::npos && at > 0) text = TrimmedBlanks(text.substr(0, at));
    }
  }
  // This has to come before the blanks are dropped, as they mark off the last word: "Net Profit
  // USD" loses "USD" and ends as "netprofit". A header that is just "USD" has no blank and stays
  // whole.
  const std::size_t blank = text.find_last_of(" \t");
  if (blank != std::string_view::npos && IsCurrencyUnit(text.substr(blank + 1))) text = TrimmedBlanks(text.substr(0, blank));
  std::string key;
  for (const char c : text) {
    // Other signs stay in the key, which is why the lists hold "p/l", "p&l" and "trade#" beside
    // the plain spellings.
    if (c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.') continue;
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

bool HeaderHasRole(std::string_view header, TColumnRole role) {
  const std::string key = HeaderKey(header);
  // No name stands in two of these lists, so a header has at most one role; keep it so when adding
  // names, or one column would count as both.
  switch (role) {
    case TColumnRole::crProfit: {
      static constexpr auto kNames = std::to_array<std::string_view>(
          {"profit", "p/l", "p&l", "pnl", "pl", "netprofit", "netp/l", "netp&l", "netpnl", "net", "result",
           "netresult", "profit/loss", "netprofit/loss", "gain/loss", "realizedpnl", "realisedpnl", "realizedp&l",
           "realisedp&l", "realizedp/l", "realizedprofit", "realisedprofit", "closedp&l", "closedpnl", "closedp/l",
           "tradepnl", "tradep&l", "profitloss", "gainloss"});
      return IsOneOf(key, kNames);
    }
    case TColumnRole::crCost: {
      static constexpr auto kNames = std::to_array<std::string_view>(
          {"commission", "commissions", "comm", "fee", "fees", "tradingfee", "tradingfees", "swap", "swaps",
           "rollover", "financing", "tax", "taxes"});
      return IsOneOf(key, kNames);
    }
    case TColumnRole::crSize: {
      static constexpr auto kNames = std::to_array<std::string_view>(
          {"volume", "size", "lots", "lot", "qty", "quantity", "contracts", "units", "positionsize"});
      return IsOneOf(key, kNames);
    }
    case TColumnRole::crRowKind: {
      static constexpr auto kNames = std::to_array<std::string_view>(
          {"type", "action", "entry", "direction", "side", "dealtype", "kind", "transactiontype", "operation"});
      return IsOneOf(key, kNames);
    }
    case TColumnRole::crTradeNumber: {
      static constexpr auto kNames = std::to_array<std::string_view>(
          {"trade", "trade#", "tradeno", "tradenumber", "tradenr", "tradeid", "positionid", "position#"});
      return IsOneOf(key, kNames);
    }
  }
  // Reached just by a value outside the enumerators, as each case returns.
  return false;
}

std::optional<int> DateHeaderRank(std::string_view header) {
  static constexpr auto kCloses = std::to_array<std::string_view>(
      {"closetime", "exittime", "closedate", "exitdate", "closingtime", "closingdate", "closedatetime",
       "exitdatetime", "closedat", "timeclosed", "dateclosed"});
  static constexpr auto kDates = std::to_array<std::string_view>(
      {"date", "time", "datetime", "date/time", "timestamp", "tradedate", "tradetime"});
  const std::string key = HeaderKey(header);
  // "Close Time" becomes "closetime" and ranks 0, "Date/Time" becomes "date/time" and ranks 1.
  // "Open Time" is in neither list and gets no rank, so an opening time does not pass for the date
  // of a trade.
  if (IsOneOf(key, kCloses)) return 0;
  if (IsOneOf(key, kDates)) return 1;
  return std::nullopt;
}

}  // namespace quorvan
