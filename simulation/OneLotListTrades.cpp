#include "simulation/OneLotListTrades.h"

#include "simulation/TargetFeatures.h"

#if QUORVAN_USE_AVX512
#include <immintrin.h>
#endif

#include <array>
#include <bit>
#include <limits>

namespace quorvan {

// Why eight trades at a time give the integer trades' loop exactly. From a
// balance b and peak p, with a_i the amounts of the next trades and
// S_j = a_0 + ... + a_j, the loop's balance after trade j is b + S_j and its
// peak max(p, b + S_0, ..., b + S_j) = max(p, b + M_j) with
// M_j = max(S_0, ..., S_j). Each of these is a balance or a peak of the run
// or the difference of two balances, all within 2^54 in the proven range,
// so no int64 sum or maximum here wraps, and the ruin test's products are
// the loop's own, within 2^63 there. The first trade j whose test holds is
// where the loop stops, with that trade's balance and peak. The sums and
// maxima within a register take three shifted adds and three shifted
// maxima, none of which waits on the balance before the eight trades, so
// only two adds and a maximum a register lie on the chain from one to the
// next. Trades past `count` in the last register add zero and are left out
// of the test.

#if QUORVAN_USE_AVX512

namespace {

// GCC 12's unmasked forms of these start from an undefined register it
// then warns of; the forms masked on every lane do not (as in
// ListLanes.cpp).
constexpr __mmask8 kAll = 0xFF;

// Lane j gets x's lane j − k, lanes below k `fill`'s.
template <int kShift>
__attribute__((target("avx512f"), always_inline)) inline __m512i ShiftedUp(__m512i x, __m512i fill) {
  return _mm512_maskz_alignr_epi64(kAll, x, fill, 8 - kShift);
}

__attribute__((target("avx512f"), always_inline)) inline __m512i Larger(__m512i a, __m512i b) {
  return _mm512_maskz_max_epi64(kAll, a, b);
}

__attribute__((target("avx512f"), always_inline)) inline std::int64_t Lane(__m512i x, std::size_t lane) {
  alignas(64) std::array<std::int64_t, 8> lanes;
  _mm512_store_si512(lanes.data(), x);
  return lanes[lane];
}

template <TRuinRule kRule>
__attribute__((target("avx512f,avx512dq"))) std::int32_t PlayAvx512(const TOneLotListRules& rules,
                                                                   const std::int64_t* entries, std::int32_t count,
                                                                   TOneLotListState& state) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lowest = _mm512_set1_epi64(std::numeric_limits<std::int64_t>::min());
  const __m512i last = _mm512_set1_epi64(7);
  const __m512i factor = _mm512_set1_epi64(rules.AmountFactor);
  const __m512i hundred = _mm512_set1_epi64(100);
  const __m512i maxDrawdown = _mm512_set1_epi64(rules.MaxDrawdown);
  const __m512i ruinBelow = _mm512_set1_epi64(rules.RuinBelow);
  __m512i balance = _mm512_set1_epi64(state.Balance);
  __m512i peak = _mm512_set1_epi64(state.Peak);
  for (std::int32_t first = 0; first < count; first += 8) {
    const std::int32_t left = count - first;
    const auto taken = static_cast<__mmask8>(left >= 8 ? 0xFFU : (1U << static_cast<unsigned>(left)) - 1U);
    const __m512i amounts = _mm512_mullo_epi64(_mm512_maskz_loadu_epi64(taken, entries + first), factor);
    __m512i sums = _mm512_add_epi64(amounts, ShiftedUp<1>(amounts, zero));
    sums = _mm512_add_epi64(sums, ShiftedUp<2>(sums, zero));
    sums = _mm512_add_epi64(sums, ShiftedUp<4>(sums, zero));
    __m512i highest = Larger(sums, ShiftedUp<1>(sums, lowest));
    highest = Larger(highest, ShiftedUp<2>(highest, lowest));
    highest = Larger(highest, ShiftedUp<4>(highest, lowest));
    const __m512i balances = _mm512_add_epi64(balance, sums);
    const __m512i peaks = Larger(peak, _mm512_add_epi64(balance, highest));
    __mmask8 ruins = 0;
    switch (kRule) {
      case TRuinRule::rrPeak:
        ruins = _mm512_mask_cmpgt_epi64_mask(taken, _mm512_mullo_epi64(hundred, _mm512_sub_epi64(peaks, balances)),
                                             _mm512_mullo_epi64(maxDrawdown, peaks));
        break;
      case TRuinRule::rrDeposit:
        ruins = _mm512_mask_cmplt_epi64_mask(taken, balances, ruinBelow);
        break;
    }
    if (ruins != 0) {
      const auto trade = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(ruins)));
      state.Balance = Lane(balances, trade);
      state.Peak = Lane(peaks, trade);
      state.Ruined = true;
      return first + static_cast<std::int32_t>(trade) + 1;
    }
    // The last lane holds the last trade's balance and peak: the lanes past
    // `count` added zero.
    balance = _mm512_maskz_permutexvar_epi64(kAll, last, balances);
    peak = _mm512_maskz_permutexvar_epi64(kAll, last, peaks);
  }
  state.Balance = Lane(balance, 0);
  state.Peak = Lane(peak, 0);
  return count;
}

}  // namespace

#endif

bool OneLotListTradesRunOn(TInstructionSet instructions) {
  switch (instructions) {
    case TInstructionSet::kSse2:
    case TInstructionSet::kAvx2: return false;
    case TInstructionSet::kAvx512: break;
  }
  return QUORVAN_USE_AVX512 != 0;
}

std::int32_t PlayOneLotListTrades(const TOneLotListRules& rules, const std::int64_t* entries, std::int32_t count,
                                  TOneLotListState& state) {
#if QUORVAN_USE_AVX512
  return WithRuinRule(rules.Ruin, [&](auto rule) {
    return PlayAvx512<decltype(rule)::value>(rules, entries, count, state);
  });
#else
  static_cast<void>(rules);
  static_cast<void>(entries);
  static_cast<void>(count);
  static_cast<void>(state);
  return 0;
#endif
}

}  // namespace quorvan
