#pragma once
// A monotonic clock for the window logic whose every read is one step later
// than the one before, so a test fixes how much time each run appears to
// take.

#include <chrono>

#include "CalcUnit/MonotonicClock.h"

namespace quorvan::testing {

class TSteppingClock final : public TMonotonicClock {
public:
  explicit TSteppingClock(std::chrono::nanoseconds step) : step_(step) {}
  [[nodiscard]] std::chrono::nanoseconds Now() const override {
    now_ += step_;
    return now_;
  }

private:
  std::chrono::nanoseconds step_;
  mutable std::chrono::nanoseconds now_{0};
};

}  // namespace quorvan::testing
