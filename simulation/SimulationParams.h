#pragma once
// What a simulation starts from (the ten converted input fields and the sizing
// mode) and the raw outcome it ends with.

#include <cstdint>

namespace quorvan {

enum class TSizingMode { smNone, smSimple, smAutomatic };

// Defaults are those of the window's input fields.
struct TSimulationParams {
  std::int32_t Deposit = 3000;
  std::int32_t AvgProfit = 55;
  std::int32_t PercWins = 50;
  std::int32_t MaxDrawdown = 30;
  std::int32_t AvgLoss = 25;
  std::int32_t NumTrades = 350;
  std::int32_t NumRuns = 10000;
  std::int32_t PerLot = 1000;
  std::int32_t Switch = 10000;
  std::int32_t MaxLots = 100;

  friend bool operator==(const TSimulationParams&, const TSimulationParams&) = default;
};

struct TSimulationResult {
  std::int32_t RuinedRuns = 0;
  // Sum of the final balances of the runs carried out, a ruined run adding its
  // balance at the moment of ruin.
  double BalanceSum = 0.0;
  // Runs carried out: all requested ones, or fewer after a stop. Never zero
  // for a clamped run count, since the first run always takes place.
  std::int32_t RunsCompleted = 0;
};

inline constexpr std::int32_t kMinRuns = 100;
inline constexpr std::int32_t kMaxRuns = 1000000;

// The run count a simulation uses: below 100 becomes 100, above 1000000
// becomes 1000000.
[[nodiscard]] constexpr std::int32_t ClampRunCount(std::int32_t requested) {
  if (requested < kMinRuns) return kMinRuns;
  if (requested > kMaxRuns) return kMaxRuns;
  return requested;
}

}  // namespace quorvan
