#include "statistics/RunRecorder.h"

#include <stdexcept>

#include "statistics/PrefaultedMemory.h"

namespace quorvan {

TRunRecorder::TRunRecorder(std::int32_t expectedRuns) {
  if (expectedRuns > 0) {
    records_.reserve(static_cast<std::size_t>(expectedRuns));
    Prefault(records_.data(), records_.capacity() * sizeof(TRunRecord));
  }
}

void TRunRecorder::RunEnded(std::int32_t index, const TRunRecord& record) {
  // The engine reports runs 0, 1, 2, ... in order; anything else would put a
  // record under the wrong run number in the runs file.
  if (index < 0 || static_cast<std::size_t>(index) != records_.size()) {
    throw std::logic_error("run records must arrive in run order");
  }
  records_.push_back(record);
}

}  // namespace quorvan
