#pragma once
// Gathers the runs' records into the columns the statistics read
// (RunColumns.h), for a call that needs nothing else of them.

#include <cstdint>
#include <utility>

#include "simulation/RunRecord.h"
#include "statistics/RunColumns.h"

namespace quorvan {

class TRunColumnRecorder final : public TRunObserver {
public:
  TRunColumnRecorder(std::int32_t expectedRuns, double deposit);

  void RunEnded(std::int32_t index, const TRunRecord& record) override;

  // The columns themselves, leaving the recorder empty.
  [[nodiscard]] TRunColumns TakeColumns() { return std::move(columns_); }

private:
  TRunColumns columns_;
};

}  // namespace quorvan
