#pragma once
// Where a simulation's seed comes from. The program uses the wall clock;
// tests and quorvan-sim can fix the seed.

#include <cstdint>

namespace quorvan {

class TSeedClock {
public:
  virtual ~TSeedClock() = default;
  // Seconds since 1970-01-01 00:00:00 UTC, taken as an unsigned 32-bit value.
  [[nodiscard]] virtual std::uint32_t Seconds() const = 0;

protected:
  TSeedClock() = default;
  TSeedClock(const TSeedClock&) = default;
  TSeedClock& operator=(const TSeedClock&) = default;
};

class TSystemSeedClock final : public TSeedClock {
public:
  [[nodiscard]] std::uint32_t Seconds() const override;
};

class TFixedSeedClock final : public TSeedClock {
public:
  explicit TFixedSeedClock(std::uint32_t seconds) : seconds_(seconds) {}
  [[nodiscard]] std::uint32_t Seconds() const override { return seconds_; }

private:
  std::uint32_t seconds_;
};

}  // namespace quorvan
