#pragma once
// The 128-bit integers GCC and clang provide, for sums and products of 64-bit
// amounts that must not wrap.

namespace quorvan {

__extension__ using TInt128 = __int128;
__extension__ using TUint128 = unsigned __int128;

}  // namespace quorvan
