#include "simulation/TradeOutcomes.h"

#include "simulation/TargetFeatures.h"

#if QUORVAN_USE_AVX2 || QUORVAN_USE_AVX512
#include <immintrin.h>
#elif QUORVAN_USE_SSE2
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "simulation/RandomJump.h"
#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

// The lanes hold t = 2s modulo 2^64 rather than the state s. A draw uses
// bits 32 to 62 of s, and bits 0 to 62 of A·s + C depend on bits 0 to 62 of
// s alone, so t loses nothing that matters: t' = 2(A·s + C) = A·t + 2C
// modulo 2^64, and the draw's 31 bits are t >> 33, one shift with no mask.
// The 64-bit product t·A modulo 2^64 is lo(t)·lo(A) + 2^32·(hi(t)·lo(A) +
// lo(t)·hi(A)), each a 32 × 32 bit product.
//
// Draw < PercWins without a division, in 64-bit lanes of 32 × 32 bit
// products. For the 31-bit output x of a draw write x = 100q + r
// (0 <= r < 100) and let c = ceil(2^38 / 100) = 2748779070 (below 2^32), so
// 100c = 2^38 + e with e = 56. Then
//   c·x = 2^38·q + e·q + c·r,  with e·q + c·r <= 56·21474836 + 99c < 2^38,
// so the low 38 bits of c·x are exactly F = e·q + c·r, and
//   100·F / 2^38 = r + e·x / 2^38,  with 0 <= e·x < 56·2^31 < 2^38.
// Hence r < PercWins  <=>  100·F < PercWins·2^38  <=>  F < ceil(PercWins·2^38 / 100)
// for 0 < PercWins < 100 (r and PercWins being integers); every draw wins for
// PercWins >= 100 and none does for PercWins <= 0. F and the bound are below
// 2^38, so F − bound is negative, its bit 63 set, exactly when the trade
// wins: the sign bits of the lanes are the outcome bits.
constexpr std::uint64_t kFractionOfHundred = ((std::uint64_t{1} << 38U) + 99U) / 100U;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 38U) - 1U;

constexpr unsigned kSse2Lanes = 16;  // eight registers of two
constexpr unsigned kAvx2Lanes = 32;    // eight registers of four
constexpr unsigned kAvx512Lanes = 64;  // eight registers of eight, a word at a time

unsigned LaneCount(TInstructionSet instructions) {
  switch (instructions) {
    case TInstructionSet::kSse2:
      return kSse2Lanes;
    case TInstructionSet::kAvx2:
      return kAvx2Lanes;
    case TInstructionSet::kAvx512:
      break;
  }
  return kAvx512Lanes;
}

// Fills the words [out, end), lane i of `laneStates` holding twice the state
// of the draw of bit i of *out. Register r holds lanes 2r and 2r + 1.
void FillSse2(std::uint64_t* laneStates, std::uint64_t* out, const std::uint64_t* end, std::uint64_t winBelowBound) {
#if QUORVAN_USE_SSE2
  constexpr TAffineStep kLaneJump = TradeRandomJump(kSse2Lanes);
  const __m128i jumpLow = _mm_set1_epi64x(static_cast<long long>(kLaneJump.Multiplier & 0xFFFFFFFFU));
  const __m128i jumpHigh = _mm_set1_epi64x(static_cast<long long>(kLaneJump.Multiplier >> 32U));
  const __m128i jumpIncrement = _mm_set1_epi64x(static_cast<long long>(2U * kLaneJump.Increment));
  const __m128i fraction = _mm_set1_epi64x(static_cast<long long>(kFractionOfHundred));
  const __m128i fractionMask = _mm_set1_epi64x(static_cast<long long>(kFractionMask));
  const __m128i winBelow = _mm_set1_epi64x(static_cast<long long>(winBelowBound));
  constexpr unsigned kRegisters = kSse2Lanes / 2;
  __m128i lanes[kRegisters];
  std::memcpy(lanes, laneStates, sizeof lanes);
  for (; out != end; ++out) {
    std::uint64_t word = 0;
    for (unsigned round = 0; round < 64 / kSse2Lanes; ++round) {
      unsigned bits = 0;
#pragma GCC unroll 8
      for (unsigned i = 0; i < kRegisters; ++i) {
        const __m128i t = lanes[i];
        const __m128i draw = _mm_srli_epi64(t, 33);
        const __m128i high = _mm_shuffle_epi32(t, 0xB1);
        const __m128i part = _mm_and_si128(_mm_mul_epu32(draw, fraction), fractionMask);
        const auto sign = static_cast<unsigned>(_mm_movemask_pd(_mm_castsi128_pd(_mm_sub_epi64(part, winBelow))));
        bits |= sign << (2U * i);
        const __m128i cross = _mm_add_epi64(_mm_mul_epu32(high, jumpLow), _mm_mul_epu32(t, jumpHigh));
        lanes[i] = _mm_add_epi64(_mm_add_epi64(_mm_mul_epu32(t, jumpLow), _mm_slli_epi64(cross, 32)), jumpIncrement);
      }
      word |= static_cast<std::uint64_t>(bits) << (kSse2Lanes * round);
    }
    *out = word;
  }
  std::memcpy(laneStates, lanes, sizeof lanes);
#else
  // The same steps lane by lane in 64-bit integers.
  constexpr TAffineStep kLaneJump = TradeRandomJump(kSse2Lanes);
  std::array<std::uint64_t, kSse2Lanes> lanes{};
  std::memcpy(lanes.data(), laneStates, sizeof lanes);
  for (; out != end; ++out) {
    std::uint64_t word = 0;
    for (unsigned round = 0; round < 64 / kSse2Lanes; ++round) {
      for (unsigned i = 0; i < kSse2Lanes; ++i) {
        const std::uint64_t t = lanes[i];
        const std::uint64_t part = ((t >> 33U) * kFractionOfHundred) & kFractionMask;
        word |= ((part - winBelowBound) >> 63U) << (kSse2Lanes * round + i);
        lanes[i] = t * kLaneJump.Multiplier + 2U * kLaneJump.Increment;
      }
    }
    *out = word;
  }
  std::memcpy(laneStates, lanes.data(), sizeof lanes);
#endif
}

#if QUORVAN_USE_AVX2
// The same with 32 lanes, four per AVX2 register: register r holds lanes 4r
// to 4r + 3.
__attribute__((target("avx2"))) void FillAvx2(std::uint64_t* laneStates, std::uint64_t* out, const std::uint64_t* end,
                                              std::uint64_t winBelowBound) {
  constexpr TAffineStep kLaneJump = TradeRandomJump(kAvx2Lanes);
  const __m256i jumpLow = _mm256_set1_epi64x(static_cast<long long>(kLaneJump.Multiplier & 0xFFFFFFFFU));
  const __m256i jumpHigh = _mm256_set1_epi64x(static_cast<long long>(kLaneJump.Multiplier >> 32U));
  const __m256i jumpIncrement = _mm256_set1_epi64x(static_cast<long long>(2U * kLaneJump.Increment));
  const __m256i fraction = _mm256_set1_epi64x(static_cast<long long>(kFractionOfHundred));
  const __m256i fractionMask = _mm256_set1_epi64x(static_cast<long long>(kFractionMask));
  const __m256i winBelow = _mm256_set1_epi64x(static_cast<long long>(winBelowBound));
  constexpr unsigned kRegisters = kAvx2Lanes / 4;
  __m256i lanes[kRegisters];
  std::memcpy(lanes, laneStates, sizeof lanes);
  for (; out != end; ++out) {
    std::uint64_t word = 0;
    for (unsigned round = 0; round < 64 / kAvx2Lanes; ++round) {
      unsigned bits = 0;
#pragma GCC unroll 8
      for (unsigned i = 0; i < kRegisters; ++i) {
        const __m256i t = lanes[i];
        const __m256i draw = _mm256_srli_epi64(t, 33);
        const __m256i high = _mm256_shuffle_epi32(t, 0xB1);
        const __m256i part = _mm256_and_si256(_mm256_mul_epu32(draw, fraction), fractionMask);
        const auto sign =
            static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_sub_epi64(part, winBelow))));
        bits |= sign << (4U * i);
        const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(high, jumpLow), _mm256_mul_epu32(t, jumpHigh));
        lanes[i] = _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(t, jumpLow), _mm256_slli_epi64(cross, 32)),
                                    jumpIncrement);
      }
      word |= static_cast<std::uint64_t>(bits) << (kAvx2Lanes * round);
    }
    *out = word;
  }
  std::memcpy(laneStates, lanes, sizeof lanes);
}

#endif

#if QUORVAN_USE_AVX512
// The same with 64 lanes, eight per AVX-512 register, so that one step of
// every lane fills a word: register r holds lanes 8r to 8r + 7. The step's product t·A modulo 2^64 is one 64-bit multiply
// (vpmullq, the low 64 bits of the full product, which are the sum of the
// three 32 × 32 bit products above). F and the bound are both below 2^38,
// so F − bound is negative exactly when F < bound as unsigned numbers: the
// unsigned comparison's mask holds the outcome bits the sign bits held.
__attribute__((target("avx512f,avx512dq"))) void FillAvx512(std::uint64_t* laneStates, std::uint64_t* out,
                                                            const std::uint64_t* end, std::uint64_t winBelowBound) {
  constexpr TAffineStep kLaneJump = TradeRandomJump(kAvx512Lanes);
  const __m512i jump = _mm512_set1_epi64(static_cast<long long>(kLaneJump.Multiplier));
  const __m512i jumpIncrement = _mm512_set1_epi64(static_cast<long long>(2U * kLaneJump.Increment));
  const __m512i fraction = _mm512_set1_epi64(static_cast<long long>(kFractionOfHundred));
  const __m512i fractionMask = _mm512_set1_epi64(static_cast<long long>(kFractionMask));
  const __m512i winBelow = _mm512_set1_epi64(static_cast<long long>(winBelowBound));
  constexpr unsigned kRegisters = kAvx512Lanes / 8;
  // GCC 12's unmasked shift and 32-bit multiply start from an undefined
  // register it then warns of; the forms masked on every lane do not.
  constexpr __mmask8 kAllLanes = 0xFF;
  __m512i lanes[kRegisters];
  std::memcpy(lanes, laneStates, sizeof lanes);
  for (; out != end; ++out) {
    std::uint64_t word = 0;
#pragma GCC unroll 8
    for (unsigned i = 0; i < kRegisters; ++i) {
      const __m512i t = lanes[i];
      const __m512i draw = _mm512_maskz_srli_epi64(kAllLanes, t, 33);
      const __m512i part = _mm512_and_si512(_mm512_maskz_mul_epu32(kAllLanes, draw, fraction), fractionMask);
      word |= static_cast<std::uint64_t>(_mm512_cmplt_epu64_mask(part, winBelow)) << (8U * i);
      lanes[i] = _mm512_add_epi64(_mm512_mullo_epi64(t, jump), jumpIncrement);
    }
    *out = word;
  }
  std::memcpy(laneStates, lanes, sizeof lanes);
}

#endif

// Twice the states of the first lane draws from `state` on: lane i holds
// the draw i + 1 steps after it, each by its own jump, so that the lanes do
// not wait on each other.
constexpr std::array<TAffineStep, kAvx512Lanes> kLaneStarts = [] {
  std::array<TAffineStep, kAvx512Lanes> starts{};
  for (unsigned lane = 0; lane < kAvx512Lanes; ++lane) starts[lane] = TradeRandomJump(lane + 1U);
  return starts;
}();

void FirstLaneDraws(std::uint64_t state, std::uint64_t* lanes, unsigned count) {
  for (unsigned lane = 0; lane < count; ++lane) {
    lanes[lane] = 2U * (kLaneStarts[lane].Multiplier * state + kLaneStarts[lane].Increment);
  }
}

}  // namespace

std::uint64_t AdvanceTradeRandom(std::uint64_t state, std::uint64_t steps) {
  const TAffineStep jump = TradeRandomJump(steps);
  return jump.Multiplier * state + jump.Increment;
}

TTradeOutcomes::TTradeOutcomes(std::uint64_t seededState, std::int32_t percWins, TInstructionSet instructions)
    : seededState_(seededState), instructions_(instructions) {
  if (percWins >= 100) {
    kind_ = TKind::kAllWin;
  } else if (percWins <= 0) {
    kind_ = TKind::kAllLose;
  } else {
    kind_ = TKind::kDrawn;
    winBelow_ = ((static_cast<std::uint64_t>(percWins) << 38U) + 99U) / 100U;
  }
  FirstLaneDraws(seededState, lanes_.data(), LaneCount(instructions));
}

void TTradeOutcomes::StreamsAhead(const TAffineStep& spacing, TStream* streams, std::size_t count) const {
  std::uint64_t state = State();
  for (std::size_t k = 0; k < count; ++k) {
    FirstLaneDraws(state, streams[k].Lanes.data(), LaneCount(instructions_));
    state = spacing.Multiplier * state + spacing.Increment;
  }
}

void TTradeOutcomes::Fill(TStream& stream, std::uint64_t* out, std::size_t words) const {
  switch (kind_) {
    case TKind::kAllWin:
    case TKind::kAllLose:
      std::fill(out, out + words, kind_ == TKind::kAllWin ? ~std::uint64_t{0} : 0);
      return;
    case TKind::kDrawn:
      break;
  }
  switch (instructions_) {
    case TInstructionSet::kSse2:
      FillSse2(stream.Lanes.data(), out, out + words, winBelow_);
      break;
    case TInstructionSet::kAvx2:
#if QUORVAN_USE_AVX2
      FillAvx2(stream.Lanes.data(), out, out + words, winBelow_);
#else
      FillSse2(stream.Lanes.data(), out, out + words, winBelow_);  // not reached: no machine of this target has AVX2
#endif
      break;
    case TInstructionSet::kAvx512:
#if QUORVAN_USE_AVX512
      FillAvx512(stream.Lanes.data(), out, out + words, winBelow_);
#else
      FillSse2(stream.Lanes.data(), out, out + words, winBelow_);  // not reached: no machine of this target has AVX-512
#endif
      break;
  }
}

TOutcomeBits TTradeOutcomes::Ready(std::int32_t count) {
  if (tail_ - head_ < count) Refill(count);
  const auto first = static_cast<std::size_t>(head_ / 64);
  const auto shift = static_cast<unsigned>(head_ % 64);
  if (shift == 0) return TOutcomeBits(&words_[first]);
  // head_ + count <= tail_ keeps every word read below words_.size().
  TOutcomeBits(words_.data()).CopyTo(head_, count, aligned_.data());
  return TOutcomeBits(aligned_.data());
}

void TTradeOutcomes::Refill(std::int32_t count) {
  if (head_ > tail_) {
    // Draws were taken beyond the block (from streams): it starts again at
    // the next one not taken.
    FirstLaneDraws(State(), lanes_.data(), LaneCount(instructions_));
    head_ = 0;
    tail_ = 0;
  }
  const auto first = static_cast<std::size_t>(head_ / 64);
  const std::size_t kept = static_cast<std::size_t>(tail_ / 64) - first;
  std::memmove(words_.data(), words_.data() + first, kept * sizeof(std::uint64_t));
  head_ -= static_cast<std::int32_t>(64 * first);
  // head_ < 64 now, and count <= kMaxBlock: within kWords.
  const auto filled = static_cast<std::size_t>(std::max(kFillWords, (head_ + count + 63) / 64));
  std::uint64_t* const out = words_.data() + kept;
  const std::uint64_t* const end = words_.data() + filled;
  tail_ = static_cast<std::int32_t>(64 * filled);
  switch (kind_) {
    case TKind::kAllWin:
    case TKind::kAllLose:
      // The outcome does not depend on the draw; State() still counts them.
      std::fill(out, words_.data() + filled, kind_ == TKind::kAllWin ? ~std::uint64_t{0} : 0);
      return;
    case TKind::kDrawn:
      break;
  }
  switch (instructions_) {
    case TInstructionSet::kSse2:
      FillSse2(lanes_.data(), out, end, winBelow_);
      break;
    case TInstructionSet::kAvx2:
#if QUORVAN_USE_AVX2
      FillAvx2(lanes_.data(), out, end, winBelow_);
#else
      FillSse2(lanes_.data(), out, end, winBelow_);  // not reached: no machine of this target has AVX2
#endif
      break;
    case TInstructionSet::kAvx512:
#if QUORVAN_USE_AVX512
      FillAvx512(lanes_.data(), out, end, winBelow_);
#else
      FillSse2(lanes_.data(), out, end, winBelow_);  // not reached: no machine of this target has AVX-512
#endif
      break;
  }
}

}  // namespace quorvan
