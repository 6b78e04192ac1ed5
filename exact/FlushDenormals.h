#pragma once
// Denormal masses are far below anything that shows in a percentage, yet
// every operation on them is slow. Flushing them to zero (FTZ and DAZ in
// MXCSR) is set for one computation and the caller's mode restored
// afterwards, also when it throws.

#include <emmintrin.h>

namespace quorvan {

class TFlushDenormals {
public:
  TFlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
  ~TFlushDenormals() { _mm_setcsr(saved_); }
  TFlushDenormals(const TFlushDenormals&) = delete;
  TFlushDenormals& operator=(const TFlushDenormals&) = delete;

private:
  static constexpr unsigned kFlushToZero = 0x8000U;
  static constexpr unsigned kDenormalsAreZero = 0x0040U;
  unsigned saved_;
};

}  // namespace quorvan
