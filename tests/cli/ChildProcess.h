#pragma once
// Runs a program as a child process with its standard output and error
// captured, for end-to-end tests of a real binary.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan::testing {

struct TProcessOutcome {
  std::string Out;
  std::string Err;
  // Set when the child exited; otherwise it was ended by TermSignal.
  std::optional<int> ExitCode;
  int TermSignal = 0;
  bool TimedOut = false;
};

struct TProcessSetup {
  std::vector<std::string> Arguments;
  // NAME=value entries added to (or replacing those of) this environment.
  std::vector<std::string> Environment;
  // Where standard output goes instead of the capture pipe, if set.
  std::optional<std::string> StdoutFile;
  // Starts the child with SIGINT ignored, as a shell starts a background job;
  // otherwise it starts at its default action.
  bool InterruptIgnored = false;
};

class TChildProcess {
public:
  TChildProcess(const std::string& program, const TProcessSetup& setup);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Collects output until standard error holds at least `bytes` bytes;
  // false if the child closed its streams or the time ran out first.
  bool WaitForStderr(std::size_t bytes, std::chrono::milliseconds timeout);
  // The same, until standard error ends with `suffix`.
  bool WaitForStderrEnding(std::string_view suffix, std::chrono::milliseconds timeout);
  // The same, until standard error holds `text` anywhere.
  bool WaitForStderrHolding(std::string_view text, std::chrono::milliseconds timeout);
  void Signal(int signal);
  [[nodiscard]] pid_t Pid() const { return pid_; }
  // Collects everything and reaps the child; past the timeout it is killed.
  TProcessOutcome Finish(std::chrono::milliseconds timeout);

private:
  // Collects output until `done` holds for standard error.
  bool Pump(std::chrono::steady_clock::time_point deadline, const std::function<bool(const std::string&)>& done);

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  TProcessOutcome outcome_;
};

// Starts the program, waits for it and returns what it printed.
TProcessOutcome RunProcess(const std::string& program, const TProcessSetup& setup,
                           std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace quorvan::testing
