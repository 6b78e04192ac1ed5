#pragma once
// What a run is played with beyond the ten inputs: the rule that counts as
// ruin, the goal a run may reach first, and where the trades come from (the
// two outcomes of the inputs, or the user's own list of trades). The window
// always plays the defaults: the peak rule, no goal, the two outcomes.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "simulation/TradeList.h"

namespace quorvan {

enum class TRuinRule { rrPeak, rrDeposit };

// Each rule described once. Both ruin a run when its balance falls more than
// MaxDrawdown percent of a reference below that reference:
//   reference − balance > fl(fl(MaxDrawdown × reference) × kOneHundredth),
// in extended precision, a drop exactly at the limit not being ruin. The
// general and integer trade loops and the exact risk read the reference
// from here.
struct TRuinRuleDescription {
  // quorvan-sim's --ruin value.
  std::string_view Name;
  // What --help says of it.
  std::string_view Summary;
  // The reference is the running peak; otherwise it is the deposit.
  bool FromPeak = true;
};

[[nodiscard]] constexpr TRuinRuleDescription DescribeRuinRule(TRuinRule rule) {
  switch (rule) {
    case TRuinRule::rrPeak: return {"peak", "more than Max dd% below the running peak", true};
    case TRuinRule::rrDeposit: return {"deposit", "more than Max dd% below the deposit", false};
  }
  return {};
}

inline constexpr std::array kRuinRules = {TRuinRule::rrPeak, TRuinRule::rrDeposit};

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
};

}  // namespace quorvan
