#include "statistics/Histogram.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <vector>

namespace quorvan {
namespace {

TEST(Histogram, RoundWidths) {
  struct Case {
    double Range;
    int Bins;
    double MinWidth;
    double Width;
    const char* Why;
  };
  const Case cases[] = {
      {4000, 40, 0, 100, "exactly a power of ten"},
      {4100, 40, 0, 200, "just above it: the next round step"},
      {90, 40, 0, 2.5, "two and a half"},
      {0.3, 40, 0, 0.01, "below one"},
      {0.3, 40, 1, 1, "never below the least width"},
      {0, 40, 0, 1, "no range at all"},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundBinWidth(c.Range, c.Bins, c.MinWidth), c.Width) << c.Why;
}

TEST(Histogram, EveryValueIsCountedInTheBinThatHoldsIt) {
  const std::vector<double> values = {2075, 2810, 3000, 3000, 4010, 6650, 2100, 6600};
  const THistogram h = MakeHistogram(values, 40, 1);
  EXPECT_EQ(h.Width, 200);
  EXPECT_EQ(h.Start, 2000);
  ASSERT_EQ(h.Counts.size(), 24U);  // 2000 .. 6800
  EXPECT_EQ(std::accumulate(h.Counts.begin(), h.Counts.end(), std::int64_t{0}), 8);
  EXPECT_EQ(h.Counts[0], 2);   // 2075, 2100
  EXPECT_EQ(h.Counts[5], 2);   // 3000 on the lower edge of its bin
  EXPECT_EQ(h.Counts[23], 2);  // 6600 on the lower edge of the last, 6650
}

TEST(Histogram, ValuesOnALatticeGetWholeStepsPerBin) {
  // Balances 2000 + 80k: every bin holds the same number of lattice points.
  std::vector<double> values;
  for (int k = 0; k <= 100; ++k) values.push_back(2000 + 80 * k);
  const THistogram h = MakeHistogram(values, 40, 1);
  EXPECT_EQ(h.Width, 160);
  EXPECT_EQ(h.Start, 1960);
  ASSERT_EQ(h.Counts.size(), 51U);
  for (std::size_t i = 0; i + 1 < h.Counts.size(); ++i) EXPECT_EQ(h.Counts[i], 2) << i;
  EXPECT_EQ(h.Counts.back(), 1);
}

TEST(Histogram, TheLatticeOfAPartKeepsItsBinsWithValuesBetweenItsPoints) {
  // Balances 2000 + 80k, and a few that ended between them (ruined early).
  std::vector<double> lattice;
  for (int k = 0; k <= 100; ++k) lattice.push_back(2000 + 80 * k);
  std::vector<double> values = lattice;
  values.insert(values.end(), {1915, 2345, 6003});
  EXPECT_EQ(MakeHistogram(values, 40, 1).Width, 250) << "the whole has no lattice: round bins";
  const THistogram h = MakeHistogram(values, 40, 1, lattice);
  EXPECT_EQ(h.Width, 160);
  EXPECT_EQ(h.Start, 1960 - 160) << "one bin more below, for 1915";
  const std::vector<std::int64_t> onLattice = CountInBins(h, lattice);
  for (std::size_t i = 1; i + 1 < onLattice.size(); ++i) EXPECT_EQ(onLattice[i], 2) << i;
  EXPECT_EQ(CountInBins(h, values)[0], 1) << "1915";
}

TEST(Histogram, APartOfTheValuesCountsOnTheSameBins) {
  const std::vector<double> values = {2075, 2810, 3000, 3000, 4010, 6650, 2100, 6600};
  const THistogram h = MakeHistogram(values, 40, 1);
  EXPECT_EQ(CountInBins(h, values), h.Counts) << "all of them: the histogram's own counts";
  const std::vector<double> part = {2100, 3000, 6650};
  std::vector<std::int64_t> expected(h.Counts.size(), 0);
  expected[0] = 1, expected[5] = 1, expected[23] = 1;
  EXPECT_EQ(CountInBins(h, part), expected);
  const std::vector<double> outside = {-1e9, 1e9};
  const std::vector<std::int64_t> ends = CountInBins(h, outside);
  EXPECT_EQ(ends.front(), 1);
  EXPECT_EQ(ends.back(), 1);
  EXPECT_TRUE(CountInBins(THistogram{}, part).empty()) << "no bins, nothing counted";
}

TEST(Histogram, EdgeCases) {
  EXPECT_TRUE(MakeHistogram({}, 40).Counts.empty());
  const std::vector<double> same = {7, 7, 7};
  const THistogram one = MakeHistogram(same, 40, 1);
  EXPECT_EQ(one.Counts, std::vector<std::int64_t>{3});
  EXPECT_EQ(one.Start, 7);
  const double big = std::numeric_limits<double>::max();
  const std::vector<double> wide = {-big, 0, big};
  const THistogram all = MakeHistogram(wide, 40);
  EXPECT_EQ(std::accumulate(all.Counts.begin(), all.Counts.end(), std::int64_t{0}), 3);
  EXPECT_LE(all.Counts.size(), 161U);
}

// Values lattice + k × step: where a round width would be finer than a few
// steps, each bin is a whole number of steps, one step when the values are
// fewer than about the bins, centred on the points.
TEST(Histogram, BinsOfWholeLatticeSteps) {
  struct Case {
    double Lowest;
    double Step;
    int Points;
    double Width;
    double Start;
    std::size_t Bins;
    const char* Why;
  };
  const Case cases[] = {
      {2000, 80, 11, 80, 1960, 11, "far fewer points than bins: one step each"},
      {2000, 80, 41, 80, 1960, 41, "exactly one step per bin: 3200 over 40"},
      {2000, 80, 80, 80, 1960, 80, "just short of two steps per bin"},
      {2000, 80, 81, 160, 1960, 41, "two steps per bin from here"},
      {1000, 100, 2, 100, 950, 2, "two values: a bin each"},
      {-500, 250, 3, 250, -625, 3, "below zero alike"},
      {2000, 10, 401, 100, 2000, 41, "a lattice ten times finer than the round width: round bins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    std::vector<double> values;
    for (int k = 0; k < c.Points; ++k) values.push_back(c.Lowest + c.Step * k);
    const THistogram h = MakeHistogram(values, 40, 1);
    EXPECT_EQ(h.Width, c.Width);
    EXPECT_EQ(h.Start, c.Start);
    ASSERT_EQ(h.Counts.size(), c.Bins);
    const auto perBin = static_cast<std::int64_t>(c.Width / c.Step);
    for (std::size_t i = 0; i + 1 < h.Counts.size(); ++i) EXPECT_EQ(h.Counts[i], perBin) << i;
    EXPECT_EQ(h.Counts.back(), c.Points - perBin * static_cast<std::int64_t>(c.Bins - 1));
  }
}

// The lattice is the greatest common step of all the values, however late
// the one that breaks it comes and however close to a point it lies.
TEST(Histogram, OneValueOffTheLatticeAnywhereBreaksIt) {
  std::vector<double> lattice;
  for (int k = 0; k <= 100; ++k) lattice.push_back(2000 + 80 * k);
  EXPECT_EQ(MakeHistogram(lattice, 40, 1).Start, 1960) << "bins of two steps, centred on the points";
  for (const double off : {2001.0, 2081.0, 2079.0, 9999.0, 2040.0}) {
    std::vector<double> values = lattice;
    values.push_back(off);
    SCOPED_TRACE(off);
    const THistogram h = MakeHistogram(values, 40, 1);
    EXPECT_EQ(h.Width, 200);
    // 2040 halves the step to 40: five steps per bin, centred on the points;
    // any other leaves no lattice and bins from a round 2000.
    EXPECT_EQ(h.Start, off == 2040.0 ? 1980 : 2000);
  }
}

}  // namespace
}  // namespace quorvan
