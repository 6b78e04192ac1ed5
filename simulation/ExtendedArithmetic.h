#pragma once
// The floating-point environment of the simulation, built from explicit tests.
//
// Intermediates are long double (x87 80-bit, 64-bit significand, round to
// nearest). Division by zero, 0/0 and overflow must raise EZeroDivide,
// EInvalidOp and EOverflow from the first faulting operation, with nothing of
// the faulting expression stored. The only operations that can fault are the
// divisions and the roundings to double, so those are the only ones tested;
// additions and products of the program's operands stay far inside the
// extended range. Underflow and inexact results are silent.

#include <cmath>
#include <cstdint>
#include <limits>

#include "simulation/Exception.h"

namespace quorvan {

static_assert(std::numeric_limits<long double>::digits == 64,
              "Quorvan needs the x87 80-bit long double (64-bit significand)");
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE binary64");

using Extended = long double;

// numerator / denominator, or the fault a trapping FPU would raise.
[[nodiscard]] inline Extended CheckedDivide(Extended numerator, Extended denominator) {
  if (denominator == 0.0L) {
    if (numerator == 0.0L || std::isnan(numerator)) throw EInvalidOp();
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
  constexpr Extended kTwoPow63 = 9223372036854775808.0L;
  if (!(value < kTwoPow63 && value >= -kTwoPow63)) return std::numeric_limits<std::int64_t>::min();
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
