/*
 * Plays one-lot trades under the peak rule, testing each stretch of eight by its outcome bits. A
 * stretch the tables clear moves balance and peak in one step; any other goes through the trade
 * loop, which finds the trade that ruins.
 */
#include "simulation/OneLotStretches.h"

namespace quorvan::detail {

__attribute__((noinline)) TTested PlayOneLotTested(const TTradeStretches& stretches, const TLotPhase& phase,
                                                   std::int64_t maxDrawdown, std::int64_t balance, std::int64_t peak,
                                                   std::int64_t allowance, TOutcomeBits wins, std::int32_t first,
                                                   std::int32_t count) {
  // Gives the number of trades played if they end in ruin, otherwise -1; balance and peak are
  // written back either way.
  const auto oneByOne = [&](std::int32_t from, std::int32_t trades) {
    TLoopState stretch{balance, peak};
    TTwoOutcomes outcomes{wins, from};
    outcomes.Enter(phase);
    const TLoopRules rules{maxDrawdown, 0, 0, 0};
    const std::int32_t played = PlayTrades<TLoopKind<false, TTrack::kNothing, TRuinRule::rrPeak, false>>(
        TOneLot{}, outcomes, rules, stretch, trades);
    balance = stretch.Balance;
    peak = stretch.Peak;
    return stretch.Ruined ? played : -1;
  };
  std::int32_t t = 0;
  for (; t + 8 <= count; t += 8) {
    const auto m = static_cast<unsigned>(wins.Window(first + t) & 0xFFU);
    const std::int64_t fall = peak - balance + stretches.Fall[m];
    // An allowance from a lower, earlier peak is only too strict: with maxDrawdown 20, peak 1000
    // gives 200, which a fall of 210 exceeds, but at peak 1100 it becomes 220 and the tables
    // suffice.
    if (fall > allowance) {
      allowance = FloorDiv100(maxDrawdown * peak);
      if (fall > allowance) {
        const std::int32_t ruinedAfter = oneByOne(first + t, 8);
        if (ruinedAfter >= 0) return {balance, peak, allowance, t + ruinedAfter, true};
        // The eight trades are already in balance and peak; adding the table's sum would count
        // them twice.
        continue;
      }
    }
    // High counts from the balance before the stretch, so this must come before the sum is added.
    peak = std::max(peak, balance + stretches.High[m]);
    balance += stretches.Sum[m];
  }
  const auto last = static_cast<unsigned>(count - t);
  if (last > 0) {
    const unsigned at = TTradeStretches::ShortIndex(last, static_cast<unsigned>(wins.Window(first + t) & 0xFFU));
    if (peak - balance + stretches.ShortFall[at] > allowance) allowance = FloorDiv100(maxDrawdown * peak);
    if (peak - balance + stretches.ShortFall[at] > allowance) {
      const std::int32_t ruinedAfter = oneByOne(first + t, static_cast<std::int32_t>(last));
      if (ruinedAfter >= 0) return {balance, peak, allowance, t + ruinedAfter, true};
    } else {
      peak = std::max(peak, balance + stretches.ShortHigh[at]);
      balance += stretches.ShortSum[at];
    }
  }
  return {balance, peak, allowance, count, false};
}

}  // namespace quorvan::detail
