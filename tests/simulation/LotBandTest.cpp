// The held lot count against the division it stands for, balance by
// balance along walks that cross the bands' edges, jump over several bands
// and reach both ends of the clamp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "simulation/LotBand.h"
#include "simulation/LotDivision.h"

namespace quorvan {
namespace {

template <bool kNegative, TQuotient kQuotient>
void ExpectBandAgrees(const TLotDivision& division, std::uint64_t perLot, const std::vector<std::int64_t>& walk) {
  TLotBand<kNegative, kQuotient> band(division, perLot);
  for (const std::int64_t balance : walk) {
    ASSERT_EQ(band.Lots(balance), (division.Lots<kNegative, kQuotient>(balance)))
        << "balance " << balance << " divisor " << (kNegative ? "-" : "") << division.Magnitude << " per lot "
        << perLot;
  }
}

template <bool kNegative>
void ExpectBandAgreesBy(const TLotDivision& division, std::uint64_t perLot, const std::vector<std::int64_t>& walk) {
  switch (division.Quotient) {
    case TQuotient::kItself: ExpectBandAgrees<kNegative, TQuotient::kItself>(division, perLot, walk); return;
    case TQuotient::kHighWord: ExpectBandAgrees<kNegative, TQuotient::kHighWord>(division, perLot, walk); return;
    case TQuotient::kShiftedHighWord: break;
  }
  ExpectBandAgrees<kNegative, TQuotient::kShiftedHighWord>(division, perLot, walk);
}

// Balances from zero by steps of up to `step` either way, now and then a
// landing on a band's edge or one off it, or a jump across many bands.
std::vector<std::int64_t> Walk(std::int64_t magnitude, std::int64_t maxLots, std::int64_t step, std::mt19937_64& bits) {
  const std::int64_t bound = std::min<std::int64_t>(std::int64_t{1} << 53, (std::int64_t{1} << 31) * magnitude - 1);
  std::vector<std::int64_t> walk;
  std::int64_t balance = 0;
  for (int i = 0; i < 20000; ++i) {
    switch (bits() % 16) {
      case 0: {
        // An edge of a band, or one either side of it, both ends included.
        const std::int64_t lots = static_cast<std::int64_t>(bits() % static_cast<std::uint64_t>(maxLots + 2));
        balance = lots * magnitude + static_cast<std::int64_t>(bits() % 3) - 1;
        break;
      }
      case 1: balance = static_cast<std::int64_t>(bits() % static_cast<std::uint64_t>(2 * bound + 1)) - bound; break;
      default: balance += static_cast<std::int64_t>(bits() % static_cast<std::uint64_t>(2 * step + 1)) - step; break;
    }
    balance = std::clamp(balance, -bound, bound);
    walk.push_back(balance);
  }
  return walk;
}

TEST(LotBand, HoldsTheDividedCountAtEveryBalanceOfAWalk) {
  struct TCase {
    std::int64_t Divisor;
    std::int32_t MaxLots;
    std::uint64_t PerLot;
    const char* Why;
  };
  const TCase cases[] = {
      {1000, 100, 55, "the defaults: bands held up to four lots, divided above"},
      {1000, 100, 1, "every band held but the top one's neighbours"},
      {1000, 100, 1000000, "no band held but at the two ends"},
      {10000, 100, 550, "standard lots after the switch"},
      {-1000, 100, 55, "a divisor below zero: the bands of the negated balance"},
      {1000, 1, 55, "one lot at most: a single band over every balance"},
      {1000, 2, 55, "two lots at most: the top band starts at 2 D"},
      {3, 1 << 20, 1, "a small divisor: walks cross many bands at a step"},
      {1048577, 16777185, 1, "the quotient shifted (Lmax D D above 2^64)"},
      {1, 100, 1, "a divisor of one: the quotient is the clamped balance"},
      {(std::int64_t{1} << 31) - 1, 1 << 30, 1, "High held at 2^62, never reached"},
  };
  std::mt19937_64 bits(24);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const TLotDivision division = TLotDivision::For(c.Divisor, c.MaxLots);
    const auto magnitude = static_cast<std::int64_t>(division.Magnitude);
    for (const std::int64_t step : {std::int64_t{1}, magnitude / 3 + 1, 5 * magnitude}) {
      const std::vector<std::int64_t> walk = Walk(magnitude, std::max(c.MaxLots, 1), step, bits);
      if (division.Negative) {
        ExpectBandAgreesBy<true>(division, c.PerLot, walk);
      } else {
        ExpectBandAgreesBy<false>(division, c.PerLot, walk);
      }
    }
  }
}

}  // namespace
}  // namespace quorvan
