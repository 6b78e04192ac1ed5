#pragma once
// The engine's whole view of its caller: which sizing mode to use for the
// next run, whether to stop, and that a run has ended.

#include <cstdint>

#include "simulation/SimulationParams.h"

namespace quorvan {

class TSimulationHost {
public:
  virtual ~TSimulationHost() = default;
  // Asked once before each run; the mode may change between runs.
  virtual TSizingMode SizingMode() = 0;
  // Asked before every run, the first included.
  virtual bool StopRequested() = 0;
  // Run `index` (0-based) has ended; the host may let user events run here.
  virtual void RunFinished(std::int32_t index) = 0;

protected:
  TSimulationHost() = default;
  TSimulationHost(const TSimulationHost&) = default;
  TSimulationHost& operator=(const TSimulationHost&) = default;
};

}  // namespace quorvan
