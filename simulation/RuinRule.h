#pragma once
// The rules that count as ruin. Each ruins a run when its balance falls more
// than MaxDrawdown percent of a reference below that reference:
//   reference − balance > fl(fl(MaxDrawdown × reference) × kOneHundredth),
// in extended precision, a drop exactly at the limit not being ruin. The
// rules differ only in the reference. Every place that plays or weighs a
// rule (the general and the integer trade loops, the lanes, the exact risk,
// the reference model, the texts) takes it by a `switch` over TRuinRule, or
// by a loop compiled per rule through WithRuinRule, so that a new rule is a
// compile error in each of them until it says what the rule does there.

#include <array>
#include <string_view>
#include <type_traits>

namespace quorvan {

enum class TRuinRule { rrPeak, rrDeposit };

struct TRuinRuleDescription {
  // quorvan-sim's --ruin value.
  std::string_view Name;
};

[[nodiscard]] constexpr TRuinRuleDescription DescribeRuinRule(TRuinRule rule) {
  switch (rule) {
    case TRuinRule::rrPeak: return {"peak"};
    case TRuinRule::rrDeposit: return {"deposit"};
  }
  return {};
}

inline constexpr std::array kRuinRules = {TRuinRule::rrPeak, TRuinRule::rrDeposit};

// The balance a drop is measured from: the running peak, or the deposit.
template <typename TBalance>
[[nodiscard]] constexpr TBalance RuinReference(TRuinRule rule, TBalance peak, TBalance deposit) {
  switch (rule) {
    case TRuinRule::rrPeak: return peak;
    case TRuinRule::rrDeposit: break;
  }
  return deposit;
}

// A rule as a type, for a loop compiled for it.
template <TRuinRule kRule>
using TRuinRuleConstant = std::integral_constant<TRuinRule, kRule>;

// Calls f with TRuinRuleConstant<rule>, to choose a loop compiled for the
// rule once per call rather than testing the rule at every trade.
template <typename F>
decltype(auto) WithRuinRule(TRuinRule rule, F&& f) {
  switch (rule) {
    case TRuinRule::rrPeak: return f(TRuinRuleConstant<TRuinRule::rrPeak>{});
    case TRuinRule::rrDeposit: break;
  }
  return f(TRuinRuleConstant<TRuinRule::rrDeposit>{});
}

}  // namespace quorvan
