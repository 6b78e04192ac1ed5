#include "exact/Kelly.h"

#include <algorithm>
#include <map>
#include <vector>

#include "simulation/ExtendedArithmetic.h"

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
  const auto slope = [&](Extended f) {
    Extended sum = 0;
    for (const TWeightedOutcome& o : outcomes) {
      if (o.Weight <= 0.0) continue;
      const Extended x = static_cast<Extended>(o.Amount) / static_cast<Extended>(largestLoss);
      sum += static_cast<Extended>(o.Weight) * x / (1 + f * x);
    }
    return sum;
  };
  if (!(slope(0) > 0)) return 0.0;
  Extended low = 0;
  Extended high = 1;
  // Halving to the precision of a double and beyond.
  for (int i = 0; i < 80; ++i) {
    const Extended middle = (low + high) / 2;
    if (middle >= 1) break;
    (slope(middle) > 0 ? low : high) = middle;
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
