/*
 * Turns a measured win rate into weights for whole percents, by splitting the mass of a beta
 * distribution into 100 intervals and rescaling the parts large enough to keep.
 */
#include "statistics/ObservedWinRate.h"

#include <boost/math/special_functions/beta.hpp>
#include <stdexcept>

namespace quorvan {

// The product is formed in 64 bits. 55 percent of 30 trades gives (1650 + 50) ÷ 100 = 17, the half
// of 16.5 rounded up.
std::int64_t ObservedWins(std::int32_t percWins, std::int64_t trades) {
  if (percWins < 0 || percWins > 100 || trades < 1) {
    throw std::invalid_argument("a win rate of 0 to 100 percent over one trade or more");
  }
  // floor((P × N + 50) ÷ 100): the nearest whole count, a half up.
  return (std::int64_t{percWins} * trades + 50) / 100;
}

double BetaMass(double a, double b, double low, double high) {
  const auto below = [a, b](double x) { return x <= 0.0 ? 0.0 : x >= 1.0 ? 1.0 : boost::math::ibeta(a, b, x); };
  // The upper tail is the more precise side above the middle.
  const auto above = [a, b](double x) { return x <= 0.0 ? 1.0 : x >= 1.0 ? 0.0 : boost::math::ibetac(a, b, x); };
  const double mean = a / (a + b);
  // Far above the mean both lower-tail values are close to 1, and their difference would lose most
  // of its digits.
  return low >= mean ? above(low) - above(high) : below(high) - below(low);
}

TWinRateWeights WinRateWeights(std::int64_t wins, std::int64_t trades) {
  if (trades < 1 || wins < 0 || wins > trades) throw std::invalid_argument("wins from 0 to the trades, one or more");
  const double a = static_cast<double>(wins) + 0.5;
  const double b = static_cast<double>(trades - wins) + 0.5;
  TWinRateWeights weights;
  double kept = 0.0;
  for (std::int32_t p = 0; p < 100; ++p) {
    const double mass = BetaMass(a, b, p / 100.0, (p + 1) / 100.0);
    if (mass < kMinPercentMass) {
      weights.SkippedMass += mass;
    } else {
      weights.Percents.push_back({p, mass});
      kept += mass;
    }
  }
  // `kept` cannot be 0: fewer than 100 masses below 1e-6 can be skipped out of a total of about 1.
  for (TPercentWeight& percent : weights.Percents) percent.Weight /= kept;
  return weights;
}

}  // namespace quorvan
