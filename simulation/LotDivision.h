#pragma once
// The lot count of proportional sizing in 64-bit integers, equal to the
// general rule for every whole-number balance b with |b| <= 2^53 and
// |b| < 2^31·|d|, d the divisor (the per-lot balance, or ten times it
// wrapped to 32 bits, times the ticks per currency unit of a trade list:
// 0 < |d| < 2^56).
//
// The general rule: lots = the low 32 bits of trunc(fl(b / d)), the quotient
// rounded to the 64-bit significand; then lots > MaxLots gives MaxLots and
// lots < 1 gives 1. Why the integer form below gives the same count:
//
// 1. trunc(fl(b / d)) = trunc(b / d). Let Q = |b| / |d| and q = floor(Q).
//    q and q + 1 are integers below 2^64, so rounding, being monotone, puts
//    fl(Q) in [q, q + 1]. If Q > q, then q + 1 - Q >= 1/|d|, while half the
//    spacing of the doubles-extended just below q + 1 is at most
//    (q + 1)·2^-64 < 1/|d|, because (q + 1)·|d| <= |b| + |d| < 2^64. So
//    fl(Q) < q + 1, and rounding is symmetric in the sign.
// 2. |b| < 2^31·|d| gives |trunc(b / d)| < 2^31: the low 32 bits are the
//    quotient itself.
// 3. The two bounds in their order are the clamp to [1, Lmax] with
//    Lmax = max(1, MaxLots): a count of 1 or more is cut to MaxLots (or
//    raised back to 1 when MaxLots < 1); a count below 1 ends at 1 either
//    way.
// 4. With D = |d| and x = b (d > 0) or -b (d < 0), trunc(b / d) = trunc(x / D),
//    and clamp(trunc(x / D), 1, Lmax) = floor(clamp(x, D, Lmax·D) / D):
//    below D both sides are 1, from Lmax·D on both are Lmax, and in between
//    the quotient is positive, so truncation is the floor.
//    Where Lmax·D passes 2^62, High is held at 2^62 instead: balances
//    stay within 2^53, so the clamp at High never acts, and the items below
//    hold with High for Lmax·D.
// 5. floor(y / D) for 0 <= y <= High (<= 2^62): y itself for D = 1. For
//    D >= 2 let m = ceil(2^(64+l) / D) and e = m·D - 2^(64+l), 0 <= e < D.
//    For y = qD + r,
//      y·m / 2^(64+l) = q + (r + y·e / 2^(64+l)) / D,
//    so floor(y·m / 2^(64+l)) = q whenever y·e < 2^(64+l). That holds for
//    every y in range
//    - with l = 0 when High·D <= 2^64 (y·e < High·D); then m <= 2^63
//      and q is the high word of the 128-bit product y·m;
//    - with 2^l < D <= 2^(l+1) otherwise (y·e < 2^63·D <= 2^(64+l)); then
//      m < 2^64 (m = 2^63 for a power of two, and 2^(64+l) / D <= 2^64 - 2^33
//      otherwise), and q is that high word shifted right by l.

#include <algorithm>
#include <cstdint>

#include "simulation/Int128.h"

namespace quorvan {

// How the clamped balance becomes the quotient (item 5 above).
enum class TQuotient { kItself, kHighWord, kShiftedHighWord };

struct TLotDivision {
  std::uint64_t Magnitude = 1;   // D = |divisor|
  bool Negative = false;         // the divisor is below zero
  TQuotient Quotient = TQuotient::kItself;
  std::uint64_t Multiplier = 0;  // m, for D >= 2
  unsigned Shift = 0;            // l, for D >= 2
  std::int64_t Low = 1;          // D
  std::int64_t High = 1;         // Lmax·D, at most 2^62

  // `divisor` must not be 0, and |divisor| < 2^56.
  static TLotDivision For(std::int64_t divisor, std::int32_t maxLots) {
    TLotDivision division;
    division.Negative = divisor < 0;
    division.Magnitude = static_cast<std::uint64_t>(division.Negative ? -divisor : divisor);
    const std::uint64_t lotBound = maxLots < 1 ? 1 : static_cast<std::uint64_t>(maxLots);
    division.Low = static_cast<std::int64_t>(division.Magnitude);
    constexpr TUint128 kHighest = static_cast<TUint128>(1) << 62U;
    division.High = static_cast<std::int64_t>(std::min(static_cast<TUint128>(lotBound) * division.Magnitude, kHighest));
    if (division.Magnitude == 1) return division;
    const TUint128 highTimesDivisor = static_cast<TUint128>(division.High) * division.Magnitude;
    if (highTimesDivisor <= static_cast<TUint128>(1) << 64U) {
      division.Quotient = TQuotient::kHighWord;
    } else {
      division.Quotient = TQuotient::kShiftedHighWord;
      while ((std::uint64_t{2} << division.Shift) < division.Magnitude) ++division.Shift;
    }
    const TUint128 scale = static_cast<TUint128>(1) << (64U + division.Shift);
    division.Multiplier = static_cast<std::uint64_t>((scale + division.Magnitude - 1U) / division.Magnitude);
    return division;
  }

  // The lot count for `balance`, in the range described above.
  template <bool kNegative, TQuotient kQuotient>
  [[nodiscard]] std::int64_t Lots(std::int64_t balance) const {
    const std::int64_t x = kNegative ? -balance : balance;
    // Both bounds compared with x itself, which keeps the chain from one
    // balance to the next short.
    const std::int64_t atLeastLow = x < Low ? Low : x;
    const std::int64_t clamped = x > High ? High : atLeastLow;
    if constexpr (kQuotient == TQuotient::kItself) {
      return clamped;
    } else {
      const auto high =
          static_cast<std::uint64_t>((static_cast<TUint128>(static_cast<std::uint64_t>(clamped)) * Multiplier) >> 64U);
      if constexpr (kQuotient == TQuotient::kHighWord) return static_cast<std::int64_t>(high);
      return static_cast<std::int64_t>(high >> Shift);
    }
  }
};

}  // namespace quorvan
