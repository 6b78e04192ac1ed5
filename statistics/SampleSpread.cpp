/*
 * Describes how results spread over samples that carry different weights: weighted percentiles,
 * the weighted share above a threshold, and the mean of plain amounts with its standard error.
 * SummarizeSamples takes the outcomes apart into parallel lists, in which position i belongs to
 * the same sample throughout, and ranks each list against the one list of weights. A list shorter
 * than the weights is refused, so figures that a sample may lack need handling of their own there.
 */
#include "statistics/SampleSpread.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "statistics/Percentile.h"

namespace quorvan {
namespace {

void RequireSamples(std::span<const double> values, std::span<const double> weights) {
  if (values.empty() || values.size() != weights.size()) {
    throw std::invalid_argument("a spread needs one weight per value, and at least one value");
  }
  for (const double weight : weights) {
    // Written as a negation so that NaN, which fails every comparison, is refused as well.
    if (!(weight > 0.0)) throw std::invalid_argument("a sample's weight is above 0");
  }
}

// A sum of weights that should reach a target may miss it by the rounding
// of the additions; this much of the total is not told apart.
constexpr double kWeightTolerance = 1e-12;

}  // namespace

// Returns the least value at which the weights, added up in order of value, reach `percent` of
// their total. Values 10, 20, 30 with weights 1, 1, 2 have a P50 target of 2, which is reached at
// 20; with equal weights the answer follows from counting alone.
double WeightedNearestRank(std::span<const double> values, std::span<const double> weights, int percent) {
  RequireSamples(values, weights);
  const bool equal = std::all_of(weights.begin(), weights.end(), [&](double w) { return w == weights.front(); });
  if (equal) {
    // Counted in whole numbers, as every other percentile here.
    std::vector<double> sorted(values.begin(), values.end());
    // Ranks count from 1 and positions from 0.
    const std::size_t position = NearestRank(percent, sorted.size()) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(position), sorted.end());
    return sorted[position];
  }
  if (percent < 0 || percent > 100) throw std::invalid_argument("a percentile lies from 0 to 100");
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indices instead of values, so each value keeps its weight.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  // Lowered slightly, so that a sum which rounding leaves just short of the target does not slip
  // to the next value. At 0 percent the target is negative and the least value answers.
  const double target = total * percent / 100.0 - kWeightTolerance * total;
  double running = 0.0;
  for (const std::size_t i : order) {
    running += weights[i];
    if (running >= target) return values[i];
  }
  // When rounding still leaves the sum short of the target, the greatest value answers.
  return values[order.back()];
}

double WeightedShareAbove(std::span<const double> values, std::span<const double> weights, double threshold) {
  RequireSamples(values, weights);
  double above = 0.0;
  double total = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    total += weights[i];
    if (values[i] > threshold) above += weights[i];
  }
  // The total is above 0 because every weight is. A value equal to the threshold does not count as
  // above it: values 1, 2, 8 with weights 1, 1, 2 and threshold 1 give 100 × 3 ÷ 4 = 75.
  return 100.0 * above / total;
}

void SummarizeSamples(TSampleSummary& summary, std::vector<TSampleOutcome> outcomes) {
  if (outcomes.empty()) throw std::invalid_argument("no samples to summarize");
  std::vector<double> weights;
  std::vector<double> risks;
  std::vector<double> balances;
  std::vector<double> kelly;
  std::vector<double> goal;
  std::vector<double> means;
  std::int64_t exact = 0;
  for (const TSampleOutcome& outcome : outcomes) {
    weights.push_back(outcome.Weight);
    risks.push_back(outcome.RiskOfRuinPercent);
    balances.push_back(outcome.MedianEndingBalance);
    // A missing figure takes part as infinity, which ranks above every finite one and keeps the
    // list as long as the weights. If one of ten equally weighted samples lacks it, P95 falls on
    // that one and `bounded` makes it empty again, while the median stays a number.
    kelly.push_back(outcome.KellyPercent.value_or(std::numeric_limits<double>::infinity()));
    if (outcome.GoalReachedPercent) goal.push_back(*outcome.GoalReachedPercent);
    means.push_back(outcome.Mean);
    if (outcome.ExactRisk) ++exact;
  }
  const auto spread = [&weights](const std::vector<double>& values) {
    return TSpread<double>{WeightedNearestRank(values, weights, 5), WeightedNearestRank(values, weights, 50),
                           WeightedNearestRank(values, weights, 95)};
  };
  // An invalid weight throws here, before anything in the summary has been changed.
  summary.RiskOfRuin = spread(risks);
  summary.RiskAbove1 = WeightedShareAbove(risks, weights, 1.0);
  summary.RiskAbove5 = WeightedShareAbove(risks, weights, 5.0);
  summary.RiskAbove10 = WeightedShareAbove(risks, weights, 10.0);
  summary.MedianEndingBalance = spread(balances);
  const TSpread<double> k = spread(kelly);
  const auto bounded = [](double value) { return std::isinf(value) ? std::nullopt : std::optional<double>(value); };
  summary.KellyPercent = {bounded(k.P5), bounded(k.Median), bounded(k.P95)};
  summary.GoalReached.reset();
  // Given only when every sample has the figure; a shorter list would no longer line up with the
  // weights.
  if (goal.size() == outcomes.size()) summary.GoalReached = spread(goal);
  // "At or below 0" is "not above 0".
  summary.NoEdgePercent = 100.0 - WeightedShareAbove(means, weights, 0.0);
  summary.ExactRisks = exact;
  // Moved last, since the size of `outcomes` is still read above.
  summary.Outcomes = std::move(outcomes);
}

// For 2, 4, 6 the mean is 4 and the squares add up to 8, so the error is √(8 ÷ 2 ÷ 3), about 1.15.
// The division by n − 1 is why one amount is not enough.
TMeanWithError MeanWithStandardError(std::span<const double> amounts) {
  if (amounts.size() < 2) throw std::invalid_argument("a standard error needs two amounts or more");
  const double n = static_cast<double>(amounts.size());
  const double mean = std::accumulate(amounts.begin(), amounts.end(), 0.0) / n;
  double squares = 0.0;
  for (const double amount : amounts) squares += (amount - mean) * (amount - mean);
  return {mean, std::sqrt(squares / (n - 1.0) / n)};
}

}  // namespace quorvan
