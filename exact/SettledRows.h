#pragma once
// Rows of the work bound's two-outcome lattice (TwoOutcomeLattice.h) that
// have settled, counted by residue class instead of row by row.
//
// Counted in units of the amounts' gcd, with s the spread, m = −low the
// fall of a losing trade and x = peak + trade × m the drop of a row's cell
// 0 (cell k is k × s less): a row has settled when its block reaches the
// highest cell at or below its peak, floor(x / s), and its safe drop S is
// at least s − 1. (Every block the lattice holds reaches that cell: a row
// starts from a move, its top at a drop of 0, and keeps it there by the
// first point below; so it is the safe drop, and rows not yet reached, that
// keep rows from settling.) Its block then follows from x alone at every
// later trade:
//   - x grows by m < s a trade, so the top rises by one cell at most, and
//     the lattice raises it exactly when floor(x / s) rises (else the top
//     cell rose above the peak: a move);
//   - the lattice raises the bottom exactly when ceil((x − S) / s) passes
//     it, which it never lies below, so the bottom is max(L, ceil((x − S) /
//     s)) with L the bottom when the row settled;
//   - a move into the row is its top cell at a drop of 0, where the block
//     already ends, so it changes nothing; and a span of S + 1 ≥ s drops
//     holds a cell, so the row never empties.
//
// So, with r = x mod s, S = a × s + c and the zone's edge Z = zq × s + zr
// (0 ≤ c, zr < s; Z > 0 lies below the top):
//   - once ceil((x − S) / s) ≥ L (the row is full):
//       live cells a + 1 − [r > c],
//       zone cells max(0, a − zq + 1 − [r > c] − [r < zr]);
//   - before (the row lags, its bottom not yet reached by any path):
//       live cells floor(x / s) − L + 1,
//       zone cells floor((x − Z) / s) − L + 1 where that is above 0, which
//       it stays from the trade it first is;
//   - a move when r ≥ m.
// r is (peak mod s + trade × m) mod s, the same for the rows of one class
// of peak mod s; so sums by class of the lagging rows' peaks, and a table
// of the full rows' c by class, kept as counts below each r, give a
// trade's counts in O(s) rather than per row. A lagging row moves to the
// full rows at the trade its formula reaches L, known when it is added.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace quorvan {

class TSettledRows {
public:
  // `spread`, `fall` (−low) and `zoneDrop` in units of the gcd; `peaks` as
  // many as the lattice holds. The tables hold s × (s + 1) counts per kind
  // of zone, so only a small spread keeps them: otherwise Enabled() is
  // false and no row is ever added.
  TSettledRows(std::int64_t spread, std::int64_t fall, std::int64_t zoneDrop, std::int64_t peaks);

  [[nodiscard]] bool Enabled() const { return enabled_; }

  // A row settled after trade number `trade`, its bottom cell `bottom`.
  void Add(std::int64_t peak, std::int64_t safeDrop, std::int64_t bottom, std::int64_t trade);

  struct TCounts {
    std::int64_t Live = 0;
    std::int64_t Rows = 0;
    std::int64_t ZoneLive = 0;
    std::int64_t ZoneRows = 0;
    std::int64_t Moves = 0;
  };
  // The rows' counts after trade number `trade`, the zone's only with
  // `zone`; asked once a trade, in order, after the rows settled before it
  // were added.
  [[nodiscard]] TCounts After(std::int64_t trade, bool zone);

  static constexpr std::int64_t kMostSpread = 64;

private:
  // The full rows' zone by a − zq: none below 0, then 0, 1, and 2 or more
  // (where the zone never empties).
  static constexpr int kKinds = 4;
  [[nodiscard]] std::size_t At(std::int64_t peakClass, int kind, std::int64_t r) const {
    return (static_cast<std::size_t>(peakClass) * kKinds + static_cast<std::size_t>(kind)) *
               static_cast<std::size_t>(spread_ + 1) +
           static_cast<std::size_t>(r);
  }
  void AddFull(std::int64_t peak, std::int64_t safeDrop);

  // Sums over lagging rows of one class: how many, and their peaks.
  struct TClassSums {
    std::int64_t Rows = 0;
    std::int64_t Peaks = 0;
  };
  void Join(std::vector<TClassSums>& sums, std::int64_t& bottoms, std::int64_t peak, std::int64_t bottom,
            std::int64_t sign) const;

  std::int64_t spread_;
  std::int64_t fall_;
  std::int64_t zoneDrop_;
  std::int64_t zoneCells_;  // zq
  std::int64_t zoneRest_;   // zr
  bool enabled_;
  // Full rows.
  std::int64_t full_ = 0;
  std::int64_t widths_ = 0;     // the sum of a + 1
  std::int64_t zoneWidths_ = 0; // the sum of a − zq + 1 over the rows whose zone never empties
  // below_[At(class, kind, r)]: the full rows of that class and kind with c < r.
  std::vector<std::int64_t> below_;
  // Lagging rows, and those of them whose zone holds cells.
  std::vector<TClassSums> lagging_;
  std::int64_t laggingBottoms_ = 0;  // the sum of L
  std::int64_t laggingRows_ = 0;
  std::vector<TClassSums> laggingZone_;
  std::int64_t laggingZoneBottoms_ = 0;
  std::int64_t laggingZoneRows_ = 0;
  std::vector<std::int64_t> safe_;    // by peak, of the lagging rows
  std::vector<std::int64_t> bottom_;  // L by peak
  std::vector<bool> inZone_;          // by peak: counted in laggingZone_
  // When each lagging row turns full (a peak) or its zone starts to hold
  // cells (the peak's complement, −1 − peak): by trade, up to kNearTrades,
  // and beyond them earliest first.
  void Schedule(std::int64_t trade, std::int64_t key);
  void Happen(std::int64_t key);
  static constexpr std::int64_t kNearTrades = std::int64_t{1} << 21;
  std::vector<std::vector<std::int64_t>> due_;
  using TEvent = std::pair<std::int64_t, std::int64_t>;
  std::priority_queue<TEvent, std::vector<TEvent>, std::greater<>> later_;
};

}  // namespace quorvan
