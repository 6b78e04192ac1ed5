#pragma once
// An event pump for the window logic without an event loop. A test schedules
// handlers to arrive before a given pump call; a call then runs, in order,
// everything that has arrived, including quit requests queued by a close.

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "CalcUnit/EventPump.h"

namespace quorvan::testing {

class TScriptedPump final : public TEventPump {
public:
  // `event` arrives just before pump call number `call` (1-based).
  void At(int call, std::function<void()> event) { script_[call].push_back(std::move(event)); }

  void PumpPendingEvents() override {
    ++calls_;
    if (const auto due = script_.find(calls_); due != script_.end()) {
      for (auto& event : due->second) waiting_.push_back(std::move(event));
      script_.erase(due);
    }
    while (!waiting_.empty()) {
      std::function<void()> event = std::move(waiting_.front());
      waiting_.pop_front();
      if (event) {
        event();
      } else {
        quitRequested_ = true;
        ++quitsTaken_;
      }
    }
  }

  // A quit request is an empty event in the queue.
  void RequestQuit() override { waiting_.push_back(nullptr); }
  [[nodiscard]] bool QuitRequested() const override { return quitRequested_; }

  [[nodiscard]] int Calls() const { return calls_; }
  [[nodiscard]] int QuitsTaken() const { return quitsTaken_; }
  [[nodiscard]] bool QuitWaiting() const {
    for (const auto& event : waiting_) {
      if (!event) return true;
    }
    return false;
  }

private:
  std::map<int, std::vector<std::function<void()>>> script_;
  std::deque<std::function<void()>> waiting_;
  int calls_ = 0;
  int quitsTaken_ = 0;
  bool quitRequested_ = false;
};

}  // namespace quorvan::testing
