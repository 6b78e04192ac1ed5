// The lines of a text handed over in pieces: the line ends of every system,
// and the same lines and numbers wherever the pieces are cut.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tradelist/TextLines.h"
#include "tradelist/TradeListError.h"

namespace quorvan {
namespace {

using TLines = std::vector<std::pair<std::size_t, std::string>>;

// TTextLines takes text through Feed in pieces of any size and hands each line with its number to
// a callback; Finish closes the input. LinesOf wraps that sequence, so the tests can compare the
// same text fed whole and fed in pieces.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// The non-blank lines of `text` cut into pieces at `cuts`.
TLines LinesOf(std::string_view text, const std::vector<std::size_t>& cuts = {}) {
  TLines lines;
  TTextLines splitter("t.csv", [&](std::string_view line, std::size_t number) {
    // Blank lines are left out but still counted, so they show as gaps in the numbers: "a\nb\n\nc"
    // gives 1, 2 and 4.
    if (!line.empty()) lines.emplace_back(number, std::string(line));
  });
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    // The cuts must ascend, or the unsigned subtraction wraps. Two equal cuts feed an empty piece,
    // which must change nothing.
    splitter.Feed(text.substr(from, cut - from));
    from = cut;
  }
  splitter.Feed(text.substr(from));
  // Delivers a last line that has no line end, such as the "c" of "a\nb\n\nc".
  splitter.Finish();
  return lines;
}

TEST(TextLines, EndsLinesAsEverySystemWritesThem) {
  // A run of carriage returns closed by a line feed is a single line end, however long it is, but
  // without the line feed each one ends a line. What a return means is therefore known only from
  // the bytes after it, which may come in a later piece.
  const struct {
    const char* What;
    std::string Text;
    TLines Lines;
  } cases[] = {
      {"line feeds, no end after the last", "a\nb\n\nc", {{1, "a"}, {2, "b"}, {4, "c"}}},
      {"CRLF", "a\r\nb\r\n", {{1, "a"}, {2, "b"}}},
      {"carriage returns alone, two for a blank line", "a\rb\r\rc\r", {{1, "a"}, {2, "b"}, {4, "c"}}},
      {"CRCRLF is one line end", "a\r\r\nb\r\r\n", {{1, "a"}, {2, "b"}}},
      {"a carriage return before CRLF, then one alone", "a\r\r\r\nb\rc", {{1, "a"}, {2, "b"}, {3, "c"}}},
      {"a byte order mark before the first line only",
       kByteOrderMark + "a\n" + kByteOrderMark + "b\n",
       {{1, "a"}, {2, kByteOrderMark + "b"}}},
      {"a NUL is a byte of its line", std::string("a\0b\n", 4), {{1, std::string("a\0b", 3)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(LinesOf(c.Text), c.Lines);
  }
}

TEST(TextLines, GivesTheSameLinesWhereverThePiecesAreCut) {
  // The blank lines are 3, from the second return after "cd", and 5, from the CRLF after "ef".
  // Trying every pair of cuts also splits the byte order mark and each run of returns at every
  // place.
  const std::string text = kByteOrderMark + "ab\r\r\ncd\r\ref\n\r\ngh\r\r\r\nij\rk";
  const TLines whole = LinesOf(text);
  EXPECT_EQ(whole, (TLines{{1, "ab"}, {2, "cd"}, {4, "ef"}, {6, "gh"}, {7, "ij"}, {8, "k"}}));
  for (std::size_t first = 0; first <= text.size(); ++first) {
    for (std::size_t second = first; second <= text.size(); ++second) {
      SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(second));
      ASSERT_EQ(LinesOf(text, {first, second}), whole);
    }
  }
}

TEST(TextLines, RefusesALineLongerThanTheBoundAsSoonAsItPassesIt) {
  TTextLines splitter("t.csv", [](std::string_view, std::size_t) {});
  splitter.Feed("1\r\n");
  const std::string piece(kMaxLineBytes / 4, '0');
  // Four quarters fill the bound exactly, which is still allowed. An error here would fall outside
  // the try block and fail the test.
  for (int i = 0; i < 4; ++i) splitter.Feed(piece);
  try {
    // One byte too many must throw at once, with no line end fed and Finish not called, so a file
    // without line ends cannot pile up in memory.
    splitter.Feed("0");
    ADD_FAILURE() << "no error";
  } catch (const ETradeListError& error) {
    EXPECT_EQ(error.Message(), "t.csv:2: a line longer than 1048576 bytes");
  }
}

}  // namespace
}  // namespace quorvan
