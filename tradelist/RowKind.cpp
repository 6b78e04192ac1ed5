/*
 * Sorts the text of a field into a kind of row by comparing it, in lower case and with its blanks
 * squeezed, with fixed word lists. No text fits two of the lists, and one that fits none comes out
 * as unknown. Both public functions share the normalizing and the money words, but RowKindOf also
 * takes a money word with more text after it.
 */
#include "tradelist/RowKind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quorvan {
namespace {

// Lower case, blanks around dropped and runs of blanks inside one.
std::string Normal(std::string_view text) {
  std::string normal;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (blank) {
      // A blank goes in only after another character, so "  Buy \t Limit " becomes "buy limit "
      // here and loses its last blank below.
      if (!normal.empty() && normal.back() != ' ') normal += ' ';
      continue;
    }
    normal += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!normal.empty() && normal.back() == ' ') normal.pop_back();
  return normal;
}

template <std::size_t N>
bool IsOneOf(const std::string& text, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

template <std::size_t N>
bool StartsWithOneOf(const std::string& text, const std::array<std::string_view, N>& words) {
  // The added blank makes the match end at a whole word: "deposit 123" fits "deposit", "deposits"
  // does not.
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return text.starts_with(std::string(word) + " "); });
}

constexpr auto kMoneyMoved = std::to_array<std::string_view>(
    {"balance", "deposit", "withdrawal", "withdraw", "credit", "transfer", "bonus", "correction"});

}  // namespace

TRowKind RowKindOf(std::string_view text) {
  const std::string kind = Normal(text);
  if (kind.empty()) return TRowKind::rkBlank;
  if (IsOneOf(kind, kMoneyMoved) || StartsWithOneOf(kind, kMoneyMoved)) return TRowKind::rkNotATrade;
  static constexpr auto kEntries =
      std::to_array<std::string_view>({"in", "entry", "open", "buy to open", "sell to open"});
  static constexpr auto kEntryStarts = std::to_array<std::string_view>({"entry", "open"});
  if (IsOneOf(kind, kEntries) || StartsWithOneOf(kind, kEntryStarts)) return TRowKind::rkEntry;
  static constexpr auto kTrades = std::to_array<std::string_view>(
      {"buy", "sell", "long", "short", "out", "in/out", "inout", "out by", "exit", "close", "closed", "trade",
       "buy limit", "sell limit", "buy stop", "sell stop", "buy to close", "sell to close", "buy to cover",
       "sell short", "market", "limit", "stop", "stop limit", "stop market", "take profit", "stop loss",
       "trailing stop", "sl", "tp"});
  // Only these may have words after them: "exit long" is a trade, while "buy 100" is unknown,
  // which the reader refuses.
  static constexpr auto kTradeStarts = std::to_array<std::string_view>({"exit", "close"});
  if (IsOneOf(kind, kTrades) || StartsWithOneOf(kind, kTradeStarts)) return TRowKind::rkTrade;
  return TRowKind::rkUnknown;
}

bool NamesMoneyMoved(std::string_view text) {
  // Each of those words begins with one of these letters: most fields, a
  // number or a symbol, are done here.
  std::size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
  if (first == text.size()) return false;
  // A money word with a new first letter needs its case here too, or it is never found.
  switch (std::tolower(static_cast<unsigned char>(text[first]))) {
    case 'b': case 'c': case 'd': case 't': case 'w': break;
    default: return false;
  }
  const std::string normal = Normal(text);
  return IsOneOf(normal, kMoneyMoved);
}

}  // namespace quorvan
