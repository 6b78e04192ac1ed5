#include "simulation/TradeOutcomes.h"

#include "simulation/TargetFeatures.h"

#if QUORVAN_USE_SSE2
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "simulation/RandomJump.h"
#include "simulation/TradeRandom.h"

namespace quorvan {
namespace {

constexpr std::uint64_t kStep = TTradeRandom::kStepMultiplier;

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
// 2^38, so F − bound is negative, its bit 63 set, exactly when the trade wins.
constexpr std::uint64_t kFractionOfHundred = ((std::uint64_t{1} << 38U) + 99U) / 100U;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 38U) - 1U;

}  // namespace

std::uint64_t AdvanceTradeRandom(std::uint64_t state, std::uint64_t steps) {
  const TAffineStep jump = TradeRandomJump(steps);
  return jump.Multiplier * state + jump.Increment;
}

TTradeOutcomes::TTradeOutcomes(std::uint64_t seededState, std::int32_t percWins) : seededState_(seededState) {
  if (percWins >= 100) {
    kind_ = TKind::kAllWin;
  } else if (percWins <= 0) {
    kind_ = TKind::kAllLose;
  } else {
    kind_ = TKind::kDrawn;
    winBelow_ = ((static_cast<std::uint64_t>(percWins) << 38U) + 99U) / 100U;
  }
  std::uint64_t state = seededState;
  for (std::uint64_t& lane : lanes_) {
    state = state * kStep + 1U;
    lane = state;
  }
}

const std::uint8_t* TTradeOutcomes::Ready(std::int32_t count) {
  if (tail_ - head_ < count) Refill();
  return &wins_[static_cast<std::size_t>(head_)];
}

void TTradeOutcomes::Refill() {
  const auto kept = static_cast<std::size_t>(tail_ - head_);
  std::memmove(wins_.data(), wins_.data() + head_, kept);
  head_ = 0;
  tail_ = static_cast<std::int32_t>(kept);
  if (kind_ != TKind::kDrawn) {
    // The outcome does not depend on the draw; State() still counts them.
    std::fill(wins_.begin() + tail_, wins_.end(), kind_ == TKind::kAllWin ? 1 : 0);
    tail_ = kCapacity;
    return;
  }
  constexpr TAffineStep kLaneJump = TradeRandomJump(kLanes);
#if QUORVAN_USE_SSE2
  // Two lanes per SSE2 register. The 64-bit product s·A modulo 2^64 is
  // lo(s)·lo(A) + 2^32·(hi(s)·lo(A) + lo(s)·hi(A)), each a 32 × 32 bit product.
  const __m128i jumpLow = _mm_set1_epi64x(static_cast<long long>(kLaneJump.Multiplier & 0xFFFFFFFFU));
  const __m128i jumpHigh = _mm_set1_epi64x(static_cast<long long>(kLaneJump.Multiplier >> 32U));
  const __m128i jumpIncrement = _mm_set1_epi64x(static_cast<long long>(kLaneJump.Increment));
  const __m128i outputMask = _mm_set1_epi64x(0x7FFFFFFF);
  const __m128i fraction = _mm_set1_epi64x(static_cast<long long>(kFractionOfHundred));
  const __m128i fractionMask = _mm_set1_epi64x(static_cast<long long>(kFractionMask));
  const __m128i winBelow = _mm_set1_epi64x(static_cast<long long>(winBelow_));
  constexpr unsigned kRegisters = kLanes / 2;
  __m128i lanes[kRegisters];
  std::memcpy(lanes, lanes_.data(), sizeof lanes);
  std::uint8_t* out = wins_.data() + tail_;
  std::uint8_t* const end = wins_.data() + kCapacity - (kCapacity - tail_) % static_cast<std::int32_t>(kLanes);
  for (; out != end; out += kLanes) {
    __m128i wins[kRegisters];
#pragma GCC unroll 8
    for (unsigned i = 0; i < kRegisters; ++i) {
      const __m128i state = lanes[i];
      const __m128i high = _mm_srli_epi64(state, 32);
      const __m128i draw = _mm_and_si128(high, outputMask);
      const __m128i part = _mm_and_si128(_mm_mul_epu32(draw, fraction), fractionMask);
      wins[i] = _mm_srli_epi64(_mm_sub_epi64(part, winBelow), 63);
      const __m128i cross = _mm_add_epi64(_mm_mul_epu32(high, jumpLow), _mm_mul_epu32(state, jumpHigh));
      lanes[i] = _mm_add_epi64(_mm_add_epi64(_mm_mul_epu32(state, jumpLow), _mm_slli_epi64(cross, 32)), jumpIncrement);
    }
    // Each flag is 0 or 1 in the low word of its 64-bit lane; pack 8 to 8 bytes.
#pragma GCC unroll 2
    for (unsigned g = 0; g < kRegisters / 4; ++g) {
      const __m128i first = _mm_packs_epi32(wins[4 * g], wins[4 * g + 1]);
      const __m128i second = _mm_packs_epi32(wins[4 * g + 2], wins[4 * g + 3]);
      const __m128i words = _mm_packs_epi32(first, second);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8 * g), _mm_packus_epi16(words, words));
    }
  }
  std::memcpy(lanes_.data(), lanes, sizeof lanes);
#else
  // The same steps lane by lane in 64-bit integers, on local copies that
  // the byte stores cannot alias.
  std::array<std::uint64_t, kLanes> lanes = lanes_;
  const std::uint64_t winBelow = winBelow_;
  std::uint8_t* out = wins_.data() + tail_;
  std::uint8_t* const end = wins_.data() + kCapacity - (kCapacity - tail_) % static_cast<std::int32_t>(kLanes);
  for (; out != end; out += kLanes) {
    for (unsigned i = 0; i < kLanes; ++i) {
      const std::uint64_t state = lanes[i];
      const std::uint64_t part = (((state >> 32U) & 0x7FFFFFFFU) * kFractionOfHundred) & kFractionMask;
      out[i] = static_cast<std::uint8_t>((part - winBelow) >> 63U);
      lanes[i] = state * kLaneJump.Multiplier + kLaneJump.Increment;
    }
  }
  lanes_ = lanes;
#endif
  tail_ = static_cast<std::int32_t>(end - wins_.data());
}

}  // namespace quorvan
