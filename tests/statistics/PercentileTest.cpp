#include "statistics/Percentile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <ostream>
#include <cmath>
#include <random>
#include <string>
#include <stdexcept>
#include <vector>

namespace quorvan {
namespace {

constexpr std::array<int, 6> kPercents = {5, 25, 50, 75, 95, 100};

struct TRankCase {
  std::size_t Count;
  // The 1-based rank of each of kPercents.
  std::array<std::size_t, 6> Ranks;
};

// ceil(p × n ÷ 100), at least 1.
void PrintTo(const TRankCase& c, std::ostream* out) { *out << "n" << c.Count; }

const TRankCase kRankCases[] = {
    {1, {1, 1, 1, 1, 1, 1}},
    {2, {1, 1, 1, 2, 2, 2}},
    {3, {1, 1, 2, 3, 3, 3}},
    {4, {1, 1, 2, 3, 4, 4}},
    {10, {1, 3, 5, 8, 10, 10}},
    {20, {1, 5, 10, 15, 19, 20}},
};

class NearestRankTable : public ::testing::TestWithParam<TRankCase> {};

TEST_P(NearestRankTable, RanksAndTheValuesAtThem) {
  const TRankCase& testCase = GetParam();
  // Distinct values 10, 20, ... in a scrambled order: the value at rank r
  // is 10 r.
  std::vector<double> values(testCase.Count);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 10.0 * static_cast<double>(values.size() - i);
  std::shuffle(values.begin(), values.end(), std::mt19937(7));

  // Asked for out of order, the minimum among them, to check that each
  // answer lands in its own place.
  const std::vector<int> asked = {100, 0, 50, 5, 95, 25, 75};
  const std::vector<double> picked = NearestRankValues(std::span<const double>(values), std::span<const int>(asked));
  ASSERT_EQ(picked.size(), asked.size());
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const auto where = std::find(kPercents.begin(), kPercents.end(), asked[i]);
    const std::size_t rank =
        where == kPercents.end() ? 1 : testCase.Ranks[static_cast<std::size_t>(where - kPercents.begin())];
    EXPECT_EQ(NearestRank(asked[i], testCase.Count), rank) << "p" << asked[i];
    EXPECT_EQ(picked[i], 10.0 * static_cast<double>(rank)) << "p" << asked[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, NearestRankTable, ::testing::ValuesIn(kRankCases),
                         [](const auto& testCase) { return "n" + std::to_string(testCase.param.Count); });

TEST(NearestRank, WholeNumberArithmeticAtExactMultiples) {
  // 0.05 × 20 and similar products are not exact in binary; the rank must
  // still be the exact ceiling.
  EXPECT_EQ(NearestRank(5, 20), 1U);
  EXPECT_EQ(NearestRank(5, 40), 2U);
  EXPECT_EQ(NearestRank(95, 1000000), 950000U);
  EXPECT_EQ(NearestRank(95, 1000001), 950001U);
  EXPECT_EQ(NearestRank(50, 1000000), 500000U);
  EXPECT_EQ(NearestRank(0, 1000000), 1U);
}

TEST(NearestRank, RejectsWhatHasNoPercentile) {
  EXPECT_THROW((void)NearestRank(-1, 10), std::invalid_argument);
  EXPECT_THROW((void)NearestRank(101, 10), std::invalid_argument);
  EXPECT_THROW((void)NearestRank(50, 0), std::invalid_argument);
}

template <typename T>
void ExpectEveryPercentileAsAFullSortGives(const std::vector<T>& values, const std::string& what) {
  std::vector<T> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> every(101);
  for (int p = 0; p <= 100; ++p) every[static_cast<std::size_t>(100 - p)] = p;
  const std::vector<T> picked = NearestRankValues(std::span<const T>(values), std::span<const int>(every));
  ASSERT_EQ(picked.size(), every.size());
  for (std::size_t i = 0; i < every.size(); ++i) {
    EXPECT_EQ(picked[i], sorted[NearestRank(every[i], values.size()) - 1]) << what << " p" << every[i];
  }
}

struct TSpread {
  const char* Name;
  double (*Draw)(std::mt19937_64&);
};

void PrintTo(const TSpread& c, std::ostream* out) { *out << c.Name; }

// Below about 4000 values a plain partial selection is used, above it the
// values are first counted into buckets, more of them for more values up to
// a limit; every way must give the same.
const TSpread kSpreads[] = {
    {"RepeatedWholeNumbers", [](std::mt19937_64& g) { return static_cast<double>(g() % 81) - 40.0; }},
    {"Uniform", [](std::mt19937_64& g) { return std::uniform_real_distribution<double>(-5.0, 9.0)(g); }},
    // Nearly everything lands in one bucket beside a far outlier.
    {"OneFarOutlier",
     [](std::mt19937_64& g) { return g() % 1000 == 0 ? 1e15 : std::uniform_real_distribution<double>(0.0, 1.0)(g); }},
    // Too wide a spread to scale into buckets.
    {"WholeDoubleRange",
     [](std::mt19937_64& g) { return g() % 2 == 0 ? -1.5e308 : 1.5e308 * static_cast<double>(g() % 7) / 7.0; }},
    {"AllEqual", [](std::mt19937_64&) { return 2500.0; }},
    // One-lot balances: a few values, far apart and far from equally often,
    // so wanted and unwanted buckets take turns at random.
    {"BinomialLattice",
     [](std::mt19937_64& g) { return 3000.0 + 80.0 * std::popcount(g() & 0xFFFFFFFFFFU); }},
    {"HeavyTail", [](std::mt19937_64& g) { return std::exp(std::uniform_real_distribution<double>(0.0, 40.0)(g)); }},
};

class NearestRankValuesSpread : public ::testing::TestWithParam<TSpread> {};

TEST_P(NearestRankValuesSpread, AgreeWithAFullSort) {
  std::mt19937_64 generator(12345);
  for (const std::size_t count : {1U, 7U, 1001U, 4095U, 4096U, 60000U, 300000U}) {
    std::vector<double> values(count);
    for (double& value : values) value = GetParam().Draw(generator);
    ExpectEveryPercentileAsAFullSortGives(values, std::to_string(count) + " values");
  }
}

INSTANTIATE_TEST_SUITE_P(Spreads, NearestRankValuesSpread, ::testing::ValuesIn(kSpreads),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(NearestRankValues, WholeNumbers) {
  std::mt19937 generator(99);
  std::vector<std::int32_t> trades(20000);
  for (std::int32_t& trade : trades) trade = static_cast<std::int32_t>(generator() % 350) + 1;
  trades[17] = INT32_MAX;
  trades[18] = INT32_MIN;
  ExpectEveryPercentileAsAFullSortGives(trades, "trades");
}

}  // namespace
}  // namespace quorvan
