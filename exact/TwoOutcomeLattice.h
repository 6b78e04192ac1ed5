#pragma once
// The two-outcome lattice the work's lower bound walks (WorkLowerBound.cpp):
// one block of reachable cells per running peak, found without masses, with
// its rows taken eight at a time in AVX-512 where the machine has it, and
// the rows that have settled counted by residue class (SettledRows.h).

#include <cstdint>
#include <vector>

#include "exact/SettledRows.h"
#include "exact/WorkLowerBound.h"
#include "simulation/InstructionSet.h"

namespace quorvan {

// Cell k of a row is the balance after k trades took `high` of the trades
// so far. Amounts are counted in units of their gcd, of which every balance
// is a multiple, so that a peak is its own row's index (a safe drop, rounded
// down to the unit, rules alike). Each row takes the trade as the
// computation's rows do: one cell more at the top, the top cell moved to a
// new peak when it rises above the row's own (at most one can, a rise being
// smaller than the spread of the outcomes), the bottom cells that drop below
// the safe drop ruined, the cells of moves joined to their row where they
// touch its block. Every cell of a block is a state some path reaches
// without ruin.
class TTwoOutcomeLattice {
public:
  // `rowsBy` picks the loop over the rows: kAvx512 takes them eight at a
  // time (only where the machine has it), any other set one at a time. Both
  // give the same counts: the rows are independent, the sums are of
  // integers, and the moves come out in the rows' order.
  //
  // `settling` lets the rows that have settled leave the loop, counted by
  // their residue class instead; the counts are the same either way.
  enum class TSettling { kSettle, kEveryRow };
  TTwoOutcomeLattice(std::int64_t high, std::int64_t low, std::int64_t gcd, std::int64_t peaks,
                     const TSafeDropAt& safeDrop, std::int64_t zoneDrop, TInstructionSet rowsBy,
                     TSettling settling = TSettling::kSettle);

  // Live cells, rows, and the cells and rows of cells at least zoneDrop
  // below their peak, after the last trade taken.
  std::uint64_t Live = 1;
  std::uint64_t Rows = 1;
  std::uint64_t ZoneLive = 0;
  std::uint64_t ZoneRows = 0;
  // Moves to new peaks made by the last trade, one for each row whose top
  // cell rose above its peak.
  std::uint64_t Moves = 0;

  // Takes trade number `trade` (1, 2, ...). Without `zone` the zone's cells
  // are neither kept nor counted; `zone` is the same at every trade.
  void Take(std::int64_t trade, bool zone);

  // The rows counted by their residue class, all below the others.
  [[nodiscard]] std::int64_t SettledRows() const { return settled_; }

private:
  struct TRowSums {
    std::int64_t Moved = 0;   // made
    std::int64_t Listed = 0;  // in the lists, to be taken
    std::int64_t Live = 0;
    std::int64_t Rows = 0;
    std::int64_t ZoneLive = 0;
    std::int64_t ZoneRows = 0;
  };

  template <bool kZone>
  void TakeRows(std::int64_t from, TRowSums& sums);
  void TakeRowsAvx512(bool zone, TRowSums& sums);
  template <bool kZone>
  void TakeMoves(TRowSums& sums);
  [[nodiscard]] bool HasSettled(std::int64_t peak, bool zone) const;
  void Settle(std::int64_t trade, bool zone);

  std::int64_t low_;
  std::int64_t spread_;
  std::int64_t rise_;
  std::int64_t zoneDrop_;
  bool wide_;
  std::int64_t base_ = 0;
  std::int64_t top_ = 0;
  // Every row below full_ has settled; those below settled_ = full_ − rise_
  // are in settledRows_ and out of the loop, so that the moves they would
  // make all land in settled rows, where they change nothing.
  std::int64_t full_ = 0;
  std::int64_t settled_ = 0;
  TSettledRows settledRows_;
  std::vector<std::int64_t> safe_;
  std::vector<std::int64_t> lo_;
  std::vector<std::int64_t> hi_;
  std::vector<std::int64_t> zoneTop_;
  // The moves of the last trade by their new top cell, in the rows' order,
  // at most one a row (a move the one before it repeats may be left out).
  std::vector<std::int64_t> moveHigh_;
};

}  // namespace quorvan
