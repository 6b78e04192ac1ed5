#pragma once
// The Wilson score interval of a share estimated from counted runs: where the
// true share lies with 95% confidence. Unlike the plain p ± z·sqrt(p(1−p)/n),
// it stays inside 0 to 100% and does not collapse to a point when no run, or
// every run, was ruined.

#include <cstdint>

namespace quorvan {

// The two-sided 95% normal quantile.
inline constexpr double kWilsonZ = 1.959963984540054;

struct TPercentInterval {
  double Low = 0.0;
  double High = 0.0;

  friend bool operator==(const TPercentInterval&, const TPercentInterval&) = default;
};

// In percent, from `hits` of `trials` (0 <= hits <= trials, else
// std::invalid_argument). No hit gives a low end of exactly 0, all hits a high
// end of exactly 100; no trial at all gives the whole range 0 to 100.
[[nodiscard]] TPercentInterval WilsonInterval(std::int64_t hits, std::int64_t trials);

}  // namespace quorvan
