/*
 * Checks WilsonInterval, which turns a count of hits in a number of trials into a low and a high
 * percentage. A table of precomputed values drives the parameterised test, which also swaps hits
 * for misses to check symmetry. Published figures, the exact ends at no hits and all hits, and
 * refused counts have tests of their own.
 */
#include "statistics/WilsonInterval.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace quorvan {
namespace {

struct TWilsonCase {
  std::int64_t Hits;
  std::int64_t Trials;
  // Worked out to 50 digits from the closed form.
  double Low;
  double High;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TWilsonCase; without it a failure would print the raw bytes of the case.
void PrintTo(const TWilsonCase& c, std::ostream* out) { *out << c.Hits << " of " << c.Trials; }

const TWilsonCase kWilsonCases[] = {
    {0, 20, 0.0, 16.112515805281934},
    {20, 20, 83.887484194718066, 100.0},
    {0, 1, 0.0, 79.34506856227625},
    {1, 1, 20.654931437723743, 100.0},
    {50, 100, 40.383153036599566, 59.616846963400434},
    {5000, 10000, 49.02020618154048, 50.97979381845952},
    {81, 263, 25.528851987827423, 36.62095769828001},
    {1, 29, 0.6113214292762662, 17.175521879320286},
    {3, 1000000, 0.00010202712409681228, 0.0008821149774312435},
};

class WilsonIntervalValues : public ::testing::TestWithParam<TWilsonCase> {};

TEST_P(WilsonIntervalValues, MatchTheClosedForm) {
  const TWilsonCase& testCase = GetParam();
  const TPercentInterval interval = WilsonInterval(testCase.Hits, testCase.Trials);
  // The 1.0 keeps the tolerance above zero for cases whose low end is 0. No case has a high end of
  // 0, so a purely relative tolerance is enough there.
  EXPECT_NEAR(interval.Low, testCase.Low, 1e-12 * (1.0 + testCase.Low));
  EXPECT_NEAR(interval.High, testCase.High, 1e-12 * testCase.High);
  // Mirrored counts give the mirrored interval.
  const TPercentInterval mirrored = WilsonInterval(testCase.Trials - testCase.Hits, testCase.Trials);
  EXPECT_NEAR(mirrored.Low, 100.0 - interval.High, 1e-11);
  EXPECT_NEAR(mirrored.High, 100.0 - interval.Low, 1e-11);
}

// Test names must be unique and free of spaces and punctuation, hence 81of263; listing a pair of
// counts twice would clash.
INSTANTIATE_TEST_SUITE_P(Counts, WilsonIntervalValues, ::testing::ValuesIn(kWilsonCases),
                         [](const auto& testCase) {
                           return std::to_string(testCase.param.Hits) + "of" + std::to_string(testCase.param.Trials);
                         });

TEST(WilsonInterval, TextbookFigures) {
  // Newcombe (1998), score interval without continuity correction, to four
  // decimals of the proportion.
  const struct {
    std::int64_t Hits, Trials;
    double Low, High;
  } textbook[] = {{81, 263, 25.53, 36.62}, {15, 148, 6.24, 16.05}, {0, 20, 0.0, 16.11}, {1, 29, 0.61, 17.18}};
  for (const auto& figure : textbook) {
    const TPercentInterval interval = WilsonInterval(figure.Hits, figure.Trials);
    // Half a unit in the second decimal, the most that rounding the printed figures can add.
    EXPECT_NEAR(interval.Low, figure.Low, 0.005) << figure.Hits << "/" << figure.Trials;
    EXPECT_NEAR(interval.High, figure.High, 0.005) << figure.Hits << "/" << figure.Trials;
  }
}

TEST(WilsonInterval, EndsAreExactAtNoneAndAll) {
  for (const std::int64_t trials : {1, 100, 1000000}) {
    EXPECT_EQ(WilsonInterval(0, trials).Low, 0.0);
    EXPECT_GT(WilsonInterval(0, trials).High, 0.0);
    EXPECT_EQ(WilsonInterval(trials, trials).High, 100.0);
    EXPECT_LT(WilsonInterval(trials, trials).Low, 100.0);
  }
  // No trials say nothing about the share, so the interval is the whole range and not an error.
  EXPECT_EQ(WilsonInterval(0, 0), (TPercentInterval{.Low = 0.0, .High = 100.0}));
}

TEST(WilsonInterval, RejectsImpossibleCounts) {
  EXPECT_THROW((void)WilsonInterval(-1, 10), std::invalid_argument);
  EXPECT_THROW((void)WilsonInterval(11, 10), std::invalid_argument);
}

}  // namespace
}  // namespace quorvan
