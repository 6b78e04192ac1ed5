#pragma once
// One trade's amount under percent sizing (PercentRisk.h), the one place its
// arithmetic is written: the engine's runs, the challenge runs and the exact
// risk of ruin all take it from here, so that they agree bit for bit.
//
// Balances are in currency units. The outcome and the unit are in whatever
// units the outcomes are: AvgProfit, −AvgLoss and AvgLoss for the two
// outcomes (ticksPerCurrency 1), a list's entry and its risk unit in the
// list's ticks (ticksPerCurrency its Scale). A fractional position takes
// them only as their ratio; a position in lot steps counts its steps of
// the unit in currency, unit ÷ ticksPerCurrency, and so multiplies K by
// ticksPerCurrency where the unit divides and the outcome is divided.

#include <array>
#include <cstdint>

#include "simulation/Extended.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/PercentRisk.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

// ⌊x⌋ for x >= 0, in a few additions rather than a call of floorl: adding
// 2^63 leaves no fraction in a 64-bit significand, so (x + 2^63) − 2^63 is x
// rounded to a whole number, one too high where it rounded up. From 2^63 on
// every extended value is whole.
[[nodiscard]] inline Extended FloorOfNonNegative(Extended x) {
  const Extended twoPow63 = static_cast<Extended>(std::uint64_t{1} << 63U);
  if (!(x < twoPow63)) return x;
  const Extended whole = (x + twoPow63) - twoPow63;
  // Picked by an index, not a branch: the fraction rounds either way at
  // random, which would mislead a branch every other trade.
  const std::array<Extended, 2> corrections = {Extended(0), Extended(1)};
  return whole - corrections[whole > x ? 1U : 0U];
}

// What a trade of `outcome` per lot (at 1R a loss of `unit`) adds to a
// balance when it risks risk.Percent of `base`:
//   fractional:  ((base × Percent) × outcome) ÷ (100 × unit)
//   lot steps:   n = ⌊((base × Percent) × KT) ÷ (100 × unit)⌋, at least 1,
//                at most MaxSteps when set;  (n × outcome) ÷ KT,
//                KT = K × ticksPerCurrency (exact: at most 10^9)
// each operation in extended precision. The caller adds it to the balance
// and rounds the sum to a double once (StoreAsDouble).
//
// A base at or below zero (only a balance that has lost everything, or a
// deposit of zero or less) counts as zero: a position never grows as the
// account sinks, nor turns to the other side. A fractional position is then
// zero and the balance stands still; a stepped one is its one step, like the
// lot modes' one lot whatever the balance.
//
// `risk` must pass RequirePlayablePercentRisk and `unit` be above zero;
// nothing here can fault then (products of doubles stay far inside the
// extended range, and the divisors are above zero).
[[nodiscard]] inline Extended PercentAmount(double base, const TPercentRisk& risk, double outcome, double unit,
                                            std::int64_t ticksPerCurrency) {
  const Extended at = base > 0.0 ? static_cast<Extended>(base) : Extended(0);
  const Extended risked = at * static_cast<Extended>(risk.Percent);
  const Extended divisor = Extended(100) * static_cast<Extended>(unit);
  if (!risk.StepsPerLot) return risked * static_cast<Extended>(outcome) / divisor;
  const Extended steps = static_cast<Extended>(*risk.StepsPerLot * ticksPerCurrency);
  Extended n = FloorOfNonNegative(risked * steps / divisor);
  if (n < 1) n = 1;
  if (risk.MaxSteps && n > static_cast<Extended>(*risk.MaxSteps)) n = static_cast<Extended>(*risk.MaxSteps);
  return n * static_cast<Extended>(outcome) / steps;
}

// Raises std::invalid_argument unless percent sizing can be played: Percent
// above 0 and at most 100, StepsPerLot and MaxSteps (when set) 1 or more,
// and a unit above zero: AvgLoss for the two outcomes, a finite Unit with a
// trade list.
void RequirePlayablePercentRisk(const TPercentRisk& risk, const TSimulationParams& params, bool withTradeList);

}  // namespace quorvan
