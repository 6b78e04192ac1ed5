// The integer forms of the trade rules against the rules in extended
// precision, at the edges of the ranges where they are claimed exact.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "simulation/ExtendedArithmetic.h"
#include "simulation/IntegerTrades.h"
#include "simulation/LotDivision.h"
#include "simulation/TradeStretches.h"

namespace quorvan {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// Doubles hold each integer up to this magnitude exactly, so a balance within it survives being
// stored as a double in a run.
constexpr std::int64_t kTwoPow53 = std::int64_t{1} << 53;
constexpr std::int64_t kTwoPow63Less1 = std::numeric_limits<std::int64_t>::max();

// The reference for the ruin test. Both factors are widened before they are multiplied, so the
// product is never formed in 64-bit integers. The comparison is strict: a drop equal to the limit
// is no ruin.
bool ExtendedRuin(std::int64_t drop, std::int32_t maxDrawdown, std::int64_t peak) {
  const Extended limit = static_cast<Extended>(maxDrawdown) * static_cast<Extended>(peak) * kOneHundredth;
  return static_cast<Extended>(drop) > limit;
}

TEST(IntegerTrades, RuinTestAgreesWithExtendedPrecisionInItsRange) {
  // The range: 0 <= drop <= 2^54 (balance and peak within 2^53) and
  // |MaxDrawdown × peak| < 2^63.
  struct Case {
    std::int64_t drop;
    std::int32_t maxDrawdown;
    std::int64_t peak;
  };
  // 30% of 3000 is 900, so drops of 899, 900 and 901 straddle the limit. A drawdown or a peak
  // below zero makes the limit negative, and then even a drop of 0 is a ruin: 30% of -3000 is
  // -900, and 0 > -900.
  std::vector<Case> cases = {
      {0, 0, 0},       {0, 30, 3000},     {900, 30, 3000},  {901, 30, 3000}, {899, 30, 3000},
      {0, -1, 3000},   {0, kMin, 1},      {5, 30, -3000},   {0, 30, -3000},  {1, 1, 100},
      {1, 1, 99},      {1, 1, 101},       {kTwoPow53, 100, kTwoPow53},    {kTwoPow53, 100, kTwoPow53 + 1},
      {kTwoPow53 + 1, 100, kTwoPow53},    {kTwoPow53, 200, kTwoPow53 / 2},
  };
  // Ties 100 × drop == MaxDrawdown × peak and their neighbours: with the
  // largest drop there can be (2^54), and with the product just below 2^63,
  // where the extended limit has the least room.
  for (const std::int32_t maxDrawdown : {100, 200, 1000, 3, kMax - 47, 2147483600, kMin}) {
    for (std::int64_t drop = std::int64_t{1} << 54; drop > (std::int64_t{1} << 54) - 300; --drop) {
      // Only drops that give a whole peak are kept, since only they make an exact tie. 100 × 2^54
      // is about 1.8 × 10^18, so the product fits 64 bits.
      if (100 * drop % maxDrawdown != 0) continue;
      const std::int64_t peak = 100 * drop / maxDrawdown;
      for (const std::int64_t offset : {-1, 0, 1}) cases.push_back({drop + offset, maxDrawdown, peak});
    }
    // The largest peak whose product with the drawdown still fits 64 bits; for kMin it is 2^32 -
    // 1. The drawdown is widened before abs because 2^31 does not fit 32 bits.
    const std::int64_t top = kTwoPow63Less1 / std::abs(std::int64_t{maxDrawdown});
    for (std::int64_t peak = top; peak > top - 300; --peak) {
      for (const std::int64_t drop : {std::int64_t{0}, std::int64_t{1} << 54, std::int64_t{12345}}) {
        cases.push_back({drop, maxDrawdown, peak});
        cases.push_back({drop, maxDrawdown, -peak});
      }
    }
  }
  for (const Case& c : cases) {
    EXPECT_EQ(RuinedByDrawdown(c.drop, c.maxDrawdown, c.peak), ExtendedRuin(c.drop, c.maxDrawdown, c.peak))
        << "drop " << c.drop << " drawdown " << c.maxDrawdown << " peak " << c.peak;
  }

  std::mt19937_64 bits(5);
  for (int i = 0; i < 200000; ++i) {
    const auto maxDrawdown = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits()));
    // A drawdown of zero puts no limit on the peak and would divide by zero here.
    const std::int64_t reach = maxDrawdown == 0 ? kTwoPow53 : kTwoPow63Less1 / std::abs(std::int64_t{maxDrawdown});
    const std::int64_t bound = std::min(reach, kTwoPow53);
    // The remainder runs from 0 to 2 × bound, so the peak covers -bound to bound, both ends
    // included.
    const auto peak = static_cast<std::int64_t>(bits() % static_cast<std::uint64_t>(2 * bound + 1)) - bound;
    // Drops picked freely would hardly ever land near the limit, so they are picked around its
    // whole part. With a drawdown of 30 and a peak of 3005 the limit is 901.5 and near is 901, so
    // the drop is 900, 901 or 902, and only 902 ruins. The product cannot overflow because the
    // peak stays within reach.
    const std::int64_t near = std::clamp<std::int64_t>(maxDrawdown * peak / 100, 0, std::int64_t{1} << 54);
    const std::int64_t drop = std::clamp<std::int64_t>(near + static_cast<std::int64_t>(bits() % 3) - 1, 0,
                                                        std::int64_t{1} << 54);
    ASSERT_EQ(RuinedByDrawdown(drop, maxDrawdown, peak), ExtendedRuin(drop, maxDrawdown, peak))
        << "drop " << drop << " drawdown " << maxDrawdown << " peak " << peak;
  }
}

// The reference for the lot count: divide in extended precision, truncate toward zero, then clamp.
// The cap comes before the floor of one, so a cap below one still gives one lot: 3500 / 1000 is 3,
// a cap of -5 makes it -5, and the floor makes it 1.
std::int32_t GeneralLots(std::int64_t balance, std::int32_t divisor, std::int32_t maxLots) {
  std::int32_t lots = Low32(TruncateToInt64(CheckedDivide(static_cast<Extended>(balance), static_cast<Extended>(divisor))));
  if (lots > maxLots) lots = maxLots;
  if (lots < 1) lots = 1;
  return lots;
}

// Turns the quotient form chosen at run time into the template argument that Lots needs. The
// shifted form leaves the switch and is served by the last return, so every path returns a value.
template <bool kNegative>
std::int64_t IntegerLotsBy(const TLotDivision& d, std::int64_t balance) {
  switch (d.Quotient) {
    case TQuotient::kItself:
      return d.Lots<kNegative, TQuotient::kItself>(balance);
    case TQuotient::kHighWord:
      return d.Lots<kNegative, TQuotient::kHighWord>(balance);
    case TQuotient::kShiftedHighWord:
      break;
  }
  return d.Lots<kNegative, TQuotient::kShiftedHighWord>(balance);
}

std::int64_t IntegerLots(const TLotDivision& d, std::int64_t balance) {
  return d.Negative ? IntegerLotsBy<true>(d, balance) : IntegerLotsBy<false>(d, balance);
}

TEST(IntegerTrades, LotCountAgreesWithTheExtendedQuotientInItsRange) {
  const std::int32_t divisors[] = {1,      -1,         2,          -2,      3,          7,         10,
                                   1000,   -1000,      10000,      65536,   999999937,  1 << 30,   (1 << 30) + 1,
                                   kMax,   -kMax,      kMin,       -20,     429496730,  -214748364,
                                   1 << 20, 1048577,   -1048577};
  // 16777184 and 16777185 sit either side of Lmax·D·D = 2^64 for D = 1048577,
  // where the quotient needs a shift.
  const std::int32_t maxLotsValues[] = {kMin, -5, 0, 1, 2, 100, 1 << 20, 16777184, 16777185, 1 << 24, kMax};
  std::mt19937_64 bits(11);
  for (const std::int32_t divisor : divisors) {
    const std::int64_t magnitude = std::abs(std::int64_t{divisor});
    // Balances whose quotient does not fit 31 bits, or beyond 2^53, are
    // outside the range.
    const std::int64_t bound = std::min(kTwoPow53, (std::int64_t{1} << 31) * magnitude - 1);
    for (const std::int32_t maxLots : maxLotsValues) {
      const TLotDivision division = TLotDivision::For(divisor, maxLots);
      // The cap that is really in force, since a cap below one still yields one lot.
      const std::int64_t lotBound = maxLots < 1 ? 1 : maxLots;
      std::vector<std::int64_t> balances = {0, 1, -1, bound, -bound, bound - 1, -bound + 1};
      // Multiples of the divisor are where the truncated quotient changes: for 1000 and k = 3, a
      // balance of 2999 gives 2 lots, while 3000 and 3001 give 3. Products reach at most 2^62, so
      // they fit; those outside the range are skipped below.
      for (const std::int64_t k : {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, lotBound - 1, lotBound,
                                   lotBound + 1, std::int64_t{1} << 31, (std::int64_t{1} << 31) - 1}) {
        for (const std::int64_t sign : {1, -1}) {
          for (const std::int64_t offset : {-1, 0, 1}) balances.push_back(sign * k * magnitude + offset);
        }
      }
      for (int i = 0; i < 300; ++i) {
        balances.push_back(static_cast<std::int64_t>(bits() % static_cast<std::uint64_t>(2 * bound + 1)) - bound);
      }
      for (const std::int64_t balance : balances) {
        if (balance > bound || balance < -bound) continue;
        ASSERT_EQ(IntegerLots(division, balance), GeneralLots(balance, divisor, maxLots))
            << "balance " << balance << " divisor " << divisor << " max lots " << maxLots;
      }
    }
  }
}

TEST(IntegerTrades, TakeOnlyTradesWhoseWholeStretchIsInTheProvenRange) {
  // One lot of 2^31 − 1 per trade: n trades reach n × (2^31 − 1) beyond
  // the start.
  TSimulationParams params;
  params.AvgProfit = kMax;
  params.AvgLoss = 5;
  // Zero bits are losses, here of 5 each, so the balances really reached stay far from the edge.
  // What is refused below is therefore refused for the largest amount a trade could move, in
  // either direction.
  const std::uint64_t losses[3] = {};
  const TOutcomeBits wins(losses);
  struct Case {
    std::int32_t maxDrawdown;
    std::int64_t start;
    std::int32_t count;
    bool taken;
    const char* why;
  };
  const std::int64_t stretch = 100 * std::int64_t{kMax};
  const std::int64_t twoPow32 = std::int64_t{1} << 32;
  // The first four rows probe the 2^53 edge of the balance, where the drawdown product is still
  // small. The last three let one trade take the peak to 2^32 and probe the 2^63 edge of drawdown
  // × peak.
  const Case cases[] = {
      {100, kTwoPow53 - stretch, 100, true, "the last balance may be 2^53 itself"},
      {100, kTwoPow53 - stretch + 1, 100, false, "one more and it might not be a double"},
      {100, -(kTwoPow53 - stretch), 100, true, "the same below zero"},
      {100, -(kTwoPow53 - stretch) - 1, 100, false, "and one more below zero"},
      {kMax, twoPow32 - kMax, 1, true, "(2^31 − 1) × 2^32 < 2^63"},
      {kMin, twoPow32 - kMax, 1, false, "2^31 × 2^32 = 2^63 does not fit"},
      {kMin, twoPow32 - kMax - 1, 1, true, "one less does"},
  };
  for (const Case& c : cases) {
    params.MaxDrawdown = c.maxDrawdown;
    const TIntegerTrades trades(params);
    TRunState run{static_cast<double>(c.start), static_cast<double>(c.start)};
    // Play returns how many trades it played, which may be fewer than asked for, so only zero
    // means refused.
    EXPECT_EQ(trades.Play(TSizingMode::smNone, run, wins, c.count) > 0, c.taken) << c.why;
  }

  // Proportional lots: the quotient must stay below 2^31.
  params = TSimulationParams();
  // With one unit per lot the quotient is the balance itself, so the edge of the quotient can be
  // set directly through the balance.
  params.PerLot = 1;
  params.MaxLots = 1000;
  params.AvgProfit = 1000;
  params.AvgLoss = 1000;
  const TIntegerTrades byOne(params);
  const auto at = [](std::int64_t balance) {
    return TRunState{static_cast<double>(balance), static_cast<double>(balance)};
  };
  // A hundred trades of 1000 lots at 1000 each can add 10^8, so the last start inside is
  // 2147483647 - 100000000 = 2047483647.
  const std::int64_t lastInside = (std::int64_t{1} << 31) - 1 - 100 * 1000 * 1000;
  TRunState run = at(lastInside);
  EXPECT_GT(byOne.Play(TSizingMode::smSimple, run, wins, 100), 0);
  run = at(lastInside + 1);
  EXPECT_EQ(byOne.Play(TSizingMode::smSimple, run, wins, 100), 0);

  // Amounts that could wrap, and a zero divisor, are never taken.
  params.MaxLots = 2147484;  // × 1000 passes 2^31
  // The cap decides, not the lots this balance buys: 3000 lots at 1000 each would fit easily.
  run = at(3000);
  EXPECT_EQ(TIntegerTrades(params).Play(TSizingMode::smSimple, run, wins, 1), 0);
  params.MaxLots = 1000;
  params.PerLot = 0;
  EXPECT_EQ(TIntegerTrades(params).Play(TSizingMode::smSimple, run, wins, 1), 0);
  params.PerLot = kMin;  // ten times wraps to 0 in standard lots
  // A threshold below the balance puts the first trade in standard lots, where the divisor 10 ×
  // -2^31 = -5 × 2^32 has only zeros in its low 32 bits.
  params.Switch = kMin;
  EXPECT_EQ(TIntegerTrades(params).Play(TSizingMode::smAutomatic, run, wins, 1), 0);
  EXPECT_FALSE(run.MiniLots);  // the switch rule of the first trade has been applied
}

TEST(IntegerTrades, StretchTablesHoldEveryWayUpToEightTradesGo) {
  // Against the trades played one by one: the sum, the highest prefix and the
  // deepest fall below the running high of the first k trades of m.
  for (const auto& [win, loss] : {std::pair<std::int64_t, std::int64_t>{55, -25}, {-55, 25}, {0, 0},
                                  {kMax, -std::int64_t{kMax}}, {7, 3}, {-7, -3}}) {
    const TTradeStretches table = TTradeStretches::For(win, loss);
    EXPECT_EQ(table.MaxFall, std::max<std::int64_t>({0, -win, -loss}));
    // Bit k of m is the outcome of trade k, set for a win, so the lowest bit is played first.
    for (unsigned m = 0; m < 256; ++m) {
      std::int64_t sum = 0;
      std::int64_t high = 0;
      std::int64_t fall = 0;
      // Each pass checks the state before playing trade k, so k = 0 checks the empty prefix and k
      // = 8 the whole byte. With 55 and -25, m = 5 wins trades 0 and 2: the sum ends at -40, the
      // high is 85 and the deepest fall is 125.
      for (unsigned k = 0; k <= 8; ++k) {
        if (k == 8) {
          EXPECT_EQ(table.Sum[m], sum);
          EXPECT_EQ(table.High[m], high);
          EXPECT_EQ(table.Fall[m], fall);
        } else {
          // The index gets the whole of m, so the entry it finds must not depend on the outcomes
          // from trade k on.
          const unsigned at = TTradeStretches::ShortIndex(k, m);
          ASSERT_EQ(table.ShortSum[at], sum) << "m " << m << " k " << k;
          ASSERT_EQ(table.ShortHigh[at], high) << "m " << m << " k " << k;
          ASSERT_EQ(table.ShortFall[at], fall) << "m " << m << " k " << k;
          sum += ((m >> k) & 1U) != 0 ? win : loss;
          // The high must be raised before the fall is measured, or a new high would leave a
          // negative fall. It starts at 0, so the start itself counts as a high.
          high = std::max(high, sum);
          fall = std::max(fall, high - sum);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvan
