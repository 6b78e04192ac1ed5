#pragma once
// Division of whole numbers rounded down or up, where C++'s own rounds
// toward zero: the lattices' cells below a peak are negative offsets.

#include <cstdint>

namespace quorvan {

// floor(a / b) for b > 0.
constexpr std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

// ceil(a / b) for b > 0.
constexpr std::int64_t CeilDivide(std::int64_t a, std::int64_t b) { return -FloorDivide(-a, b); }

}  // namespace quorvan
