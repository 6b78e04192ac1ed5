#include "simulation/ListLanes.h"

#include "simulation/TargetFeatures.h"

#if QUORVAN_USE_AVX2 || QUORVAN_USE_AVX512
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "simulation/RandomJump.h"
#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

// Why the lanes give the integer trades' balances, trade for trade, and the
// draws TTradeListOutcomes gives, draw for draw.
// - Draws. The runs take the generator's draws one after another, each
//   run's first trade starting a block, and a run that plays all its
//   NumTrades trades takes DrawsOf(NumTrades) = D draws. Lane k starts at
//   the state k × D draws after the group's first (the jump of D draws, as
//   TTradeOutcomes's lanes jump), so where runs 0 .. k − 1 play all their
//   trades, lane k draws exactly what run k draws one run at a time. Every
//   lane is at the same trade of its run, so the trades that start a block
//   are the same in all of them: such a trade steps the lane's state once
//   (s' = K·s + 1) and takes entry ((s' >> 32) & (2^31 − 1)) mod n, the
//   other trades take the entry after the last one, wrapping at n.
// - Remainder. x mod n by TListRemainder: r0 = x − q0·n with 0 <= r0 < 2n;
//   in 64 bits r0 − n wraps above r0 when r0 < n and is r0 − n < r0
//   otherwise, so min(r0, r0 − n) unsigned is x mod n. The next entry after
//   e < n is e + 1 wrapped at n: min(e + 1, e + 1 − n) unsigned by the same
//   argument, 0 for e + 1 = n.
// - Balance. One lot a trade: the balance adds the entry times the amount
//   factor. CanPlay asks for the whole run in the integer trades' proven
//   range from the deposit: every balance and peak stays within 2^53 and
//   |MaxDrawdown| times any of them below 2^63, so the int64 sums are the
//   general rules' doubles (IntegerTrades.cpp).
// - Ruin. The integer trades ruin a run after trade j when
//   100 × (p_j − b_j) > MaxDrawdown × p_j (peak rule) or b_j < RuinBelow
//   (deposit rule). Over a block of trades, with D the largest drop p_j − b_j
//   and L the lowest b_j after any of them: no trade of the block ruins under
//   the peak rule when 100 × D <= MaxDrawdown × p, with p the peak before
//   the block for MaxDrawdown >= 0 and the block's last peak otherwise
//   (peaks only rise, so MaxDrawdown × p_j >= MaxDrawdown × p), and none
//   under the deposit rule when L >= RuinBelow. Both sides are exact in 64
//   bits (100 × D <= 100 × 2^54 < 2^61). A lane whose block fails the test
//   plays that block again by the integer trades, from the draws and the
//   balance it started the block with, which find the ruin if there is one;
//   the lanes after the first one ruined count for nothing. Lanes of
//   proportional lots take the exact test after every trade instead (its
//   products within 2^63 by the same range), so that only a lane that is
//   ruined plays its block again: the two multiplies are off the chain from
//   one trade to the next, which bounds those lanes, and with a small limit
//   the block test would send most blocks to be played again.
// - Lot count. Proportional lots by a divisor D >= 1 are
//   clamp(floor(b / D), 1, Lmax) (TLotDivision, item 4, D > 0). CanPlay asks
//   for every balance within 2^50, so b converts to a double exactly, B =
//   b + 1/2 is exact, and floor(fl(B · fl(1/D))) = floor(b / D) by the
//   argument in RunLanes.cpp; the clamp in doubles and the conversion back
//   are exact on whole numbers. The trade's amount lots × factor × entry is
//   within 2^53 (the phase is Usable), so the 64-bit products are exact.
// - Lots under AVX2. AVX2 has no 64-bit multiply or conversion, so its
//   lanes of proportional lots take the integer trades' arithmetic in
//   doubles, with every balance within 2^45 (Fits): as in RunLanes.cpp a
//   lane holds B = b + 1/2 and P = p + 1/2, exact, and B >= X exactly when
//   b >= X for a whole number X (the switch, and RuinBelow under the
//   deposit rule, each moved into [−2^52, 2^52] first, which no balance
//   within 2^45 tells apart). The lot count floor(fl(B · fl(1/D))) is
//   floor(b / D) as above. The trade's amount lots × factor × entry is a
//   whole number within 2^45; where the entry is not 0, |lots × factor| is
//   at most that, so fl(lots × factor) is exact, and fma(lots × factor,
//   entry, B) rounds the exact half-integer B + amount (within 2^46) once,
//   to itself; an entry of 0 leaves B as it is. P − B = p − b and P − 1/2 =
//   p are exact; the peak rule's test 100 × (p − b) > MaxDrawdown × p is
//   fl(MaxDrawdown × p + fl(−100 × (p − b))) < 0 fused: −100 × (p − b) is
//   exact (below 2^53), the sum is rounded once, and rounding keeps the
//   sign of a whole number. The lanes convert b and p to and from int64 by
//   the bits of 1.5 × 2^52, exact within 2^51, at a block's ends.
// - Switch. Before trade t a run of a mode that switches is in the switched
//   lots exactly when its peak so far is at or above Switch (the argument
//   in RunLanes.cpp holds for any amounts), so each lane picks 1/D and the
//   factor of its lots from its peak before each trade.
// - Records. With the runs' records kept, each lane also keeps the largest
//   drawdown share fl(fl(p − b) ÷ p) over its trades where p > 0, 0 where
//   not, as the general rules do: p and b are whole numbers within 2^53, so
//   p converts exactly and the int64 drop p − b converts to the double the
//   rules' subtraction of the two doubles gives (both the exact difference
//   rounded once); one division rounds the quotient once. Every share is a
//   number at or above +0, no NaN, so their largest is the same in any
//   order. AVX2 converts by adding the bits of 1.5 × 2^52, exact within
//   2^51, so it keeps records only where every balance is within 2^50 (then
//   every drop is within 2^51). A trade loses when its amount is below
//   zero, exactly when its entry is (the lots and the amount factor are at
//   least one): the lane counts the losses in a row and the most of them.
//   A lane's trades after its first ruin in a block count for nothing here
//   too: its block is played again by the integer trades from the share
//   and the streaks it started the block with.
// - Balances. Where the balance after each trade of a run is wanted, the
//   lanes store b + 1/2 for each trade (TLaneBalances), exact for every
//   balance within 2^50 (KeepsBalances): AVX-512 converts b exactly below
//   2^53, AVX2 by the bits of 1.5 × 2^52 below 2^51, and the lots under
//   AVX2 hold B = b + 1/2 already. A lane's balances are the integer
//   trades' at every trade, after a ruin in its block too, so those up to
//   the run's last trade need no replay.
constexpr std::size_t kLanes = TRunGroup::kMaxRuns;
constexpr double kTwoPow45 = 35184372088832.0;
constexpr double kTwoPow50 = 1125899906842624.0;
constexpr std::uint64_t kDrawBits = 0x7FFFFFFFU;

struct alignas(64) TListLaneState {
  // The generator's state after the lane's last draw.
  std::array<std::uint64_t, kLanes> Draw{};
  // The entry of the lane's last trade.
  std::array<std::uint64_t, kLanes> Entry{};
  std::array<std::int64_t, kLanes> Balance{};
  std::array<std::int64_t, kLanes> Peak{};
  // Where the lanes stood before the block: the state, entry, balance and
  // peak above, for the lanes that play it again.
  std::array<std::uint64_t, kLanes> StartDraw{};
  std::array<std::uint64_t, kLanes> StartEntry{};
  std::array<std::int64_t, kLanes> StartBalance{};
  std::array<std::int64_t, kLanes> StartPeak{};
  // With the runs' records: the largest drawdown share so far, the losses
  // in a row up to the last trade and the most of them, and the same before
  // the block.
  std::array<double, kLanes> Share{};
  std::array<std::int64_t, kLanes> Streak{};
  std::array<std::int64_t, kLanes> Longest{};
  std::array<double, kLanes> StartShare{};
  std::array<std::int64_t, kLanes> StartStreak{};
  std::array<std::int64_t, kLanes> StartLongest{};
};

// How a mode's lanes trade: one lot, proportional lots, or proportional lots
// that switch.
enum class TLaneLots { kOne, kProportional, kSwitching };

struct TListConstants {
  const std::int64_t* Amounts;
  TListRemainder Remainder;
  std::uint64_t Block;
  // The block test for the ruin (see the top): under the peak rule,
  // 100 × D > MaxDrawdown × p; under the deposit rule, L < RuinBelow.
  bool PeakRule;
  std::int64_t MaxDrawdown;
  std::int64_t RuinBelow;
  // Proportional lots (see Lot count at the top): 1/D and the amount factor
  // of the first lots and of the switched ones, the lot bound max(1,
  // MaxLots), and the switch balance.
  double FirstInverse = 1.0;
  std::int64_t FirstFactor = 1;
  double SwitchedInverse = 1.0;
  std::int64_t SwitchedFactor = 1;
  double LotBound = 1.0;
  std::int64_t SwitchAt = 0;
};

// Whether the lanes play under these instructions: AVX2 or AVX-512. The
// same lanes in plain C++ (tried) were slower than one run at a time from
// the draws filled ahead, and runs under SSE2 are played so.
constexpr bool LanesRunOn(TInstructionSet instructions) {
  switch (instructions) {
    case TInstructionSet::kSse2:
      return false;
    case TInstructionSet::kAvx2:
      return QUORVAN_USE_AVX2 != 0;
    case TInstructionSet::kAvx512:
      break;
  }
  return QUORVAN_USE_AVX512 != 0;
}

#if QUORVAN_USE_AVX2 || QUORVAN_USE_AVX512

// The entries a block's trades take, then their amounts, trade by trade and
// lane by lane.
struct alignas(64) TBlockEntries {
  std::array<std::array<std::uint64_t, kLanes>, TListLanes::kBlockTrades> Entries;
  std::array<std::array<std::int64_t, kLanes>, TListLanes::kBlockTrades> Amounts;
};

// The amounts of the entries of a block's first `lanes` lanes, one load
// each: faster than the vector gathers, whose throughput bounds the lanes
// otherwise, and kept out of the vector code, where the compiler would
// build vectors of them a lane at a time.
template <std::size_t kCount>
__attribute__((noinline)) void LookUpAmounts(TBlockEntries& block, const std::int64_t* amounts, std::int32_t count) {
  for (std::size_t t = 0; t < static_cast<std::size_t>(count); ++t) {
#pragma GCC unroll 16
    for (std::size_t k = 0; k < kCount; ++k) block.Amounts[t][k] = amounts[block.Entries[t][k]];
  }
}

#endif

#if QUORVAN_USE_AVX2

// The block in registers of four lanes (see the AVX-512 loop below, whose
// arithmetic this is): AVX2 has no 64-bit multiply, minimum or maximum, so
// - the step s·K modulo 2^64 is lo(s)·lo(K) + ((hi(s)·lo(K) + lo(s)·hi(K))
//   << 32), the three 32 × 32 bit products of the full one that reach its
//   low 64 bits;
// - r0 − n and e + 1 − n lie within (−2^31, 2^31), so their sign says
//   whether to add n back, as in TListRemainder's argument;
// - a maximum or minimum of two balances is a signed comparison and a
//   blend, exact for any 64-bit values;
// - the ruin test's products are taken lane by lane in 64-bit integers.
// a − n, plus n where that is below zero, for −2^31 < a − n < 2^31.
__attribute__((target("avx2"), always_inline)) inline __m256i Wrapped(__m256i a, __m256i size) {
  const __m256i less = _mm256_sub_epi64(a, size);
  return _mm256_add_epi64(less, _mm256_and_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), less), size));
}

// The list draws' constants in AVX2 lanes: the generator's step multiplier
// in 32-bit halves, its increment, and the remainder by the list's length.
struct TAvx2ListDraws {
  __m256i MultiplierLow;
  __m256i MultiplierHigh;
  __m256i One;
  __m256i DrawBits;
  __m256i Reciprocal;
  __m256i Size;
};

__attribute__((target("avx2"), always_inline)) inline TAvx2ListDraws Avx2ListDraws(const TListConstants& c) {
  return {_mm256_set1_epi64x(static_cast<long long>(TTradeRandom::kStepMultiplier & 0xFFFFFFFFU)),
          _mm256_set1_epi64x(static_cast<long long>(TTradeRandom::kStepMultiplier >> 32U)),
          _mm256_set1_epi64x(1),
          _mm256_set1_epi64x(static_cast<long long>(kDrawBits)),
          _mm256_set1_epi64x(static_cast<long long>(c.Remainder.Reciprocal)),
          _mm256_set1_epi64x(static_cast<long long>(c.Remainder.Size))};
}

// Steps each lane's generator once and gives the entry its draw picks.
__attribute__((target("avx2"), always_inline)) inline __m256i NextEntryAvx2(__m256i& draw, const TAvx2ListDraws& d) {
  const __m256i high = _mm256_srli_epi64(draw, 32);
  const __m256i cross =
      _mm256_add_epi64(_mm256_mul_epu32(high, d.MultiplierLow), _mm256_mul_epu32(draw, d.MultiplierHigh));
  draw =
      _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(draw, d.MultiplierLow), _mm256_slli_epi64(cross, 32)), d.One);
  const __m256i x = _mm256_and_si256(_mm256_srli_epi64(draw, 32), d.DrawBits);
  const __m256i quotient = _mm256_srli_epi64(_mm256_mul_epu32(x, d.Reciprocal), 32);
  return Wrapped(_mm256_sub_epi64(x, _mm256_mul_epu32(quotient, d.Size)), d.Size);
}

// A whole number x with |x| < 2^51 as a double: the bits of 1.5 × 2^52 plus x
// are the double 1.5 × 2^52 + x (its last bit is worth one, and the
// mantissa 2^51 + x stays within [0, 2^52)), less 1.5 × 2^52 exactly.
__attribute__((target("avx2"), always_inline)) inline __m256d WholeAsDouble(__m256i x) {
  const __m256i magic = _mm256_set1_epi64x(0x4338000000000000LL);
  return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(x, magic)), _mm256_castsi256_pd(magic));
}

template <std::size_t kRegisters, bool kRecords, bool kPeakRule>
__attribute__((target("avx2"))) unsigned PlayBlockAvx2(TListLaneState& l, const TListConstants& c, std::uint64_t place,
                                                       std::int32_t count, double* balances) {
  __m256i draw[kRegisters];
  __m256i entry[kRegisters];
  __m256i balance[kRegisters];
  __m256i peak[kRegisters];
  __m256i drop[kRegisters];
  __m256i lowest[kRegisters];
  __m256d share[kRegisters];
  __m256i streak[kRegisters];
  __m256i longest[kRegisters];
  const auto at = [](auto& lanes, std::size_t r) { return reinterpret_cast<__m256i*>(&lanes[4 * r]); };
#pragma GCC unroll 4
  for (std::size_t r = 0; r < kRegisters; ++r) {
    draw[r] = _mm256_load_si256(at(l.Draw, r));
    entry[r] = _mm256_load_si256(at(l.Entry, r));
    balance[r] = _mm256_load_si256(at(l.Balance, r));
    peak[r] = _mm256_load_si256(at(l.Peak, r));
    drop[r] = _mm256_setzero_si256();
    lowest[r] = _mm256_set1_epi64x(std::numeric_limits<std::int64_t>::max());
    _mm256_store_si256(at(l.StartDraw, r), draw[r]);
    _mm256_store_si256(at(l.StartEntry, r), entry[r]);
    _mm256_store_si256(at(l.StartBalance, r), balance[r]);
    _mm256_store_si256(at(l.StartPeak, r), peak[r]);
    if constexpr (kRecords) {
      share[r] = _mm256_load_pd(&l.Share[4 * r]);
      streak[r] = _mm256_load_si256(at(l.Streak, r));
      longest[r] = _mm256_load_si256(at(l.Longest, r));
      _mm256_store_pd(&l.StartShare[4 * r], share[r]);
      _mm256_store_si256(at(l.StartStreak, r), streak[r]);
      _mm256_store_si256(at(l.StartLongest, r), longest[r]);
    }
  }
  const TAvx2ListDraws draws = Avx2ListDraws(c);
  const __m256i one = draws.One;
  const __m256i size = draws.Size;
  TBlockEntries block;
  for (std::int32_t t = 0; t < count; ++t) {
    if (place == 0) {
#pragma GCC unroll 4
      for (std::size_t r = 0; r < kRegisters; ++r) {
        entry[r] = NextEntryAvx2(draw[r], draws);
      }
    } else {
#pragma GCC unroll 4
      for (std::size_t r = 0; r < kRegisters; ++r) entry[r] = Wrapped(_mm256_add_epi64(entry[r], one), size);
    }
    place = place + 1 == c.Block ? 0 : place + 1;
#pragma GCC unroll 4
    for (std::size_t r = 0; r < kRegisters; ++r) {
      _mm256_store_si256(at(block.Entries[static_cast<std::size_t>(t)], r), entry[r]);
    }
  }
  LookUpAmounts<4 * kRegisters>(block, c.Amounts, count);
  for (std::int32_t t = 0; t < count; ++t) {
#pragma GCC unroll 4
    for (std::size_t r = 0; r < kRegisters; ++r) {
      const __m256i amount = _mm256_load_si256(at(block.Amounts[static_cast<std::size_t>(t)], r));
      balance[r] = _mm256_add_epi64(balance[r], amount);
      peak[r] = _mm256_blendv_epi8(peak[r], balance[r], _mm256_cmpgt_epi64(balance[r], peak[r]));
      const __m256i below = _mm256_sub_epi64(peak[r], balance[r]);
      // Only what the rule's test below takes: sixteen registers hold no
      // more.
      if constexpr (kPeakRule) {
        drop[r] = _mm256_blendv_epi8(drop[r], below, _mm256_cmpgt_epi64(below, drop[r]));
      } else {
        lowest[r] = _mm256_blendv_epi8(lowest[r], balance[r], _mm256_cmpgt_epi64(lowest[r], balance[r]));
      }
      if constexpr (kRecords) {
        // Peaks and drops within 2^51 here (see Records at the top); a peak
        // not above zero divides by one and counts 0.
        const __m256d positive = _mm256_castsi256_pd(_mm256_cmpgt_epi64(peak[r], _mm256_setzero_si256()));
        const __m256d divisor = _mm256_blendv_pd(_mm256_set1_pd(1.0), WholeAsDouble(peak[r]), positive);
        const __m256d now = _mm256_and_pd(_mm256_div_pd(WholeAsDouble(below), divisor), positive);
        share[r] = _mm256_max_pd(now, share[r]);
        const __m256i lost = _mm256_cmpgt_epi64(_mm256_setzero_si256(), amount);
        streak[r] = _mm256_and_si256(_mm256_add_epi64(streak[r], one), lost);
        longest[r] = _mm256_blendv_epi8(longest[r], streak[r], _mm256_cmpgt_epi64(streak[r], longest[r]));
        if (balances != nullptr) {
          _mm256_storeu_pd(balances + static_cast<std::size_t>(t) * kLanes + 4 * r,
                           _mm256_add_pd(WholeAsDouble(balance[r]), _mm256_set1_pd(0.5)));
        }
      }
    }
  }
  alignas(32) std::array<std::int64_t, kLanes> drops;
  alignas(32) std::array<std::int64_t, kLanes> lows;
#pragma GCC unroll 4
  for (std::size_t r = 0; r < kRegisters; ++r) {
    _mm256_store_si256(at(l.Draw, r), draw[r]);
    _mm256_store_si256(at(l.Entry, r), entry[r]);
    _mm256_store_si256(at(l.Balance, r), balance[r]);
    _mm256_store_si256(at(l.Peak, r), peak[r]);
    _mm256_store_si256(at(drops, r), drop[r]);
    _mm256_store_si256(at(lows, r), lowest[r]);
    if constexpr (kRecords) {
      _mm256_store_pd(&l.Share[4 * r], share[r]);
      _mm256_store_si256(at(l.Streak, r), streak[r]);
      _mm256_store_si256(at(l.Longest, r), longest[r]);
    }
  }
  unsigned mayRuin = 0;
  for (std::size_t k = 0; k < 4 * kRegisters; ++k) {
    const std::int64_t reference = c.MaxDrawdown >= 0 ? l.StartPeak[k] : l.Peak[k];
    const bool test = kPeakRule ? 100 * drops[k] > c.MaxDrawdown * reference : lows[k] < c.RuinBelow;
    mayRuin |= static_cast<unsigned>(test) << k;
  }
  return mayRuin;
}

// A whole number |x| < 2^51 held in a double, as an int64: the reverse of
// WholeAsDouble.
__attribute__((target("avx2"), always_inline)) inline __m256i DoubleAsWhole(__m256d x) {
  const __m256d magic = _mm256_castsi256_pd(_mm256_set1_epi64x(0x4338000000000000LL));
  return _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(x, magic)), _mm256_castpd_si256(magic));
}

// A whole number as a double, moved into [−2^52, 2^52] first: exact there,
// and a balance within 2^45 compares with it as with the number itself.
double ClampedToDouble(std::int64_t x) {
  constexpr std::int64_t kBound = std::int64_t{1} << 52;
  return static_cast<double>(std::clamp(x, -kBound, kBound));
}

// The block of proportional lots in registers of four lanes, in doubles (see
// Lots under AVX2 at the top): the lanes hold B = b + 1/2 and P = p + 1/2,
// and the amounts looked up are the entries as doubles, by their bits.
template <std::size_t kRegisters, bool kSwitches, bool kRecords>
__attribute__((target("avx2,fma"))) unsigned PlayLotsBlockAvx2(TListLaneState& l, const TListConstants& c,
                                                               std::uint64_t place, std::int32_t count,
                                                               double* balances) {
  __m256i draw[kRegisters];
  __m256i entry[kRegisters];
  __m256d balance[kRegisters];
  __m256d peak[kRegisters];
  __m256d ruined[kRegisters];
  __m256d share[kRegisters];
  __m256i streak[kRegisters];
  __m256i longest[kRegisters];
  const auto at = [](auto& lanes, std::size_t r) { return reinterpret_cast<__m256i*>(&lanes[4 * r]); };
  const __m256d half = _mm256_set1_pd(0.5);
#pragma GCC unroll 4
  for (std::size_t r = 0; r < kRegisters; ++r) {
    draw[r] = _mm256_load_si256(at(l.Draw, r));
    entry[r] = _mm256_load_si256(at(l.Entry, r));
    const __m256i whole = _mm256_load_si256(at(l.Balance, r));
    const __m256i wholePeak = _mm256_load_si256(at(l.Peak, r));
    balance[r] = _mm256_add_pd(WholeAsDouble(whole), half);
    peak[r] = _mm256_add_pd(WholeAsDouble(wholePeak), half);
    ruined[r] = _mm256_setzero_pd();
    _mm256_store_si256(at(l.StartDraw, r), draw[r]);
    _mm256_store_si256(at(l.StartEntry, r), entry[r]);
    _mm256_store_si256(at(l.StartBalance, r), whole);
    _mm256_store_si256(at(l.StartPeak, r), wholePeak);
    if constexpr (kRecords) {
      share[r] = _mm256_load_pd(&l.Share[4 * r]);
      streak[r] = _mm256_load_si256(at(l.Streak, r));
      longest[r] = _mm256_load_si256(at(l.Longest, r));
      _mm256_store_pd(&l.StartShare[4 * r], share[r]);
      _mm256_store_si256(at(l.StartStreak, r), streak[r]);
      _mm256_store_si256(at(l.StartLongest, r), longest[r]);
    }
  }
  const TAvx2ListDraws draws = Avx2ListDraws(c);
  const __m256i one = draws.One;
  const __m256i size = draws.Size;
  TBlockEntries block;
  for (std::int32_t t = 0; t < count; ++t) {
    if (place == 0) {
#pragma GCC unroll 4
      for (std::size_t r = 0; r < kRegisters; ++r) {
        entry[r] = NextEntryAvx2(draw[r], draws);
      }
    } else {
#pragma GCC unroll 4
      for (std::size_t r = 0; r < kRegisters; ++r) entry[r] = Wrapped(_mm256_add_epi64(entry[r], one), size);
    }
    place = place + 1 == c.Block ? 0 : place + 1;
#pragma GCC unroll 4
    for (std::size_t r = 0; r < kRegisters; ++r) {
      _mm256_store_si256(at(block.Entries[static_cast<std::size_t>(t)], r), entry[r]);
    }
  }
  LookUpAmounts<4 * kRegisters>(block, c.Amounts, count);
  const __m256d oneLot = _mm256_set1_pd(1.0);
  const __m256d lotBound = _mm256_set1_pd(c.LotBound);
  const __m256d firstInverse = _mm256_set1_pd(c.FirstInverse);
  const __m256d switchedInverse = _mm256_set1_pd(c.SwitchedInverse);
  const __m256d firstFactor = _mm256_set1_pd(static_cast<double>(c.FirstFactor));
  const __m256d switchedFactor = _mm256_set1_pd(static_cast<double>(c.SwitchedFactor));
  const __m256d switchAt = _mm256_set1_pd(ClampedToDouble(c.SwitchAt));
  const __m256d minusHundred = _mm256_set1_pd(-100.0);
  const __m256d maxDrawdown = _mm256_set1_pd(static_cast<double>(c.MaxDrawdown));
  const __m256d ruinBelow = _mm256_set1_pd(ClampedToDouble(c.RuinBelow));
  for (std::int32_t t = 0; t < count; ++t) {
#pragma GCC unroll 4
    for (std::size_t r = 0; r < kRegisters; ++r) {
      const __m256d amount =
          _mm256_load_pd(reinterpret_cast<const double*>(&block.Amounts[static_cast<std::size_t>(t)][4 * r]));
      __m256d inverse = firstInverse;
      __m256d factor = firstFactor;
      if constexpr (kSwitches) {
        const __m256d switched = _mm256_cmp_pd(peak[r], switchAt, _CMP_GE_OQ);
        inverse = _mm256_blendv_pd(firstInverse, switchedInverse, switched);
        factor = _mm256_blendv_pd(firstFactor, switchedFactor, switched);
      }
      const __m256d quotient = _mm256_floor_pd(_mm256_mul_pd(balance[r], inverse));
      const __m256d lots = _mm256_min_pd(_mm256_max_pd(quotient, oneLot), lotBound);
      balance[r] = _mm256_fmadd_pd(_mm256_mul_pd(lots, factor), amount, balance[r]);
      peak[r] = _mm256_max_pd(balance[r], peak[r]);
      const __m256d below = _mm256_sub_pd(peak[r], balance[r]);
      const __m256d now = c.PeakRule ? _mm256_cmp_pd(_mm256_fmadd_pd(maxDrawdown, _mm256_sub_pd(peak[r], half),
                                                                     _mm256_mul_pd(minusHundred, below)),
                                                     _mm256_setzero_pd(), _CMP_LT_OQ)
                                     : _mm256_cmp_pd(balance[r], ruinBelow, _CMP_LT_OQ);
      ruined[r] = _mm256_or_pd(ruined[r], now);
      if constexpr (kRecords) {
        const __m256d held = _mm256_sub_pd(peak[r], half);
        const __m256d positive = _mm256_cmp_pd(held, _mm256_setzero_pd(), _CMP_GT_OQ);
        const __m256d divisor = _mm256_blendv_pd(oneLot, held, positive);
        share[r] = _mm256_max_pd(_mm256_and_pd(_mm256_div_pd(below, divisor), positive), share[r]);
        const __m256i lost = _mm256_castpd_si256(_mm256_cmp_pd(amount, _mm256_setzero_pd(), _CMP_LT_OQ));
        streak[r] = _mm256_and_si256(_mm256_add_epi64(streak[r], one), lost);
        longest[r] = _mm256_blendv_epi8(longest[r], streak[r], _mm256_cmpgt_epi64(streak[r], longest[r]));
        if (balances != nullptr) _mm256_storeu_pd(balances + static_cast<std::size_t>(t) * kLanes + 4 * r, balance[r]);
      }
    }
  }
  unsigned mayRuin = 0;
#pragma GCC unroll 4
  for (std::size_t r = 0; r < kRegisters; ++r) {
    _mm256_store_si256(at(l.Draw, r), draw[r]);
    _mm256_store_si256(at(l.Entry, r), entry[r]);
    _mm256_store_si256(at(l.Balance, r), DoubleAsWhole(_mm256_sub_pd(balance[r], half)));
    _mm256_store_si256(at(l.Peak, r), DoubleAsWhole(_mm256_sub_pd(peak[r], half)));
    if constexpr (kRecords) {
      _mm256_store_pd(&l.Share[4 * r], share[r]);
      _mm256_store_si256(at(l.Streak, r), streak[r]);
      _mm256_store_si256(at(l.Longest, r), longest[r]);
    }
    mayRuin |= static_cast<unsigned>(_mm256_movemask_pd(ruined[r])) << (4 * r);
  }
  return mayRuin;
}

template <bool kSwitches, bool kRecords>
unsigned PlayLotsBlockAvx2Of(std::size_t lanes, TListLaneState& l, const TListConstants& c, std::uint64_t place,
                             std::int32_t count, double* balances) {
  switch ((lanes + 3) / 4) {
    case 1: return PlayLotsBlockAvx2<1, kSwitches, kRecords>(l, c, place, count, balances);
    case 2: return PlayLotsBlockAvx2<2, kSwitches, kRecords>(l, c, place, count, balances);
    case 3: return PlayLotsBlockAvx2<3, kSwitches, kRecords>(l, c, place, count, balances);
    default: break;
  }
  return PlayLotsBlockAvx2<4, kSwitches, kRecords>(l, c, place, count, balances);
}

template <bool kRecords, bool kPeakRule>
unsigned PlayBlockAvx2Under(std::size_t lanes, TListLaneState& l, const TListConstants& c, std::uint64_t place,
                            std::int32_t count, double* balances) {
  switch ((lanes + 3) / 4) {
    case 1: return PlayBlockAvx2<1, kRecords, kPeakRule>(l, c, place, count, balances);
    case 2: return PlayBlockAvx2<2, kRecords, kPeakRule>(l, c, place, count, balances);
    case 3: return PlayBlockAvx2<3, kRecords, kPeakRule>(l, c, place, count, balances);
    default: break;
  }
  return PlayBlockAvx2<4, kRecords, kPeakRule>(l, c, place, count, balances);
}

template <bool kRecords>
unsigned PlayBlockAvx2Keeping(std::size_t lanes, TListLaneState& l, const TListConstants& c, std::uint64_t place,
                              std::int32_t count, double* balances) {
  return c.PeakRule ? PlayBlockAvx2Under<kRecords, true>(lanes, l, c, place, count, balances)
                    : PlayBlockAvx2Under<kRecords, false>(lanes, l, c, place, count, balances);
}

unsigned PlayBlockAvx2Of(bool records, std::size_t lanes, TLaneLots lots, TListLaneState& l, const TListConstants& c,
                         std::uint64_t place, std::int32_t count, double* balances) {
  switch (lots) {
    case TLaneLots::kOne:
      return records ? PlayBlockAvx2Keeping<true>(lanes, l, c, place, count, balances)
                     : PlayBlockAvx2Keeping<false>(lanes, l, c, place, count, balances);
    case TLaneLots::kProportional:
      return records ? PlayLotsBlockAvx2Of<false, true>(lanes, l, c, place, count, balances)
                     : PlayLotsBlockAvx2Of<false, false>(lanes, l, c, place, count, balances);
    case TLaneLots::kSwitching: break;
  }
  return records ? PlayLotsBlockAvx2Of<true, true>(lanes, l, c, place, count, balances)
                 : PlayLotsBlockAvx2Of<true, false>(lanes, l, c, place, count, balances);
}

#endif  // QUORVAN_USE_AVX2

#if QUORVAN_USE_AVX512

// The block of the first 8 × kRegisters lanes, `place` its first trade's
// place in its block of the list; returns the mask of the lanes that may be
// ruined in it.
template <std::size_t kRegisters, bool kProportional, bool kSwitches, bool kRecords>
__attribute__((target("avx512f,avx512dq"))) unsigned PlayBlockAvx512(TListLaneState& l, const TListConstants& c,
                                                                     std::uint64_t place, std::int32_t count,
                                                                     double* balances) {
  __m512i draw[kRegisters];
  __m512i entry[kRegisters];
  __m512i balance[kRegisters];
  __m512i peak[kRegisters];
  __m512i drop[kRegisters];
  __m512i lowest[kRegisters];
  __m512d share[kRegisters];
  __m512i streak[kRegisters];
  __m512i longest[kRegisters];
#pragma GCC unroll 2
  for (std::size_t r = 0; r < kRegisters; ++r) {
    draw[r] = _mm512_load_si512(&l.Draw[8 * r]);
    entry[r] = _mm512_load_si512(&l.Entry[8 * r]);
    balance[r] = _mm512_load_si512(&l.Balance[8 * r]);
    peak[r] = _mm512_load_si512(&l.Peak[8 * r]);
    drop[r] = _mm512_setzero_si512();
    lowest[r] = _mm512_set1_epi64(std::numeric_limits<std::int64_t>::max());
    _mm512_store_si512(&l.StartDraw[8 * r], draw[r]);
    _mm512_store_si512(&l.StartEntry[8 * r], entry[r]);
    _mm512_store_si512(&l.StartBalance[8 * r], balance[r]);
    _mm512_store_si512(&l.StartPeak[8 * r], peak[r]);
    if constexpr (kRecords) {
      share[r] = _mm512_load_pd(&l.Share[8 * r]);
      streak[r] = _mm512_load_si512(&l.Streak[8 * r]);
      longest[r] = _mm512_load_si512(&l.Longest[8 * r]);
      _mm512_store_pd(&l.StartShare[8 * r], share[r]);
      _mm512_store_si512(&l.StartStreak[8 * r], streak[r]);
      _mm512_store_si512(&l.StartLongest[8 * r], longest[r]);
    }
  }
  const __m512i multiplier = _mm512_set1_epi64(static_cast<long long>(TTradeRandom::kStepMultiplier));
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i drawBits = _mm512_set1_epi64(static_cast<long long>(kDrawBits));
  const __m512i reciprocal = _mm512_set1_epi64(static_cast<long long>(c.Remainder.Reciprocal));
  const __m512i size = _mm512_set1_epi64(static_cast<long long>(c.Remainder.Size));
  TBlockEntries block;
  // GCC 12's unmasked forms of these start from an undefined register it
  // then warns of; the forms masked on every lane do not.
  constexpr __mmask8 kAll = 0xFF;
  for (std::int32_t t = 0; t < count; ++t) {
    if (place == 0) {
#pragma GCC unroll 2
      for (std::size_t r = 0; r < kRegisters; ++r) {
        draw[r] = _mm512_add_epi64(_mm512_mullo_epi64(draw[r], multiplier), one);
        const __m512i x = _mm512_and_si512(_mm512_maskz_srli_epi64(kAll, draw[r], 32), drawBits);
        // x < 2^31 and the reciprocal < 2^32 in the low halves: the full product.
        const __m512i quotient = _mm512_maskz_srli_epi64(kAll, _mm512_maskz_mul_epu32(kAll, x, reciprocal), 32);
        const __m512i twice = _mm512_sub_epi64(x, _mm512_maskz_mul_epu32(kAll, quotient, size));
        entry[r] = _mm512_maskz_min_epu64(kAll, twice, _mm512_sub_epi64(twice, size));
      }
    } else {
#pragma GCC unroll 2
      for (std::size_t r = 0; r < kRegisters; ++r) {
        const __m512i next = _mm512_add_epi64(entry[r], one);
        entry[r] = _mm512_maskz_min_epu64(kAll, next, _mm512_sub_epi64(next, size));
      }
    }
    place = place + 1 == c.Block ? 0 : place + 1;
#pragma GCC unroll 2
    for (std::size_t r = 0; r < kRegisters; ++r) {
      _mm512_store_si512(&block.Entries[static_cast<std::size_t>(t)][8 * r], entry[r]);
    }
  }
  LookUpAmounts<8 * kRegisters>(block, c.Amounts, count);
  const __m512d half = _mm512_set1_pd(0.5);
  const __m512d oneLot = _mm512_set1_pd(1.0);
  const __m512d lotBound = _mm512_set1_pd(c.LotBound);
  const __m512d firstInverse = _mm512_set1_pd(c.FirstInverse);
  const __m512d switchedInverse = _mm512_set1_pd(c.SwitchedInverse);
  const __m512i firstFactor = _mm512_set1_epi64(c.FirstFactor);
  const __m512i switchedFactor = _mm512_set1_epi64(c.SwitchedFactor);
  const __m512i switchAt = _mm512_set1_epi64(c.SwitchAt);
  const __m512i hundred = _mm512_set1_epi64(100);
  const __m512i maxDrawdown = _mm512_set1_epi64(c.MaxDrawdown);
  const __m512i ruinBelow = _mm512_set1_epi64(c.RuinBelow);
  // The lanes a trade of the block has ruined, by the exact test.
  __mmask8 ruined[kRegisters] = {};
  for (std::int32_t t = 0; t < count; ++t) {
#pragma GCC unroll 2
    for (std::size_t r = 0; r < kRegisters; ++r) {
      __m512i amount = _mm512_load_si512(&block.Amounts[static_cast<std::size_t>(t)][8 * r]);
      if constexpr (kProportional) {
        __m512d inverse = firstInverse;
        __m512i factor = firstFactor;
        if constexpr (kSwitches) {
          const __mmask8 switched = _mm512_cmpge_epi64_mask(peak[r], switchAt);
          inverse = _mm512_mask_blend_pd(switched, firstInverse, switchedInverse);
          factor = _mm512_mask_blend_epi64(switched, firstFactor, switchedFactor);
        }
        const __m512d held = _mm512_add_pd(_mm512_maskz_cvtepi64_pd(kAll, balance[r]), half);
// The zero-masked form, as GCC's unmasked one reads an undefined register;
// unoptimised builds take GCC's macro form of it, which hands the all-lanes
// mask to the builtin as a char.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"
        const __m512d quotient = _mm512_maskz_roundscale_pd(kAll, _mm512_mul_pd(held, inverse),
                                                            _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
#pragma GCC diagnostic pop
        const __m512d lots = _mm512_maskz_min_pd(kAll, _mm512_maskz_max_pd(kAll, quotient, oneLot), lotBound);
        amount = _mm512_mullo_epi64(_mm512_mullo_epi64(_mm512_maskz_cvttpd_epi64(kAll, lots), factor), amount);
      }
      balance[r] = _mm512_add_epi64(balance[r], amount);
      peak[r] = _mm512_maskz_max_epi64(kAll, peak[r], balance[r]);
      drop[r] = _mm512_maskz_max_epi64(kAll, drop[r], _mm512_sub_epi64(peak[r], balance[r]));
      lowest[r] = _mm512_maskz_min_epi64(kAll, lowest[r], balance[r]);
      if constexpr (kRecords) {
        // The share of a peak above zero, 0 of any other (see Records at
        // the top); the lanes left out raise no flag.
        const __m512i below = _mm512_sub_epi64(peak[r], balance[r]);
        const __mmask8 positive = _mm512_cmpgt_epi64_mask(peak[r], _mm512_setzero_si512());
        const __m512d now = _mm512_maskz_div_pd(positive, _mm512_maskz_cvtepi64_pd(kAll, below),
                                                _mm512_maskz_cvtepi64_pd(kAll, peak[r]));
        share[r] = _mm512_maskz_max_pd(kAll, now, share[r]);
        const __mmask8 lost = _mm512_cmplt_epi64_mask(amount, _mm512_setzero_si512());
        streak[r] = _mm512_maskz_add_epi64(lost, streak[r], one);
        longest[r] = _mm512_maskz_max_epi64(kAll, longest[r], streak[r]);
        if (balances != nullptr) {
          _mm512_storeu_pd(balances + static_cast<std::size_t>(t) * kLanes + 8 * r,
                           _mm512_add_pd(_mm512_maskz_cvtepi64_pd(kAll, balance[r]), half));
        }
      }
      if constexpr (kProportional) {
        const __mmask8 now =
            c.PeakRule ? _mm512_cmpgt_epi64_mask(_mm512_mullo_epi64(_mm512_sub_epi64(peak[r], balance[r]), hundred),
                                                 _mm512_mullo_epi64(maxDrawdown, peak[r]))
                       : _mm512_cmplt_epi64_mask(balance[r], ruinBelow);
        ruined[r] = static_cast<__mmask8>(ruined[r] | now);
      }
    }
  }
#pragma GCC unroll 2
  for (std::size_t r = 0; r < kRegisters; ++r) {
    _mm512_store_si512(&l.Draw[8 * r], draw[r]);
    _mm512_store_si512(&l.Entry[8 * r], entry[r]);
    _mm512_store_si512(&l.Balance[8 * r], balance[r]);
    _mm512_store_si512(&l.Peak[8 * r], peak[r]);
    if constexpr (kRecords) {
      _mm512_store_pd(&l.Share[8 * r], share[r]);
      _mm512_store_si512(&l.Streak[8 * r], streak[r]);
      _mm512_store_si512(&l.Longest[8 * r], longest[r]);
    }
  }
  unsigned mayRuin = 0;
#pragma GCC unroll 2
  for (std::size_t r = 0; r < kRegisters; ++r) {
    if constexpr (kProportional) {
      mayRuin |= static_cast<unsigned>(ruined[r]) << (8 * r);
      continue;
    }
    const __m512i reference = c.MaxDrawdown >= 0 ? _mm512_load_si512(&l.StartPeak[8 * r]) : peak[r];
    const __mmask8 test = c.PeakRule ? _mm512_cmpgt_epi64_mask(_mm512_mullo_epi64(drop[r], hundred),
                                                               _mm512_mullo_epi64(maxDrawdown, reference))
                                     : _mm512_cmplt_epi64_mask(lowest[r], ruinBelow);
    mayRuin |= static_cast<unsigned>(test) << (8 * r);
  }
  return mayRuin;
}

template <bool kRecords>
unsigned PlayBlockAvx512Keeping(std::size_t lanes, TLaneLots lots, TListLaneState& l, const TListConstants& c,
                                std::uint64_t place, std::int32_t count, double* balances) {
  switch (lots) {
    case TLaneLots::kOne:
      return lanes <= 8 ? PlayBlockAvx512<1, false, false, kRecords>(l, c, place, count, balances)
                        : PlayBlockAvx512<2, false, false, kRecords>(l, c, place, count, balances);
    case TLaneLots::kProportional:
      return lanes <= 8 ? PlayBlockAvx512<1, true, false, kRecords>(l, c, place, count, balances)
                        : PlayBlockAvx512<2, true, false, kRecords>(l, c, place, count, balances);
    case TLaneLots::kSwitching: break;
  }
  return lanes <= 8 ? PlayBlockAvx512<1, true, true, kRecords>(l, c, place, count, balances)
                    : PlayBlockAvx512<2, true, true, kRecords>(l, c, place, count, balances);
}

unsigned PlayBlockAvx512Of(bool records, std::size_t lanes, TLaneLots lots, TListLaneState& l, const TListConstants& c,
                           std::uint64_t place, std::int32_t count, double* balances) {
  return records ? PlayBlockAvx512Keeping<true>(lanes, lots, l, c, place, count, balances)
                 : PlayBlockAvx512Keeping<false>(lanes, lots, l, c, place, count, balances);
}

#endif  // QUORVAN_USE_AVX512

// Plays a block of the first `lanes` lanes and returns the mask of those
// that may be ruined in it.
unsigned PlayBlock(TInstructionSet instructions, TLaneLots lots, bool records, std::size_t lanes, TListLaneState& l,
                   const TListConstants& c, std::uint64_t place, std::int32_t count, double* balances) {
  switch (instructions) {
    case TInstructionSet::kAvx512:
#if QUORVAN_USE_AVX512
      return PlayBlockAvx512Of(records, lanes, lots, l, c, place, count, balances);
#else
      break;
#endif
    case TInstructionSet::kAvx2:
#if QUORVAN_USE_AVX2
      return PlayBlockAvx2Of(records, lanes, lots, l, c, place, count, balances);
#else
      break;
#endif
    case TInstructionSet::kSse2:
      break;
  }
  // Not reached: CanPlay is false here.
  static_cast<void>(lots);
  static_cast<void>(records);
  static_cast<void>(lanes);
  static_cast<void>(l);
  static_cast<void>(c);
  static_cast<void>(place);
  static_cast<void>(count);
  static_cast<void>(balances);
  return 0;
}

}  // namespace

TListLanes::TListLanes(const TIntegerTrades& integerTrades, const TSimulationParams& params, const TRunRules& rules,
                       TInstructionSet instructions)
    : integerTrades_(integerTrades),
      params_(params),
      followsGoal_(rules.GoalPercent.has_value()),
      instructions_(instructions),
      list_(*rules.TradeList),
      block_(static_cast<std::uint64_t>(rules.Block)),
      remainder_(TListRemainder::For(static_cast<std::uint32_t>(rules.TradeList->Ticks.size()))),
      deposit_(static_cast<std::int64_t>(params.Deposit) * rules.TradeList->Scale()),
      switch_(static_cast<std::int64_t>(params.Switch) * rules.TradeList->Scale()),
      runJump_(TradeRandomJump(DrawsOf(std::max(params.NumTrades, 0)))) {
  // The one-lot amounts, each within 2^53 where CanPlay holds (the phase is
  // Usable); proportional lots take the entries themselves and their
  // factor per trade.
  const std::int64_t factor = integerTrades.Phases(TSizingMode::smNone).Lots.AmountFactor;
  amounts_.reserve(list_.Ticks.size());
  for (const std::int64_t entry : list_.Ticks) amounts_.push_back(entry * factor);
  // Proportional lots under AVX2 take the entries as doubles, exact within
  // 2^53 where CanPlay holds, by their bits.
  if (instructions_ == TInstructionSet::kAvx2) {
    entryBits_.reserve(list_.Ticks.size());
    for (const std::int64_t entry : list_.Ticks) {
      entryBits_.push_back(std::bit_cast<std::int64_t>(static_cast<double>(entry)));
    }
  }
  for (const TSizingMode mode : kSizingModes) {
    fits_[SizingIndex(mode)] = Fits(mode);
    recordsFit_[SizingIndex(mode)] = fits_[SizingIndex(mode)] && RecordsFit(mode);
  }
}

bool TListLanes::CanPlay(TSizingMode mode, TDrawdownTracking tracking) const {
  switch (tracking) {
    case TDrawdownTracking::kOff: break;
    case TDrawdownTracking::kOn: return recordsFit_[SizingIndex(mode)];
  }
  return fits_[SizingIndex(mode)];
}

double TListLanes::Reach(TSizingMode mode) const {
  const TModePhases& phases = integerTrades_.Phases(mode);
  const std::uint64_t largest = std::max(phases.Lots.MaxAmount, phases.Switches ? phases.SwitchedLots.MaxAmount : 0);
  return std::fabs(static_cast<double>(deposit_)) +
         static_cast<double>(params_.NumTrades) * static_cast<double>(largest);
}

bool TListLanes::KeepsBalances(TSizingMode mode) const {
  // Each balance stored plus one half, exact within 2^52 (see Balances at
  // the top).
  return CanPlay(mode, TDrawdownTracking::kOn) && params_.NumTrades <= TLaneBalances::kMaxTrades &&
         Reach(mode) < kTwoPow50;
}

bool TListLanes::RecordsFit(TSizingMode mode) const {
  if (instructions_ == TInstructionSet::kAvx512) return true;
  // AVX2 converts peaks and drops to doubles only within 2^51: every
  // balance within 2^50.
  return Reach(mode) < kTwoPow50;
}

bool TListLanes::Fits(TSizingMode mode) const {
  const TModePhases& phases = integerTrades_.Phases(mode);
  if (!LanesRunOn(instructions_) || followsGoal_ || params_.NumTrades < 1) return false;
  const TRunState start{static_cast<double>(deposit_), static_cast<double>(deposit_)};
  if (phases.Lots.OneLot && !phases.Switches) return integerTrades_.InProvenRange(phases.Lots, start, params_.NumTrades);
  // Proportional lots by a divisor above zero in every phase, with every
  // balance within 2^50 (see Lot count above), within 2^45 under AVX2 (see
  // Lots under AVX2).
  const auto proportional = [](const TLotPhase& phase) {
    return phase.Usable && !phase.OneLot && !phase.Division.Negative;
  };
  if (!proportional(phases.Lots) || (phases.Switches && !proportional(phases.SwitchedLots))) return false;
  // A run may trade in either phase at any trade: the largest amount with
  // each divisor.
  const std::uint64_t largest = std::max(phases.Lots.MaxAmount, phases.Switches ? phases.SwitchedLots.MaxAmount : 0);
  const auto inRange = [&](TLotPhase phase) {
    phase.MaxAmount = largest;
    return integerTrades_.InProvenRange(phase, start, params_.NumTrades);
  };
  const double bound = instructions_ == TInstructionSet::kAvx2 ? kTwoPow45 : kTwoPow50;
  return inRange(phases.Lots) && (!phases.Switches || inRange(phases.SwitchedLots)) && Reach(mode) < bound;
}

void TListLanes::Play(TSizingMode mode, std::uint64_t state, int runs, TRunGroup& group, TDrawdownTracking tracking,
                      TLaneBalances* laneBalances) const {
  const bool records = tracking == TDrawdownTracking::kOn;
  double* balances = records && laneBalances != nullptr ? laneBalances->Stored() : nullptr;
  const std::int32_t trades = params_.NumTrades;
  const auto lanes = static_cast<std::size_t>(runs);
  const TModePhases& phases = integerTrades_.Phases(mode);
  const TLaneLots lots = phases.Lots.OneLot ? TLaneLots::kOne
                         : phases.Switches  ? TLaneLots::kSwitching
                                            : TLaneLots::kProportional;
  const std::int64_t* lotAmounts = instructions_ == TInstructionSet::kAvx2 ? entryBits_.data() : list_.Ticks.data();
  TListConstants constants{lots == TLaneLots::kOne ? amounts_.data() : lotAmounts,
                           remainder_,
                           block_,
                           integerTrades_.Ruin() == TRuinRule::rrPeak,
                           params_.MaxDrawdown,
                           integerTrades_.RuinBelow()};
  if (lots != TLaneLots::kOne) {
    const TLotPhase& first = phases.Lots;
    const TLotPhase& switched = phases.Switches ? phases.SwitchedLots : phases.Lots;
    constants.FirstInverse = 1.0 / static_cast<double>(first.Division.Low);
    constants.FirstFactor = first.AmountFactor;
    constants.SwitchedInverse = 1.0 / static_cast<double>(switched.Division.Low);
    constants.SwitchedFactor = switched.AmountFactor;
    constants.LotBound = static_cast<double>(std::max(params_.MaxLots, 1));
    constants.SwitchAt = phases.Switches ? switch_ : std::numeric_limits<std::int64_t>::max();
  }
  TListLaneState l;
  for (std::size_t k = 0; k < kLanes; ++k) {
    l.Draw[k] = state;
    l.Balance[k] = deposit_;
    l.Peak[k] = deposit_;
    state = state * runJump_.Multiplier + runJump_.Increment;
  }
  const std::size_t size = list_.Ticks.size();
  unsigned live = (1U << lanes) - 1U;  // lanes still playing whose runs may count
  int ruined = runs;                   // the first lane ruined, runs when none
  std::array<std::int64_t, kBlockTrades> replayed;
  for (std::int32_t start = 0; start < trades && live != 0; start += kBlockTrades) {
    const std::int32_t count = std::min(kBlockTrades, trades - start);
    const std::uint64_t place = static_cast<std::uint64_t>(start) % block_;
    double* blockBalances = balances == nullptr ? nullptr : balances + static_cast<std::size_t>(start) * kLanes;
    const unsigned mayRuin = PlayBlock(instructions_, lots, records, static_cast<std::size_t>(std::bit_width(live)), l,
                                       constants, place, count, blockBalances) &
                             live;
    for (unsigned rest = mayRuin; rest != 0; rest &= rest - 1U) {
      const auto k = static_cast<std::size_t>(std::countr_zero(rest));
      // The block again, one trade at a time, from the entries drawn as
      // TTradeRandom::Below draws them.
      std::uint64_t draw = l.StartDraw[k];
      std::size_t entry = l.StartEntry[k];
      std::uint64_t at = place;
      for (std::int32_t t = 0; t < count; ++t) {
        if (at == 0) {
          draw = draw * TTradeRandom::kStepMultiplier + 1U;
          entry = static_cast<std::size_t>((draw >> 32U) & kDrawBits) % size;
        } else {
          entry = entry + 1 == size ? 0 : entry + 1;
        }
        at = at + 1 == block_ ? 0 : at + 1;
        replayed[static_cast<std::size_t>(t)] = list_.Ticks[entry];
      }
      TRunState run{static_cast<double>(l.StartBalance[k]), static_cast<double>(l.StartPeak[k]),
                    !(phases.Switches && l.StartPeak[k] >= switch_)};
      run.MaxDrawdown = l.StartShare[k];
      // More than once only at the switch.
      std::int32_t played = 0;
      while (played < count && !run.Ruined) {
        const std::int32_t step = integerTrades_.Play(mode, run, replayed.data() + played, count - played, tracking);
        if (step == 0) break;  // not reached: the whole run is in the proven range
        played += step;
      }
      if (!run.Ruined) continue;  // the same balances and records as the lane's
      ruined = static_cast<int>(k);
      run.Trades = start + played;
      if (records) {
        // As the runs played one at a time count them (RuinSimulator.cpp).
        auto streak = static_cast<std::int32_t>(l.StartStreak[k]);
        auto longest = static_cast<std::int32_t>(l.StartLongest[k]);
        for (std::int32_t t = 0; t < played; ++t) {
          streak = (streak + 1) * static_cast<std::int32_t>(replayed[static_cast<std::size_t>(t)] < 0);
          longest = std::max(longest, streak);
        }
        run.LosingStreak = streak;
        run.LongestLosingStreak = longest;
      }
      group.Runs[k] = run;
      live &= (1U << k) - 1U;
      break;
    }
  }
  group.Count = ruined < runs ? ruined + 1 : runs;
  for (int k = 0; k < group.Count && k != ruined; ++k) {
    const auto lane = static_cast<std::size_t>(k);
    TRunState& run = group.Runs[lane];
    run = TRunState{static_cast<double>(l.Balance[lane]), static_cast<double>(l.Peak[lane]),
                    !(phases.Switches && l.Peak[lane] >= switch_)};
    run.Trades = trades;
    if (records) {
      run.MaxDrawdown = l.Share[lane];
      run.LosingStreak = static_cast<std::int32_t>(l.Streak[lane]);
      run.LongestLosingStreak = static_cast<std::int32_t>(l.Longest[lane]);
    }
  }
}

}  // namespace quorvan
