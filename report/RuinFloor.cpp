#include "report/RuinFloor.h"

#include <cstdint>

namespace quorvan {

std::optional<double> RuinFloor(TRuinRule rule, const TSimulationParams& params) {
  switch (rule) {
    case TRuinRule::rrPeak: return std::nullopt;
    case TRuinRule::rrDeposit: break;
  }
  // The product is exact in 64 bits; one rounding at the division.
  const std::int64_t hundredFold =
      static_cast<std::int64_t>(params.Deposit) * (100 - static_cast<std::int64_t>(params.MaxDrawdown));
  return static_cast<double>(hundredFold) / 100.0;
}

}  // namespace quorvan
