#include "statistics/Histogram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace quorvan {

double RoundBinWidth(double range, int bins, double minWidth) {
  const double raw = std::max(range / std::max(bins, 1), minWidth);
  if (!(raw > 0.0) || !std::isfinite(raw)) return minWidth > 0.0 ? minWidth : 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double step : std::array<double, 4>{1.0, 2.0, 2.5, 5.0}) {
    if (step * power >= raw) return step * power;
  }
  return 10.0 * power;
}

namespace {

// The step of the lattice the values lie on, when they are whole numbers
// (as balances of whole amounts are): the greatest common divisor of their
// distances from the least. 0 when there is none, or no spread.
std::int64_t LatticeStep(std::span<const double> values, double lowest, double highest) {
  constexpr double kExact = 9007199254740992.0;  // 2^53
  if (!(lowest >= -kExact && highest <= kExact && highest - lowest <= kExact)) return 0;
  std::int64_t step = 0;
  for (const double value : values) {
    if (value != std::floor(value)) return 0;
    const auto distance = static_cast<std::int64_t>(value - lowest);
    // gcd(step, distance) is step itself when step divides distance, as it
    // does for most values once the step has settled: one remainder then
    // stands in for the whole of Euclid's.
    if (step != 0 && distance % step == 0) continue;
    step = std::gcd(step, distance);
    if (step == 1) return 1;
  }
  return step;
}

}  // namespace

THistogram MakeHistogram(std::span<const double> values, int bins, double minWidth,
                         std::span<const double> latticeOf) {
  THistogram histogram;
  if (values.empty()) return histogram;
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  // Halved first, so that a range across the whole double line does not
  // overflow.
  const double range = 2.0 * (*highest / 2.0 - *lowest / 2.0);
  histogram.Width = RoundBinWidth(range, bins, minWidth);
  histogram.Start = std::floor(*lowest / histogram.Width) * histogram.Width;
  // Values on a lattice coarser than one get bins of whole lattice steps,
  // centred on them: bins of a round width would hold one step or two by
  // turns and draw a comb.
  const std::span<const double> onLattice = latticeOf.empty() ? values : latticeOf;
  const auto [latticeLowest, latticeHighest] = std::minmax_element(onLattice.begin(), onLattice.end());
  const std::int64_t step = LatticeStep(onLattice, *latticeLowest, *latticeHighest);
  if (step > 1 && 10.0 * static_cast<double>(step) > histogram.Width) {
    const auto lattice = static_cast<double>(step);
    const double steps = std::max(1.0, std::floor(range / std::max(bins, 1) / lattice));
    histogram.Width = steps * lattice;
    // Whole bins below the lattice's first point reach any value beneath it.
    const double anchor = *latticeLowest - lattice / 2.0;
    histogram.Start = anchor + std::floor((*lowest - anchor) / histogram.Width) * histogram.Width;
  }
  const double span = *highest / histogram.Width - histogram.Start / histogram.Width;
  const auto count = static_cast<std::size_t>(std::clamp(std::floor(span) + 1.0, 1.0, 4.0 * std::max(bins, 1) + 1.0));
  histogram.Counts.assign(count, 0);
  histogram.Counts = CountInBins(histogram, values);
  return histogram;
}

std::vector<std::int64_t> CountInBins(const THistogram& bins, std::span<const double> values) {
  std::vector<std::int64_t> counts(bins.Counts.size(), 0);
  if (counts.empty()) return counts;
  const auto last = static_cast<double>(counts.size() - 1);
  for (const double value : values) {
    const double bin = std::floor(value / bins.Width - bins.Start / bins.Width);
    ++counts[static_cast<std::size_t>(std::clamp(bin, 0.0, last))];
  }
  return counts;
}

}  // namespace quorvan
