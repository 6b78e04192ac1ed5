#pragma once
// The lot count of proportional sizing held from one trade to the next with
// the band of balances that give it, so that it is divided anew only when a
// trade takes the balance out of the band. A run played one trade at a time
// waits on the chain from each balance to the next; with the count held,
// that chain is one addition while the balance stays in its band, as it
// does at most trades, and the division leaves the chain.
//
// Why the held count is TLotDivision::Lots's, trade for trade. With x and D
// as in LotDivision.h (x = b, or −b for a divisor below zero; High at most
// 2^62), Lots(x) = floor(clamp(x, D, High) / D) = L >= 1. The band is
// [From, To):
//   From = L·D, or the least int64 for L = 1;
//   To = (L + 1)·D where that is at most High, else the greatest int64.
// - x in the band gives L. For L >= 2, x >= L·D >= D; and x < To, so either
//   x < (L + 1)·D <= High, or (L + 1)·D > High. Either way clamp(x) lies in
//   [L·D, (L + 1)·D) (L·D <= High, since L·D <= clamp of the x that gave L),
//   whose floor quotient is L. For L = 1 every x below To clamps into
//   [D, 2·D) the same way.
// - x below From (L >= 2) clamps below L·D, since L·D <= High: fewer lots.
// - x at or above To = (L + 1)·D <= High clamps to (L + 1)·D or more: more
//   lots.
// So x is in the band exactly when its count is L. No product overflows:
// L·D <= High <= 2^62 and (L + 1)·D <= High + D < 2^63. Where no band is
// held (an empty one), every trade divides, as TLotDivision does.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "simulation/LotDivision.h"

namespace quorvan {

template <bool kNegative, TQuotient kQuotient>
class TLotBand {
public:
  // A band is held only for counts whose trades take at least this many to
  // cross it (and at the two ends, which never end on that side): where a
  // few trades cross it, its test is mispredicted more often than the
  // division costs. Measured on the risky strategies of BM_EngineRisky.
  static constexpr std::uint64_t kTradesInBand = 4;

  // `perLot` bounds |amount| of one lot's trade.
  TLotBand(const TLotDivision& division, std::uint64_t perLot)
      : division_(division),
        heldLots_(static_cast<std::int64_t>(division.Magnitude / (kTradesInBand * std::max<std::uint64_t>(perLot, 1)))) {}

  // The lot count for `balance`, as TLotDivision::Lots gives it.
  [[nodiscard]] std::int64_t Lots(std::int64_t balance) {
    const std::int64_t x = kNegative ? -balance : balance;
    if (x >= from_ && x < to_) [[likely]] return lots_;
    return Enter(x);
  }

private:

  std::int64_t Enter(std::int64_t x) {
    const std::int64_t lots = division_.Lots<false, kQuotient>(x);
    const auto magnitude = static_cast<std::int64_t>(division_.Magnitude);
    const std::int64_t next = (lots + 1) * magnitude;
    const bool top = next > division_.High;
    if (lots <= heldLots_ || lots == 1 || top) {
      lots_ = lots;
      from_ = lots == 1 ? std::numeric_limits<std::int64_t>::min() : lots * magnitude;
      to_ = top ? std::numeric_limits<std::int64_t>::max() : next;
    } else {
      from_ = std::numeric_limits<std::int64_t>::max();
      to_ = std::numeric_limits<std::int64_t>::min();
    }
    return lots;
  }

  const TLotDivision& division_;
  std::int64_t heldLots_;
  std::int64_t lots_ = 0;
  // An empty band: the first balance enters its own.
  std::int64_t from_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t to_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace quorvan
