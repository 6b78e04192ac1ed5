#pragma once
// The x87 80-bit format in software: Boost.Multiprecision's
// cpp_bin_float_double_extended (64-bit significand, the 15-bit exponent
// range, round to nearest, ties to even), without expression templates, so
// that every operation rounds once, as the hardware does. A thin class around
// it mends the library's two departures from the hardware in sums and
// differences, so that the same operands always give the same result:
// - x − y with y a temporary is formed as −(y − x), which is −0 where x = y;
//   x − x is +0 when rounding to nearest.
// - Where an effective subtraction's operands lie exactly 65 binary places
//   apart, the library rounds as if the smaller were half a unit of the
//   larger's last place, and can miss by one unit (see EffectiveDifference).
// It also builds a value from a double through the double's significand and
// exponent, which is exact and much faster than the library's general path.

#include <bit>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <ostream>
#include <type_traits>

#include "simulation/Int128.h"

namespace quorvan {

class TSoftwareExtended {
public:
  using TNumber = boost::multiprecision::cpp_bin_float_double_extended;
  static_assert(std::is_same_v<TNumber, boost::multiprecision::number<TNumber::backend_type,
                                                                      boost::multiprecision::et_off>>,
                "expression templates would reorder the core's operations");

  // As into long double, every integer and double converts implicitly and
  // exactly. A long double, another format on most targets, only on request,
  // rounded to nearest; it never passes silently through a double.
  TSoftwareExtended() = default;
  template <std::integral TInteger>
  TSoftwareExtended(TInteger value) : value_(value) {}
  template <class TDouble>
    requires std::same_as<TDouble, double> || std::same_as<TDouble, float>
  TSoftwareExtended(TDouble value) : value_(FromDouble(value)) {}
  explicit TSoftwareExtended(long double value) : value_(value) {}
  explicit TSoftwareExtended(const TNumber& value) : value_(value) {}
  // A 128-bit integer, rounded once to nearest as the hardware rounds it:
  // high × 2^64 + low, both parts exact.
  TSoftwareExtended(TInt128 value)
      : value_(Sum(boost::multiprecision::ldexp(TNumber(static_cast<std::int64_t>(value >> 64U)), 64),
                   TNumber(static_cast<std::uint64_t>(value)))) {}
  TSoftwareExtended(TUint128 value)
      : value_(Sum(boost::multiprecision::ldexp(TNumber(static_cast<std::uint64_t>(value >> 64U)), 64),
                   TNumber(static_cast<std::uint64_t>(value)))) {}

  // Truncation toward zero for integers, rounding to nearest for doubles.
  template <class TArithmetic>
    requires std::is_arithmetic_v<TArithmetic>
  explicit operator TArithmetic() const {
    return static_cast<TArithmetic>(value_);
  }

  [[nodiscard]] const TNumber& Number() const { return value_; }

  friend TSoftwareExtended operator+(const TSoftwareExtended& x, const TSoftwareExtended& y) {
    return TSoftwareExtended(Sum(x.value_, y.value_));
  }
  friend TSoftwareExtended operator-(const TSoftwareExtended& x, const TSoftwareExtended& y) {
    return TSoftwareExtended(Sum(x.value_, -y.value_));
  }
  friend TSoftwareExtended operator*(const TSoftwareExtended& x, const TSoftwareExtended& y) {
    return TSoftwareExtended(TNumber(x.value_ * y.value_));
  }
  friend TSoftwareExtended operator/(const TSoftwareExtended& x, const TSoftwareExtended& y) {
    return TSoftwareExtended(TNumber(x.value_ / y.value_));
  }
  friend TSoftwareExtended operator-(const TSoftwareExtended& x) { return TSoftwareExtended(TNumber(-x.value_)); }
  TSoftwareExtended& operator+=(const TSoftwareExtended& y) { return *this = *this + y; }
  TSoftwareExtended& operator-=(const TSoftwareExtended& y) { return *this = *this - y; }
  TSoftwareExtended& operator*=(const TSoftwareExtended& y) { return *this = *this * y; }
  TSoftwareExtended& operator/=(const TSoftwareExtended& y) { return *this = *this / y; }

  // IEEE comparisons: a NaN is unordered, -0 equals +0.
  friend bool operator==(const TSoftwareExtended& x, const TSoftwareExtended& y) { return x.value_ == y.value_; }
  friend bool operator<(const TSoftwareExtended& x, const TSoftwareExtended& y) { return x.value_ < y.value_; }
  friend bool operator>(const TSoftwareExtended& x, const TSoftwareExtended& y) { return x.value_ > y.value_; }
  friend bool operator<=(const TSoftwareExtended& x, const TSoftwareExtended& y) { return x.value_ <= y.value_; }
  friend bool operator>=(const TSoftwareExtended& x, const TSoftwareExtended& y) { return x.value_ >= y.value_; }

  // The <cmath> functions the core uses, found by argument-dependent lookup.
  friend TSoftwareExtended trunc(const TSoftwareExtended& x) { return Of(boost::multiprecision::trunc(x.value_)); }
  friend TSoftwareExtended floor(const TSoftwareExtended& x) { return Of(boost::multiprecision::floor(x.value_)); }
  friend TSoftwareExtended sqrt(const TSoftwareExtended& x) { return Of(boost::multiprecision::sqrt(x.value_)); }
  friend TSoftwareExtended fabs(const TSoftwareExtended& x) { return Of(boost::multiprecision::abs(x.value_)); }
  friend TSoftwareExtended abs(const TSoftwareExtended& x) { return fabs(x); }
  friend TSoftwareExtended ldexp(const TSoftwareExtended& x, int exponent) {
    return Of(boost::multiprecision::ldexp(x.value_, exponent));
  }
  friend TSoftwareExtended frexp(const TSoftwareExtended& x, int* exponent) {
    return Of(boost::multiprecision::frexp(x.value_, exponent));
  }
  friend bool isnan(const TSoftwareExtended& x) { return boost::multiprecision::isnan(x.value_); }
  friend bool signbit(const TSoftwareExtended& x) { return boost::multiprecision::signbit(x.value_) != 0; }

  friend std::ostream& operator<<(std::ostream& out, const TSoftwareExtended& x) { return out << x.value_; }

private:
  static TSoftwareExtended Of(const TNumber& value) { return TSoftwareExtended(value); }

  // The double's significand as a whole number, times two to its exponent.
  static TNumber FromDouble(double value) {
    if (value == 0 || !std::isfinite(value)) return TNumber(value);
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biasedExponent = static_cast<int>((bits >> 52U) & 0x7FFU);
    std::uint64_t significand = bits & ((std::uint64_t{1} << 52U) - 1U);
    int exponent = -1074;  // of the denormals, whose significand has no leading 1
    if (biasedExponent != 0) {
      significand |= std::uint64_t{1} << 52U;
      exponent = biasedExponent - 1075;
    }
    const TNumber magnitude = boost::multiprecision::ldexp(TNumber(significand), exponent);
    return (bits >> 63U) != 0 ? TNumber(-magnitude) : magnitude;
  }

  static TNumber Sum(const TNumber& x, const TNumber& y) {
    TNumber sum = x;
    sum += y;  // in place, never the library's negated difference
    if (boost::multiprecision::signbit(x) != boost::multiprecision::signbit(y)) EffectiveDifference(x, y, sum);
    return sum;
  }

  // x + y for x and y of opposite signs. With their binary exponents 65
  // apart, the smaller magnitude s lies below half a unit of the larger's
  // last place, so the exact result rounds to the larger value L itself;
  // except where L is a power of two, whose next value toward zero is half
  // a unit closer: the result is that value when s is more than half that
  // step, and L (whose significand is even) when s is exactly half of it.
  static void EffectiveDifference(const TNumber& x, const TNumber& y, TNumber& sum) {
    namespace mp = boost::multiprecision;
    if (x == 0 || y == 0 || !mp::isfinite(x) || !mp::isfinite(y)) return;
    int xExponent = 0;
    int yExponent = 0;
    const TNumber xFraction = mp::frexp(x, &xExponent);
    const TNumber yFraction = mp::frexp(y, &yExponent);
    if (xExponent - yExponent != 65 && yExponent - xExponent != 65) return;
    const bool xLarger = xExponent > yExponent;
    const TNumber& larger = xLarger ? x : y;
    const TNumber& smaller = xLarger ? y : x;
    const int exponent = xLarger ? xExponent : yExponent;
    const TNumber& fraction = xLarger ? xFraction : yFraction;
    sum = larger;
    // A power of two has the fraction ±1/2; its step toward zero is 2^(e − 65).
    if (mp::abs(fraction) == TNumber(0.5) && mp::abs(smaller) > mp::ldexp(TNumber(1), exponent - 66)) {
      const TNumber step = mp::ldexp(TNumber(1), exponent - 65);
      sum = mp::signbit(larger) ? TNumber(larger + step) : TNumber(larger - step);
    }
  }

  TNumber value_;
};

}  // namespace quorvan

template <>
class std::numeric_limits<quorvan::TSoftwareExtended> : public std::numeric_limits<quorvan::TSoftwareExtended::TNumber> {
  using TNumber = quorvan::TSoftwareExtended::TNumber;
  using TLimits = std::numeric_limits<TNumber>;

public:
  static quorvan::TSoftwareExtended min() { return quorvan::TSoftwareExtended(TNumber(TLimits::min())); }
  static quorvan::TSoftwareExtended max() { return quorvan::TSoftwareExtended(TNumber(TLimits::max())); }
  static quorvan::TSoftwareExtended lowest() { return quorvan::TSoftwareExtended(TNumber(TLimits::lowest())); }
  static quorvan::TSoftwareExtended epsilon() { return quorvan::TSoftwareExtended(TNumber(TLimits::epsilon())); }
  static quorvan::TSoftwareExtended infinity() { return quorvan::TSoftwareExtended(TNumber(TLimits::infinity())); }
  static quorvan::TSoftwareExtended quiet_NaN() { return quorvan::TSoftwareExtended(TNumber(TLimits::quiet_NaN())); }
};
