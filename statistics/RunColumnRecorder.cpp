/*
 * Passes each finished run on to the columns, whose own count of runs is the next index accepted.
 */
#include "statistics/RunColumnRecorder.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace quorvan {

// A negative count becomes room for none; cast as it stands, it would ask for an enormous block.
TRunColumnRecorder::TRunColumnRecorder(std::int32_t expectedRuns, double deposit)
    : columns_(static_cast<std::size_t>(std::max(expectedRuns, 0)), deposit) {}

void TRunColumnRecorder::RunEnded(std::int32_t index, const TRunRecord& record) {
  // As TRunRecorder: the engine reports runs 0, 1, 2, ... in order.
  if (index < 0 || static_cast<std::size_t>(index) != columns_.Runs()) {
    throw std::logic_error("run records must arrive in run order");
  }
  columns_.Add(record);
}

}  // namespace quorvan
