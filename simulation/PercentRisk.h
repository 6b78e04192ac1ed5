#pragma once
// Sizing by the percent of the account a trade risks, beside the window's
// three modes of whole lots: each trade risks Percent of its base, the
// balance before the trade or the deposit. A trade's amount, in extended
// precision with each operation rounded to the 64-bit significand:
//   amount = ((base × Percent) × outcome) ÷ (100 × unit)
// where outcome is AvgProfit or −AvgLoss and unit is AvgLoss for the two
// outcomes, or the list's entry and its risk unit for a trade list. With
// lot steps of 1/K, a position is a whole number of steps:
//   n = ⌊((base × Percent) × K) ÷ (100 × unit)⌋, at least 1, at most
//   MaxSteps when set;  amount = (n × outcome) ÷ K.
// The new balance is balance + amount, rounded to a double once. Balances
// are in currency units, a trade list's too: its entries and its unit, both
// in ticks, only scale each other. A base at or below zero counts as zero
// (PercentAmount.h).

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvan {

enum class TRiskBase { rbBalance, rbDeposit };

struct TRiskBaseDescription {
  // quorvan-sim's --risk-from value.
  std::string_view Name;
};

[[nodiscard]] constexpr TRiskBaseDescription DescribeRiskBase(TRiskBase base) {
  switch (base) {
    case TRiskBase::rbBalance: return {"balance"};
    case TRiskBase::rbDeposit: return {"deposit"};
  }
  return {};
}

struct TPercentRisk {
  // Above 0 and at most 100.
  double Percent = 1.0;
  TRiskBase Base = TRiskBase::rbBalance;
  // With a trade list, what one lot loses at 1R, in the list's ticks:
  // --risk-unit, by default the magnitude of the list's largest loss, or one
  // currency unit when the list is in R multiples. Above zero. The two
  // outcomes take AvgLoss as their unit and leave this unused.
  double Unit = 0.0;
  // Steps per lot, K of --lot-step 1/K; unset for fractional positions.
  std::optional<std::int64_t> StepsPerLot;
  // The most steps a position takes: MaxLots × K when --max-lots is given
  // with --lot-step; unset otherwise.
  std::optional<std::int64_t> MaxSteps;

  friend bool operator==(const TPercentRisk&, const TPercentRisk&) = default;
};

}  // namespace quorvan
