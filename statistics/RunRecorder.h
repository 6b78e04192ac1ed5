#pragma once
// Keeps the record of every run the engine carries out, in run order.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "simulation/RunRecord.h"

namespace quorvan {

class TRunRecorder final : public TRunObserver {
public:
  // Room for `expectedRuns` records is taken up front, so that keeping them
  // costs the engine no reallocation.
  explicit TRunRecorder(std::int32_t expectedRuns);

  void RunEnded(std::int32_t index, const TRunRecord& record) override;

  [[nodiscard]] std::span<const TRunRecord> Records() const { return records_; }
  // The records themselves, leaving the recorder empty.
  [[nodiscard]] std::vector<TRunRecord> TakeRecords() { return std::move(records_); }

private:
  std::vector<TRunRecord> records_;
};

}  // namespace quorvan
