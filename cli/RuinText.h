#pragma once
// What counts as ruin, in the words of every text quorvan-sim writes: the
// --help lines, the "Ruin:" line of --details, the JSON's ruin_definition,
// the report pages and the sweep's setting.

#include <string>
#include <string_view>

#include "simulation/RuinRule.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

// "more than 30% below its running peak" for a `limit` of "30%".
[[nodiscard]] std::string RuinPhrase(TRuinRule rule, std::string_view limit);

// "the balance fell more than 30% below its running peak" for a `limit` of
// "30%".
[[nodiscard]] std::string RuinDefinition(std::string_view limit, TRuinRule rule);
// The same with the limit of `params`.
[[nodiscard]] std::string RuinDefinition(const TSimulationParams& params, TRuinRule rule);

}  // namespace quorvan
