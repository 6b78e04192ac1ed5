// The trade-list reader on arbitrary bytes, with no column named or with the
// first bytes naming one. Every input gives either an error that names the
// file and stays one printable line, or a list the engine can draw from,
// kept to the fewest decimals that hold it, which reads back the same when
// written out as plain numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace
}  // namespace quorvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvan;
  using namespace quorvan::fuzz;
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
    list = ReadTradeList(text, "list.csv", column);
  } catch (const ETradeListError& error) {
    Require(error.Message().starts_with("list.csv"), "an error names the file", error.Message());
    Require(IsOnePrintableLine(PrintableLine("quorvan-sim: " + error.Message())), "an error is one printable line",
            error.Message());
    Require(error.Message().size() < 400, "an error stays short", error.Message());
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
  const TTradeList again = ReadTradeList(written, "again.csv");
  Require(again == list, "a list written out reads back the same", written.substr(0, 200));
  return 0;
}
