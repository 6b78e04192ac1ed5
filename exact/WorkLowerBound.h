#pragma once
// Lower bounds on the state updates the exact risk of ruin would count,
// worked out before it starts, so that a computation sure to pass its budget
// says so at once rather than after filling it. Each is a proof, not a
// guess: it counts only states whose mass is certainly not flushed to zero,
// and answers true only where the computation would give up for its updates
// and not first for its live states (their bound is checked too). A false
// answer says nothing: the computation then runs as before and decides.
//
// Why a state's mass is not flushed: each cell update is a few products and
// sums of non-negative doubles. A sum of two normal or zero doubles is never
// flushed, so only products lose mass to the flush, each less than 2^-1022,
// and a cell's share of what was lost at one trade is at most the chance of
// the trades from there to it, which sums to at most 1 over the cells it
// comes from (distinct outcome sequences). So after t trades a cell holds
// at least (1 − δ) × m − n × t × 2^-1022, where m is its exact mass, n the
// products made into one cell per trade (2 for the two outcomes, one per
// distinct amount for a list) and δ below 1/2 from the roundings. A state
// reached by paths of exact mass m ≥ 2^-E, with E set in each bound from n
// and t, is therefore never zero, and its row counts it and every cell
// between it and the row's other live cells.

#include <cstdint>
#include <functional>
#include <vector>

#include "exact/ExactRuinRisk.h"

namespace quorvan {

// The largest safe drop below a peak `offset` above the deposit (the ruin
// rule's own), nondecreasing in the offset; below 0 every drop ruins.
using TSafeDropAt = std::function<std::int64_t(std::int64_t offset)>;

// One lot per trade under the peak rule, each trade moving the balance by
// `high` (chance pHigh) or `low` (chance pLow).
struct TTwoOutcomeWork {
  std::int64_t High = 0;
  std::int64_t Low = 0;
  double PHigh = 0.0;
  double PLow = 0.0;
  std::int32_t NumTrades = 0;
  bool LimitGrowsWithThePeak = false;  // MaxDrawdown ≥ 0: the safe drop never shrinks as the peak rises
};

[[nodiscard]] bool TwoOutcomePeakWorkPassesBudget(const TTwoOutcomeWork& work, const TSafeDropAt& safeDrop,
                                                  const TExactRuinBudget& budget);

// Several amounts in steps under the deposit rule: the balance offset is
// safe while it stays at or above `lowestSafe` (0 or below), and offsets
// beyond the largest loss at every trade left above it are let go.
struct TManyOutcomeDepositWork {
  std::vector<std::int64_t> Steps;   // the distinct moves
  std::vector<double> Probabilities; // their chances, beside them
  std::int64_t LowestSafe = 0;
  std::int32_t NumTrades = 0;
  std::uint64_t RowStates = 0;       // what a row is counted as holding
};

[[nodiscard]] bool ManyOutcomeDepositWorkPassesBudget(const TManyOutcomeDepositWork& work,
                                                      const TExactRuinBudget& budget);

}  // namespace quorvan
