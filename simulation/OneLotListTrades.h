#pragma once
// One run's trades drawn from a list, one lot a trade, eight trades to an
// AVX-512 register: for the runs played one at a time where most are
// ruined, which the lanes (ListLanes) would play mostly for nothing. The
// balances, peaks and the trade that ruins are the integer trades', trade
// for trade (see OneLotListTrades.cpp). AVX-512 only; elsewhere Plays is
// false and the integer trades play these runs.

#include <cstdint>

#include "simulation/InstructionSet.h"
#include "simulation/RuinRule.h"

namespace quorvan {

// The constants of the ruin test (TIntegerTrades): under the peak rule
// 100 × (peak − balance) > MaxDrawdown × peak, under the deposit rule
// balance < RuinBelow; and the one-lot amount factor of the entries.
struct TOneLotListRules {
  TRuinRule Ruin = TRuinRule::rrPeak;
  std::int64_t MaxDrawdown = 0;
  std::int64_t RuinBelow = 0;
  std::int64_t AmountFactor = 1;
};

struct TOneLotListState {
  std::int64_t Balance = 0;
  std::int64_t Peak = 0;
  bool Ruined = false;
};

// Whether PlayOneLotListTrades runs under these instructions.
[[nodiscard]] bool OneLotListTradesRunOn(TInstructionSet instructions);

// Plays up to `count` trades (count >= 1), trade t adding entries[t] times
// the amount factor, and returns how many it played: fewer after a ruin.
// Every balance and peak they reach, and MaxDrawdown times each, must be
// in the integer trades' proven range (TListLanes::CanPlay proves it for
// whole runs). Requires OneLotListTradesRunOn(kAvx512).
[[nodiscard]] std::int32_t PlayOneLotListTrades(const TOneLotListRules& rules, const std::int64_t* entries,
                                                std::int32_t count, TOneLotListState& state);

}  // namespace quorvan
