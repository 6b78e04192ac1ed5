#pragma once
// The lines of a text handed over in pieces of any size, numbered as an
// editor numbers them. A line ends at a line feed, at a carriage return, or
// at carriage returns followed by a line feed (CRLF, and the CRCRLF of a file
// converted twice); a lone carriage return ends a line as on old Macs. A
// UTF-8 byte order mark before the first line is dropped. A line longer than
// kMaxLineBytes is refused as soon as it passes the bound, so that a stream
// without line ends such as /dev/zero fails at once rather than fill memory.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvan {

inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

class TTextLines {
public:
  // `onLine` gets every line, blank ones too, without its line end and with
  // its 1-based number; `fileName` names the file in the error of a line too
  // long.
  using TLineHandler = std::function<void(std::string_view line, std::size_t number)>;
  TTextLines(std::string_view fileName, TLineHandler onLine);

  // Raises ETradeListError for a line longer than kMaxLineBytes.
  void Feed(std::string_view bytes);
  // Hands over the last line when the text does not end with a line end.
  void Finish();

private:
  void Append(std::string_view piece);
  void EndLine(std::string_view tail);

  std::string_view file_;
  TLineHandler onLine_;
  std::string pending_;  // the start of a line that an earlier piece began
  std::size_t number_ = 1;
  std::size_t carriageReturns_ = 0;  // after the line that the first of them ended
  bool started_ = false;
};

}  // namespace quorvan
