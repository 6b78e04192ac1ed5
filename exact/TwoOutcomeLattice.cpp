#include "exact/TwoOutcomeLattice.h"

#include "exact/WholeDivision.h"
#include "simulation/TargetFeatures.h"

#if QUORVAN_USE_AVX512
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdint>

namespace quorvan {

TTwoOutcomeLattice::TTwoOutcomeLattice(std::int64_t high, std::int64_t low, std::int64_t gcd, std::int64_t peaks,
                                       const TSafeDropAt& safeDrop, std::int64_t zoneDrop, TInstructionSet rowsBy,
                                       TSettling settling)
    : low_(low / gcd), spread_((high - low) / gcd), rise_(high / gcd), zoneDrop_(zoneDrop / gcd),
      wide_(QUORVAN_USE_AVX512 && rowsBy == TInstructionSet::kAvx512 && MachineHas(TInstructionSet::kAvx512)),
      settledRows_(settling == TSettling::kSettle ? spread_ : 0, -low_, zoneDrop_, peaks),
      safe_(static_cast<std::size_t>(peaks)), lo_(static_cast<std::size_t>(peaks), 1),
      hi_(static_cast<std::size_t>(peaks), 0), zoneTop_(static_cast<std::size_t>(peaks), 0),
      moveHigh_(static_cast<std::size_t>(peaks) + 8) {
  for (std::int64_t p = 0; p < peaks; ++p) safe_[static_cast<std::size_t>(p)] = safeDrop(p * gcd) / gcd;
  // The deposit, before the first trade (peaks is at least 1).
  if (peaks > 0) {
    lo_.front() = 0;
    hi_.front() = 0;
    zoneTop_.front() = FloorDivide(-zoneDrop_, spread_);
  }
}

void TTwoOutcomeLattice::Take(std::int64_t trade, bool zone) {
  base_ = trade * low_;
  TRowSums sums;
  if (wide_) {
    TakeRowsAvx512(zone, sums);
  } else if (zone) {
    TakeRows<true>(settled_, sums);
  } else {
    TakeRows<false>(settled_, sums);
  }
  if (zone) {
    TakeMoves<true>(sums);
  } else {
    TakeMoves<false>(sums);
  }
  const TSettledRows::TCounts settled = settledRows_.After(trade, zone);
  sums.Moved += settled.Moves;
  sums.Live += settled.Live;
  sums.Rows += settled.Rows;
  sums.ZoneLive += settled.ZoneLive;
  sums.ZoneRows += settled.ZoneRows;
  Settle(trade, zone);
  Moves = static_cast<std::uint64_t>(sums.Moved);
  Live = static_cast<std::uint64_t>(sums.Live);
  Rows = static_cast<std::uint64_t>(sums.Rows);
  ZoneLive = static_cast<std::uint64_t>(sums.ZoneLive);
  ZoneRows = static_cast<std::uint64_t>(sums.ZoneRows);
}

// A trade moves every cell's drop by −low, less than the spread, so the
// lowest safe cell and the highest cell at least zoneDrop below the peak
// each rise by one cell at most: no division per row. Branch-free over the
// rows from `from` to the top, each taken only while it holds a block; a
// row whose top rises writes its move in any case and keeps it only then.
template <bool kZone>
void TTwoOutcomeLattice::TakeRows(std::int64_t from, TRowSums& sums) {
  std::int64_t moved = sums.Moved;
  auto listed = static_cast<std::size_t>(sums.Listed);
  std::int64_t live = sums.Live;
  std::int64_t rows = sums.Rows;
  std::int64_t zoneLive = sums.ZoneLive;
  std::int64_t zoneRows = sums.ZoneRows;
  const std::int64_t spread = spread_;
  const std::int64_t zoneDrop = zoneDrop_;
  const std::int64_t base = base_;
  const std::int64_t top = top_;
  std::int64_t* const lo = lo_.data();
  std::int64_t* const hi = hi_.data();
  std::int64_t* const zoneTop = zoneTop_.data();
  const std::int64_t* const safe = safe_.data();
  std::int64_t* const moveHigh = moveHigh_.data();
  for (std::int64_t peak = from; peak <= top; ++peak) {
    const auto at = static_cast<std::size_t>(peak);
    const std::int64_t oldLo = lo[at];
    const std::int64_t oldHi = hi[at];
    const bool held = oldLo <= oldHi;
    const std::int64_t drop = peak - base;  // of cell 0; cell k is k spreads less
    const std::int64_t newTop = oldHi + 1;
    const std::int64_t over = newTop * spread - drop;
    const bool rises = over > 0;
    moveHigh[listed] = newTop;
    listed += held && rises ? 1 : 0;
    moved += held && rises ? 1 : 0;
    const std::int64_t newHi = rises ? oldHi : newTop;
    const std::int64_t newLo = oldLo + (drop - oldLo * spread > safe[at] ? 1 : 0);
    const std::int64_t newZone =
        kZone ? zoneTop[at] + (drop - (zoneTop[at] + 1) * spread >= zoneDrop ? 1 : 0) : 0;
    hi[at] = held ? newHi : oldHi;
    lo[at] = held ? newLo : oldLo;
    if constexpr (kZone) zoneTop[at] = held ? newZone : zoneTop[at];
    const std::int64_t width = held ? newHi - newLo + 1 : 0;
    const std::int64_t zone = kZone && held ? std::min(newHi, newZone) - newLo + 1 : 0;
    live += width > 0 ? width : 0;
    rows += width > 0 ? 1 : 0;
    zoneLive += zone > 0 ? zone : 0;
    zoneRows += zone > 0 ? 1 : 0;
  }
  sums = {moved, static_cast<std::int64_t>(listed), live, rows, zoneLive, zoneRows};
}

// The same rows eight at a time, the last few one at a time: each lane is
// the row loop's body with its choices as masks (a masked store keeps a row
// that holds no block as it was), and the moves are packed in the lanes'
// order, so that they come out as the row loop writes them.
#if QUORVAN_USE_AVX512
__attribute__((target("avx512f,avx512dq"))) void TTwoOutcomeLattice::TakeRowsAvx512(bool zone, TRowSums& sums) {
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i spread = _mm512_set1_epi64(spread_);
  const __m512i zoneDrop = _mm512_set1_epi64(zoneDrop_);
  const __m512i base = _mm512_set1_epi64(base_);
  const __m512i lanes = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
  __m512i live = zero;
  __m512i rows = zero;
  __m512i zoneLive = zero;
  __m512i zoneRows = zero;
  std::int64_t moved = sums.Moved;
  std::int64_t listed = sums.Listed;
  __m512i lastTop = zero;
  __mmask8 lastMoved = 0;  // whether the row below the vector's first moved
  std::int64_t* const moveHigh = moveHigh_.data();
  std::int64_t* const lo = lo_.data();
  std::int64_t* const hi = hi_.data();
  std::int64_t* const zoneTop = zoneTop_.data();
  const std::int64_t* const safe = safe_.data();
  std::int64_t peak = settled_;
  for (; peak + 8 <= top_ + 1; peak += 8) {
    const __m512i oldLo = _mm512_loadu_si512(lo + peak);
    const __m512i oldHi = _mm512_loadu_si512(hi + peak);
    const __mmask8 held = _mm512_cmple_epi64_mask(oldLo, oldHi);
    const __m512i peaks = _mm512_add_epi64(_mm512_set1_epi64(peak), lanes);
    const __m512i drop = _mm512_sub_epi64(peaks, base);
    const __m512i newTop = _mm512_add_epi64(oldHi, one);
    const __m512i over = _mm512_sub_epi64(_mm512_mullo_epi64(newTop, spread), drop);
    const __mmask8 rises = _mm512_cmpgt_epi64_mask(over, zero);
    const __mmask8 moves = _kand_mask8(held, rises);
    // A move goes to the peak newTop × spread + base, so two moves of the
    // same newTop are the same move, and the second of two in a row finds
    // its row as the first left it: started or widened to that cell, or
    // left alone. A move whose row's neighbour below made the same one just
    // before it is counted and not listed. The moves are packed in the
    // register and stored whole (the lists have room for a vector past
    // their last move): a packing store is slow on some cores.
    const __m512i belowTop = _mm512_maskz_alignr_epi64(0xFF, newTop, lastTop, 7);
    const __mmask8 belowMoves = _kor_mask8(_kshiftli_mask8(moves, 1), lastMoved);
    const __mmask8 firsts = _kandn_mask8(_mm512_mask_cmpeq_epi64_mask(belowMoves, newTop, belowTop), moves);
    _mm512_storeu_si512(moveHigh + listed, _mm512_maskz_compress_epi64(firsts, newTop));
    listed += __builtin_popcount(firsts);
    moved += __builtin_popcount(moves);
    lastTop = newTop;
    lastMoved = _kshiftri_mask8(moves, 7);
    const __m512i newHi = _mm512_mask_blend_epi64(rises, newTop, oldHi);
    const __mmask8 ruins = _mm512_cmpgt_epi64_mask(_mm512_sub_epi64(drop, _mm512_mullo_epi64(oldLo, spread)),
                                                   _mm512_loadu_si512(safe + peak));
    const __m512i newLo = _mm512_mask_add_epi64(oldLo, ruins, oldLo, one);
    _mm512_mask_storeu_epi64(hi + peak, held, newHi);
    _mm512_mask_storeu_epi64(lo + peak, held, newLo);
    const __m512i newBottom = _mm512_sub_epi64(newLo, one);
    const __m512i width = _mm512_sub_epi64(newHi, newBottom);
    const __mmask8 holds = _mm512_mask_cmpgt_epi64_mask(held, width, zero);
    live = _mm512_mask_add_epi64(live, holds, live, width);
    rows = _mm512_mask_add_epi64(rows, holds, rows, one);
    if (zone) {
      const __m512i oldZone = _mm512_loadu_si512(zoneTop + peak);
      const __m512i below = _mm512_sub_epi64(drop, _mm512_mullo_epi64(_mm512_add_epi64(oldZone, one), spread));
      const __mmask8 deeper = _mm512_cmpge_epi64_mask(below, zoneDrop);
      const __m512i newZone = _mm512_mask_add_epi64(oldZone, deeper, oldZone, one);
      _mm512_mask_storeu_epi64(zoneTop + peak, held, newZone);
      const __m512i zoneWidth = _mm512_sub_epi64(_mm512_maskz_min_epi64(0xFF, newHi, newZone), newBottom);
      const __mmask8 zoneHolds = _mm512_mask_cmpgt_epi64_mask(held, zoneWidth, zero);
      zoneLive = _mm512_mask_add_epi64(zoneLive, zoneHolds, zoneLive, zoneWidth);
      zoneRows = _mm512_mask_add_epi64(zoneRows, zoneHolds, zoneRows, one);
    }
  }
  alignas(64) std::int64_t lanesOf[4][8];
  _mm512_store_si512(lanesOf[0], live);
  _mm512_store_si512(lanesOf[1], rows);
  _mm512_store_si512(lanesOf[2], zoneLive);
  _mm512_store_si512(lanesOf[3], zoneRows);
  std::int64_t total[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    for (const std::int64_t x : lanesOf[i]) total[i] += x;
  }
  sums = {moved, listed, total[0], total[1], total[2], total[3]};
  if (zone) {
    TakeRows<true>(peak, sums);
  } else {
    TakeRows<false>(peak, sums);
  }
}
#else
void TTwoOutcomeLattice::TakeRowsAvx512(bool zone, TRowSums& sums) {
  if (zone) {
    TakeRows<true>(settled_, sums);
  } else {
    TakeRows<false>(settled_, sums);
  }
}
#endif

// A move is its top cell at a drop of 0: the peak newTop × spread + base
// (the row's peak plus how far the cell rose over it), at or above the new
// row's block, and never within the zone (zoneDrop is above 0): it widens the block when it
// touches it, starts one in an empty row, and leaves a gap alone.
template <bool kZone>
void TTwoOutcomeLattice::TakeMoves(TRowSums& sums) {
  const auto listed = static_cast<std::size_t>(sums.Listed);
  for (std::size_t i = 0; i < listed; ++i) {
    const std::int64_t high = moveHigh_[i];
    const std::int64_t peak = high * spread_ + base_;
    const auto at = static_cast<std::size_t>(peak);
    if (lo_[at] > hi_[at]) {
      lo_[at] = high;
      hi_[at] = high;
      if constexpr (kZone) zoneTop_[at] = FloorDivide(peak - base_ - zoneDrop_, spread_);
      ++sums.Live;
      ++sums.Rows;
      top_ = std::max(top_, peak);
    } else {
      // Without a branch: whether a move touches its row's block follows
      // no pattern a predictor learns.
      const std::int64_t oldHi = hi_[at];
      const bool touches = oldHi + 1 >= high;
      sums.Live += touches ? high - oldHi : 0;
      hi_[at] = touches ? high : oldHi;
    }
  }
}

// Whether a row has settled (SettledRows.h) after the last trade: it holds
// a block, and a safe drop of at least a spread less one. Its top at the
// highest cell at or below its peak, its bottom never below the lowest safe
// cell and, where the zone is kept, its edge at its own formula hold for
// every block the lattice keeps; they are checked all the same, so that the
// tables never take a row they do not describe.
bool TTwoOutcomeLattice::HasSettled(std::int64_t peak, bool zone) const {
  const auto at = static_cast<std::size_t>(peak);
  const std::int64_t drop = peak - base_;
  const std::int64_t safe = safe_[at];
  return safe >= spread_ - 1 && lo_[at] <= hi_[at] && lo_[at] >= 0 && hi_[at] == FloorDivide(drop, spread_) &&
         lo_[at] >= CeilDivide(drop - safe, spread_) &&
         (!zone || zoneTop_[at] == FloorDivide(drop - zoneDrop_, spread_));
}

// Rows settle from the deposit's up, each at the first trade after which it
// and every row below it have; a row leaves the loop once the rows a move
// from it can reach (at most rise_ above it) have settled too.
void TTwoOutcomeLattice::Settle(std::int64_t trade, bool zone) {
  if (!settledRows_.Enabled()) return;
  while (full_ <= top_ && HasSettled(full_, zone)) ++full_;
  for (; settled_ < full_ - rise_; ++settled_) {
    const auto at = static_cast<std::size_t>(settled_);
    settledRows_.Add(settled_, safe_[at], lo_[at], trade);
  }
}

}  // namespace quorvan
