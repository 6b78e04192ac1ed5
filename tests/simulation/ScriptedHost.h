#pragma once
// A host that plays a fixed script: the sizing mode of each run (the last one
// repeats), a stop requested from the n-th RunFinished on, and a log of every
// call, so two engines can be compared call for call.

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/SimulationHost.h"

namespace quorvan::testing {

class TScriptedHost final : public TSimulationHost {
public:
  explicit TScriptedHost(std::vector<TSizingMode> modes = {TSizingMode::smNone}, std::int32_t stopAfterRuns = -1)
      : modes_(std::move(modes)), stopAfterRuns_(stopAfterRuns) {}

  TSizingMode SizingMode() override {
    const std::size_t run = modeCalls_ < modes_.size() ? modeCalls_ : modes_.size() - 1;
    ++modeCalls_;
    log_ += 'M';
    return modes_[run];
  }
  bool StopRequested() override {
    log_ += 'S';
    return stopAfterRuns_ >= 0 && finished_ >= stopAfterRuns_;
  }
  void RunFinished(std::int32_t index) override {
    log_ += 'F' + std::to_string(index);
    ++finished_;
  }

  [[nodiscard]] const std::string& Log() const { return log_; }

private:
  std::vector<TSizingMode> modes_;
  std::int32_t stopAfterRuns_;
  std::size_t modeCalls_ = 0;
  std::int32_t finished_ = 0;
  std::string log_;
};

}  // namespace quorvan::testing
