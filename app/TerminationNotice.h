#pragma once
// SIGTERM, SIGINT and SIGHUP turned into an ordinary event: the signal
// handler only writes a byte to a pipe, and the event loop (or the pump of a
// running simulation) then calls the callback on the GUI thread, where it may
// save the inputs and end the program in an orderly way.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvan {

class TTerminationNotice {
public:
  // Only one notice may exist at a time; it needs the application object.
  explicit TTerminationNotice(std::function<void()> onTermination);
  ~TTerminationNotice();
  TTerminationNotice(const TTerminationNotice&) = delete;
  TTerminationNotice& operator=(const TTerminationNotice&) = delete;

private:
  std::function<void()> onTermination_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quorvan
