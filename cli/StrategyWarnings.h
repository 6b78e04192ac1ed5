#pragma once
// Inputs the window takes and runs as they stand, but that no strategy
// means: a win percentage outside 0..100, a win that loses or a loss that
// gains, runs without a trade, a block longer than the trade list. The call
// still runs them; a line on standard error says what they come to, so that
// a typo does not pass for a result.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "simulation/SimulationParams.h"

namespace quorvan {

// One line each, without "quorvan-sim: " or a line feed, such as
// "--perc-wins 150: every trade wins". The inputs of the two outcomes are
// looked at only without a trade list; `listTrades` is the list's size and
// `block` the trades taken per draw from it.
[[nodiscard]] std::vector<std::string> StrategyWarnings(const TSimulationParams& params,
                                                        std::optional<std::size_t> listTrades, std::int32_t block);

}  // namespace quorvan
