#pragma once
// What a run is played with beyond the ten inputs: the rule that counts as
// ruin, the goal a run may reach first, and where the trades come from (the
// two outcomes of the inputs, or the user's own list of trades). The window
// always plays the defaults: the peak rule, no goal, the two outcomes.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "simulation/ChallengeRules.h"
#include "simulation/PercentRisk.h"
#include "simulation/RuinRule.h"
#include "simulation/TradeList.h"

namespace quorvan {

struct TRunRules {
  TRuinRule Ruin = TRuinRule::rrPeak;
  // A run reaches its goal at the first trade that leaves its balance at or
  // above Deposit × (1 + GoalPercent / 100) without ruining it:
  //   balance − deposit >= fl(fl(GoalPercent × deposit) × kOneHundredth).
  // It is recorded only in the runs' records; the run plays on as without
  // a goal.
  std::optional<std::int32_t> GoalPercent;
  // When set, each trade draws its per-lot amount from this list instead of
  // winning AvgProfit or losing AvgLoss (see TTradeListOutcomes).
  std::shared_ptr<const TTradeList> TradeList;
  // With a list: consecutive entries taken per draw, 1 or more.
  std::int32_t Block = 1;
  // With a list whose file dates its trades: the index of the first entry
  // of each trading day, ascending from 0. When set, each draw takes a whole
  // day of the list, its trades in their order, instead of a block of Block
  // entries: TTradeRandom::Below(number of days), drawn by the first trade
  // of a run (and of a challenge's phase) and by the trade after a day's
  // last; a run that ends within a day leaves its rest undrawn
  // (TTradeDayOutcomes). Runs drawn by days are played by the general rules.
  std::shared_ptr<const std::vector<std::int32_t>> TradeDayStarts;
  // When set, every trade is sized by the percent it risks instead of by
  // the sizing mode's lots.
  std::optional<TPercentRisk> PercentRisk;
  // When set, every run is a challenge played by these rules (its phases
  // hold the goals; GoalPercent is then unset, and takes no part if set).
  // Ruin is the challenge's maximum loss. A run that fails by any of its
  // rules counts as ruined, so the ruined runs of the result are the failed
  // ones and the risk of ruin reads as the failure rate; a run that passes
  // or runs out of time is not ruined. Challenges are played trade by trade
  // by the general rules, whatever the sizing mode.
  std::optional<TChallengeRules> Challenge;
};

}  // namespace quorvan
