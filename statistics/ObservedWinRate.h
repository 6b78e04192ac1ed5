#pragma once
// A win rate measured over N trades, as the whole % wins the engine plays.
// Of N trades at P % wins, k = floor(P × N ÷ 100 + 1/2) won (the nearest
// whole count, a half rounded up). The chance of a win is then uncertain:
// the Jeffreys posterior Beta(k + 1/2, N − k + 1/2). Each whole percent p
// from 0 to 99 stands for the chances in [p ÷ 100, (p + 1) ÷ 100) and
// weighs the posterior mass there, I((p + 1) ÷ 100) − I(p ÷ 100) with I
// the regularized incomplete beta; these intervals cover [0, 1), so
// p = 100 (a chance of exactly 1, of no mass) is never played. Percents of
// a mass below kMinPercentMass are left out, and the kept masses are
// divided by their sum, so that the weights of a study sum to 1.

#include <cstdint>
#include <vector>

namespace quorvan {

inline constexpr double kMinPercentMass = 1e-6;

// floor(percWins × trades ÷ 100 + 1/2), in whole numbers: percWins from 0
// to 100, trades at least 1 (std::invalid_argument otherwise).
[[nodiscard]] std::int64_t ObservedWins(std::int32_t percWins, std::int64_t trades);

// The posterior mass of [low, high) under Beta(a, b), 0 <= low <= high <= 1.
[[nodiscard]] double BetaMass(double a, double b, double low, double high);

struct TPercentWeight {
  std::int32_t PercWins = 0;
  // The share of the kept posterior mass.
  double Weight = 0.0;
};

struct TWinRateWeights {
  // Ascending by percent, each weight above 0, summing to 1.
  std::vector<TPercentWeight> Percents;
  // The posterior mass of the percents left out, before the division.
  double SkippedMass = 0.0;
};

// For `wins` of `trades` (0 <= wins <= trades, trades >= 1).
[[nodiscard]] TWinRateWeights WinRateWeights(std::int64_t wins, std::int64_t trades);

}  // namespace quorvan
