#pragma once
// The floating-point environment of the simulation, built from explicit tests.
//
// Intermediates are Extended (Extended.h): the x87 80-bit format. Where the
// target's long double is that format (x86-64) it is long double itself;
// elsewhere it is the same format in software (SoftwareExtended.h), whose
// +, −, ×, ÷, square root, comparisons and conversions round as the hardware
// does, so every result is the same bit for bit (SoftwareExtendedTest holds
// each operation against the hardware). The one difference, that the software
// format has no denormals below 2^-16382, lies far below anything the
// program computes: products and quotients of doubles and 32-bit integers,
// none below 2^-2200.
//
// Division by zero, 0/0 and overflow must raise EZeroDivide, EInvalidOp and
// EOverflow from the first faulting operation, with nothing of the faulting
// expression stored. The only operations that can fault are the divisions
// and the roundings to double, so those are the only ones tested; additions
// and products of the program's operands stay far inside the extended
// range. Underflow and inexact results are silent.

#include <cmath>
#include <cstdint>
#include <limits>

#include "simulation/Exception.h"
#include "simulation/Extended.h"

namespace quorvan {

static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE binary64");

// The extended value nearest 0.01, 0xA3D70A3D70A3D70A × 2^-70 (just below
// 0.01), written so that no other format's literal rounds it first.
#if QUORVAN_SOFTWARE_EXTENDED
inline const Extended kOneHundredth = ldexp(Extended(0xA3D70A3D70A3D70AULL), -70);
#else
constexpr Extended kOneHundredth = 0x1.47AE147AE147AE14p-7L;
#endif

// numerator / denominator, or the fault a trapping FPU would raise.
[[nodiscard]] inline Extended CheckedDivide(Extended numerator, Extended denominator) {
  using std::isnan;
  if (denominator == 0) {
    if (numerator == 0 || isnan(numerator)) throw EInvalidOp();
    throw EZeroDivide();
  }
  return numerator / denominator;
}

// Rounds an intermediate to the double it is stored as.
[[nodiscard]] inline double StoreAsDouble(Extended value) {
  const double stored = static_cast<double>(value);
  if (std::isinf(stored)) throw EOverflow();
  return stored;
}

// Truncation toward zero to a 64-bit integer that never raises: a value
// outside the range (or a NaN) gives -2^63, the x87 "integer indefinite".
[[nodiscard]] inline std::int64_t TruncateToInt64(Extended value) {
  const Extended twoPow63 = static_cast<Extended>(std::uint64_t{1} << 63U);
  if (!(value < twoPow63 && value >= -twoPow63)) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// The low 32 bits of a 64-bit integer, read as a signed value.
[[nodiscard]] constexpr std::int32_t Low32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// The signed 32-bit product that wraps on overflow, computed without signed
// overflow.
[[nodiscard]] constexpr std::int32_t WrappingMultiply(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Sets the environment every computation assumes: x87 at 64-bit precision,
// round to nearest on x87 and SSE, every fault masked (faults are detected by
// the tests above, not trapped).
void SetUpFloatingPointEnvironment();

}  // namespace quorvan
