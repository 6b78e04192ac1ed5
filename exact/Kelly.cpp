#include "exact/Kelly.h"

#include <algorithm>
#include <map>
#include <vector>

namespace quorvan {

std::optional<double> KellyFraction(std::span<const TWeightedOutcome> outcomes) {
  double largestLoss = 0.0;
  for (const TWeightedOutcome& o : outcomes) {
    if (o.Weight > 0.0) largestLoss = std::max(largestLoss, -o.Amount);
  }
  if (!(largestLoss > 0.0)) return std::nullopt;
  // The slope of the expected log growth, which falls with f: positive at 0
  // exactly when the expected outcome is, and toward minus infinity as f
  // nears 1, where the largest loss takes everything.
  const auto slope = [&](long double f) {
    long double sum = 0.0L;
    for (const TWeightedOutcome& o : outcomes) {
      if (o.Weight <= 0.0) continue;
      const long double x = static_cast<long double>(o.Amount) / static_cast<long double>(largestLoss);
      sum += static_cast<long double>(o.Weight) * x / (1.0L + f * x);
    }
    return sum;
  };
  if (!(slope(0.0L) > 0.0L)) return 0.0;
  long double low = 0.0L;
  long double high = 1.0L;
  // Halving to the precision of a double and beyond.
  for (int i = 0; i < 80; ++i) {
    const long double middle = (low + high) / 2.0L;
    if (middle >= 1.0L) break;
    (slope(middle) > 0.0L ? low : high) = middle;
  }
  return static_cast<double>(low);
}

std::optional<double> KellyFraction(const TTradeList& list) {
  // Equal entries add their weights, so a long list costs a pass per step
  // over its distinct amounts only.
  std::map<std::int64_t, double> counts;
  for (const std::int64_t entry : list.Ticks) counts[entry] += 1.0;
  std::vector<TWeightedOutcome> outcomes;
  outcomes.reserve(counts.size());
  const auto scale = static_cast<double>(list.Scale());
  for (const auto& [ticks, count] : counts) outcomes.push_back({static_cast<double>(ticks) / scale, count});
  return KellyFraction(std::span<const TWeightedOutcome>(outcomes));
}

}  // namespace quorvan
