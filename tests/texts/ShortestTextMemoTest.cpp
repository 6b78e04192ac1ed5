// The memo writes what ShortestChars writes, whether an entry is found,
// missed, taken by another value or never filled.

#include "texts/ShortestTextMemo.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quorvan {
namespace {

std::string Plain(double value) {
  std::array<char, 64> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(error, std::errc());
  return {text.data(), end};
}

TEST(ShortestTextMemo, WritesWhatStdToCharsWrites) {
  const std::vector<double> edges = {
      0.0,   // the value every entry starts as
      -0.0,  // bits of its own: "-0"
      3.0561,
      3.0561,
      1e-300,
      -1.2345678901234567e-300,  // found again; 24 characters, never kept
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      100000.0,
      12.5,
  };
  // Drawdowns of a few peaks and drops, which repeat as those of runs do,
  // then values that never do.
  std::mt19937_64 random(29);
  std::vector<double> values = edges;
  for (int i = 0; i < 200000; ++i) {
    values.push_back(100.0 * (static_cast<double>(random() % 300) / static_cast<double>(9000 + random() % 40)));
  }
  values.insert(values.end(), edges.begin(), edges.end());
  for (int i = 0; i < 40000; ++i) values.push_back(static_cast<double>(random() % 1000000) / 7.0);
  // A table where most are found, and one so small that values take each
  // other's entries all the time, too few are found and the memo stands
  // aside after its trial.
  for (const int bits : {14, 4}) {
    TShortestTextMemo memo(bits);
    std::array<char, 64> text{};
    for (const double value : values) {
      // Stale characters left behind must not show.
      text.fill('#');
      const auto [end, error] = memo.Write(text.data(), text.data() + text.size(), value);
      ASSERT_EQ(error, std::errc());
      ASSERT_EQ(std::string(text.data(), end), Plain(value)) << "a table of 2^" << bits;
    }
  }
}

// Neighbours a bit apart in a table of two entries, so that they keep
// meeting in the same one: only the same bits find a text.
TEST(ShortestTextMemo, TellsNeighboursApart) {
  TShortestTextMemo memo(1);
  std::array<char, 64> text{};
  for (const double value : {3.0561, 0.1, 27.25, 99.999}) {
    const double below = std::nextafter(value, 0.0);
    const double above = std::nextafter(value, 1e9);
    for (int round = 0; round < 4; ++round) {
      for (const double near : {value, below, value, above, above, below}) {
        const auto [end, error] = memo.Write(text.data(), text.data() + text.size(), near);
        ASSERT_EQ(error, std::errc());
        ASSERT_EQ(std::string(text.data(), end), Plain(near));
      }
    }
  }
}

TEST(ShortestTextMemo, ReportsATooShortBufferAsStdToCharsDoes) {
  TShortestTextMemo memo(4);
  std::array<char, 64> room{};
  (void)memo.Write(room.data(), room.data() + room.size(), 0.125);
  // Found in the memo, yet three characters cannot take it.
  std::array<char, 3> text{};
  EXPECT_EQ(memo.Write(text.data(), text.data() + text.size(), 0.125).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace quorvan
