#pragma once
// What quorvan-sim prints after a risk-budget search (--max-ruin): the
// budget, the risk with the best median up to it and the Kelly fraction,
// then the frontier, one row per risk played; or one JSON object; or a CSV
// file with one line per risk.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "study/RiskBudget.h"
#include "tradelist/TradeListSource.h"

namespace quorvan {

// The Kelly fraction the budget is compared with, in percent per trade: for
// two outcomes f* itself, the share of the balance to risk; for a trade list
// the optimal fraction of the risk unit. Empty without an edge to size.
struct TBudgetKelly {
  double Percent = 0.0;
  [[nodiscard]] double HalfPercent() const { return Percent / 2.0; }
};

// From the outcome of any risk played (the fraction does not depend on the
// risk); empty when the frontier is empty or Kelly has no answer.
[[nodiscard]] std::optional<TBudgetKelly> BudgetKelly(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome);

// The seed, the budget with its risk of ruin, interval and median ending
// balance, the best median up to it, Kelly and half Kelly, how the search
// ended, then the frontier: risk, risk of ruin, its interval, median and p5
// ending balance, median largest drawdown and, with a goal, the share
// reaching it; the budget's, the best median's and the ending risk's rows
// marked. Balances use `decimalSeparator`.
[[nodiscard]] std::string BudgetText(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome,
                                     char decimalSeparator);

// {"seed":..,"sizing":"percent","inputs":{..},"max_ruin":..,"risk_step":"..",
// "end":..,"budget":{..}|null,"best_median":{..}|null,"kelly":{..}|null,
// "frontier":[{"risk":..,"status":..,..},..]}, one risk per line.
[[nodiscard]] std::string BudgetJson(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome);

// The header, then one line per risk played: risk, status, error, standing,
// the frontier's figures as numbers that read back as the same double.
// Raises ECannotWrite.
void WriteBudgetCsv(const std::filesystem::path& file, const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome);

// "25 in steps of 0.05%, up to the first whose whole interval lies above
// 5%": the risks played and how the search ended.
[[nodiscard]] std::string BudgetEndingText(const TRiskBudgetPlan& plan, const TRiskBudgetOutcome& outcome);

// "p95 risk of ruin over 200 drawn lists": what a budget judged by the
// sample is the largest risk of.
[[nodiscard]] std::string SampleCriterionText(const TSampleSettings& sample);

// "limit_passed", "grid_end", "error", "stopped".
[[nodiscard]] std::string_view BudgetEndName(TBudgetEnd end);

}  // namespace quorvan
