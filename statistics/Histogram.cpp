#include "statistics/Histogram.h"

#include <algorithm>
#include <array>
#include <cmath>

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

THistogram MakeHistogram(std::span<const double> values, int bins, double minWidth) {
  THistogram histogram;
  if (values.empty()) return histogram;
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  // Halved first, so that a range across the whole double line does not
  // overflow.
  const double range = 2.0 * (*highest / 2.0 - *lowest / 2.0);
  histogram.Width = RoundBinWidth(range, bins, minWidth);
  histogram.Start = std::floor(*lowest / histogram.Width) * histogram.Width;
  const double span = *highest / histogram.Width - histogram.Start / histogram.Width;
  const auto count = static_cast<std::size_t>(std::clamp(std::floor(span) + 1.0, 1.0, 4.0 * std::max(bins, 1) + 1.0));
  histogram.Counts.assign(count, 0);
  for (const double value : values) {
    const double bin = std::floor(value / histogram.Width - histogram.Start / histogram.Width);
    ++histogram.Counts[static_cast<std::size_t>(std::clamp(bin, 0.0, static_cast<double>(count - 1)))];
  }
  return histogram;
}

}  // namespace quorvan
