#include "texts/ShortestNumber.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace quorvan {
namespace {

std::string Standard(double value) {
  std::array<char, 64> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(error, std::errc());
  return {text.data(), end};
}

std::string Shortest(double value) {
  std::array<char, 64> text{};
  const auto [end, error] = ShortestChars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(error, std::errc());
  return {text.data(), end};
}

TEST(ShortestNumber, WritesWhatStdToCharsWrites) {
  const double edges[] = {
      1.0, 7.0, -3.0,                        // one digit: the fixed form is shorter than 1e+00
      100000.0, 1e6, -1e5, 1e15, 2e14,       // the scientific form is shorter: 1e+05
      10000.0, 1230.0, -50.0, 2500000.0,     // ties and shorter fixed forms: 1e+04 is as long as 10000
      120000000.0, 1200000.0, 12000000.0,    // 1.2e+08 is shorter, 1.2e+06 ties, 1.2e+07 is shorter
      0.0,
      -0.0,                                  // "-0", not "0"
      233414.0, 123456789.0, -98765.0,       // balances
      9007199254740991.0,                    // 2^53 − 1, the last whole number the shortcut takes
      9007199254740992.0, 9007199254740993.0,  // 2^53 and above: neighbours 2 apart
      -9007199254740991.0, 1e22, 4503599627370497.0,
      0.5, 12.345678901234567, 2500.25, -1e-300,  // not whole
      std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
  };
  for (const double value : edges) EXPECT_EQ(Shortest(value), Standard(value)) << Standard(value);

  // Whole numbers of every length, and their neighbours.
  std::mt19937_64 random(53);
  for (int digits = 1; digits <= 17; ++digits) {
    const double top = std::pow(10.0, digits);
    std::uniform_real_distribution<double> spread(top / 10, top);
    for (int i = 0; i < 2000; ++i) {
      const double whole = std::trunc(spread(random));
      // With its last digits made 0, for every count of trailing zeros.
      const double rounded = std::trunc(whole / std::pow(10.0, i % digits)) * std::pow(10.0, i % digits);
      for (const double value :
           {whole, -whole, rounded, -rounded, std::nextafter(whole, 0.0), std::nextafter(whole, top)}) {
        ASSERT_EQ(Shortest(value), Standard(value)) << Standard(value);
      }
    }
  }
}

TEST(ShortestNumber, ReportsATooShortBufferAsStdToCharsDoes) {
  std::array<char, 3> text{};
  EXPECT_EQ(ShortestChars(text.data(), text.data() + text.size(), 12345.0).ec, std::errc::value_too_large);
  EXPECT_EQ(ShortestChars(text.data(), text.data() + text.size(), 0.125).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace quorvan
