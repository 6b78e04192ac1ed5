#include "statistics/WilsonInterval.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "simulation/ExtendedArithmetic.h"

namespace quorvan {

TPercentInterval WilsonInterval(std::int64_t hits, std::int64_t trials) {
  if (hits < 0 || hits > trials) throw std::invalid_argument("hits must lie from 0 to the trials");
  if (trials == 0) return {0.0, 100.0};

  const Extended n = static_cast<Extended>(trials);
  const Extended share = static_cast<Extended>(hits) / n;
  const Extended z = static_cast<Extended>(kWilsonZ);
  const Extended zSquared = z * z;
  const Extended denominator = 1.0L + zSquared / n;
  const Extended centre = (share + zSquared / (2.0L * n)) / denominator;
  const Extended halfWidth = z * std::sqrt(share * (1.0L - share) / n + zSquared / (4.0L * n * n)) / denominator;

  const Extended low = hits == 0 ? 0.0L : std::max(0.0L, centre - halfWidth);
  const Extended high = hits == trials ? 1.0L : std::min(1.0L, centre + halfWidth);
  return {static_cast<double>(low * 100.0L), static_cast<double>(high * 100.0L)};
}

}  // namespace quorvan
