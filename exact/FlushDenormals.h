#pragma once
// Denormal masses are far below anything that shows in a percentage, yet
// every operation on them is slow. Flushing them to zero (FTZ and DAZ in
// MXCSR; FZ in FPCR on arm64, which treats denormal operands and results
// alike) is set for one computation and the caller's mode restored
// afterwards, also when it throws. The x86 unit judges a result tiny after
// rounding, the arm64 one before, so a mass just under 2^-1022 that rounds
// up to it is kept by one and flushed by the other. What that changes stays
// below 2^-1022 per cell update, which no risk above 1e-270 percent shows.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvan {

class TFlushDenormals {
public:
  TFlushDenormals() : saved_(Mode()) { SetMode(saved_ | kFlush); }
  ~TFlushDenormals() { SetMode(saved_); }
  TFlushDenormals(const TFlushDenormals&) = delete;
  TFlushDenormals& operator=(const TFlushDenormals&) = delete;

private:
#if defined(__SSE2__)
  using TMode = unsigned;
  static constexpr TMode kFlush = 0x8000U | 0x0040U;  // FTZ and DAZ
  static TMode Mode() { return _mm_getcsr(); }
  static void SetMode(TMode mode) { _mm_setcsr(mode); }
#elif defined(__aarch64__)
  using TMode = std::uint64_t;
  static constexpr TMode kFlush = TMode{1} << 24U;  // FZ
  static TMode Mode() {
    TMode mode = 0;
    asm volatile("mrs %0, fpcr" : "=r"(mode));
    return mode;
  }
  static void SetMode(TMode mode) { asm volatile("msr fpcr, %0" : : "r"(mode)); }
#else
  // Denormals stay, computed more slowly: the same risk down to 1e-270
  // percent, as above.
  using TMode = unsigned;
  static constexpr TMode kFlush = 0;
  static TMode Mode() { return 0; }
  static void SetMode(TMode /*mode*/) {}
#endif
  TMode saved_;
};

}  // namespace quorvan
