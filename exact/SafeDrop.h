#pragma once
// The largest drop below a peak that the peak rule lets a run survive, as
// the exact risk of ruin works it out (ExactRuinRisk.cpp, WorkLowerBound.h).

#include <cstdint>

namespace quorvan {

// The largest drop below `peak` that does not ruin: the ruin test is
// drop > fl(fl(MaxDrawdown × peak) × kOneHundredth), evaluated as the engine
// does, and drops are whole numbers, so the largest safe drop is the floor
// of that limit. A negative limit makes every drop, 0 included, ruin: -1.
// Drops never exceed 2^54 within the exact range; a limit of 2^62 or more
// is as good as none and gives 2^62.
[[nodiscard]] std::int64_t LargestSafeDrop(std::int32_t maxDrawdown, double peak);

// The same value, found by steps from `near`, the value at a nearby peak.
// The floor and the conversion to an integer each set the x87 rounding mode
// and back, which some cores take slowly, depending on where the code lies;
// the work bound asks for the safe drops of thousands of peaks in order.
[[nodiscard]] std::int64_t LargestSafeDropNear(std::int32_t maxDrawdown, double peak, std::int64_t near);

}  // namespace quorvan
