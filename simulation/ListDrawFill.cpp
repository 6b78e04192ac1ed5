#include "simulation/ListDrawFill.h"

#include "simulation/TargetFeatures.h"

#if QUORVAN_USE_AVX2 || QUORVAN_USE_AVX512
#include <immintrin.h>
#endif

#include "simulation/Int128.h"
#include "simulation/RandomJump.h"
#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

// Why every loop below draws the same entries: each lane's state steps by
// the same affine jump of sixteen draws, s' = A·s + C modulo 2^64, whichever
// instructions take the product (AVX-512's 64-bit multiply, or AVX2's three
// 32 × 32 bit products that reach the low 64 bits of the full one, as in
// ListLanes.cpp). The draw x = (s >> 32) & (2^31 − 1) is below 2^31, and
// x mod n is exact both by the plain loop's 64 × 64 bit reciprocal (fastmod:
// with M = floor((2^64 − 1) / n) + 1, x mod n = floor(((M·x) mod 2^64) · n
// / 2^64) for every 32-bit x and n) and by TListRemainder's two 32 × 32 bit
// multiplies and its correction (ListRemainder.h), so both give the same
// entry. The amounts are then looked up one by one, the same loads.
constexpr TAffineStep kRoundJump = TradeRandomJump(kListDrawLanes);
constexpr std::uint64_t kDrawBits = 0x7FFFFFFFU;

#if QUORVAN_USE_AVX2 || QUORVAN_USE_AVX512

// One load each: the vector gathers were no faster.
void LookUpAmounts(const std::int64_t* amounts, std::int64_t* out, std::int32_t rounds) {
  if (amounts == nullptr) return;
  const auto count = static_cast<std::size_t>(rounds) * kListDrawLanes;
  for (std::size_t i = 0; i < count; ++i) out[i] = amounts[out[i]];
}

#endif

void FillPlain(std::array<std::uint64_t, kListDrawLanes>& lanes, TListRemainder remainder, const std::int64_t* amounts,
               std::int64_t* out, std::int32_t rounds) {
  const std::uint32_t size = remainder.Size;
  // Wraps to 0 for n = 1, which gives the remainder 0 as it should.
  const std::uint64_t fastMod = ~std::uint64_t{0} / size + 1U;
  for (std::int32_t round = 0; round < rounds; ++round) {
    std::int64_t* at = out + static_cast<std::size_t>(round) * kListDrawLanes;
#pragma GCC unroll 16
    for (unsigned i = 0; i < kListDrawLanes; ++i) {
      const auto value = static_cast<std::uint32_t>((lanes[i] >> 32U) & kDrawBits);
      const std::uint64_t fraction = fastMod * value;
      const auto entry = static_cast<std::uint32_t>((static_cast<TUint128>(fraction) * size) >> 64U);
      at[i] = amounts != nullptr ? amounts[entry] : static_cast<std::int64_t>(entry);
      lanes[i] = lanes[i] * kRoundJump.Multiplier + kRoundJump.Increment;
    }
  }
}

#if QUORVAN_USE_AVX2

__attribute__((target("avx2"))) void FillAvx2(std::array<std::uint64_t, kListDrawLanes>& lanes,
                                              TListRemainder remainder, std::int64_t* out, std::int32_t rounds) {
  constexpr unsigned kRegisters = kListDrawLanes / 4;
  const __m256i multiplierLow = _mm256_set1_epi64x(static_cast<long long>(kRoundJump.Multiplier & 0xFFFFFFFFU));
  const __m256i multiplierHigh = _mm256_set1_epi64x(static_cast<long long>(kRoundJump.Multiplier >> 32U));
  const __m256i increment = _mm256_set1_epi64x(static_cast<long long>(kRoundJump.Increment));
  const __m256i drawBits = _mm256_set1_epi64x(static_cast<long long>(kDrawBits));
  const __m256i reciprocal = _mm256_set1_epi64x(static_cast<long long>(remainder.Reciprocal));
  const __m256i size = _mm256_set1_epi64x(static_cast<long long>(remainder.Size));
  __m256i state[kRegisters];
#pragma GCC unroll 4
  for (unsigned r = 0; r < kRegisters; ++r) {
    state[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&lanes[4 * r]));
  }
  for (std::int32_t round = 0; round < rounds; ++round) {
    std::int64_t* at = out + static_cast<std::size_t>(round) * kListDrawLanes;
#pragma GCC unroll 4
    for (unsigned r = 0; r < kRegisters; ++r) {
      const __m256i x = _mm256_and_si256(_mm256_srli_epi64(state[r], 32), drawBits);
      const __m256i quotient = _mm256_srli_epi64(_mm256_mul_epu32(x, reciprocal), 32);
      // r0 − n lies in [−n, n), within (−2^31, 2^31): its sign says whether
      // to add n back.
      const __m256i less = _mm256_sub_epi64(_mm256_sub_epi64(x, _mm256_mul_epu32(quotient, size)), size);
      const __m256i entry =
          _mm256_add_epi64(less, _mm256_and_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), less), size));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 4 * r), entry);
      const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(state[r], 32), multiplierLow),
                                             _mm256_mul_epu32(state[r], multiplierHigh));
      state[r] = _mm256_add_epi64(
          _mm256_add_epi64(_mm256_mul_epu32(state[r], multiplierLow), _mm256_slli_epi64(cross, 32)), increment);
    }
  }
#pragma GCC unroll 4
  for (unsigned r = 0; r < kRegisters; ++r) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&lanes[4 * r]), state[r]);
  }
}

#endif

#if QUORVAN_USE_AVX512

// The entries of eight lanes' states: min(r0, r0 − n) unsigned
// (ListRemainder.h).
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512i EntriesAvx512(__m512i state, __m512i drawBits,
                                                                                         __m512i reciprocal,
                                                                                         __m512i size) {
  // GCC 12's unmasked forms of these start from an undefined register it
  // then warns of; the forms masked on every lane do not (as in
  // ListLanes.cpp).
  constexpr __mmask8 kAll = 0xFF;
  const __m512i x = _mm512_and_si512(_mm512_maskz_srli_epi64(kAll, state, 32), drawBits);
  const __m512i quotient = _mm512_maskz_srli_epi64(kAll, _mm512_maskz_mul_epu32(kAll, x, reciprocal), 32);
  const __m512i twice = _mm512_sub_epi64(x, _mm512_maskz_mul_epu32(kAll, quotient, size));
  return _mm512_maskz_min_epu64(kAll, twice, _mm512_sub_epi64(twice, size));
}

__attribute__((target("avx512f,avx512dq"))) void FillAvx512(std::array<std::uint64_t, kListDrawLanes>& lanes,
                                                            TListRemainder remainder, std::int64_t* out,
                                                            std::int32_t rounds) {
  const __m512i multiplier = _mm512_set1_epi64(static_cast<long long>(kRoundJump.Multiplier));
  const __m512i increment = _mm512_set1_epi64(static_cast<long long>(kRoundJump.Increment));
  const __m512i drawBits = _mm512_set1_epi64(static_cast<long long>(kDrawBits));
  const __m512i reciprocal = _mm512_set1_epi64(static_cast<long long>(remainder.Reciprocal));
  const __m512i size = _mm512_set1_epi64(static_cast<long long>(remainder.Size));
  __m512i low = _mm512_loadu_si512(lanes.data());
  __m512i high = _mm512_loadu_si512(lanes.data() + 8);
  for (std::int32_t round = 0; round < rounds; ++round) {
    std::int64_t* at = out + static_cast<std::size_t>(round) * kListDrawLanes;
    _mm512_storeu_si512(at, EntriesAvx512(low, drawBits, reciprocal, size));
    _mm512_storeu_si512(at + 8, EntriesAvx512(high, drawBits, reciprocal, size));
    low = _mm512_add_epi64(_mm512_mullo_epi64(low, multiplier), increment);
    high = _mm512_add_epi64(_mm512_mullo_epi64(high, multiplier), increment);
  }
  _mm512_storeu_si512(lanes.data(), low);
  _mm512_storeu_si512(lanes.data() + 8, high);
}

#endif

}  // namespace

void FillListDraws(std::array<std::uint64_t, kListDrawLanes>& lanes, TListRemainder remainder,
                   const std::int64_t* amounts, std::int64_t* out, std::int32_t rounds, TInstructionSet instructions) {
  switch (instructions) {
    case TInstructionSet::kSse2: break;
    case TInstructionSet::kAvx2:
#if QUORVAN_USE_AVX2
      FillAvx2(lanes, remainder, out, rounds);
      LookUpAmounts(amounts, out, rounds);
      return;
#else
      break;
#endif
    case TInstructionSet::kAvx512:
#if QUORVAN_USE_AVX512
      FillAvx512(lanes, remainder, out, rounds);
      LookUpAmounts(amounts, out, rounds);
      return;
#else
      break;
#endif
  }
  FillPlain(lanes, remainder, amounts, out, rounds);
}

}  // namespace quorvan
