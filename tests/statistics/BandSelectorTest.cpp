/*
 * Checks that TBandSelector gives the same five percentiles, bit for bit, as reading a fully
 * sorted copy at NearestRank. A table of fixed and seeded inputs goes through one selector, from a
 * single value up to 10000. Inputs that mix -0 and +0 have no single right order in a sort, so
 * there NearestRankValues is the reference instead. An empty input must throw.
 */
#include "statistics/BandSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "statistics/Percentile.h"

namespace quorvan {
namespace {

constexpr std::array kPercents = {5, 25, 50, 75, 95};

struct TValuesCase {
  const char* Why;
  std::vector<double> Values;
};

// The generator is made anew from the seed on each call, so a case's values do not depend on the
// cases before it.
std::vector<double> Draws(std::size_t count, std::uint32_t seed, auto&& draw) {
  std::mt19937 random(seed);
  std::vector<double> values(count);
  for (double& value : values) value = draw(random);
  return values;
}

// One-lot balances: a lattice of few values, many runs on each.
std::vector<double> Lattice(std::size_t count, int steps, std::uint32_t seed) {
  // Gives 2 × steps + 1 possible balances: steps 10 spans 1500 to 4500 in 21 values.
  return Draws(count, seed, [steps](std::mt19937& random) {
    return 3000.0 + 150.0 * static_cast<double>(std::uniform_int_distribution<int>(-steps, steps)(random));
  });
}

TEST(BandSelector, GivesTheValuesAtTheRanksOfAFullSort) {
  std::vector<TValuesCase> cases = {
      {"one run", {1234.5}},
      {"few runs: the selection on a copy", {5, 3, 9, 1, 3}},
      {"all equal", std::vector<double>(10000, 2875.25)},
      {"ties on a lattice of 21 values", Lattice(10000, 10, 1)},
      {"ties on a lattice of 701 values", Lattice(10000, 350, 2)},
      {"spread balances", Draws(10000, 3, [](std::mt19937& r) { return std::normal_distribution(3000.0, 900.0)(r); })},
      {"negative and positive, the sign's order",
       Draws(5000, 4, [](std::mt19937& r) { return std::uniform_real_distribution(-1e6, 1e6)(r); })},
      {"tiny and huge magnitudes",
       Draws(5000, 5, [](std::mt19937& r) { return std::ldexp(1.0, std::uniform_int_distribution(-1000, 1000)(r)); })},
      {"two values next to each other in bits", Draws(4000, 6,
                                                      [](std::mt19937& r) {
                                                        // The two values differ only in the lowest bit of
                                                        // the mantissa.
                                                        return std::uniform_int_distribution(0, 1)(r) != 0
                                                                   ? 1.0
                                                                   : std::nextafter(1.0, 2.0);
                                                      })},
      {"an infinity among them", Lattice(3000, 30, 7)},
      {"zeros, +0 only", Lattice(3000, 20, 8)},
  };
  // Index 9 is the infinity case and 10 the zeros, by their order in the table; a case inserted
  // above them shifts both.
  cases[9].Values[17] = std::numeric_limits<double>::infinity();
  cases[9].Values[18] = -std::numeric_limits<double>::infinity();
  // With 20 steps the lattice starts at 0, so these zeros tie as the lowest value.
  for (double& value : cases[10].Values) value = value > 3000.0 ? 0.0 : value;
  // Runs ruined early at the same balance, most of them.
  std::vector<double> ruined = Lattice(10000, 100, 9);
  std::fill_n(ruined.begin(), 8000, 1500.0);
  cases.push_back({"most runs ruined at one balance", ruined});

  // Shared by all cases, so whatever a call leaves in the selector must not affect the next,
  // larger or smaller.
  TBandSelector selector;
  for (const TValuesCase& c : cases) {
    SCOPED_TRACE(c.Why);
    std::vector<double> sorted = c.Values;
    std::sort(sorted.begin(), sorted.end());
    std::array<double, kPercents.size()> picked{};
    selector.Select(c.Values, kPercents, picked);
    for (std::size_t i = 0; i < kPercents.size(); ++i) {
      // Ranks count from 1. The few runs sort to 1, 3, 3, 5, 9 and the percentiles take ranks 1 to
      // 5, so the 25th and 50th both give 3.
      const double expected = sorted[NearestRank(kPercents[i], sorted.size()) - 1];
      // Comparing doubles would let -0 pass for +0; comparing bits does not.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(picked[i]), std::bit_cast<std::uint64_t>(expected))
          << "percentile " << kPercents[i] << ": " << picked[i] << " for " << expected;
    }
  }
}

TEST(BandSelector, LeavesMixedZerosToTheGeneralSelection) {
  // -0 and +0 are equal: which a rank gives is whatever the general
  // selection gives, bit for bit.
  std::vector<double> values = Lattice(5000, 5, 10);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // About one value in eleven is 3000, some 455 of 5000. As zeros they sort below the rest,
    // which puts rank 250, the 5th percentile, among them.
    if (values[i] == 3000.0) values[i] = i % 2 == 0 ? 0.0 : -0.0;
  }
  TBandSelector selector;
  std::array<double, kPercents.size()> picked{};
  selector.Select(values, kPercents, picked);
  const std::vector<double> general = NearestRankValues(std::span<const double>(values), std::span<const int>(kPercents));
  for (std::size_t i = 0; i < kPercents.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(picked[i]), std::bit_cast<std::uint64_t>(general[i]));
  }
}

TEST(BandSelector, RefusesNoValues) {
  TBandSelector selector;
  std::array<double, kPercents.size()> picked{};
  EXPECT_THROW(selector.Select({}, kPercents, picked), std::invalid_argument);
}

}  // namespace
}  // namespace quorvan
