#include "exact/ExactRuinRisk.h"

namespace quorvan {

double TradeWinProbability(std::int32_t percWins) {
  if (percWins <= 0) return 0.0;
  if (percWins >= 100) return 1.0;
  // 2^31 = 100 × 21474836 + 48: remainders 0 .. 47 occur once more.
  constexpr std::uint64_t kFullCycles = 21474836;
  constexpr std::uint64_t kShortCycle = 48;
  const auto wins = static_cast<std::uint64_t>(percWins);
  const std::uint64_t count = wins * kFullCycles + (wins < kShortCycle ? wins : kShortCycle);
  return static_cast<double>(count) / 2147483648.0;
}

TExactRuinRisk ComputeExactRuinRisk(const TSimulationParams& params, TSizingMode mode,
                                    const TExactRuinBudget& budget) {
  (void)params;
  (void)mode;
  (void)budget;
  TExactRuinRisk result;
  result.Reason = "not computed yet";
  return result;
}

}  // namespace quorvan
