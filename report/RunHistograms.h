#pragma once
// The report's histograms of the runs' ending balances and largest
// drawdowns, both from two passes over the records: one for the extremes
// and the lattice, one for the counts. They are the bins and counts that
// MakeHistogram and CountInBins give over copies of the values, without the
// copies.

#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "simulation/RunRecord.h"
#include "statistics/Histogram.h"

namespace quorvan {

struct TRunHistogram {
  // The bins of every run's value, the lattice taken from the runs that
  // played every trade (of every run when none did).
  THistogram Bins;
  // The ruined runs' counts in those bins.
  std::vector<std::int64_t> Ruined;
};

struct TRunHistograms {
  // EndingBalance on a linear axis, no narrower than 1; on a logarithmic
  // one, its common logarithm in bins of any width, the lattice that of all
  // runs (start and width then are logarithms).
  TRunHistogram Ending;
  // 100 × MaxDrawdown, of any width.
  TRunHistogram Drawdown;
};

// About `bins` bins each; `records` not empty and no value NaN.
[[nodiscard]] TRunHistograms MakeRunHistograms(std::span<const TRunRecord> records, int bins, bool endingOnLogAxis);

namespace detail {

// The step LatticeStep of Histogram.cpp finds over values seen in one pass,
// before their least is known: it takes the distances from the first value
// instead, whose greatest common divisor is the same (each distance from the
// least is the difference of two distances from the first, and the other way
// round, the least being one of the values). That step stops at the first
// value that is not whole, where the one from the least gives 1 if the
// distances before it already had a divisor of 1 and 0 otherwise; so the
// divisor of the distances before it is kept, and the distance of the first
// value from the least joins it at the end.
class TLatticeSteps {
public:
  void Add(double value) {
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (stopped_) return;
    if (!(value >= -kExact && value <= kExact)) {
      outOfRange_ = true;
      stopped_ = true;
      return;
    }
    if (value != std::floor(value)) {
      notWhole_ = true;
      stopped_ = true;
      return;
    }
    if (!seen_) {
      seen_ = true;
      first_ = value;
    }
    // Exact: both whole and within 2^53, and once their spread passes 2^53
    // the step is 0 whatever is kept.
    const double distance = value > first_ ? value - first_ : first_ - value;
    const auto whole = static_cast<std::int64_t>(distance);
    if (step_ != 0 && whole % step_ == 0) return;
    step_ = std::gcd(step_, whole);
    // A divisor of 1 stays 1, and the step from the least is 1 too.
    if (step_ == 1) stopped_ = true;
  }
  // The step, given the least and the greatest of the values added (at
  // least one).
  [[nodiscard]] std::int64_t Step(double lowest, double highest) const {
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (outOfRange_ || !(lowest >= -kExact && highest <= kExact && highest - lowest <= kExact)) return 0;
    // No whole value before the first that is not: no divisor of 1 yet.
    if (!seen_) return 0;
    // The distances from the least truncate towards zero as Histogram.cpp's
    // do: from a least that is not whole, each whole value's is its distance
    // from the whole number above the least, so the argument holds for that
    // one.
    const std::int64_t step = std::gcd(step_, static_cast<std::int64_t>(first_ - lowest));
    if (notWhole_) return step == 1 ? 1 : 0;
    return step;
  }

private:
  double first_ = 0.0;
  std::int64_t step_ = 0;
  bool seen_ = false;
  bool stopped_ = false;
  bool notWhole_ = false;
  bool outOfRange_ = false;
};

}  // namespace detail

}  // namespace quorvan
