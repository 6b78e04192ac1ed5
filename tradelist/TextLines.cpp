#include "tradelist/TextLines.h"

#include <utility>

#include "tradelist/TradeListError.h"

namespace quorvan {

TTextLines::TTextLines(std::string_view fileName, TLineHandler onLine) : file_(fileName), onLine_(std::move(onLine)) {}

void TTextLines::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    if (carriageReturns_ > 0) {
      // Carriage returns before a line feed are one line end with it; any
      // others each end a line of their own.
      if (bytes.front() == '\r') {
        ++carriageReturns_;
        bytes.remove_prefix(1);
        continue;
      }
      if (bytes.front() == '\n') {
        bytes.remove_prefix(1);
      } else {
        number_ += carriageReturns_ - 1;
      }
      carriageReturns_ = 0;
      continue;
    }
    // A plain loop: find_first_of looks each byte up in the set with memchr.
    std::size_t end = 0;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    if (end == bytes.size()) {
      Append(bytes);
      return;
    }
    EndLine(bytes.substr(0, end));
    if (bytes[end] == '\r') carriageReturns_ = 1;
    bytes.remove_prefix(end + 1);
  }
}

void TTextLines::Finish() {
  if (!pending_.empty()) EndLine({});
}

void TTextLines::Append(std::string_view piece) {
  if (pending_.size() + piece.size() > kMaxLineBytes) {
    throw ETradeListError(std::string(file_) + ":" + std::to_string(number_) + ": a line longer than " +
                          std::to_string(kMaxLineBytes) + " bytes");
  }
  pending_ += piece;
}

void TTextLines::EndLine(std::string_view tail) {
  std::string_view line = tail;
  if (!pending_.empty()) {
    Append(tail);
    line = pending_;
  } else if (line.size() > kMaxLineBytes) {
    Append(line);  // raises
  }
  if (!started_) {
    started_ = true;
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  }
  onLine_(line, number_);
  pending_.clear();
  ++number_;
}

}  // namespace quorvan
