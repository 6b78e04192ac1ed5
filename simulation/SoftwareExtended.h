#pragma once
// The x87 80-bit format in software: Boost.Multiprecision's
// cpp_bin_float_double_extended (64-bit significand, the 15-bit exponent
// range, round to nearest, ties to even), without expression templates, so
// that every operation rounds once, as the hardware does.
//
// One repair: for x − y with y a temporary the library computes −(y − x),
// which is −0 where x = y, while x − x is +0 when rounding to nearest. The
// overloads below, found by unqualified lookup from the core's namespace and
// preferred to the library's templates, subtract in place instead.

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <type_traits>

namespace quorvan {

using TSoftwareExtended = boost::multiprecision::cpp_bin_float_double_extended;

static_assert(std::is_same_v<TSoftwareExtended, boost::multiprecision::number<TSoftwareExtended::backend_type,
                                                                             boost::multiprecision::et_off>>,
              "expression templates would reorder the core's operations");

inline TSoftwareExtended operator-(const TSoftwareExtended& minuend, TSoftwareExtended&& subtrahend) {
  TSoftwareExtended difference = minuend;
  difference -= subtrahend;
  return difference;
}

template <class TArithmetic>
  requires std::is_arithmetic_v<TArithmetic>
inline TSoftwareExtended operator-(const TArithmetic& minuend, TSoftwareExtended&& subtrahend) {
  TSoftwareExtended difference(minuend);
  difference -= subtrahend;
  return difference;
}

}  // namespace quorvan
