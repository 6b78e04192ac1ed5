/*
 * Turns a count of hits into a Wilson score range, working in extended precision on shares of 1
 * and scaling to percent only on return.
 */
#include "statistics/WilsonInterval.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "simulation/ExtendedArithmetic.h"

namespace quorvan {

TPercentInterval WilsonInterval(std::int64_t hits, std::int64_t trials) {
  if (hits < 0 || hits > trials) throw std::invalid_argument("hits must lie from 0 to the trials");
  // Must come before the division by n.
  if (trials == 0) return {0.0, 100.0};

  using std::sqrt;
  const Extended zero = 0;
  const Extended one = 1;
  const Extended n = static_cast<Extended>(trials);
  const Extended share = static_cast<Extended>(hits) / n;
  const Extended z = static_cast<Extended>(kWilsonZ);
  const Extended zSquared = z * z;
  const Extended denominator = one + zSquared / n;
  const Extended centre = (share + zSquared / (2 * n)) / denominator;
  const Extended halfWidth = z * sqrt(share * (one - share) / n + zSquared / (4 * n * n)) / denominator;

  // With no hits, centre and halfWidth are equal on paper but rounding could part them, so the end
  // is pinned: 0 of 100 gives 0 to about 3.70.
  const Extended low = hits == 0 ? zero : std::max(zero, centre - halfWidth);
  const Extended high = hits == trials ? one : std::min(one, centre + halfWidth);
  return {static_cast<double>(low * 100), static_cast<double>(high * 100)};
}

}  // namespace quorvan
