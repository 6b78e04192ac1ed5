#pragma once
// Trades of one lot played eight at a time from the tables of
// TTradeStretches, for the peak rule, bit for bit as the trade loop plays
// them one by one.

#include <algorithm>
#include <cstdint>

#include "simulation/IntegerTradeLoop.h"
#include "simulation/IntegerTrades.h"
#include "simulation/OutcomeBits.h"
#include "simulation/RuinRule.h"
#include "simulation/TradeStretches.h"

namespace quorvan::detail {

// Whether the tables prove no ruin in a stretch under `rule`: they bound the
// drop below the running peak, so only the peak rule's.
[[nodiscard]] constexpr bool StretchesFollow(TRuinRule rule) {
  switch (rule) {
    case TRuinRule::rrPeak: return true;
    case TRuinRule::rrDeposit: break;
  }
  return false;
}

// floor(n / 100), rounding toward minus infinity.
constexpr std::int64_t FloorDiv100(std::int64_t n) { return n / 100 - (n % 100 < 0 ? 1 : 0); }

// One lot per trade, eight trades at a time wherever TTradeStretches proves
// that none of them ruins the run, the others one by one; the last few of
// `count` at once from the short tables in the same way. The balances are
// those of PlayTrades, trade for trade, so the stretch ends where it would.
// Requires MaxDrawdown >= 0.
//
// The test of TTradeStretches, 100 × (p − b + Fall) <= MaxDrawdown × p, is
// for whole numbers p − b + Fall <= floor(MaxDrawdown × p / 100). The
// allowance A = floor(MaxDrawdown × p' / 100) of an earlier peak p' <= p
// is at most that (MaxDrawdown >= 0, and floor never falls as its argument
// rises), so p − b + Fall <= A is enough; A is brought up to the present
// peak only when that is not enough, which saves a product per stretch.
// Further, one trade adds at most MaxFall to the drop below the peak (a
// gain a >= 0 lowers it or leaves it at 0, a loss adds −a), so the drop at
// any of k trades is at most p − b + k × MaxFall: where that is at most A
// for 32 trades (or the last of them), those stretches of eight (and the
// short one) are taken with no test of their own.
// Where trades of one lot tested stretch by stretch leave the run.
struct TTested {
  std::int64_t Balance;
  std::int64_t Peak;
  std::int64_t Allowance;
  std::int32_t Played;
  bool Ruined;
};

// Trades first to first + count − 1 by the tests below, each stretch of
// eight tested on its own and played one by one where the test fails, the
// last few (count not a multiple of eight) from the short tables.
// `allowance` as below, brought up to the peak where needed.
__attribute__((noinline)) TTested PlayOneLotTested(const TTradeStretches& stretches, const TLotPhase& phase,
                                                   std::int64_t maxDrawdown, std::int64_t balance, std::int64_t peak,
                                                   std::int64_t allowance, TOutcomeBits wins, std::int32_t first,
                                                   std::int32_t count);

// Trades first to first + count − 1 of `wins`, at any bit offset: each
// stretch is read through a window, so no run's outcomes need moving first.
__attribute__((always_inline)) inline std::int32_t PlayOneLotInStretches(const TTradeStretches& stretches,
                                                                          const TLotPhase& phase,
                                                                          std::int64_t maxDrawdown, TLoopState& state,
                                                                          TOutcomeBits wins, std::int32_t first,
                                                                          std::int32_t count) {
  std::int64_t balance = state.Balance;
  std::int64_t peak = state.Peak;
  std::int64_t allowance = FloorDiv100(maxDrawdown * peak);
  const std::int64_t fallOf32 = 32 * stretches.MaxFall;
  std::int32_t t = 0;
  for (; t + 32 <= count; t += 32) {
    if (peak - balance + fallOf32 > allowance) [[unlikely]] {
      allowance = FloorDiv100(maxDrawdown * peak);
      if (peak - balance + fallOf32 > allowance) {
        const TTested tested =
            PlayOneLotTested(stretches, phase, maxDrawdown, balance, peak, allowance, wins, first + t, 32);
        balance = tested.Balance;
        peak = tested.Peak;
        allowance = tested.Allowance;
        if (tested.Ruined) {
          state.Balance = balance;
          state.Peak = peak;
          state.Ruined = true;
          return t + tested.Played;
        }
        continue;
      }
    }
    auto bits = static_cast<std::uint32_t>(wins.Window(first + t));
#pragma GCC unroll 4
    for (unsigned i = 0; i < 4; ++i) {
      const unsigned m = bits & 0xFFU;
      bits >>= 8U;
      peak = std::max(peak, balance + stretches.High[m]);
      balance += stretches.Sum[m];
    }
  }
  // The last trades, fewer than 32, untested where the same bound holds for
  // them.
  const std::int32_t rest = count - t;
  if (rest > 0 && peak - balance + rest * stretches.MaxFall <= allowance) {
    for (; t + 8 <= count; t += 8) {
      const auto m = static_cast<unsigned>(wins.Window(first + t) & 0xFFU);
      peak = std::max(peak, balance + stretches.High[m]);
      balance += stretches.Sum[m];
    }
    if (t < count) {
      const unsigned at = TTradeStretches::ShortIndex(static_cast<unsigned>(count - t),
                                                      static_cast<unsigned>(wins.Window(first + t) & 0xFFU));
      peak = std::max(peak, balance + stretches.ShortHigh[at]);
      balance += stretches.ShortSum[at];
      t = count;
    }
  }
  if (t < count) {
    const TTested tested =
        PlayOneLotTested(stretches, phase, maxDrawdown, balance, peak, allowance, wins, first + t, count - t);
    balance = tested.Balance;
    peak = tested.Peak;
    state.Ruined = tested.Ruined;
    t += tested.Played;
  }
  state.Balance = balance;
  state.Peak = peak;
  return t;
}

}  // namespace quorvan::detail
