#include "simulation/RunLanes.h"

#include "simulation/TargetFeatures.h"

#if QUORVAN_USE_AVX2
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>

namespace quorvan {
namespace {

// Why the lanes give the integer trades' balances, trade for trade. Every
// balance b and peak p is a whole number of magnitude at most 2^45 (Fits
// bounds |Deposit| + NumTrades × the largest amount of a trade by it); a
// lane holds B = b + 1/2 and P = p + 1/2, exact in doubles, and B >= X
// exactly when b >= X for a whole number X. For a trade with the per-lot
// amount a (the win or the signed loss amount of the lane's lots) and the
// divisor D >= 1:
// - Lot count. inv = fl(1/D) = (1 + d)/D with |d| <= 2^-53, so
//   u = fl(B·inv) rounds v·(1 + d) once, where v = (b + 1/2)/D:
//   |u − v| <= |v|·(2^-52 + 2^-106) < 1/(2D) for |b| < 2^50. With
//   q = floor(b/D), b = qD + r and 0 <= r < D, v lies in [q + 1/(2D),
//   q + 1 − 1/(2D)], so u lies strictly between q and q + 1 and
//   floor(u) = q. min(max(q, 1), Lmax) is then clamp(floor(b/D), 1, Lmax),
//   the count TLotDivision proves equal to the general rule's (its item 4,
//   D > 0; the integer trades' range keeps the quotient below 2^31).
//   Where no lane of a block can hold a balance below D before a trade
//   unless it is already ruined, max(q, 1) = q for every trade that counts
//   and the lower bound is left out (a lane's trades after its first ruin
//   in a block count for nothing: the ruin test below sees that ruin, and
//   the block is played again). That holds for the peak rule with
//   0 <= MaxDrawdown <= 100 and (100 − MaxDrawdown) × p_0 >= 100 × D, p_0
//   the least peak a lane in those lots can have (the deposit, or the
//   switch balance for the switched lots, see Switch): a run not ruined has
//   100 × (p − b) <= MaxDrawdown × p, so 100 × b >= (100 − MaxDrawdown) × p
//   >= (100 − MaxDrawdown) × p_0 >= 100 × D, the peak never being below
//   p_0.
// - Balance. lots × a is the trade's amount, a whole number below 2^31, and
//   B + amount is a half-integer of magnitude below 2^46: fma(lots, a, B)
//   rounds that exact value once, to itself. The peak is the larger of two
//   exact values, and P − B = p − b is exact.
// - Ruin. A trade ends ruined when 100 × (p_j − b_j) > MaxDrawdown × p_j.
//   Over a block of trades, with D the largest drop p_j − b_j after any of
//   them and p the block's first peak for MaxDrawdown >= 0 or its last one
//   otherwise (peaks only rise), MaxDrawdown × p_j >= MaxDrawdown × p, so
//   100 × D <= MaxDrawdown × p proves that no trade of the block ruins the
//   run. The test computes fl(MaxDrawdown × p + fl(−100 × D)) fused:
//   −100 × D is exact (D <= 2^46), the sum is rounded once, and rounding
//   keeps the sign of a whole number. A block where the test fails is played
//   again by the integer trades.
// - Switch. A run of a mode that switches changes its lots at the first
//   trade that starts with the balance at or above Switch, and keeps the new
//   lots. Every balance a run has had but its last started a trade, and its
//   peak is the largest of them all, so before trade t the run is in the
//   switched lots exactly when p_t >= Switch, p_t the peak with b_t in it:
//   some b_i >= Switch with i < t switched it at trade i, and b_t >= Switch
//   switches it now. A lane in either lots compares P (already max(P, B))
//   with Switch before each trade and takes that phase's inverse and
//   amount; nothing is stored and loaded again between two trades.
// - No switch within a block. With U = max(0, win, loss) per lot of the
//   first lots, f(b) = b + lots(b) × U rises with b (the lot count does) and
//   f(b) >= b. A trade whose amount per lot is at most 0 leaves b' <= b, any
//   other leaves b' <= f(b); so after j trades of which r_j have a positive
//   amount, b_j <= f^(r_j)(b_0), by induction (f rises), and f^r(b_0) rises
//   with r. The block's trades start at b_0 .. b_(n − 1), so a lane in its
//   first lots with b_0 below the least b with f^r(b) >= Switch, r the
//   trades with a positive amount among the block's first n − 1, starts
//   none of them at Switch or above. Where every lane in its first lots is
//   below that bound and all lanes are in one kind of lots, the block is
//   played in those lots alone.
// - One lot. Runs of one lot a trade, played in the lanes only with their
//   records, add the amount a to B: the sum is the half-integer b + a + 1/2
//   of magnitude below 2^46, exact, as fma(1, a, B) above.
// - Drawdown share. Where the runs' records are kept, each lane also keeps
//   the largest fl(fl(p − b) ÷ p) over its trades, as the general rules
//   do: P − B = p − b and P − 1/2 = p are exact, and one division rounds
//   their quotient once, as the general rules' does. It is kept only where
//   the deposit is above zero, so that every peak is (peaks only rise),
//   every quotient is a number of either sign but no NaN, and the largest
//   is the same in any order. A lane's trades after its first ruin in a
//   block count for nothing here too: the block is played again by the
//   integer trades from the share it started with.
constexpr double kTwoPow45 = 35184372088832.0;

// Whether the lanes' ruin test above is the rule's: it measures the drop
// from the running peak.
constexpr bool LanesFollow(TRuinRule rule) {
  switch (rule) {
    case TRuinRule::rrPeak: return true;
    case TRuinRule::rrDeposit: break;
  }
  return false;
}

// Whether the lanes play under these instructions. With AVX-512 they keep
// their AVX2 loop: the chain of arithmetic from one trade of a run to the
// next, not the number of instructions, bounds sixteen runs in four
// registers, and wider ones would pay only with more runs to a group. Only
// the drawdown shares, whose divisions the divider's throughput bounds, are
// divided eight at a time there.
constexpr bool LanesRunOn(TInstructionSet instructions) {
  switch (instructions) {
    case TInstructionSet::kSse2:
      return false;
    case TInstructionSet::kAvx2:
    case TInstructionSet::kAvx512:
      break;
  }
  return true;
}

// Trades of a block, in chunks; a window of TOutcomeBits holds at least 57.
constexpr int kBlockTrades = TRunLanes::kBlockTrades;
constexpr int kChunk = 8;

#if QUORVAN_USE_AVX2

constexpr std::size_t kChunks = kBlockTrades / kChunk;
constexpr std::size_t kLanes = TRunGroup::kMaxRuns;

// The per-lot constants of one kind of lots (TLotPhase) as doubles.
struct TLaneLots {
  double Inverse = 1.0;
  double Win = 0.0;
  double Loss = 0.0;
};

TLaneLots LaneLotsOf(const TLotPhase& phase) {
  TLaneLots lots;
  lots.Inverse = 1.0 / static_cast<double>(phase.Division.Low);
  lots.Win = static_cast<double>(phase.WinAmount);
  lots.Loss = static_cast<double>(phase.LossAmount);
  return lots;
}

// Where every lane stands (B and P as above), and the outcomes of the block
// being played:
// Outcomes[c][k] holds those of lane k from trade kChunk × c of the block
// on, the first at bit 0. FirstLots is −1 for a lane still in its first lots
// of a mode that switches, +1 otherwise (the sign is the mask).
struct alignas(64) TLanes {
  std::array<double, kLanes> Balance{};
  std::array<double, kLanes> Peak{};
  std::array<double, kLanes> FirstLots{};
  // The largest drawdown share so far, where it is kept.
  std::array<double, kLanes> Share{};
  std::array<std::array<std::uint64_t, kLanes>, kChunks> Outcomes{};
  // The lanes whose shares a block kept by TShares::kByBlock leaves to the
  // integer trades.
  unsigned SharesAgain = 0;
};

struct TBlockRules {
  double LotBound;  // max(1, MaxLots)
  double MaxDrawdown;
  double SwitchAt;
  TLaneLots First;
  TLaneLots Switched;
};

// Where four lanes stand in a block.
struct TLaneRegister {
  __m256d Balance;
  __m256d Peak;
  __m256d Drop;  // the largest drop below the peak in the block
};

// The constants of a trade in either lots, in memory: the trade below reads
// them as operands, leaving the registers to the lanes.
struct alignas(32) TSameConstants {
  __m256d Inverse;
  __m256d Loss;
  __m256d Win;
  __m256d One;
  __m256d LotBound;
};

struct alignas(32) TPhaseConstants {
  __m256d SwitchAt;
  __m256d FirstInverse;
  __m256d SwitchedInverse;
  __m256d FirstLoss;
  __m256d FirstWin;
  __m256d SwitchedLoss;
  __m256d SwitchedWin;
  __m256d One;
  __m256d LotBound;
};

// One trade of four lanes, each in the lots its peak gives: the switched
// lots from the switch balance on. `outcome` holds the outcomes' bits at the
// sign and is used up; `switchedLots` is left with where the lanes traded
// the switched lots, `count` with the trade's drop below the peak. Written out, since the compiler otherwise keeps the
// constants in registers and moves the lanes' peaks to memory and back, on
// the chain from one trade to the next.
__attribute__((target("avx2,fma"), always_inline)) inline void Trade(TLaneRegister& lane, const TPhaseConstants& c,
                                                                      __m256i outcome, __m256d& switchedLots,
                                                                      __m256d& count) {
  __m256d amount;
  asm("vmovapd %[firstLoss], %[amount]\n\t"
      "vblendvpd %[outcome], %[firstWin], %[amount], %[amount]\n\t"
      "vmovapd %[switchedLoss], %[count]\n\t"
      "vblendvpd %[outcome], %[switchedWin], %[count], %[outcome]\n\t"
      "vcmppd $0x1d, %[switchAt], %[peak], %[switched]\n\t"
      "vblendvpd %[switched], %[outcome], %[amount], %[amount]\n\t"
      "vmovapd %[firstInverse], %[count]\n\t"
      "vblendvpd %[switched], %[switchedInverse], %[count], %[count]\n\t"
      "vmulpd %[count], %[balance], %[count]\n\t"
      "vroundpd $0x1, %[count], %[count]\n\t"
      "vmaxpd %[one], %[count], %[count]\n\t"
      "vminpd %[lotBound], %[count], %[count]\n\t"
      "vfmadd231pd %[amount], %[count], %[balance]\n\t"
      "vmaxpd %[balance], %[peak], %[peak]\n\t"
      "vsubpd %[balance], %[peak], %[count]\n\t"
      "vmaxpd %[count], %[drop], %[drop]"
      : [balance] "+x"(lane.Balance), [peak] "+x"(lane.Peak), [drop] "+x"(lane.Drop), [outcome] "+x"(outcome),
        [switched] "=&x"(switchedLots), [count] "=&x"(count), [amount] "=&x"(amount)
      : [switchAt] "m"(c.SwitchAt), [firstInverse] "m"(c.FirstInverse), [switchedInverse] "m"(c.SwitchedInverse),
        [firstLoss] "m"(c.FirstLoss), [firstWin] "m"(c.FirstWin), [switchedLoss] "m"(c.SwitchedLoss),
        [switchedWin] "m"(c.SwitchedWin), [one] "m"(c.One), [lotBound] "m"(c.LotBound));
}

// One trade of four lanes in the same lots: the outcome's bit at the sign
// picks the amount. Written out as the trade above; with kAtLeastOneLot the
// lot count is not raised to one (see the lot count at the top).
template <bool kAtLeastOneLot>
__attribute__((target("avx2,fma"), always_inline)) inline void Trade(TLaneRegister& lane, const TSameConstants& c,
                                                                      __m256i outcome, __m256d& count) {
  __m256d amount;
  if constexpr (kAtLeastOneLot) {
    asm("vmovapd %[loss], %[amount]\n\t"
        "vblendvpd %[outcome], %[win], %[amount], %[amount]\n\t"
        "vmulpd %[inverse], %[balance], %[count]\n\t"
        "vroundpd $0x1, %[count], %[count]\n\t"
        "vminpd %[lotBound], %[count], %[count]\n\t"
        "vfmadd231pd %[amount], %[count], %[balance]\n\t"
        "vmaxpd %[balance], %[peak], %[peak]\n\t"
        "vsubpd %[balance], %[peak], %[count]\n\t"
        "vmaxpd %[count], %[drop], %[drop]"
        : [balance] "+x"(lane.Balance), [peak] "+x"(lane.Peak), [drop] "+x"(lane.Drop), [count] "=&x"(count),
          [amount] "=&x"(amount)
        : [outcome] "x"(outcome), [inverse] "m"(c.Inverse), [loss] "m"(c.Loss), [win] "m"(c.Win),
          [lotBound] "m"(c.LotBound));
  } else {
    asm("vmovapd %[loss], %[amount]\n\t"
        "vblendvpd %[outcome], %[win], %[amount], %[amount]\n\t"
        "vmulpd %[inverse], %[balance], %[count]\n\t"
        "vroundpd $0x1, %[count], %[count]\n\t"
        "vmaxpd %[one], %[count], %[count]\n\t"
        "vminpd %[lotBound], %[count], %[count]\n\t"
        "vfmadd231pd %[amount], %[count], %[balance]\n\t"
        "vmaxpd %[balance], %[peak], %[peak]\n\t"
        "vsubpd %[balance], %[peak], %[count]\n\t"
        "vmaxpd %[count], %[drop], %[drop]"
        : [balance] "+x"(lane.Balance), [peak] "+x"(lane.Peak), [drop] "+x"(lane.Drop), [count] "=&x"(count),
          [amount] "=&x"(amount)
        : [outcome] "x"(outcome), [inverse] "m"(c.Inverse), [loss] "m"(c.Loss), [win] "m"(c.Win), [one] "m"(c.One),
          [lotBound] "m"(c.LotBound));
  }
}

// What the lanes keep of the drawdown: nothing, or each lane's share,
// four lanes to a division (AVX2) or eight (AVX-512, whose division of
// eight doubles takes as long as one of four) at every trade, or once a
// block where that is exact.
//
// Once a block, kByBlock. With S the lane's largest share before the block
// (at least 0: every share is, the drop p − b being at least 0 and the peak
// above zero), p_f the peak the block starts from and D the largest drop
// p_t − b_t after any of its trades (the lanes' Drop, exact), every trade t
// of the block has 0 <= p_t − b_t <= D and p_t >= p_f > 0, so its quotient
// (p_t − b_t) ÷ p_t is at most D ÷ p_f, and since rounding never reverses
// an order, fl((p_t − b_t) ÷ p_t) <= U = fl(D ÷ p_f). So where U <= S the
// block leaves the share at S. Where the peak stays p_f all through the
// block, the trades' shares are fl((p_t − b_t) ÷ p_f), the largest of them
// that of the largest drop, U itself: the share becomes max(S, U). Only a
// lane whose peak rose in the block and whose U is above S needs the shares
// of its trades one by one; its block is played again by the integer trades,
// as a block that may ruin it is. Early in a run S is small and most blocks
// need that, so the lanes divide at every trade there (see PlayFrom).
enum class TShares { kNone, kFourToADivision, kEightToADivision, kByBlock };

// The larger of four lanes' drawdown shares so far, kept in memory, and
// fl(drop ÷ (P − 1/2)) of their last trade. The shares stay out of the
// registers, which hold the lanes; the division is off the chain from one
// trade to the next.
__attribute__((target("avx2,fma"), always_inline)) inline void KeepShare(__m256d peak, __m256d drop, const __m256d& half,
                                                                          __m256d& share) {
  __m256d ratio;
  asm("vsubpd %[half], %[peak], %[ratio]\n\t"
      "vdivpd %[ratio], %[drop], %[ratio]\n\t"
      "vmaxpd %[share], %[ratio], %[ratio]\n\t"
      "vmovapd %[ratio], %[share]"
      : [ratio] "=&x"(ratio), [share] "+m"(share)
      : [peak] "x"(peak), [drop] "x"(drop), [half] "m"(half));
}

// The same for two registers of four lanes at once in the 512-bit
// registers, written out since the function around it is AVX2 code: only
// AVX-512 machines take it.
struct alignas(64) TEightShares {
  double Share[8];
};

__attribute__((target("avx2,fma"), always_inline)) inline void KeepEightShares(__m256d peakLow, __m256d peakHigh,
                                                                                __m256d dropLow, __m256d dropHigh,
                                                                                const double& half, TEightShares& share) {
  __m256d ratio;
  __m256d drops;
  asm("vinsertf64x4 $1, %[peakHigh], %g[peakLow], %g[ratio]\n\t"
      "vsubpd %[half]%{1to8%}, %g[ratio], %g[ratio]\n\t"
      "vinsertf64x4 $1, %[dropHigh], %g[dropLow], %g[drops]\n\t"
      "vdivpd %g[ratio], %g[drops], %g[ratio]\n\t"
      "vmaxpd %[share], %g[ratio], %g[ratio]\n\t"
      "vmovapd %g[ratio], %[share]"
      : [ratio] "=&x"(ratio), [drops] "=&x"(drops), [share] "+m"(share)
      : [peakLow] "x"(peakLow), [peakHigh] "x"(peakHigh), [dropLow] "x"(dropLow), [dropHigh] "x"(dropHigh),
        [half] "m"(half));
}

template <TShares kShares, std::size_t kRegisters>
__attribute__((target("avx2,fma"), always_inline)) inline void KeepShares(const TLaneRegister* lane,
                                                                           const __m256d* drop, const __m256d& half,
                                                                           const double& halfValue, double* share) {
  std::size_t r = 0;
  if constexpr (kShares == TShares::kEightToADivision) {
    for (; r + 2 <= kRegisters; r += 2) {
      KeepEightShares(lane[r].Peak, lane[r + 1].Peak, drop[r], drop[r + 1], halfValue,
                      *reinterpret_cast<TEightShares*>(share + 4 * r));
    }
  }
  for (; r < kRegisters; ++r) KeepShare(lane[r].Peak, drop[r], half, *reinterpret_cast<__m256d*>(share + 4 * r));
}

// One trade of four lanes of one lot each: the outcome's bit at the sign
// picks the amount, added to the balance. Written out as the trades above.
__attribute__((target("avx2,fma"), always_inline)) inline void OneLotTrade(TLaneRegister& lane, const TSameConstants& c,
                                                                            __m256i outcome, __m256d& count) {
  __m256d amount;
  asm("vmovapd %[loss], %[amount]\n\t"
      "vblendvpd %[outcome], %[win], %[amount], %[amount]\n\t"
      "vaddpd %[amount], %[balance], %[balance]\n\t"
      "vmaxpd %[balance], %[peak], %[peak]\n\t"
      "vsubpd %[balance], %[peak], %[count]\n\t"
      "vmaxpd %[count], %[drop], %[drop]"
      : [balance] "+x"(lane.Balance), [peak] "+x"(lane.Peak), [drop] "+x"(lane.Drop), [count] "=&x"(count),
        [amount] "=&x"(amount)
      : [outcome] "x"(outcome), [loss] "m"(c.Loss), [win] "m"(c.Win));
}

// The lots of a block: each lane's by its peak (the first or the switched
// ones), the same for every lane, the same and never below one lot (see the
// lot count at the top), or one lot a trade.
enum class TBlockLots { kByPeak, kSame, kSameAtLeastOne, kOne };

__attribute__((target("avx2,fma"), always_inline)) inline __m256i OutcomesOf(const TLanes& lanes, std::size_t chunk,
                                                                             std::size_t r) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(&lanes.Outcomes[chunk][4 * r]));
}

// Plays `count` trades (up to kBlockTrades) of the first kRegisters × 4
// lanes: unless kLots is kByPeak every lane trades `same` and none can
// switch, else each trades the lots its peak gives; each lane keeps its
// drawdown share unless kShares is kNone, and with kBalances stores what it
// holds after trade j of the block at balances[j × kLanes + lane]. Returns
// the lanes the block may have ruined.
template <std::size_t kRegisters, TBlockLots kLots, TShares kShares, bool kBalances>
__attribute__((target("avx2,fma"))) unsigned PlayBlock(TLanes& lanes, const TBlockRules& rules, const TLaneLots& same,
                                                        int count, double* balances) {
  constexpr bool kSameLots = kLots != TBlockLots::kByPeak;
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d half = _mm256_set1_pd(0.5);
  const double halfValue = 0.5;
  const __m256d lotBound = _mm256_set1_pd(rules.LotBound);
  const __m256d switchAt = _mm256_set1_pd(rules.SwitchAt);
  const TSameConstants sameLots{_mm256_set1_pd(same.Inverse), _mm256_set1_pd(same.Loss), _mm256_set1_pd(same.Win), one,
                                lotBound};
  const TPhaseConstants phases{switchAt,
                               _mm256_set1_pd(rules.First.Inverse),
                               _mm256_set1_pd(rules.Switched.Inverse),
                               _mm256_set1_pd(rules.First.Loss),
                               _mm256_set1_pd(rules.First.Win),
                               _mm256_set1_pd(rules.Switched.Loss),
                               _mm256_set1_pd(rules.Switched.Win),
                               one,
                               lotBound};
  TLaneRegister lane[kRegisters];
  __m256d firstPeak[kRegisters];
  __m256d switchedLots[kRegisters];
  for (std::size_t r = 0; r < kRegisters; ++r) {
    lane[r] = {_mm256_load_pd(&lanes.Balance[4 * r]), _mm256_load_pd(&lanes.Peak[4 * r]), _mm256_setzero_pd()};
    firstPeak[r] = lane[r].Peak;
    switchedLots[r] = _mm256_setzero_pd();
  }
  const auto chunks = static_cast<std::size_t>((count + kChunk - 1) / kChunk);
  for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
    const int trades = std::min(kChunk, count - static_cast<int>(kChunk * chunk));
    if (trades == kChunk) {
#pragma GCC unroll 8
      for (int j = 0; j < kChunk; ++j) {
        __m256d drop[kRegisters];
#pragma GCC unroll 4
        for (std::size_t r = 0; r < kRegisters; ++r) {
          const __m256i shifted = _mm256_slli_epi64(OutcomesOf(lanes, chunk, r), 63 - j);
          if constexpr (kLots == TBlockLots::kByPeak) {
            Trade(lane[r], phases, shifted, switchedLots[r], drop[r]);
          } else if constexpr (kLots == TBlockLots::kOne) {
            OneLotTrade(lane[r], sameLots, shifted, drop[r]);
          } else {
            Trade<kLots == TBlockLots::kSameAtLeastOne>(lane[r], sameLots, shifted, drop[r]);
          }
          if constexpr (kBalances) {
            _mm256_storeu_pd(balances + (kChunk * chunk + static_cast<std::size_t>(j)) * kLanes + 4 * r,
                             lane[r].Balance);
          }
        }
        if constexpr (kShares == TShares::kFourToADivision || kShares == TShares::kEightToADivision) {
          KeepShares<kShares, kRegisters>(lane, drop, half, halfValue, lanes.Share.data());
        }
      }
    } else {
      // The last trades of a run, one at a time.
      __m256i bits[kRegisters];
      for (std::size_t r = 0; r < kRegisters; ++r) bits[r] = OutcomesOf(lanes, chunk, r);
      for (int j = 0; j < trades; ++j) {
        __m256d drop[kRegisters];
#pragma GCC unroll 4
        for (std::size_t r = 0; r < kRegisters; ++r) {
          const __m256i shifted = _mm256_slli_epi64(bits[r], 63);
          if constexpr (kLots == TBlockLots::kByPeak) {
            Trade(lane[r], phases, shifted, switchedLots[r], drop[r]);
          } else if constexpr (kLots == TBlockLots::kOne) {
            OneLotTrade(lane[r], sameLots, shifted, drop[r]);
          } else {
            Trade<kLots == TBlockLots::kSameAtLeastOne>(lane[r], sameLots, shifted, drop[r]);
          }
          if constexpr (kBalances) {
            _mm256_storeu_pd(balances + (kChunk * chunk + static_cast<std::size_t>(j)) * kLanes + 4 * r,
                             lane[r].Balance);
          }
          bits[r] = _mm256_srli_epi64(bits[r], 1);
        }
        if constexpr (kShares == TShares::kFourToADivision || kShares == TShares::kEightToADivision) {
          KeepShares<kShares, kRegisters>(lane, drop, half, halfValue, lanes.Share.data());
        }
      }
    }
  }

  const __m256d maxDrawdown = _mm256_set1_pd(rules.MaxDrawdown);
  const __m256d minusHundred = _mm256_set1_pd(-100.0);
  const bool atFirstPeak = rules.MaxDrawdown >= 0.0;
  unsigned mayRuin = 0;
  unsigned sharesAgain = 0;
  for (std::size_t r = 0; r < kRegisters; ++r) {
    if constexpr (kShares == TShares::kByBlock) {
      const __m256d bound = _mm256_div_pd(lane[r].Drop, _mm256_sub_pd(firstPeak[r], half));
      const __m256d share = _mm256_load_pd(&lanes.Share[4 * r]);
      const __m256d peakStayed = _mm256_cmp_pd(lane[r].Peak, firstPeak[r], _CMP_EQ_OQ);
      const __m256d above = _mm256_cmp_pd(bound, share, _CMP_GT_OQ);
      _mm256_store_pd(&lanes.Share[4 * r], _mm256_max_pd(share, _mm256_and_pd(peakStayed, bound)));
      sharesAgain |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_andnot_pd(peakStayed, above))) << (4 * r);
    }
    _mm256_store_pd(&lanes.Balance[4 * r], lane[r].Balance);
    _mm256_store_pd(&lanes.Peak[4 * r], lane[r].Peak);
    if constexpr (!kSameLots) {
      // −1 where the last trade was in the first lots, +1 where in the
      // switched ones.
      _mm256_store_pd(&lanes.FirstLots[4 * r], _mm256_or_pd(one, _mm256_andnot_pd(switchedLots[r], _mm256_set1_pd(-0.0))));
    }
    const __m256d bound = _mm256_sub_pd(atFirstPeak ? firstPeak[r] : lane[r].Peak, half);
    const __m256d test = _mm256_fmadd_pd(maxDrawdown, bound, _mm256_mul_pd(lane[r].Drop, minusHundred));
    mayRuin |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(test, _mm256_setzero_pd(), _CMP_LT_OQ)))
               << (4 * r);
  }
  lanes.SharesAgain = sharesAgain;
  return mayRuin;
}

template <TBlockLots kLots, TShares kShares, bool kBalances>
unsigned PlayBlockOf(std::size_t registers, TLanes& lanes, const TBlockRules& rules, const TLaneLots& same, int count,
                     double* balances) {
  switch (registers) {
    case 1:
      return PlayBlock<1, kLots, kShares, kBalances>(lanes, rules, same, count, balances);
    case 2:
      return PlayBlock<2, kLots, kShares, kBalances>(lanes, rules, same, count, balances);
    case 3:
      return PlayBlock<3, kLots, kShares, kBalances>(lanes, rules, same, count, balances);
    default:
      break;
  }
  return PlayBlock<4, kLots, kShares, kBalances>(lanes, rules, same, count, balances);
}

// The block in the lots the lanes trade, keeping what kShares and kBalances
// say.
template <TShares kShares, bool kBalances>
unsigned PlayBlockIn(TBlockLots lots, std::size_t registers, TLanes& lanes, const TBlockRules& rules,
                     const TLaneLots& same, int count, double* balances) {
  switch (lots) {
    case TBlockLots::kByPeak:
      return PlayBlockOf<TBlockLots::kByPeak, kShares, kBalances>(registers, lanes, rules, same, count, balances);
    case TBlockLots::kSame:
      return PlayBlockOf<TBlockLots::kSame, kShares, kBalances>(registers, lanes, rules, same, count, balances);
    case TBlockLots::kSameAtLeastOne:
      return PlayBlockOf<TBlockLots::kSameAtLeastOne, kShares, kBalances>(registers, lanes, rules, same, count,
                                                                           balances);
    case TBlockLots::kOne: break;
  }
  return PlayBlockOf<TBlockLots::kOne, kShares, kBalances>(registers, lanes, rules, same, count, balances);
}

// Balances are stored only with the records, and so with the shares.
template <bool kBalances>
unsigned PlayBlockKeeping(TShares shares, TBlockLots lots, std::size_t registers, TLanes& lanes,
                          const TBlockRules& rules, const TLaneLots& same, int count, double* balances) {
  switch (shares) {
    case TShares::kNone:
      // Never with balances: PlayFrom keeps them only with the shares.
      return PlayBlockIn<TShares::kNone, false>(lots, registers, lanes, rules, same, count, balances);
    case TShares::kFourToADivision:
      return PlayBlockIn<TShares::kFourToADivision, kBalances>(lots, registers, lanes, rules, same, count, balances);
    case TShares::kEightToADivision:
      return PlayBlockIn<TShares::kEightToADivision, kBalances>(lots, registers, lanes, rules, same, count, balances);
    case TShares::kByBlock: break;
  }
  // Only runs of one lot a trade keep their shares once a block (PlayFrom).
  if (lots == TBlockLots::kOne) {
    return PlayBlockOf<TBlockLots::kOne, TShares::kByBlock, kBalances>(registers, lanes, rules, same, count, balances);
  }
  return PlayBlockIn<TShares::kFourToADivision, kBalances>(lots, registers, lanes, rules, same, count, balances);
}

// The popcnt instruction comes with AVX2.
__attribute__((target("popcnt"))) std::size_t RisingTrades(std::uint64_t rising) {
  return static_cast<std::size_t>(std::popcount(rising));
}

#if QUORVAN_USE_AVX512

// The block of PlayBlock<kRegisters, TBlockLots::kOne, kShares, kBalances>
// in 512-bit registers of eight lanes, on AVX-512 machines, for kShares
// kEightToADivision or kByBlock: the same operations on each lane in the
// same order (the amount picked by the outcome, added to the balance, the
// peak and the drop their maxima, the share of each trade or of the block,
// the ruin test), so the same values; each trade's outcomes come from a mask
// of the lanes' bits rather than from their sign after a shift, and the
// shares stay in registers. Runs of one lot have few operations a trade, and
// with twice the lanes to an instruction they take half as many.
template <std::size_t kRegisters, TShares kShares, bool kBalances>
__attribute__((target("avx512f,avx512dq"))) unsigned PlayOneLotBlockWide(TLanes& lanes, const TBlockRules& rules,
                                                                         const TLaneLots& same, int count,
                                                                         double* balances) {
  // The masked forms with every lane, which GCC 12 reads without a false
  // warning of an uninitialised operand.
  constexpr __mmask8 kAllLanes = 0xFF;
  const __m512d win = _mm512_set1_pd(same.Win);
  const __m512d loss = _mm512_set1_pd(same.Loss);
  const __m512d half = _mm512_set1_pd(0.5);
  __m512d balance[kRegisters];
  __m512d peak[kRegisters];
  __m512d firstPeak[kRegisters];
  __m512d drop[kRegisters];
  __m512d share[kRegisters];
  __m512i outcomes[kRegisters];
  for (std::size_t r = 0; r < kRegisters; ++r) {
    share[r] = _mm512_load_pd(&lanes.Share[8 * r]);
    balance[r] = _mm512_load_pd(&lanes.Balance[8 * r]);
    peak[r] = _mm512_load_pd(&lanes.Peak[8 * r]);
    firstPeak[r] = peak[r];
    drop[r] = _mm512_setzero_pd();
    // The first chunk's words hold the whole block's outcomes, trade j at
    // bit j.
    outcomes[r] = _mm512_load_si512(&lanes.Outcomes[0][8 * r]);
  }
  __m512i bit = _mm512_set1_epi64(1);
  for (int j = 0; j < count; ++j) {
#pragma GCC unroll 2
    for (std::size_t r = 0; r < kRegisters; ++r) {
      const __mmask8 wins = _mm512_test_epi64_mask(outcomes[r], bit);
      balance[r] = _mm512_maskz_add_pd(kAllLanes, balance[r], _mm512_mask_blend_pd(wins, loss, win));
      peak[r] = _mm512_maskz_max_pd(kAllLanes, peak[r], balance[r]);
      const __m512d tradeDrop = _mm512_maskz_sub_pd(kAllLanes, peak[r], balance[r]);
      drop[r] = _mm512_maskz_max_pd(kAllLanes, drop[r], tradeDrop);
      if constexpr (kShares == TShares::kEightToADivision) {
        const __m512d ratio =
            _mm512_maskz_div_pd(kAllLanes, tradeDrop, _mm512_maskz_sub_pd(kAllLanes, peak[r], half));
        share[r] = _mm512_maskz_max_pd(kAllLanes, ratio, share[r]);
      }
      if constexpr (kBalances) {
        _mm512_storeu_pd(balances + static_cast<std::size_t>(j) * kLanes + 8 * r, balance[r]);
      }
    }
    bit = _mm512_maskz_slli_epi64(kAllLanes, bit, 1);
  }

  const __m512d maxDrawdown = _mm512_set1_pd(rules.MaxDrawdown);
  const __m512d minusHundred = _mm512_set1_pd(-100.0);
  const bool atFirstPeak = rules.MaxDrawdown >= 0.0;
  unsigned mayRuin = 0;
  unsigned sharesAgain = 0;
  for (std::size_t r = 0; r < kRegisters; ++r) {
    if constexpr (kShares == TShares::kByBlock) {
      const __m512d bound =
          _mm512_maskz_div_pd(kAllLanes, drop[r], _mm512_maskz_sub_pd(kAllLanes, firstPeak[r], half));
      const __mmask8 peakStayed = _mm512_cmp_pd_mask(peak[r], firstPeak[r], _CMP_EQ_OQ);
      const __mmask8 above = _mm512_cmp_pd_mask(bound, share[r], _CMP_GT_OQ);
      share[r] = _mm512_maskz_max_pd(kAllLanes, share[r], _mm512_maskz_mov_pd(peakStayed, bound));
      sharesAgain |= static_cast<unsigned>(above & static_cast<__mmask8>(~peakStayed)) << (8 * r);
    }
    _mm512_store_pd(&lanes.Share[8 * r], share[r]);
    _mm512_store_pd(&lanes.Balance[8 * r], balance[r]);
    _mm512_store_pd(&lanes.Peak[8 * r], peak[r]);
    const __m512d limitPeak = _mm512_maskz_sub_pd(kAllLanes, atFirstPeak ? firstPeak[r] : peak[r], half);
    const __m512d test = _mm512_maskz_fmadd_pd(kAllLanes, maxDrawdown, limitPeak,
                                               _mm512_maskz_mul_pd(kAllLanes, drop[r], minusHundred));
    mayRuin |= static_cast<unsigned>(_mm512_cmp_pd_mask(test, _mm512_setzero_pd(), _CMP_LT_OQ)) << (8 * r);
  }
  lanes.SharesAgain = sharesAgain;
  return mayRuin;
}

template <TShares kShares, bool kBalances>
unsigned PlayOneLotBlockWideOf(std::size_t registers, TLanes& lanes, const TBlockRules& rules, const TLaneLots& same,
                               int count, double* balances) {
  if (registers == 1) return PlayOneLotBlockWide<1, kShares, kBalances>(lanes, rules, same, count, balances);
  return PlayOneLotBlockWide<2, kShares, kBalances>(lanes, rules, same, count, balances);
}

template <bool kBalances>
unsigned PlayOneLotBlockWideKeeping(TShares shares, std::size_t registers, TLanes& lanes, const TBlockRules& rules,
                                    const TLaneLots& same, int count, double* balances) {
  if (shares == TShares::kByBlock) {
    return PlayOneLotBlockWideOf<TShares::kByBlock, kBalances>(registers, lanes, rules, same, count, balances);
  }
  return PlayOneLotBlockWideOf<TShares::kEightToADivision, kBalances>(registers, lanes, rules, same, count, balances);
}

#endif  // QUORVAN_USE_AVX512

#endif  // QUORVAN_USE_AVX2

}  // namespace

TRunLanes::TRunLanes(const TIntegerTrades& integerTrades, const TSimulationParams& params,
                     TInstructionSet instructions)
    : integerTrades_(integerTrades),
      params_(params),
      runJump_(TradeRandomJump(static_cast<std::uint64_t>(std::max(params.NumTrades, 0)))) {
  if (!LanesRunOn(instructions) || !QUORVAN_USE_AVX2) return;
  wideDivisions_ = instructions == TInstructionSet::kAvx512;
  wideOneLot_ = QUORVAN_USE_AVX512 && instructions == TInstructionSet::kAvx512;
  for (const TSizingMode mode : kSizingModes) {
    const std::size_t index = SizingIndex(mode);
    fits_[index] = Fits(mode, false);
    oneLotFits_[index] = Fits(mode, true);
    if (fits_[index] && integerTrades_.Phases(mode).Switches) {
      for (int rises = 0; rises < kBlockTrades; ++rises) {
        reachSwitch_[index][static_cast<std::size_t>(rises)] = ReachSwitch(mode, rises);
      }
    }
  }
}

bool TRunLanes::Fits(TSizingMode mode, bool oneLot) const {
  const TModePhases& phases = integerTrades_.Phases(mode);
  if (!(oneLot ? phases.OneLotSideBySide : phases.SideBySide) || !LanesFollow(integerTrades_.Ruin())) return false;
  const std::uint64_t largest = std::max(phases.Lots.MaxAmount, phases.SwitchedLots.MaxAmount);
  // Both below 2^31 × 2^9 and 2^31: no overflow.
  const double reach = std::fabs(static_cast<double>(params_.Deposit)) +
                       static_cast<double>(params_.NumTrades) * static_cast<double>(largest);
  return reach <= kTwoPow45;
}

double TRunLanes::ReachSwitch(TSizingMode mode, int rises) const {
  const TLotPhase& lots = integerTrades_.Phases(mode).Lots;
  const std::int64_t up = std::max<std::int64_t>({0, lots.WinAmount, lots.LossAmount});
  const std::int64_t divisor = lots.Division.Low;
  const std::int64_t lotBound = lots.Division.High / divisor;
  const std::int64_t switchAt = params_.Switch;
  // f^rises(b) >= Switch; balances stay within 2^45 (Fits), amounts below
  // 2^31: no overflow.
  const auto reaches = [&](std::int64_t balance) {
    for (int j = 0; j < rises && balance < switchAt; ++j) {
      balance += std::clamp<std::int64_t>(balance / divisor, 1, lotBound) * up;
    }
    return balance >= switchAt;
  };
  // The least balance from −2^45 to Switch that reaches it, by bisection.
  std::int64_t low = -(std::int64_t{1} << 45);
  std::int64_t high = switchAt;
  if (reaches(low)) return static_cast<double>(low);
  while (high - low > 1) {
    const std::int64_t middle = low + (high - low) / 2;
    (reaches(middle) ? high : low) = middle;
  }
  return static_cast<double>(high);
}

bool TRunLanes::CanPlay(TSizingMode mode, TDrawdownTracking tracking) const {
  switch (tracking) {
    case TDrawdownTracking::kOff: break;
    case TDrawdownTracking::kOn:
      return (fits_[SizingIndex(mode)] || oneLotFits_[SizingIndex(mode)]) && params_.Deposit > 0;
  }
  return fits_[SizingIndex(mode)];
}

namespace {

constexpr std::int32_t kSegmentTrades = TRunLanes::kSegmentTrades;
static_assert(kSegmentTrades % kBlockTrades == 0 && kSegmentTrades % 64 == 0);

// A group's outcomes in one block: run k's from trade k × NumTrades on.
struct TBlockSource {
  TOutcomeBits Wins;
  std::int32_t Trades;

  void Segment(std::int32_t /*first*/, std::size_t /*lanes*/) {}
  [[nodiscard]] std::uint64_t Window(std::size_t lane, std::int32_t t) const {
    return Wins.Window(static_cast<std::int32_t>(lane) * Trades + t);
  }
};

// Each lane's outcomes from its own stream of draws, a segment of trades at
// a time. Lane k's stream starts k × NumTrades draws after the next one not
// taken (TTradeOutcomes::StreamsAhead), where run k starts in one block,
// and the stream moves on by whole words of 64 draws: every segment but a
// run's last is a whole number of words, so the next segment's words start
// at the draw after the last one read. Trade t of lane k's run is thus the
// same draw as in one block, and so is its outcome; what the lanes carry
// from one segment to the next (balance, peak, lots) is what they carry
// from one block of trades to the next anyway.
class TStreamSource {
public:
  static constexpr std::size_t kWords = kSegmentTrades / 64;

  // `runJump` is the jump of `trades` draws.
  TStreamSource(const TTradeOutcomes& outcomes, std::int32_t trades, const TAffineStep& runJump, int runs)
      : outcomes_(outcomes), trades_(trades) {
    outcomes.StreamsAhead(runJump, streams_.data(), static_cast<std::size_t>(runs));
  }

  // The outcomes of trades first .. first + kSegmentTrades − 1 (or to the
  // run's end) of the first `lanes` lanes; first is a multiple of
  // kSegmentTrades.
  void Segment(std::int32_t first, std::size_t lanes) {
    first_ = first;
    const auto words = static_cast<std::size_t>((std::min(kSegmentTrades, trades_ - first) + 63) / 64);
    for (std::size_t k = 0; k < lanes; ++k) outcomes_.Fill(streams_[k], words_[k].data(), words);
  }
  [[nodiscard]] std::uint64_t Window(std::size_t lane, std::int32_t t) const {
    return TOutcomeBits(words_[lane].data()).Window(t - first_);
  }

private:
  const TTradeOutcomes& outcomes_;
  std::int32_t trades_;
  std::int32_t first_ = 0;
  std::array<TTradeOutcomes::TStream, TRunGroup::kMaxRuns> streams_{};
  // A word beyond the segment, for Window.
  std::array<std::array<std::uint64_t, kWords + 1>, TRunGroup::kMaxRuns> words_{};
};

// Where the lanes store the balances, if they are kept: only with the
// records.
double* StoredBalances(TLaneBalances* balances, TDrawdownTracking tracking) {
  switch (tracking) {
    case TDrawdownTracking::kOff: break;
    case TDrawdownTracking::kOn: return balances != nullptr ? balances->Stored() : nullptr;
  }
  return nullptr;
}

}  // namespace

void TRunLanes::Play(TSizingMode mode, TOutcomeBits wins, int runs, TRunGroup& group, TDrawdownTracking tracking,
                     TLaneBalances* balances) const {
  TBlockSource source{wins, params_.NumTrades};
  PlayFrom(mode, source, runs, group, tracking, StoredBalances(balances, tracking));
}

void TRunLanes::Play(TSizingMode mode, TTradeOutcomes& outcomes, int runs, TRunGroup& group,
                     TDrawdownTracking tracking, TLaneBalances* balances) const {
  if (params_.NumTrades <= kBlockRunTrades) {
    Play(mode, outcomes.Ready(runs * params_.NumTrades), runs, group, tracking, balances);
    return;
  }
  TStreamSource source(outcomes, params_.NumTrades, runJump_, runs);
  PlayFrom(mode, source, runs, group, tracking, StoredBalances(balances, tracking));
}

// With `balances`, each lane stores what it holds after each trade, the
// balance plus one half, block by block as it plays; a lane whose block is
// played again by the integer trades stores theirs, trade by trade. Either
// way the lane holds the balance the general rules give after that trade
// (see the top of this file), for every trade of a run that counts.
template <typename TSource>
void TRunLanes::PlayFrom(TSizingMode mode, TSource& source, int runs, TRunGroup& group, TDrawdownTracking tracking,
                         double* balances) const {
#if QUORVAN_USE_AVX2
  const TShares everyTrade = tracking == TDrawdownTracking::kOff ? TShares::kNone
                             : wideDivisions_                     ? TShares::kEightToADivision
                                                                  : TShares::kFourToADivision;
  // The shares once a block, for runs of one lot a trade, where the division
  // at every trade is most of a trade's work (TShares::kByBlock): not in a
  // run's first blocks, where the largest share is still small, and after a
  // block that left a lane to the integer trades, not for a while, twice as
  // long each time it happens again. Proportional lots keep the divisions
  // at every trade, off a longer chain from one trade to the next.
  constexpr int kEveryTradeBlocks = 8;
  constexpr int kMostAgain = 0;
  constexpr int kLongestWait = 64;
  int everyTradeBlocks = kEveryTradeBlocks;
  int wait = 1;
  const std::size_t index = SizingIndex(mode);
  const std::int32_t trades = params_.NumTrades;
  const TModePhases& phases = integerTrades_.Phases(mode);
  const bool switches = phases.Switches;
  const bool winsRise = phases.Lots.WinAmount > 0;
  const bool lossesRise = phases.Lots.LossAmount > 0;
  const std::array<double, kBlockTrades>& reach = reachSwitch_[index];
  // One lot a trade has no switch (see One lot above).
  const bool oneLot = phases.Lots.OneLot;
  const TLaneLots firstLots =
      oneLot ? TLaneLots{1.0, static_cast<double>(phases.Lots.WinAmount), static_cast<double>(phases.Lots.LossAmount)}
             : LaneLotsOf(phases.Lots);
  const TLaneLots switchedLots = switches ? LaneLotsOf(phases.SwitchedLots) : firstLots;
  const TBlockRules rules{static_cast<double>(std::max(params_.MaxLots, 1)),
                          static_cast<double>(params_.MaxDrawdown), static_cast<double>(params_.Switch), firstLots,
                          switchedLots};

  // Whether a lane in the first lots, or in the switched ones, holds a lot
  // or more before every trade it counts (see the lot count above).
  const auto holdsALot = [this](const TLotPhase& lots, std::int64_t leastPeak) {
    const std::int64_t maxDrawdown = params_.MaxDrawdown;
    return maxDrawdown >= 0 && maxDrawdown <= 100 && (100 - maxDrawdown) * leastPeak >= 100 * lots.Division.Low;
  };
  const bool firstAtLeastOneLot = !oneLot && holdsALot(phases.Lots, params_.Deposit);
  const bool switchedAtLeastOneLot =
      switches ? holdsALot(phases.SwitchedLots, std::max(params_.Deposit, params_.Switch)) : firstAtLeastOneLot;

  TLanes lanes;
  const double deposit = static_cast<double>(params_.Deposit) + 0.5;
  for (std::size_t k = 0; k < kLanes; ++k) {
    lanes.Balance[k] = deposit;
    lanes.Peak[k] = deposit;
    lanes.FirstLots[k] = switches ? -1.0 : 1.0;
  }
  const unsigned all = (1U << static_cast<unsigned>(runs)) - 1U;
  unsigned live = all;  // lanes still playing whose runs may count
  int ruined = runs;    // the first lane ruined, runs when none
  const auto inFirstLots = [&lanes](std::size_t k) { return lanes.FirstLots[k] < 0.0; };

  for (std::int32_t start = 0; start < trades && live != 0; start += kBlockTrades) {
    const int count = std::min(kBlockTrades, trades - start);
    const auto lanesPlayed = static_cast<std::size_t>(std::bit_width(live));
    if (start % kSegmentTrades == 0) source.Segment(start, lanesPlayed);
    unsigned firstLotsLanes = 0;
    bool mayReachSwitch = false;
    // The trades before the block's last that may raise the balance.
    const std::uint64_t beforeLast = (std::uint64_t{1} << static_cast<unsigned>(count - 1)) - 1U;
    for (std::size_t k = 0; k < lanesPlayed; ++k) {
      const std::uint64_t window = source.Window(k, start);
      for (std::size_t c = 0; c < kChunks; ++c) lanes.Outcomes[c][k] = window >> (kChunk * c);
      if (inFirstLots(k) && (live >> k & 1U) != 0) {
        firstLotsLanes |= 1U << k;
        const std::uint64_t rising = ((winsRise ? window : 0U) | (lossesRise ? ~window : 0U)) & beforeLast;
        mayReachSwitch = mayReachSwitch || lanes.Balance[k] >= reach[RisingTrades(rising)];
      }
    }
    const std::array<double, kLanes> startBalance = lanes.Balance;
    const std::array<double, kLanes> startPeak = lanes.Peak;
    const std::array<double, kLanes> startFirstLots = lanes.FirstLots;
    // The same lots in every lane need no registers of their own.
    const bool sameLots = !mayReachSwitch && (firstLotsLanes == live || firstLotsLanes == 0U);
    const TLaneLots& same = firstLotsLanes != 0U ? firstLots : switchedLots;
    const std::size_t registers = (lanesPlayed + 3) / 4;
    const bool atLeastOneLot = firstLotsLanes != 0U ? firstAtLeastOneLot : switchedAtLeastOneLot;
    const std::array<double, kLanes> startShare = lanes.Share;
    const TBlockLots blockLots = !sameLots     ? TBlockLots::kByPeak
                                 : oneLot        ? TBlockLots::kOne
                                 : atLeastOneLot ? TBlockLots::kSameAtLeastOne
                                                 : TBlockLots::kSame;
    double* const blockBalances = balances != nullptr ? balances + static_cast<std::size_t>(start) * kLanes : nullptr;
    const TShares shares =
        everyTrade == TShares::kNone || blockLots != TBlockLots::kOne || everyTradeBlocks > 0 ? everyTrade
                                                                                               : TShares::kByBlock;
    unsigned again = 0;
#if QUORVAN_USE_AVX512
    // With the shares of each trade, eight to a division (AVX-512), or of
    // the block.
    if (wideOneLot_ && blockLots == TBlockLots::kOne &&
        (shares == TShares::kByBlock || shares == TShares::kEightToADivision)) {
      const std::size_t wideRegisters = (lanesPlayed + 7) / 8;
      again = blockBalances != nullptr
                  ? PlayOneLotBlockWideKeeping<true>(shares, wideRegisters, lanes, rules, same, count, blockBalances)
                  : PlayOneLotBlockWideKeeping<false>(shares, wideRegisters, lanes, rules, same, count, nullptr);
    } else
#endif
    {
      again = blockBalances != nullptr
                  ? PlayBlockKeeping<true>(shares, blockLots, registers, lanes, rules, same, count, blockBalances)
                  : PlayBlockKeeping<false>(shares, blockLots, registers, lanes, rules, same, count, nullptr);
    }
    again &= live;
    if (shares == TShares::kByBlock) {
      const unsigned sharesAgain = lanes.SharesAgain & live;
      again |= sharesAgain;
      if (std::popcount(sharesAgain) > kMostAgain) {
        everyTradeBlocks = wait;
        wait = std::min(2 * wait, kLongestWait);
      } else {
        wait = 1;
      }
    } else {
      --everyTradeBlocks;
    }
    while (again != 0) {
      const auto k = static_cast<std::size_t>(std::countr_zero(again));
      again &= again - 1U;
      TRunState run{startBalance[k] - 0.5, startPeak[k] - 0.5, startFirstLots[k] < 0.0};
      run.MaxDrawdown = startShare[k];
      const std::uint64_t window = source.Window(k, start);
      std::int32_t done = 0;
      // With balances, one trade a call, each balance stored.
      const std::int32_t most = blockBalances != nullptr ? 1 : count;
      while (done < count && !run.Ruined) {
        const std::uint64_t rest[2] = {window >> static_cast<unsigned>(done), 0};
        const std::int32_t step =
            integerTrades_.Play(mode, run, TOutcomeBits(rest), std::min(most, count - done), tracking);
        if (step == 0) break;  // not reached: the whole group is in the proven range
        if (blockBalances != nullptr) blockBalances[static_cast<std::size_t>(done) * kLanes + k] = run.Balance + 0.5;
        done += step;
      }
      lanes.Balance[k] = run.Balance + 0.5;
      lanes.Peak[k] = run.Peak + 0.5;
      lanes.Share[k] = run.MaxDrawdown;
      lanes.FirstLots[k] = switches && run.MiniLots ? -1.0 : 1.0;
      if (run.Ruined) {
        // The runs after this one started in the wrong place; its lane
        // plays on with the others, for nothing.
        ruined = static_cast<int>(k);
        run.Trades = start + done;
        group.Runs[k] = run;
        live &= (1U << k) - 1U;
        break;
      }
    }
  }

  group.Count = ruined < runs ? ruined + 1 : runs;
  for (int k = 0; k < group.Count && k != ruined; ++k) {
    const auto lane = static_cast<std::size_t>(k);
    TRunState& run = group.Runs[lane];
    run = TRunState{lanes.Balance[lane] - 0.5, lanes.Peak[lane] - 0.5, inFirstLots(lane) || !switches};
    run.MaxDrawdown = lanes.Share[lane];
    run.Trades = trades;
  }
#else
  // Not reached: CanPlay is false on every target without AVX2.
  (void)mode;
  (void)source;
  (void)runs;
  (void)tracking;
  (void)balances;
  group.Count = 0;
#endif
}

}  // namespace quorvan
