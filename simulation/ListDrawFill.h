#pragma once
// The entries a trade list's sixteen interleaved streams draw
// (TTradeListOutcomes), a round of all sixteen at a time, under each
// instruction set: the plain loop, and vector loops for AVX2 and AVX-512,
// which give the same entries, draw for draw.

#include <array>
#include <cstdint>

#include "simulation/InstructionSet.h"
#include "simulation/ListRemainder.h"

namespace quorvan {

inline constexpr unsigned kListDrawLanes = 16;

// For each of `rounds` rounds, out[16·r + i] is the entry lane i draws,
// ((lanes[i] >> 32) & (2^31 − 1)) mod n, after which lane i steps sixteen
// of the generator's draws on. With `amounts`, each entry's amount is
// written instead: amounts[entry]. `remainder` is TListRemainder::For(n);
// `instructions` must be one the machine has.
void FillListDraws(std::array<std::uint64_t, kListDrawLanes>& lanes, TListRemainder remainder,
                   const std::int64_t* amounts, std::int64_t* out, std::int32_t rounds, TInstructionSet instructions);

}  // namespace quorvan
