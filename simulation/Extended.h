#pragma once
// Extended, the type of every intermediate of the simulation: the x87 80-bit
// format (64-bit significand, the 15-bit exponent range, round to nearest,
// ties to even). Where the target's long double is that format (x86-64) it
// is long double itself; elsewhere it is the same format in software
// (SoftwareExtended.h). ExtendedArithmetic.h holds what the program does
// with it.

#include <limits>

#if QUORVAN_SOFTWARE_EXTENDED
#include "simulation/SoftwareExtended.h"
#endif

namespace quorvan {

#if QUORVAN_SOFTWARE_EXTENDED
using Extended = TSoftwareExtended;
#else
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double is not the x87 format here: build with QUORVAN_SOFTWARE_EXTENDED");
using Extended = long double;
#endif
static_assert(std::numeric_limits<Extended>::digits == 64, "Extended must carry a 64-bit significand");

}  // namespace quorvan
