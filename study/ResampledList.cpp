#include "study/ResampledList.h"

#include <stdexcept>

#include "simulation/Int128.h"

namespace quorvan {

TTradeList ResampledTradeList(const TTradeList& list, std::uint32_t seed, std::uint32_t index) {
  if (list.Ticks.empty()) throw std::invalid_argument("an empty list has nothing to draw");
  TSplitMix64 stream(ResampleStreamState(seed, index));
  const auto n = static_cast<TUint128>(list.Ticks.size());
  TTradeList drawn;
  drawn.Decimals = list.Decimals;
  drawn.Ticks.reserve(list.Ticks.size());
  // The high half of x × n: every entry alike up to 2^-64 × n, without the
  // bias of x mod n.
  for (std::size_t j = 0; j < list.Ticks.size(); ++j) {
    drawn.Ticks.push_back(list.Ticks[static_cast<std::size_t>((stream.Next() * n) >> 64)]);
  }
  return drawn;
}

}  // namespace quorvan
