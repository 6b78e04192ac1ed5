#pragma once
// quorvan-sim's seed when none is given. The window seeds from the clock's
// seconds, so calls within one second would repeat each other's figures; a
// script that calls quorvan-sim in a loop wants each call to differ. The seed
// is still printed (JSON, sweep tables) and repeatable with --seed.

#include <cstdint>

namespace quorvan {

// The wall clock's nanoseconds since 1970, mixed down to 32 bits so that
// calls a microsecond apart get unrelated seeds.
[[nodiscard]] std::uint32_t ClockSeed();

}  // namespace quorvan
