#pragma once
// A clock that never goes backwards, read between simulation runs to decide
// whether the waiting events are due. The program reads the steady clock
// (a few nanoseconds per read); tests script the time.

#include <chrono>

namespace quorvan {

class TMonotonicClock {
public:
  virtual ~TMonotonicClock() = default;
  [[nodiscard]] virtual std::chrono::nanoseconds Now() const = 0;

protected:
  TMonotonicClock() = default;
  TMonotonicClock(const TMonotonicClock&) = default;
  TMonotonicClock& operator=(const TMonotonicClock&) = default;
};

class TSteadyClock final : public TMonotonicClock {
public:
  [[nodiscard]] std::chrono::nanoseconds Now() const override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
};

// The program's one steady clock.
[[nodiscard]] inline const TMonotonicClock& SteadyClock() {
  static const TSteadyClock clock;
  return clock;
}

}  // namespace quorvan
