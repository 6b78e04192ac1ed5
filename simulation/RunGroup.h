#pragma once
// Whole runs played ahead of their turn, from the deposit, run k + 1 from
// where run k ends; only the first Count of them count.

#include <array>
#include <cstdint>

#include "simulation/RunState.h"

namespace quorvan {

struct TRunGroup {
  static constexpr int kMaxRuns = 16;
  int Count = 0;  // runs 0 to Count − 1 count
  std::array<TRunState, kMaxRuns> Runs{};  // each with the trades it played
};

}  // namespace quorvan
