#pragma once
// Where one run stands between two stretches of trades, so that the exact
// integer trades and the general extended-precision trades can take turns
// within a run. Balances are in ticks: currency units for the two outcomes,
// 10^-Decimals of them for a trade list.

#include <cstdint>

namespace quorvan {

struct TRunState {
  double Balance = 0.0;
  double Peak = 0.0;
  bool MiniLots = true;  // cleared for the rest of the run by the switch rule
  bool Ruined = false;
  // The largest drop below the peak as a fraction of it, kept only when the
  // run's record is wanted.
  double MaxDrawdown = 0.0;
  // Trades played so far, and the 1-based trade that reached the goal (0
  // while it has not, or when no goal is followed).
  std::int32_t Trades = 0;
  std::int32_t GoalTrade = 0;
  // With a trade list and a record wanted: the losses in a row up to the
  // last trade played, and the most of them so far.
  std::int32_t LosingStreak = 0;
  std::int32_t LongestLosingStreak = 0;
};

}  // namespace quorvan
