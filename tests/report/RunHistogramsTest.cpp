// The report's histograms counted over the records in place against
// MakeHistogram and CountInBins over copies of the values, as the page drew
// them before: the same bins and counts over tables of records, and the
// one-pass lattice step against the step over distances from the least.

#include "report/RunHistograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace quorvan {
namespace {

// Both sides of a histogram comparison get this bin count; with different ones their counts could
// not match.
constexpr int kBins = 40;

// Histogram.cpp's step: the distances from the least, in order, stopping at
// a divisor of 1 or at a value that is not whole.
std::int64_t StepFromTheLeast(const std::vector<double>& values) {
  // 2^53, the size up to which a double holds every whole number exactly, so that distances
  // between whole values are exact too.
  constexpr double kExact = 9007199254740992.0;
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  // Zero means no step. The spread needs its own test: two values of about 6.0e15 on either side
  // of zero each pass the limit, but lie about 1.2e16 apart. Negating the whole condition also
  // sends a NaN least or greatest here.
  if (!(*lowest >= -kExact && *highest <= kExact && *highest - *lowest <= kExact)) return 0;
  std::int64_t step = 0;
  for (const double value : values) {
    if (value != std::floor(value)) return 0;
    // The divisor starts at 0, and gcd(0, d) is d, so equal values leave it at 0. For 9, 12, 3 the
    // distances 6, 9 and 0 give 6, then 3, then 3. The cast drops the fraction when the least is
    // not whole.
    step = std::gcd(step, static_cast<std::int64_t>(value - *lowest));
    if (step == 1) return 1;
  }
  return step;
}

// Feeds the values in their given order before the least is known, and supplies the least and
// greatest only at the end. The values must not be empty, since both iterators are dereferenced.
std::int64_t OnePassStep(const std::vector<double>& values) {
  detail::TLatticeSteps steps;
  for (const double value : values) steps.Add(value);
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  return steps.Step(*lowest, *highest);
}

TEST(LatticeSteps, FindTheStepOfTheDistancesFromTheLeastInOnePass) {
  struct TCase {
    const char* Why;
    std::vector<double> Values;
  };
  // Order matters in these cases. With 3, 4, 0.5 the distances 2.5 and 3.5 truncate to 2 and 3, so
  // the divisor is 1 before 0.5 is looked at, and the step is 1. With 3, 5, 0.5 they truncate to 2
  // and 4, the divisor stays 2, and 0.5 then makes the step 0.
  const std::vector<TCase> cases = {
      {"one value", {7}},
      {"all equal", {5, 5, 5}},
      {"a step of 3 with the least last", {9, 12, 3}},
      {"a step of 1 reached before a value that is not whole", {10, 11, 0.5}},
      {"a value not whole before the divisor reaches 1", {10, 12, 0.5, 11}},
      {"the first value not whole", {0.5, 10, 11}},
      {"a least that is not whole truncates the distances", {3, 4, 0.5}},
      {"a least not whole, the divisor above 1", {3, 5, 0.5}},
      {"a least of 0.3 below two even values", {2, 4, 0.3}},
      {"negative values on a step of 4", {-8, 0, -4, 12}},
      {"a value beyond 2^53", {0, 4, 18014398509481984.0}},
      {"a spread beyond 2^53", {-6004799503160661.0, 6004799503160661.0}},
      {"zero of both signs", {-0.0, 0.0, 2}},
  };
  for (const TCase& c : cases) EXPECT_EQ(OnePassStep(c.Values), StepFromTheLeast(c.Values)) << c.Why;

  // Random lattices, with a value off the lattice or not whole at a random
  // place now and then.
  std::mt19937_64 random(11);
  for (int trial = 0; trial < 20000; ++trial) {
    const std::int64_t step = std::int64_t{1} + static_cast<std::int64_t>(random() % 12);
    // The remainder is made signed before 1000 is taken off, as an unsigned subtraction would
    // wrap; the base runs from -1000 to 1000.
    const std::int64_t base = static_cast<std::int64_t>(random() % 2001) - 1000;
    std::vector<double> values(1 + random() % 12);
    for (double& value : values) value = static_cast<double>(base + step * static_cast<std::int64_t>(random() % 9));
    if (random() % 3 == 0) values[random() % values.size()] += random() % 2 == 0 ? 1.0 : 0.25;
    // This lies below every lattice point, so it becomes a least that is not whole wherever it
    // lands.
    if (random() % 4 == 0) values[random() % values.size()] = static_cast<double>(base) - 0.75;
    ASSERT_EQ(OnePassStep(values), StepFromTheLeast(values)) << "trial " << trial;
  }
}

// The drawdown is a fraction of 1, which the comparisons below multiply by 100. Fields not set
// here keep what TRunRecord gives them.
TRunRecord Record(double ending, double drawdown, bool ruined) {
  TRunRecord record;
  record.EndingBalance = ending;
  record.MaxDrawdown = drawdown;
  record.Ruined = ruined;
  return record;
}

// Checks the ending and drawdown histograms on the linear scale, and again on the logarithmic one
// where the balances allow it. `why` goes into each failure message to name the table.
void ExpectAsCopies(const std::vector<TRunRecord>& records, const std::string& why) {
  // `value` is a plain function pointer, so the lambdas passed for it cannot capture. When
  // `latticeOfAll` is set, `minWidth` is not read.
  const auto expect = [&](const TRunHistogram& got, double (*value)(const TRunRecord&), double minWidth,
                          const char* which, bool latticeOfAll = false) {
    // The copies keep the order of the records. Ruined runs are in `all` as well as in `ruined`,
    // so the expected counts cover them too.
    std::vector<double> all;
    std::vector<double> played;
    std::vector<double> ruined;
    for (const TRunRecord& record : records) {
      all.push_back(value(record));
      (record.Ruined ? ruined : played).push_back(all.back());
    }
    // Ending logarithms take their lattice from all the values; the other histograms also pass the
    // minimum width and the values of the runs not ruined.
    const THistogram want = latticeOfAll ? MakeHistogram(all, kBins) : MakeHistogram(all, kBins, minWidth, played);
    // Bitwise, so that a start of -0 differs from one of 0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.Bins.Start), std::bit_cast<std::uint64_t>(want.Start))
        << why << ", " << which;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.Bins.Width), std::bit_cast<std::uint64_t>(want.Width))
        << why << ", " << which;
    EXPECT_EQ(got.Bins.Counts, want.Counts) << why << ", " << which;
    // The ruined runs are counted in the expected bins, so this compares a share of the same bars
    // and not a second histogram.
    EXPECT_EQ(got.Ruined, CountInBins(want, ruined)) << why << ", " << which;
  };
  const TRunHistograms linear = MakeRunHistograms(records, kBins, false);
  expect(
      linear.Ending, [](const TRunRecord& r) { return r.EndingBalance; }, 1.0, "ending");
  expect(
      linear.Drawdown, [](const TRunRecord& r) { return 100.0 * r.MaxDrawdown; }, 0.0, "drawdown");
  // The logarithms, as the page takes them where every balance is above 0.
  if (std::all_of(records.begin(), records.end(), [](const TRunRecord& r) { return r.EndingBalance > 0.0; })) {
    // A balance of 0 or less has no finite logarithm, so tables holding one are checked on the
    // linear scale only.
    const TRunHistograms logarithmic = MakeRunHistograms(records, kBins, true);
    expect(
        logarithmic.Ending, [](const TRunRecord& r) { return std::log10(r.EndingBalance); }, 0.0, "log ending", true);
    expect(
        logarithmic.Drawdown, [](const TRunRecord& r) { return 100.0 * r.MaxDrawdown; }, 0.0, "log drawdown");
  }
}

TEST(RunHistograms, AreTheBinsAndCountsOfCopiesOfTheValues) {
  struct TCase {
    const char* Why;
    std::vector<TRunRecord> Records;
  };
  // In the case of ruined runs between the points, the other endings 10000, 10080 and 10160 lie on
  // a step of 80, which 7003 does not fit. The powers of ten have logarithms 1, 3 and 5.
  const std::vector<TCase> cases = {
      {"one run", {Record(10000, 0.05, false)}},
      {"every run ruined: the lattice of all",
       {Record(7000, 0.3, true), Record(6990, 0.31, true), Record(6800, 0.3, true)}},
      {"ruined runs between the lattice's points",
       {Record(10080, 0.1, false), Record(10160, 0.2, false), Record(7003, 0.3, true), Record(10000, 0.0, false)}},
      {"no spread", {Record(5000, 0.0, false), Record(5000, 0.0, false)}},
      {"a balance that is not whole", {Record(100.5, 0.1, false), Record(300, 0.2, false), Record(200, 0.3, false)}},
      {"balances of zero of both signs", {Record(-0.0, 1.0, true), Record(0.0, 1.0, true), Record(0.0, 0.5, false)}},
      {"a balance beyond 2^53", {Record(20, 0.0, false), Record(3.0e16, 0.0, false), Record(40, 0.1, false)}},
      {"drawdowns on a whole lattice", {Record(100, 0.02, false), Record(120, 0.04, false), Record(140, 0.08, false)}},
      {"powers of ten, whose logarithms are whole",
       {Record(10, 0.1, true), Record(1000, 0.0, false), Record(100000, 0.0, false)}},
      {"compounding far above the rest",
       {Record(3000, 0.3, true), Record(9000, 0.1, false), Record(4.5e6, 0.05, false)}},
  };
  for (const TCase& c : cases) ExpectAsCopies(c.Records, c.Why);

  // Runs of whole amounts, a share of them ruined off the lattice.
  std::mt19937_64 random(5);
  for (int trial = 0; trial < 300; ++trial) {
    const std::int64_t step = std::int64_t{1} + static_cast<std::int64_t>(random() % 200);
    // A draw of 1 makes every run of the trial ruined, leaving no played values.
    const std::size_t ruinedOneIn = 1 + random() % 5;
    std::vector<TRunRecord> records(1 + random() % 3000);
    for (TRunRecord& record : records) {
      const bool ruined = random() % ruinedOneIn == 0;
      // Ruined endings are whole amounts from 1 to 7000, mostly off the others' lattice. The rest
      // lie up to 50 steps either side of 10000; a step of 200 can reach 0, and the logarithmic
      // half is then skipped.
      const double ending =
          ruined ? static_cast<double>(1 + random() % 7000)
                 : 10000.0 + static_cast<double>(step * (static_cast<std::int64_t>(random() % 101) - 50));
      record = Record(ending, static_cast<double>(random() % 1000000) / 1.0e6, ruined);
    }
    ExpectAsCopies(records, "random runs, trial " + std::to_string(trial));
  }
}

}  // namespace
}  // namespace quorvan
